'use strict';
// Focus mode: switching by button, F11 and Escape, the hint, the centred column with the mirror
// behind it, and every hidden region coming back in the state its own flag or style gives it.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

const REGIONS = ['.topbar', '.toolbar', '#find-bar', '#tab-bar', '#progress-wrap', '.statusbar',
  '#pane-preview', '#resizer', '#toc-panel', '.pane-header'];

const focusState = (page) => page.evaluate(() => ({
  on: document.body.classList.contains('focus-mode'),
  buttonActive: document.getElementById('tool-focus').classList.contains('active'),
  hints: [...document.querySelectorAll('.focus-hint')].map((hint) => hint.textContent),
}));

const OFF = { on: false, buttonActive: false, hints: [] };
const ON = { on: true, buttonActive: true, hints: ['Press Esc or F11 to exit focus mode'] };

// Computed display of every element of each region: { selector: ['flex', ...] }.
const regionDisplays = (page) => page.evaluate((selectors) => Object.fromEntries(selectors.map((selector) =>
  [selector, [...document.querySelectorAll(selector)].map((el) => getComputedStyle(el).display)])), REGIONS);

const rect = (page, selector) => page.$eval(selector, (el) => {
  const { left, top, width, height } = el.getBoundingClientRect();
  return { left, top, width, height };
});

test('focus mode', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    await t.test('the button switches it on with one hint and the focus in the text, and off again', async () => {
      assert.deepEqual(await focusState(page), OFF);
      await page.evaluate(() => editor.blur());
      await page.click('#tool-focus');
      assert.deepEqual(await focusState(page), ON);
      assert.equal(await page.evaluate(() => document.activeElement === editor), true);
      await page.keyboard.type('typed ');
      assert.ok((await page.inputValue('#editor')).includes('typed '));
      await page.keyboard.press('F11');
      assert.deepEqual(await focusState(page), OFF);
      await page.click('#tool-focus');
      await page.keyboard.press('F11');
      await page.keyboard.press('F11');
      assert.deepEqual(await focusState(page), ON, 'switching again still leaves exactly one hint');
      await page.keyboard.press('Escape');
      assert.deepEqual(await focusState(page), OFF);
    });

    await t.test('F11 with or without modifiers switches it and its default action is prevented', async (t) => {
      await page.evaluate(() => {
        window.f11Prevented = [];
        window.addEventListener('keydown', (event) => {
          if (event.key === 'F11') window.f11Prevented.push(event.defaultPrevented);
        });
      });
      for (const key of ['F11', 'Control+F11', 'Shift+F11', 'Alt+F11']) {
        await t.test(key, async () => {
          await page.keyboard.press(key);
          assert.equal((await focusState(page)).on, true);
          await page.keyboard.press(key);
          assert.equal((await focusState(page)).on, false);
        });
      }
      assert.deepEqual(await page.evaluate(() => window.f11Prevented), Array(8).fill(true));
    });

    await t.test('Escape with focus mode off changes nothing here', async () => {
      await page.click('#editor');
      await page.keyboard.press('Escape');
      assert.deepEqual(await focusState(page), OFF);
    });

    await t.test('only the text shows, in one centred column of larger type with the mirror behind it', async () => {
      await page.evaluate(() => localStorage.setItem('md-word-goal', '500'));
      await page.evaluate(() => render());
      await page.click('#tool-focus');
      const displays = await regionDisplays(page);
      for (const selector of REGIONS) {
        assert.ok(displays[selector].length > 0 && displays[selector].every((d) => d === 'none'),
          `${selector} displays ${JSON.stringify(displays[selector])}`);
      }
      const text = await rect(page, '#editor');
      assert.deepEqual(text, { left: (1280 - 740) / 2, top: 0, width: 740, height: 800 });
      assert.deepEqual(await rect(page, '#editor-mirror'), text);
      const type = await page.evaluate(() => {
        const style = (el) => {
          const s = getComputedStyle(el);
          return [s.fontSize, s.lineHeight, s.letterSpacing, s.padding, s.fontFamily, s.tabSize].join(' / ');
        };
        return { text: style(editor), mirror: style(document.getElementById('editor-mirror')) };
      });
      assert.equal(type.text, type.mirror);
      assert.ok(type.text.startsWith('16px / 29.6px / 0.16px / 60px 48px / '), type.text);
      await page.keyboard.press('Escape');
      await page.evaluate(() => { localStorage.removeItem('md-word-goal'); render(); });
    });

    await t.test('every region comes back as its own state left it', async () => {
      // Find bar and outline open, preview hidden by its check box, the editor pane at a dragged width.
      await page.keyboard.press('Control+f');
      await page.click('#tool-outline');
      const box = await page.locator('#resizer').boundingBox();
      await page.mouse.move(box.x + 3, box.y + 100);
      await page.mouse.down();
      await page.mouse.move(box.x - 200, box.y + 100, { steps: 2 });
      await page.mouse.up();
      const draggedWidth = (await rect(page, '.pane-editor')).width;
      await page.uncheck('#toggle-preview');
      const before = await regionDisplays(page);
      assert.deepEqual(before['#find-bar'].concat(before['#toc-panel']).includes('none'), false);

      await page.keyboard.press('F11');
      assert.equal((await rect(page, '.pane-editor')).width, 1280, 'the column is centred in the whole window');
      assert.equal((await regionDisplays(page))['#toc-panel'][0], 'none');
      await page.keyboard.press('F11');

      assert.deepEqual(await regionDisplays(page), before);
      assert.equal((await rect(page, '.pane-editor')).width, draggedWidth);
      assert.deepEqual(await page.evaluate(() => ({
        find: document.getElementById('find-bar').hidden,
        outline: document.getElementById('toc-panel').hidden,
        preview: panePreview.style.display,
      })), { find: false, outline: false, preview: 'none' });
      await page.check('#toggle-preview');
      await page.click('#tool-outline');
    });

    await t.test('Ctrl+F in focus mode opens the bar unseen with highlights in the mirror; one Escape ends both', async () => {
      await page.evaluate(() => { editor.value = 'alpha beta alpha'; render(); });
      await page.keyboard.press('Escape');
      await page.click('#tool-focus');
      // The bar's input cannot take the focus while it is not displayed; the selection is the query.
      await page.evaluate(() => editor.setSelectionRange(0, 5));
      await page.keyboard.press('Control+f');
      const shown = await page.evaluate(() => ({
        hidden: document.getElementById('find-bar').hidden,
        display: getComputedStyle(document.getElementById('find-bar')).display,
        marks: document.querySelectorAll('#editor-mirror mark').length,
      }));
      assert.deepEqual(shown, { hidden: false, display: 'none', marks: 2 });
      await page.keyboard.press('Escape');
      assert.deepEqual(await focusState(page), OFF);
      assert.equal(await page.evaluate(() => document.getElementById('find-bar').hidden), true);
    });

    await t.test('the outline keeps being rebuilt in focus mode while its flag is clear', async () => {
      await page.click('#tool-outline');
      await page.click('#tool-focus');
      await page.evaluate(() => { editor.value = '# Written in focus'; render(); });
      assert.deepEqual(await page.$$eval('#toc-list .toc-item', (all) => all.map((el) => el.textContent)),
        ['Written in focus']);
      await page.keyboard.press('F11');
      await page.click('#tool-outline');
    });

    await t.test('F11 behind an open dialog switches focus mode and the dialog stays shown', async () => {
      await page.click('.toolbar [data-action="table"]');
      await page.keyboard.press('F11');
      const state = await page.evaluate(() => ({
        on: document.body.classList.contains('focus-mode'),
        dialog: getComputedStyle(document.getElementById('table-modal')).display,
      }));
      assert.deepEqual(state, { on: true, dialog: 'flex' });
      await page.keyboard.press('F11');
      await page.click('#tbl-cancel');
    });

    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

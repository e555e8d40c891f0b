'use strict';
// Custom CSS: the dialog (opening, Apply, Clear, Cancel, backdrop, Escape, Tab), the applied CSS in the
// page's last style element and in printed documents, the CSS button's state, and the stored text.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

const HEADING_RED = '.markdown-body h1 { color: rgb(192, 57, 43); }';
const TOOLBAR_RULE = '.toolbar { background-color: rgb(1, 2, 3); }';

function cssState(page) {
  return page.evaluate(() => {
    const style = document.getElementById('custom-user-css');
    return {
      applied: window.getCustomCSS(),
      styleIsLastInHead: document.head.lastElementChild === style,
      active: document.getElementById('tool-custom-css').classList.contains('active'),
      stored: localStorage.getItem('md-custom-css'),
      open: !document.getElementById('custom-css-modal').hidden,
    };
  });
}

const printStyleText = (page) => page.evaluate(() => {
  const html = buildPrintHTML({
    pageSize: 'letter', orientation: 'portrait', margins: '1in', fontSize: '14px', syntaxColors: false, pageNumbers: false,
  });
  return new DOMParser().parseFromString(html, 'text/html').querySelector('style').textContent;
});

async function openDialog(page) {
  await page.click('#tool-custom-css');
  await page.waitForFunction(() => document.activeElement === document.getElementById('custom-css-input'),
    null, { timeout: 30000 });
}

async function applyText(page, text) {
  await openDialog(page);
  await page.fill('#custom-css-input', text);
  await page.click('#custom-css-apply');
}

test('custom CSS', async (t) => {
  const session = await openEditor();
  const { page } = session;
  try {
    await t.test('first run: no CSS, button off, the style element last in the head', async () => {
      assert.deepEqual(await cssState(page),
        { applied: '', styleIsLastInHead: true, active: false, stored: null, open: false });
    });

    await t.test('Apply styles the preview and the whole page, stores the text and turns the button on', async () => {
      await applyText(page, `${HEADING_RED}\n${TOOLBAR_RULE}`);
      const state = await cssState(page);
      assert.deepEqual(state, { applied: `${HEADING_RED}\n${TOOLBAR_RULE}`, styleIsLastInHead: true, active: true,
        stored: `${HEADING_RED}\n${TOOLBAR_RULE}`, open: false });
      const colours = await page.evaluate(() => [
        getComputedStyle(preview.querySelector('h1')).color,
        getComputedStyle(document.querySelector('.toolbar')).backgroundColor,
      ]);
      assert.deepEqual(colours, ['rgb(192, 57, 43)', 'rgb(1, 2, 3)']);
      assert.ok((await printStyleText(page)).trimEnd().endsWith(`${HEADING_RED}\n${TOOLBAR_RULE}`));
    });

    await t.test('the applied CSS survives a reload: page, dialog, button and print document', async () => {
      await page.reload({ waitUntil: 'load' });
      const state = await cssState(page);
      assert.equal(state.applied, `${HEADING_RED}\n${TOOLBAR_RULE}`);
      assert.equal(state.active, true);
      assert.equal(await page.inputValue('#custom-css-input'), `${HEADING_RED}\n${TOOLBAR_RULE}`);
      assert.equal(await page.evaluate(() => getComputedStyle(preview.querySelector('h1')).color), 'rgb(192, 57, 43)');
      assert.ok((await printStyleText(page)).trimEnd().endsWith(TOOLBAR_RULE));
    });

    const leaveCases = [
      ['Cancel', () => page.click('#custom-css-cancel')],
      ['a click on the backdrop', () => page.mouse.click(8, 400)],
      ['Escape in the text area', () => page.press('#custom-css-input', 'Escape')],
    ];
    for (const [name, leave] of leaveCases) {
      await t.test(`typed text left by ${name} is dropped`, async () => {
        const before = await cssState(page);
        await openDialog(page);
        await page.fill('#custom-css-input', 'body { display: none; }');
        await leave();
        assert.deepEqual(await cssState(page), { ...before, open: false });
        await openDialog(page);
        assert.equal(await page.inputValue('#custom-css-input'), before.applied, 'reopening shows the applied CSS');
        await page.click('#custom-css-cancel');
      });
    }

    await t.test('Escape in the text area also reaches the page: an open find bar closes too', async () => {
      await page.click('#tool-find');
      assert.equal(await page.evaluate(() => document.getElementById('find-bar').hidden), false);
      await openDialog(page);
      await page.press('#custom-css-input', 'Escape');
      assert.deepEqual(await page.evaluate(() => [
        document.getElementById('find-bar').hidden, document.getElementById('custom-css-modal').hidden,
      ]), [true, true]);
    });

    await t.test('Escape outside the text area and clicks inside the box leave the dialog open', async () => {
      await openDialog(page);
      await page.click('.custom-css-modal-inner h3');
      await page.focus('#custom-css-cancel');
      await page.keyboard.press('Escape');
      assert.equal((await cssState(page)).open, true);
      await page.click('#custom-css-cancel');
    });

    await t.test('Clear empties the text area only; Clear then Apply stores and applies the empty text', async () => {
      await openDialog(page);
      await page.click('#custom-css-clear');
      assert.equal(await page.inputValue('#custom-css-input'), '');
      const cleared = await cssState(page);
      assert.equal(cleared.open, true);
      assert.equal(cleared.applied, `${HEADING_RED}\n${TOOLBAR_RULE}`);
      await page.click('#custom-css-apply');
      assert.deepEqual(await cssState(page), { applied: '', styleIsLastInHead: true, active: false, stored: '', open: false });
      assert.ok((await printStyleText(page)).trimEnd().endsWith('/* ── User custom CSS ── */'));
    });

    await t.test('white space only is applied and stored but leaves the button off', async () => {
      await applyText(page, '  \n\t\n ');
      const state = await cssState(page);
      assert.deepEqual([state.applied, state.stored, state.active], ['  \n\t\n ', '  \n\t\n ', false]);
    });

    await t.test('Tab puts two blanks in place of the selection, with or without Shift', async () => {
      for (const key of ['Tab', 'Shift+Tab']) {
        await openDialog(page);
        await page.fill('#custom-css-input', 'a{color:red}');
        await page.evaluate(() => document.getElementById('custom-css-input').setSelectionRange(2, 5));
        await page.keyboard.press(key);
        const after = await page.evaluate(() => {
          const input = document.getElementById('custom-css-input');
          return { value: input.value, caret: [input.selectionStart, input.selectionEnd], focused: document.activeElement === input };
        });
        assert.deepEqual(after, { value: 'a{  or:red}', caret: [4, 4], focused: true }, key);
        await page.click('#custom-css-cancel');
      }
    });

    await t.test('markup typed as CSS stays text in the page', async () => {
      await applyText(page, '</style><img src=x onerror="window.__ran = 1">');
      assert.equal(await page.evaluate(() => document.head.querySelectorAll('img').length + document.querySelectorAll('[onerror]').length), 0);
      assert.equal(await page.evaluate(() => window.__ran), undefined);
      assert.equal((await cssState(page)).applied, '</style><img src=x onerror="window.__ran = 1">');
    });
    assert.deepEqual(pageFaults(session.errors), []);
  } finally {
    await session.close();
  }
});

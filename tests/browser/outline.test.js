'use strict';
// Document outline: which lines become items (levels, text, offsets), headings shown as text, the
// panel and its button, rebuilding only while shown, a click moving caret and scroll, and the resizer's
// bound while the panel takes its share of the row.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

// [what, text, expected headings as [level, text, offset]]
const HEADING_CASES = [
  ['no text', '', []],
  ['text without "#" lines', 'plain words\n\nmore words', []],
  ['levels one to six', '# A\n## B\n###### F', [[1, 'A', 0], [2, 'B', 4], [6, 'F', 9]]],
  ['seven marks never match', '####### Seven', []],
  ['marks without white space after them', '#hashtag\n##no', []],
  ['a tab after the marks', '#\tTabbed', [[1, 'Tabbed', 0]]],
  ['indented by one to three blanks', ' # one\n   # three', []],
  ['underlined headings are not listed', 'Title\n=====\nSub\n---', []],
  ['a closing run of marks stays in the text', '## Title ##', [[2, 'Title ##', 0]]],
  ['inline Markdown stays as typed', '# **Bold** and `code`', [[1, '**Bold** and `code`', 0]]],
  ['marks and blanks only give an empty text', '#  \nx', [[1, '', 0]]],
  ['two headings with the same text', '# Same\n# Same', [[1, 'Same', 0], [1, 'Same', 7]]],
  ['CR before the line feed is trimmed, offsets count it', '# A\r\n# B\r\n', [[1, 'A', 0], [1, 'B', 5]]],
  ['a comment line in a backquote fence', '# Top\n```sh\n# comment\n```\n## After', [[1, 'Top', 0], [2, 'After', 26]]],
  ['a tilde fence', '~~~\n# inside\n~~~\n# out', [[1, 'out', 17]]],
  ['a fence closes only on its own kind and at least its length',
    '````\n```\n~~~~\n# inside\n````\n# out', [[1, 'out', 28]]],
  ['an indented fence of up to three blanks', '   ```\n# inside\n   ```\n# out', [[1, 'out', 23]]],
  ['an unclosed fence runs to the end', '# Before\n```\n# never', [[1, 'Before', 0]]],
  ['four backquotes closing three', '```\n# inside\n````\n# out', [[1, 'out', 18]]],
];

const outlineState = (page) => page.evaluate(() => ({
  hidden: document.getElementById('toc-panel').hidden,
  buttonActive: document.getElementById('tool-outline').classList.contains('tool-active'),
  items: [...document.querySelectorAll('#toc-list .toc-item')].map((item) => item.textContent),
  empty: document.querySelector('#toc-list .toc-empty')?.textContent ?? null,
}));

// Sets the text as features do (assignment, then render).
const setText = (page, text) => page.evaluate((text) => { editor.value = text; render(); }, text);

test('document outline', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    await t.test('headings found in a text', async (t) => {
      for (const [what, text, expected] of HEADING_CASES) {
        await t.test(what, async () => {
          const found = await page.evaluate((text) => outlineHeadings(text).map((h) => [h.level, h.text, h.pos]), text);
          assert.deepEqual(found, expected, `${JSON.stringify(text)} gave ${JSON.stringify(found)}`);
        });
      }
    });

    await t.test('hidden at start; the button shows it with the welcome document\'s headings', async () => {
      assert.deepEqual(await outlineState(page), { hidden: true, buttonActive: false, items: [], empty: null });
      await page.click('#tool-outline');
      const shown = await outlineState(page);
      assert.equal(shown.hidden, false);
      assert.equal(shown.buttonActive, true);
      assert.deepEqual(shown.items.slice(0, 3), ['Welcome to Quillmere', 'Features', 'Formatting examples']);
      const first = await page.evaluate(() => {
        const item = document.querySelector('#toc-list .toc-item');
        return { className: item.className, pos: item.dataset.pos, title: item.title };
      });
      assert.deepEqual(first, { className: 'toc-item toc-h1', pos: '0', title: 'Welcome to Quillmere' });
    });

    await t.test('levels become classes and offsets data-pos', async () => {
      await setText(page, 'intro\n### Three\n###### Six');
      const items = await page.$$eval('#toc-list .toc-item', (all) => all.map((el) => [el.className, el.dataset.pos]));
      assert.deepEqual(items, [['toc-item toc-h3', '6'], ['toc-item toc-h6', '16']]);
    });

    await t.test('markup in a heading shows as typed, in the item and its tooltip', async () => {
      const heading = '<b>bold</b> & "quoted" <img src=x onerror="window.outlineRan=1">';
      await setText(page, '# ' + heading);
      const item = await page.$eval('#toc-list .toc-item', (el) => ({
        text: el.textContent, title: el.title, elements: el.children.length,
      }));
      assert.deepEqual(item, { text: heading, title: heading, elements: 0 });
      assert.equal(await page.evaluate(() => window.outlineRan), undefined);
    });

    await t.test('no headings shows the empty message', async () => {
      await setText(page, 'just text\n#nospace');
      assert.deepEqual((await outlineState(page)).empty, 'No headings found');
      assert.deepEqual((await outlineState(page)).items, []);
    });

    await t.test('typing rebuilds the shown outline', async () => {
      await setText(page, '');
      await page.click('#editor');
      await page.keyboard.type('# Typed\n## Second');
      assert.deepEqual((await outlineState(page)).items, ['Typed', 'Second']);
    });

    await t.test('while hidden nothing is rebuilt; showing again rebuilds', async () => {
      await setText(page, '# Kept');
      await page.click('#tool-outline');
      assert.deepEqual(await outlineState(page), { hidden: true, buttonActive: false, items: ['Kept'], empty: null });
      await setText(page, '# Changed\n## Twice');
      await page.evaluate(() => buildTOC());
      assert.deepEqual((await outlineState(page)).items, ['Kept']);
      await page.click('#tool-outline');
      assert.deepEqual((await outlineState(page)).items, ['Changed', 'Twice']);
    });

    const lines = Array.from({ length: 300 }, (_, i) => (i === 150 ? '## Middle' : `line ${i}`));
    const longText = '# First\n' + lines.join('\n');
    const middlePos = longText.indexOf('## Middle');

    await t.test('a click puts the caret at the heading and scrolls it a third of the way down', async () => {
      await page.uncheck('#toggle-sync');
      await setText(page, longText);
      await page.evaluate(() => { preview.scrollTop = 0; editor.blur(); });
      await page.click('#toc-list .toc-item:nth-child(2)');
      const after = await page.evaluate(() => {
        const lineHeight = parseFloat(getComputedStyle(editor).lineHeight);
        return {
          focused: document.activeElement === editor,
          selection: [editor.selectionStart, editor.selectionEnd],
          scrollTop: editor.scrollTop,
          expected: 151 * lineHeight - editor.clientHeight / 3,
          previewTop: preview.scrollTop,
          active: [...document.querySelectorAll('#toc-list .toc-active')].map((el) => el.textContent),
        };
      });
      assert.equal(after.focused, true);
      assert.deepEqual(after.selection, [middlePos, middlePos]);
      assert.ok(Math.abs(after.scrollTop - after.expected) <= 1, `scrollTop ${after.scrollTop}, expected ${after.expected}`);
      assert.equal(after.previewTop, 0, 'with Sync scroll off the preview stays');
      assert.deepEqual(after.active, ['Middle']);
    });

    await t.test('the heading on the first line scrolls to the top; the active mark moves', async () => {
      await page.click('#toc-list .toc-item:nth-child(1)');
      const after = await page.evaluate(() => ({
        scrollTop: editor.scrollTop,
        selection: editor.selectionStart,
        active: [...document.querySelectorAll('#toc-list .toc-active')].map((el) => el.textContent),
      }));
      assert.deepEqual(after, { scrollTop: 0, selection: 0, active: ['First'] });
    });

    await t.test('with Sync scroll on the preview follows the editor', async () => {
      await page.check('#toggle-sync');
      await page.click('#toc-list .toc-item:nth-child(2)');
      // The preview stands at the editor's proportion of its scroll range.
      await page.waitForFunction(() => preview.scrollTop > 0
        && Math.abs(preview.scrollTop - syncedScrollOffset(editor, preview)) <= 1);
    });

    await t.test('a rebuild drops the active mark', async () => {
      await page.evaluate(() => render());
      assert.equal(await page.$$eval('#toc-list .toc-active', (all) => all.length), 0);
    });

    await t.test('the resizer leaves the preview 180px while the outline is open', async () => {
      const dragTo = async (x) => {
        const box = await page.locator('#resizer').boundingBox();
        const y = box.y + box.height / 2;
        await page.mouse.move(box.x + box.width / 2, y);
        await page.mouse.down();
        await page.mouse.move(x, y, { steps: 2 });
        await page.mouse.up();
      };
      const widths = () => page.evaluate(() => ({
        editor: document.querySelector('.pane-editor').getBoundingClientRect().width,
        preview: panePreview.getBoundingClientRect().width,
        outline: document.getElementById('toc-panel').getBoundingClientRect().width,
      }));
      await dragTo(1275);
      const right = await widths();
      assert.equal(right.outline, 210);
      assert.equal(right.preview, 180);
      await dragTo(5);
      assert.equal((await widths()).editor, 180);
    });

    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

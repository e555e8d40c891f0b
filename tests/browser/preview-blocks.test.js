'use strict';
// The preview kept as blocks: after every edit it is that of a full render of the whole text, also where
// raw HTML reaches across blocks or is hostile, and a render puts in only the blocks that changed.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults, ENGINE } = require('./harness');
const { previewAgainstWholeParse } = require('./fixtures/markdown-documents');
const { BLOCK_DOCUMENTS, editSeries } = require('./fixtures/block-documents');

// A full parse of the large documents takes minutes in WebKitGTK; tests/webkit/ compares them there
// against a reference parsed in Node.
const wholeParseElsewhere = ENGINE === 'webkit' && 'WebKitGTK compares these in tests/webkit/';

test('the preview kept as blocks', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    await page.evaluate(() => { window.alert = () => { throw new Error('a document ran script'); }; });
    for (const [name, text] of BLOCK_DOCUMENTS) {
      await t.test(name + ', and every edit of it, shows as a full render', { skip: wholeParseElsewhere }, async () => {
        for (const edited of [text, ...editSeries(text)]) {
          const difference = await page.evaluate(`(${previewAgainstWholeParse})(${JSON.stringify(edited)}, null)`);
          assert.equal(difference, null, `${JSON.stringify(edited.slice(0, 200))}: ${JSON.stringify(difference)}`);
        }
      });
    }

    // Blocks that leave the parser in another state at their very end, where no text follows to show it.
    const APART = [
      ['a formatting element to reopen', ['<p><b>bold</p>', '<p>next</p>'], false],
      ['a form pending', ['<div><form></div>', '<form><input name="q"></form>'], false],
      ['a table open', ['<table><tr><td>a', '<p>p</p>', '</table>'], false],
      ['a raw-text element open', ['<p>a</p><xmp>', '<p>b</p>'], false],
      ['a table part first in the document', ['<td>y</td>', '<p>x</p>'], false],
      ['a table part after a paragraph', ['<p>x</p>', '<td>y</td>'], true],
      ['blocks that take several passes', ['<p>a "q"</p>\n', '<p><a href="javascript:x">l</a></p>\n', '<svg><p>s</p></svg>\n'], true],
    ];
    // Each block is cleaned together with the others, and each one alone, as a later render would.
    await t.test('blocks cleaned apart are the whole document cleaned, or are not taken apart', async () => {
      const results = await page.evaluate((cases) => cases.map(([, blocks]) => {
        const serialised = (nodes) => { const holder = document.createElement('div'); holder.append(...nodes); return holder.innerHTML; };
        const whole = serialised([sanitizeDocumentFragment(blocks.join(''))]);
        const together = sanitizeDocumentBlocks(blocks, true);
        const alone = blocks.map((block, i) => sanitizeDocumentBlocks([block], i === 0));
        const outcome = (parts) => (parts ? (serialised(parts) === whole ? 'apart' : 'apart and different') : 'whole');
        return [outcome(together && together.flat()), outcome(alone.every(Boolean) && alone.flat(2))];
      }), APART);
      APART.forEach(([name, , apart], i) => assert.deepEqual(results[i], apart ? ['apart', 'apart'] : ['whole', 'whole'], name));
    });

    await t.test('an edit puts in only the block it changed', async () => {
      const kept = await page.evaluate(() => {
        editor.value = '# One\n\nTwo words.\n\n```js\nlet three = 3;\n```';
        render();
        const before = [...preview.children];
        editor.value = '# One\n\nTwo more words.\n\n```js\nlet three = 3;\n```';
        render();
        const after = [...preview.children];
        return after.map((element, i) => element === before[i]);
      });
      assert.deepEqual(kept, [true, false, true]);
    });

    await t.test('highlighted code that comes back in a changed block is a copy, highlighted', async () => {
      const reused = await page.evaluate(() => {
        editor.value = '- item\n\n  ```json\n  { "a": 1 }\n  ```';
        render();
        const before = preview.querySelector('code');
        editor.value = '- item changed\n\n  ```json\n  { "a": 1 }\n  ```';
        render();
        const after = preview.querySelector('code');
        return { same: before === after, highlighted: after.classList.contains('hljs'), spans: after.querySelectorAll('span').length };
      });
      assert.deepEqual(reused, { same: false, highlighted: true, spans: reused.spans });
      assert.ok(reused.spans > 0);
    });
    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

'use strict';
// The preview kept as blocks: after every edit it is that of a full render of the whole text, also where
// raw HTML reaches across blocks or is hostile, and a render puts in only the blocks that changed.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults, ENGINE } = require('./harness');
const { previewAgainstWholeParse } = require('./fixtures/markdown-documents');
const { BLOCK_DOCUMENTS, FIRST_BLOCK_SERIES, SPLIT_HTML_DOCUMENT, SPLIT_HTML_EDITS, typeIntoSplitHtml, editSeries } = require('./fixtures/block-documents');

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

    for (const [name, series] of FIRST_BLOCK_SERIES) {
      await t.test(name + ' shows as a full render', async () => {
        for (const text of series) {
          const difference = await page.evaluate(`(${previewAgainstWholeParse})(${JSON.stringify(text)}, null)`);
          assert.equal(difference, null, `${JSON.stringify(text)}: ${JSON.stringify(difference)}`);
        }
      });
    }

    await t.test('HTML split by empty lines keeps the blocks around it while typing', async () => {
      const outcome = await page.evaluate(`(${typeIntoSplitHtml})(${JSON.stringify(SPLIT_HTML_DOCUMENT)}, ${JSON.stringify(SPLIT_HTML_EDITS)}, ${JSON.stringify(previewAgainstWholeParse.toString())})`);
      assert.equal(outcome, null, JSON.stringify(outcome));
    });

    // The reader's open or closed `details` while the text is edited into the unit that holds them:
    // the document, the states the reader leaves its `details` in (in document order), the edits (each
    // a part of the text and what replaces it, rendered in turn) and the states after them.
    const SPLIT_DETAILS = 'Before.\n\n<details><summary>Sum</summary>\n\nThe body.\n\n</details>\n\nAfter.';
    const DETAILS_STATES = [
      ['opened, typed into its body', SPLIT_DETAILS, [true], [['body.', 'body. More'], ['More', 'More!']], [true]],
      ['opened, typed into its summary', SPLIT_DETAILS, [true], [['Sum<', 'Summary<']], [true]],
      ['opened, a paragraph put in its body', SPLIT_DETAILS, [true], [['The body.', 'New.\n\nThe body.']], [true]],
      ['opened, its end moved up into its body', SPLIT_DETAILS, [true], [['The body.', 'The\n\n</details>\n\nbody.']], [true]],
      ['closed by the reader though the document opens it', SPLIT_DETAILS.replace('<details>', '<details open>'), [false], [['body.', 'body!']], [false]],
      ['in one block, opened', 'Before.\n\n<details><summary>S</summary>body</details>', [true], [['body', 'body!']], [true]],
      ['nested, the inner one opened', 'x\n\n<details><summary>Out</summary>\n\n<details><summary>In</summary>\n\ninner\n\n</details>\n\nouter\n\n</details>', [false, true], [['inner', 'inner!'], ['outer', 'outer!']], [false, true]],
      ['open by the document, its attribute taken away', SPLIT_DETAILS.replace('<details>', '<details open>'), [true], [['<details open>', '<details>']], [false]],
      ['opened, the document gives it the attribute', SPLIT_DETAILS, [true], [['<details>', '<details open>'], ['body.', 'body!']], [true]],
      ['left closed, the document opens it', SPLIT_DETAILS, [false], [['<details>', '<details open>']], [true]],
    ];
    await t.test('a details keeps the reader\'s open state while its own unit is edited', async () => {
      const results = await page.evaluate((cases) => cases.map(([, text, states, edits]) => {
        editor.value = text;
        render();
        preview.querySelectorAll('details').forEach((element, i) => { element.open = states[i]; });
        for (const [from, to] of edits) {
          editor.value = editor.value.replace(from, to);
          render();
        }
        return [...preview.querySelectorAll('details')].map((element) => element.open);
      }), DETAILS_STATES);
      assert.deepEqual(results.map((states, i) => [DETAILS_STATES[i][0], states]), DETAILS_STATES.map(([name, , , , states]) => [name, states]));
    });

    // Blocks cleaned as a run in their place in the document: the units they make (in blocks), whether
    // the last is left open, and whether the run needs the blocks after it. Each unit's nodes, one after
    // the other, are the whole document's checked tree.
    const RUNS = [
      ['a formatting element to reopen', ['<p><b>bold</p>', '<p>next</p>'], [2], true],
      ['a form pending', ['<div><form></div>', '<form><input name="q"></form>'], [2], false],
      ['a form left pending', ['<div><form></div>', '<p>x</p>'], [2], true],
      ['a table open', ['<table><tr><td>a', '<p>p</p>', '</table>', '<p>after</p>'], [3, 1], false],
      ['a raw-text element open', ['<p>a</p><xmp>', '<p>b</p>'], [2], true],
      ['a details around Markdown', ['<p>x</p>\n', '<details><summary>s</summary>\n\n', '<p>in</p>\n', '</details>\n\n', '<p>y</p>\n'], [1, 3, 1], false],
      ['a table part first in the document', ['<td>y</td>', '<p>x</p>'], [2], true],
      ['a style element first, then a paragraph', ['<style>p{}</style>\n\n', '<p>x</p>\n', '<p>z</p>\n'], [2, 1], false],
      ['a table part after a paragraph', ['<p>x</p>', '<td>y</td>'], [1, 1], false],
      ['blocks that take several passes', ['<p>a "q"</p>\n', '<p><a href="javascript:x">l</a></p>\n', '<svg><p>s</p></svg>\n'], [1, 1, 1], false],
    ];
    await t.test('blocks cleaned as a run make units that are the whole document cleaned', async () => {
      const results = await page.evaluate((cases) => cases.map(([, blocks]) => {
        const serialised = (nodes) => { const holder = document.createElement('div'); holder.append(...nodes); return holder.innerHTML; };
        const whole = serialised([sanitizeDocumentFragment(blocks.join(''))]);
        const cleaned = sanitizeDocumentBlocks(blocks, true, true);
        const nodes = cleaned.units.flatMap((unit) => unit.nodes);
        const withoutEnd = sanitizeDocumentBlocks(blocks, true, false);
        return { sizes: cleaned.units.map((unit) => unit.size), open: cleaned.open, same: serialised(nodes) === whole, needsMore: withoutEnd === null };
      }), RUNS);
      RUNS.forEach(([name, , sizes, open], i) => assert.deepEqual(results[i], { sizes, open, same: true, needsMore: open }, name));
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

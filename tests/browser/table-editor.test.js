'use strict';
// Table editor: the pipe-table text built from a grid, its insertion at the selection with blank lines
// around it, and the dialog: opening from the toolbar, the grid's bounds, Tab, alignments, cell texts
// kept through rebuilds and never read as markup, and closing.
const test = require('node:test');
const assert = require('node:assert/strict');
const { sharedEditor } = require('./harness');

// One browser for the whole file; every case sets up its own text.
let page;
const session = sharedEditor({}, (opened) => { page = opened.page; });

const cell = (r, c) => `#table-editor-grid input[data-r="${r}"][data-c="${c}"]`;

const gridState = (page) => page.evaluate(() => {
  const inputs = [...document.querySelectorAll('#table-editor-grid input[data-r]')];
  const rows = Math.max(...inputs.map((input) => Number(input.dataset.r))) + 1;
  return {
    shown: !document.getElementById('table-modal').hidden,
    rows,
    cols: inputs.length / rows,
    values: inputs.map((input) => input.value),
    active: [...document.querySelectorAll('#table-editor-grid .align-btn.active')].map((b) => b.dataset.a),
    focus: document.activeElement.matches('#table-editor-grid input')
      ? [Number(document.activeElement.dataset.r), Number(document.activeElement.dataset.c)] : null,
  };
});

test('table text', async (t) => {
  const build = (data, aligns) => page.evaluate(([d, a]) => buildTableMarkdown(d, a), [data, aligns]);
  const empty3 = [['', '', ''], ['', '', ''], ['', '', '']];
  const rows = [
    ['an empty 3 × 3 grid', empty3, ['left', 'left', 'left'],
      '|     |     |     |\n| --- | --- | --- |\n|     |     |     |\n|     |     |     |'],
    ['centre and right at width 3', [['a', 'b'], ['', '']], ['center', 'right'],
      '| a   | b   |\n| :-: | --: |\n|     |     |'],
    ['the longest text sets the column width, the divider included', [['Name', 'x'], ['twelve chars', 'y']],
      ['center', 'right'],
      '| Name         | x   |\n| :----------: | --: |\n| twelve chars | y   |'],
    ['spaces in a cell are kept and counted', [[' a  '], ['b']], ['left'], '|  a   |\n| ---- |\n| b    |'],
    ['a pipe gets a backslash, an escaped pipe stays', [['a|b', 'c\\|d'], ['\\\\|', '']], ['left', 'left'],
      '| a\\|b | c\\|d |\n| ---- | ---- |\n| \\\\\\| |      |'],
    ['widths count UTF-16 code units', [['😀', 'é'], ['', '']], ['left', 'left'],
      '| 😀  | é   |\n| --- | --- |\n|     |     |'],
  ];
  for (const [name, data, aligns, expected] of rows) {
    await t.test(name, async () => {
      assert.equal(await build(data, aligns), expected, JSON.stringify({ data, aligns }));
    });
  }

  await t.test('inserting: a blank line before unless there is one, two line feeds after', async () => {
    const cases = [
      ['', 0, 0, 'T\n\n', 3],
      ['abc', 3, 3, 'abc\n\nT\n\n', 8],
      ['abc\n', 4, 4, 'abc\n\nT\n\n', 8],
      ['abc\n\n', 5, 5, 'abc\n\nT\n\n', 8],
      ['abc', 0, 0, 'T\n\nabc', 3],
      ['one two three', 4, 7, 'one \n\nT\n\n three', 9],
    ];
    for (const [text, start, end, expectedText, expectedCaret] of cases) {
      const result = await page.evaluate(([x, s, e]) => insertTableText(x, s, e, 'T'), [text, start, end]);
      assert.deepEqual(result, { text: expectedText, caret: expectedCaret }, JSON.stringify([text, start, end]));
    }
  });
});

test('the table dialog', async (t) => {
  const open = async (text = '', start = 0, end = start) => {
    await page.evaluate(([text, start, end]) => {
      editor.value = text;
      editor.setSelectionRange(start, end);
    }, [text, start, end]);
    await page.click('.toolbar [data-action="table"]');
  };
  await t.test('the toolbar button opens a fresh 3 × 3 grid, before any other listener of the button', async () => {
    await page.evaluate(() => {
      document.querySelector('.toolbar [data-action="table"]')
        .addEventListener('click', () => { window.otherListenerRan = true; });
    });
    await open();
    assert.deepEqual(await gridState(page), {
      shown: true, rows: 3, cols: 3, values: Array(9).fill(''), active: ['left', 'left', 'left'], focus: [0, 0],
    });
    assert.equal(await page.evaluate(() => window.otherListenerRan), undefined);
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#table-editor-grid th input')]
      .map((input) => input.placeholder)), ['Header 1', 'Header 2', 'Header 3']);
  });

  await t.test('Insert right after opening writes an empty table, renders and closes', async () => {
    await page.click('#tbl-insert');
    const after = await page.evaluate(() => ({
      text: editor.value, caret: [editor.selectionStart, editor.selectionEnd],
      shown: !document.getElementById('table-modal').hidden,
      previewTables: preview.querySelectorAll('table').length,
    }));
    const table = '|     |     |     |\n| --- | --- | --- |\n|     |     |     |\n|     |     |     |';
    assert.deepEqual(after, { text: table + '\n\n', caret: [table.length + 2, table.length + 2], shown: false,
      previewTables: 1 });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'editor', 'the text area has the focus');
  });

  await t.test('Tab walks the cells row by row and wraps in the last row', async () => {
    await open();
    await page.keyboard.type('h1');
    const expected = [[0, 1], [0, 2], [1, 0], [1, 1], [1, 2], [2, 0], [2, 1], [2, 2], [2, 0]];
    for (const position of expected) {
      await page.keyboard.press('Tab');
      assert.deepEqual((await gridState(page)).focus, position);
    }
    await page.focus(cell(2, 2));
    await page.keyboard.press('Shift+Tab');
    assert.deepEqual((await gridState(page)).focus, [2, 0]);
  });

  await t.test('typed texts survive alignment and size changes', async () => {
    await page.fill(cell(0, 1), 'Price');
    await page.fill(cell(1, 1), '12');
    await page.click('#table-editor-grid .align-btn[data-c="1"][data-a="right"]');
    await page.click('#tbl-add-col');
    await page.click('#tbl-add-row');
    let state = await gridState(page);
    assert.deepEqual([state.rows, state.cols, state.active], [4, 4, ['left', 'right', 'left', 'left']]);
    assert.deepEqual(state.values.slice(0, 6), ['h1', 'Price', '', '', '', '12']);
    assert.equal(state.focus, null);
    await page.focus(cell(0, 0));
    await page.click('#tbl-del-col');
    await page.click('#tbl-del-row');
    state = await gridState(page);
    assert.deepEqual([state.rows, state.cols, state.values.slice(0, 5)], [3, 3, ['h1', 'Price', '', '', '12']]);
    await page.click('#tbl-insert');
    assert.equal(await page.evaluate(() => editor.value),
      '| h1  | Price |     |\n| --- | ----: | --- |\n|     | 12    |     |\n|     |       |     |\n\n');
  });

  await t.test('the size buttons stop at 1 and 10 columns, 2 and 20 rows', async () => {
    await open();
    const clicks = async (id, n) => { for (let i = 0; i < n; i++) await page.click(id); };
    const size = async () => { const s = await gridState(page); return [s.rows, s.cols]; };
    await clicks('#tbl-add-col', 9);
    assert.deepEqual(await size(), [3, 10]);
    await clicks('#tbl-del-col', 10);
    assert.deepEqual(await size(), [3, 1]);
    await clicks('#tbl-add-row', 18);
    assert.deepEqual(await size(), [20, 1]);
    await clicks('#tbl-del-row', 19);
    assert.deepEqual(await size(), [2, 1]);
  });

  await t.test('a cell\'s text is never read as markup and comes back unchanged after a rebuild', async () => {
    const hostile = '"><img src=x onerror="window.cellRan=1">&amp; <b>|';
    await page.fill(cell(0, 0), hostile);
    await page.click('#table-editor-grid .align-btn[data-c="0"][data-a="center"]');
    assert.equal(await page.inputValue(cell(0, 0)), hostile);
    assert.equal(await page.evaluate(() => document.querySelectorAll('#table-editor-grid img, #table-editor-grid b').length), 0);
    await page.click('#tbl-insert');
    const text = await page.evaluate(() => editor.value);
    assert.ok(text.startsWith('| "><img src=x onerror="window.cellRan=1">&amp; <b>\\| |\n| :'), text);
    assert.equal(await page.evaluate(() => window.cellRan), undefined);
  });

  await t.test('Escape and clicks inside leave it open; the backdrop closes it and drops the grid', async () => {
    await open('keep');
    await page.fill(cell(0, 0), 'gone');
    await page.keyboard.press('Escape');
    await page.click('.table-modal-inner h2');
    assert.equal((await gridState(page)).shown, true);
    await page.mouse.click(5, 5);
    assert.equal((await gridState(page)).shown, false);
    await page.click('.toolbar [data-action="table"]');
    assert.deepEqual((await gridState(page)).values, Array(9).fill(''));
    await page.screenshot({ path: '/tmp/quillmere-table-dialog.png' });
    await page.click('#tbl-cancel');
    assert.deepEqual([(await gridState(page)).shown, await page.evaluate(() => editor.value)], [false, 'keep']);
  });

  await t.test('Insert replaces the selected text', async () => {
    await open('one two three', 4, 7);
    await page.click('#tbl-add-col');
    await page.click('#tbl-del-row');
    await page.click('#tbl-insert');
    assert.equal(await page.evaluate(() => editor.value),
      'one \n\n|     |     |     |     |\n| --- | --- | --- | --- |\n|     |     |     |     |\n\n three');
  });
});

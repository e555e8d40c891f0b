'use strict';
// Toolbar actions, the Bold and Italic shortcuts, the Tab key and Undo/Redo, driven through the page's
// own buttons and keys. A selection is written as [start, end] offsets into the text.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults, ENGINE } = require('./harness');

const URL = 'https://example.com';

// Puts text and selection into the text area with the focus there, as a user would leave it.
function setEditor(page, text, selection) {
  return page.evaluate(([text, [start, end]]) => {
    editor.value = text;
    render();
    editor.focus();
    editor.setSelectionRange(start, end);
  }, [text, selection]);
}

function readEditor(page) {
  return page.evaluate(() => ({ text: editor.value, selection: [editor.selectionStart, editor.selectionEnd] }));
}

// [action, text, selection before, text after, selection after]
const ACTION_CASES = [
  ['bold', 'abcd', [2, 2], 'ab**bold text**cd', [4, 13]],
  ['bold', 'say hi now', [4, 6], 'say **hi** now', [10, 10]],
  ['bold', 'one\ntwo', [0, 7], '**one\ntwo**', [11, 11]],
  ['italic', '', [0, 0], '*italic text*', [1, 12]],
  ['italic', 'word', [0, 4], '*word*', [6, 6]],
  ['strikethrough', 'x', [1, 1], 'x~~strikethrough~~', [3, 16]],
  ['strikethrough', 'old', [0, 3], '~~old~~', [7, 7]],
  ['h1', 'abc def', [3, 3], 'abc# Heading 1 def', [5, 14]],
  ['h2', 'one\ntwo\nthree', [0, 13], '## one\ntwo\nthree', [16, 16]],
  ['h2', 'a\nbc', [3, 4], 'a\nb## c', [7, 7]],
  ['h3', '', [0, 0], '### Heading 3', [4, 13]],
  ['blockquote', '', [0, 0], '> quote', [2, 7]],
  ['blockquote', 'wise words', [0, 10], '> wise words', [12, 12]],
  ['ul', 'x\n', [2, 2], 'x\n- list item', [4, 13]],
  ['ol', 'first', [0, 5], '1. first', [8, 8]],
  ['ol', '', [0, 0], '1. list item', [3, 12]],
  ['hr', 'a sel b', [2, 5], 'a \n---\n b', [7, 7]],
  ['hr', 'ab', [1, 1], 'a\n---\nb', [6, 6]],
  ['link', 'see docs', [4, 8], `see [docs](${URL})`, [4 + `[docs](${URL})`.length, 4 + `[docs](${URL})`.length]],
  ['link', '', [0, 0], `[link text](${URL})`, [`[link text](${URL})`.length, `[link text](${URL})`.length]],
  ['image', 'logo', [0, 4], `![logo](${URL}/image.png)`, [`![logo](${URL}/image.png)`.length, `![logo](${URL}/image.png)`.length]],
  ['image', '', [0, 0], `![alt text](${URL}/image.png)`, [`![alt text](${URL}/image.png)`.length, `![alt text](${URL}/image.png)`.length]],
  ['code', 'run ', [4, 4], 'run `code`', [5, 9]],
  ['code', 'npm test', [0, 8], '`npm test`', [10, 10]],
  ['codeblock', '', [0, 0], '```\ncode here\n```', [4, 13]],
  ['codeblock', 'a\nb', [0, 3], '```\na\nb\n```', [11, 11]],
];

test('toolbar actions, shortcuts, Tab and undo', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    for (const [action, text, selection, expectedText, expectedSelection] of ACTION_CASES) {
      await t.test(`${action} on ${JSON.stringify(text)} ${JSON.stringify(selection)}`, async () => {
        await setEditor(page, text, selection);
        await page.click(`.toolbar button[data-action="${action}"]`);
        assert.deepEqual(await readEditor(page), { text: expectedText, selection: expectedSelection });
        assert.equal(await page.evaluate(() => document.activeElement === editor), true, 'focus back in the text area');
      });
    }

    await t.test('an action re-renders the preview', async () => {
      await setEditor(page, 'plain', [0, 5]);
      await page.click('.toolbar button[data-action="bold"]');
      assert.equal(await page.evaluate(() => preview.querySelector('strong')?.textContent), 'plain');
    });

    await t.test('names without an entry, the table action included, change nothing', async () => {
      await setEditor(page, 'keep', [1, 3]);
      await page.evaluate(() => { for (const name of ['table', 'toString', 'constructor', 'nope']) applyAction(name); });
      assert.deepEqual(await readEditor(page), { text: 'keep', selection: [1, 3] });
    });

    const shortcutCases = [
      ['Control+b', '**x**'],
      ['Meta+b', '**x**'],
      ['Control+i', '*x*'],
      ['Control+B', 'x'], // Caps Lock on: the key value is "B"
      ['Control+Shift+KeyB', 'x'],
      ['Control+Shift+KeyI', 'x'],
    ];
    // WebDriver has no Caps Lock, so in WebKitGTK "B" comes only with Shift, a case of its own below.
    const capsLock = ENGINE === 'webkit' && 'WebDriver cannot press "B" without Shift';
    for (const [keys, expected] of shortcutCases) {
      await t.test(`${keys} on a selection gives ${expected}`, { skip: keys === 'Control+B' && capsLock }, async () => {
        await setEditor(page, 'x', [0, 1]);
        await page.keyboard.press(keys);
        assert.equal((await readEditor(page)).text, expected);
      });
    }

    for (const keys of ['Tab', 'Shift+Tab']) {
      await t.test(`${keys} replaces the selection with two spaces and keeps the focus`, async () => {
        await setEditor(page, 'a-selected-b', [1, 11]);
        await page.keyboard.press(keys);
        assert.deepEqual(await readEditor(page), { text: 'a  b', selection: [3, 3] });
        assert.equal(await page.evaluate(() => document.activeElement === editor), true);
      });
    }

    await t.test('Undo and Redo take back and repeat a native edit', async () => {
      await setEditor(page, 'start', [5, 5]);
      await page.keyboard.insertText(' typed');
      await page.click('#tool-undo');
      assert.equal((await readEditor(page)).text, 'start');
      assert.equal(await page.evaluate(() => document.activeElement === editor), true);
      await page.click('#tool-redo');
      assert.equal((await readEditor(page)).text, 'start typed');
    });

    await t.test('Undo does not take back a toolbar action', async () => {
      await setEditor(page, 'word', [0, 4]);
      await page.click('.toolbar button[data-action="bold"]');
      await page.click('#tool-undo');
      assert.equal((await readEditor(page)).text, '**word**');
    });

    // Series of steps from an empty text area; after every step the text is one the document held
    // before, and the last one is given. "type:" types, "key:" presses, "select:" selects, an action
    // name clicks its button, undo and redo click theirs.
    const HISTORY_CASES = [
      [['type:alpha beta', 'key:Tab', 'type:gamma', 'undo', 'undo', 'redo', 'redo'], 'alpha beta  gamma'],
      [['type:alpha beta', 'key:Tab', 'type:gamma', 'undo', 'undo', 'undo'], 'alpha beta  '],
      [['type:hello world', 'select:6-11', 'bold', 'type:!', 'undo', 'undo', 'undo', 'redo'], 'hello **world**!'],
      [['type:one', 'key:Control+z'], ''],
      [['type:one', 'key:Control+z', 'key:Control+y'], 'one'],
      [['type:one', 'key:Control+z', 'key:Control+Shift+z'], 'one'],
      [['type:one', 'undo', 'type:two', 'redo'], 'two'],
      [['type:one', 'select:0-0', 'type:two', 'undo', 'undo', 'redo'], 'one'],
      [['type:one', 'bold', 'undo', 'redo', 'undo'], 'one**bold text**'],
      [['type:one', 'key:Backspace', 'key:Backspace', 'undo'], 'one'],
      [['type:one', 'key:Enter', 'type:two', 'undo'], ''],
      [['type:one', 'key:End', 'type:two', 'undo'], 'one'],
    ];
    for (const [steps, expected] of HISTORY_CASES) {
      await t.test(`history: ${steps.join(', ')}`, async () => {
        await setEditor(page, '', [0, 0]);
        const held = new Set(['']);
        for (const step of steps) {
          const [kind, value] = step.split(/:(.*)/s);
          if (kind === 'type') await page.keyboard.insertText(value);
          else if (kind === 'key') await page.keyboard.press(value);
          else if (kind === 'select') await page.evaluate((range) => editor.setSelectionRange(...range), value.split('-').map(Number));
          else if (kind === 'undo' || kind === 'redo') await page.click(`#tool-${kind}`);
          else await page.click(`.toolbar button[data-action="${kind}"]`);
          const { text } = await readEditor(page);
          if (kind === 'undo' || kind === 'redo' || step.startsWith('key:Control')) {
            assert.ok(held.has(text), `after ${step}: ${JSON.stringify(text)} was never the text`);
          } else held.add(text);
        }
        assert.equal((await readEditor(page)).text, expected);
        assert.equal(await page.evaluate(() => preview.textContent.trim()), await page.evaluate(() => {
          const probe = document.createElement('div');
          probe.innerHTML = marked.parse(editor.value);
          return probe.textContent.trim();
        }), 'the preview follows');
      });
    }

    // The web view's own undo, as the key in another field or a menu asks it, may hold steps older than
    // the text; Chromium runs it for the key, WebKitGTK through the editing command its shell runs.
    await t.test('a native undo in another field never replays an old step on the text', async () => {
      await setEditor(page, '', [0, 0]);
      await page.keyboard.insertText('first words');
      await page.keyboard.press('Tab');
      const text = (await readEditor(page)).text;
      await page.evaluate(() => document.getElementById('tool-find').click());
      await page.focus('#find-input');
      for (const [command, keys] of [['undo', 'Control+z'], ['undo', 'Control+z'], ['redo', 'Control+y'], ['redo', 'Control+y']]) {
        if (ENGINE === 'webkit') await page.evaluate((command) => document.execCommand(command), command);
        else await page.keyboard.press(keys);
        assert.equal((await readEditor(page)).text, text, `native ${command}`);
      }
      await page.keyboard.press('Escape');
    });

    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

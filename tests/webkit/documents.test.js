'use strict';
// Documents in WebKitGTK, the engine of the desktop program: the formatter's table, a file's line ends
// and byte-order mark through the text area and back, and the question before a changed tab closes.
const test = require('node:test');
const assert = require('node:assert/strict');
const { runInWebKit } = require('./webkit-page');
const { FORMAT_CASES } = require('../browser/fixtures/format-cases');
const { LINE_END_CASES, LINE_END_EDIT } = require('../browser/fixtures/files-helpers');

test('documents in WebKitGTK', { timeout: 300000 }, async (t) => {
  const scripts = [
    `return ${JSON.stringify(FORMAT_CASES)}.map(([, input]) => formatMarkdown(input));`,
    // The text area takes the editor's text, as every open does; the save writes the file's format.
    `return ${JSON.stringify(LINE_END_CASES)}.map(([, fileText]) => {
       const { text, format } = documentFromFile(fileText);
       editor.value = text;
       return [editor.value, fileTextOf(editor.value + ${JSON.stringify(LINE_END_EDIT)}, format)];
     });`,
    // The welcome tab gets its own text back first: the script before wrote into it.
    `editor.value = DEFAULT_MD;
     openNewTab('changed.md', 'as opened');
     editor.value = 'as typed';
     const question = windowCloseQuestion();
     closeTab(activeTabId);
     const shown = !document.getElementById('discard-modal').hidden;
     const text = document.getElementById('discard-question').textContent;
     // The answer reaches closeTab through a promise: a task after the click, it has acted.
     const answered = () => new Promise((resolve) => setTimeout(resolve, 0));
     document.getElementById('discard-cancel').click();
     await answered();
     const keptAfterCancel = tabs.some((tab) => tab.filename === 'changed.md');
     closeTab(activeTabId);
     document.getElementById('discard-confirm').click();
     await answered();
     return { question, shown, text, keptAfterCancel, gone: !tabs.some((tab) => tab.filename === 'changed.md') };`,
  ];
  const [formatted, lineEnds, closing] = await runInWebKit(scripts, { timeoutSeconds: 240 });

  await t.test('the formatter gives the table\'s results', () => {
    assert.deepEqual(formatted, FORMAT_CASES.map(([, , expected]) => expected));
  });

  await t.test('a file keeps its line ends and byte-order mark through the text area', () => {
    assert.deepEqual(lineEnds, LINE_END_CASES.map(([, , shown, saved]) => [shown, saved]));
  });

  await t.test('a changed tab asks before it closes; Cancel keeps it, Discard closes it', () => {
    assert.deepEqual(closing, {
      question: '"changed.md" has changes that are not saved. Discard them and close the window?',
      shown: true,
      text: '"changed.md" has changes that are not saved. Discard them and close it?',
      keptAfterCancel: true,
      gone: true,
    });
  });
});

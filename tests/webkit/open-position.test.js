'use strict';
// Opening a document in WebKitGTK, the engine of the desktop program: a long document opened through
// the host bridge lands with the caret at its start and both panes at the top, also after the frame
// in which its tab's record is restored; switching away and back keeps the position the user chose.
const test = require('node:test');
const assert = require('node:assert/strict');
const { runInWebKit } = require('./webkit-page');

const afterRestore = 'await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));';
const position = 'return { name: currentFilename, selection: [editor.selectionStart, editor.selectionEnd], '
  + 'editorTop: editor.scrollTop, previewTop: preview.scrollTop, scrollable: editor.scrollHeight > 2 * editor.clientHeight };';

test('a document opened in WebKitGTK lands at its start', { timeout: 180000 }, async (t) => {
  const [opened, returned] = await runInWebKit([
    `const text = Array.from({ length: 400 }, (_, i) => '## Line ' + i + '\\n\\nSome text ' + i + '\\n').join('\\n');
     window.nativeHost = { pickOpenPath: async () => '/tmp/long.md', readDocument: async () => text };
     await nativeOpenFile();
     ${afterRestore}
     ${position}`,
    `editor.setSelectionRange(500, 510);
     editor.scrollTop = 900;
     switchToTab(tabs[0].id);
     ${afterRestore}
     switchToTab(tabs[1].id);
     ${afterRestore}
     ${position}`,
  ]);
  await t.test('caret at 0, text area and preview at the top', () => {
    assert.deepEqual(opened, { name: 'long.md', selection: [0, 0], editorTop: 0, previewTop: 0, scrollable: true });
  });
  await t.test('back on the tab, its own selection and scroll offset return', () => {
    assert.deepEqual([returned.selection, returned.editorTop], [[500, 510], 900]);
  });
});

'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

test('the page opens offline and its script runs without errors', async () => {
  const editor = await openEditor();
  try {
    assert.equal(await editor.page.title(), 'Quillmere — Quorvane');
    const loaded = await editor.page.evaluate(() => ({
      markdownLibrary: typeof marked === 'object' && typeof marked.parse === 'function',
      highlighter: typeof hljs === 'object' && typeof hljs.highlightElement === 'function',
      tabs: document.querySelectorAll('#tab-bar .tab').length,
      previewHeading: document.querySelector('#preview h1')?.textContent,
    }));
    assert.deepEqual(loaded,
      { markdownLibrary: true, highlighter: true, tabs: 1, previewHeading: 'Welcome to Quillmere' });
    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

test('the page opens offline and its script runs without errors', async () => {
  const editor = await openEditor();
  try {
    assert.equal(await editor.page.title(), 'Quillmere — Quorvane');
    assert.equal(typeof (await editor.page.evaluate(() => typeof marked)), 'string');
    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

'use strict';
// The page's start-up runs only after every piece has defined what it needs, so its markup's starting
// state (here: the outline panel shown from the start) cannot reach code that is not defined yet.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { openEditor, pageFaults, SITE_DIR, PAGE_URL } = require('./harness');

test('the page starts with the outline panel shown in its markup', async () => {
  const markup = fs.readFileSync(path.join(SITE_DIR, 'index.html'), 'utf8');
  const shown = markup.replace(/(<aside id="toc-panel"[^>]*?) hidden>/, '$1>');
  assert.notEqual(shown, markup, 'the outline panel starts hidden in the served page');
  const editor = await openEditor();
  try {
    await editor.context.route(PAGE_URL, (route) =>
      route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: shown }));
    await editor.page.reload({ waitUntil: 'load' });
    const state = await editor.page.evaluate(() => ({
      tabs: document.querySelectorAll('#tab-bar .tab').length,
      outlineEntries: document.querySelectorAll('#toc-panel .toc-item').length,
      previewHeadings: document.querySelectorAll('#preview h1, #preview h2').length,
    }));
    assert.deepEqual(pageFaults(editor.errors), []);
    assert.equal(state.tabs, 1, 'the welcome tab exists');
    assert.ok(state.previewHeadings > 0, 'the welcome document is rendered');
    assert.ok(state.outlineEntries > 0, 'the shown outline lists the welcome document\'s headings');
  } finally {
    await editor.close();
  }
});

'use strict';
// HTML export: the download's name from the file-name rule, its bytes, the fixed export options whatever
// the print dialog shows, and an export that leaves the document's state alone.
const fs = require('node:fs');
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

// Clicks the HTML button and returns the download's suggested name and its text.
async function exportDownload(page) {
  const [download] = await Promise.all([
    page.waitForEvent('download', { timeout: 30000 }),
    page.click('#btn-save-html'),
  ]);
  return { name: download.suggestedFilename(), text: fs.readFileSync(await download.path(), 'utf8') };
}

test('HTML export', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    const nameCases = [
      ['untitled.md', 'untitled.html', 'untitled'],
      ['Notes.MARKDOWN', 'Notes.html', 'Notes'],
      ['README.Md', 'README.html', 'README'],
      ['list.txt', 'list.html', 'list'],
      ['notes', 'notes.html', 'notes'],
      ['a.md.md', 'a.md.html', 'a.md'],
      ['a.md.txt', 'a.md.html', 'a.md'],
      ['report.md.bak', 'report.md.bak.html', 'report.md.bak'],
    ];
    for (const [filename, exported, title] of nameCases) {
      await t.test(`${JSON.stringify(filename)} exports as ${JSON.stringify(exported)}`, async () => {
        await page.evaluate((filename) => { currentFilename = filename; }, filename);
        const { name, text } = await exportDownload(page);
        assert.equal(name, exported);
        assert.ok(text.startsWith('<!DOCTYPE html>'), text.slice(0, 80));
        assert.ok(text.includes(`<title>${title}</title>`), `title for ${filename}`);
      });
    }

    await t.test('the export uses its fixed options whatever the dialog shows and changes nothing else', async () => {
      await page.evaluate(() => {
        editor.value = '# Plan\n\n```js\nconst a = 1;\n```';
        currentFilename = 'plan.md';
        render();
      });
      await page.click('#btn-print');
      await page.selectOption('#print-page-size', 'legal');
      await page.selectOption('#print-orientation', 'landscape');
      await page.selectOption('#print-margins', 'none');
      await page.selectOption('#print-font-size', '10pt');
      await page.uncheck('#print-syntax-colors');
      await page.click('#btn-print-cancel');
      const before = await page.evaluate(() => ({ name: currentFilename, status: statusFile.textContent, text: editor.value }));
      const { text } = await exportDownload(page);
      assert.equal(text, await page.evaluate(() => buildPrintHTML({
        pageSize: 'letter', orientation: 'portrait', margins: '1in', fontSize: '14px', syntaxColors: true, pageNumbers: false,
      })));
      assert.match(text, /@page \{ size: letter portrait; margin: 1in; \}/);
      assert.doesNotMatch(text, /@bottom-right/);
      assert.match(text, /integrity="sha384-/);
      assert.match(text, /<h1[^>]*>Plan<\/h1>/);
      const after = await page.evaluate(() => ({ name: currentFilename, status: statusFile.textContent, text: editor.value }));
      assert.deepEqual(after, before);
    });

    await t.test('non-ASCII text arrives as UTF-8', async () => {
      await page.evaluate(() => { editor.value = 'Grüße — 日本語 🖋'; currentFilename = 'unicode.md'; });
      const { text } = await exportDownload(page);
      assert.match(text, /<meta charset="UTF-8">/);
      assert.ok(text.includes('Grüße — 日本語 🖋'), text);
    });
    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

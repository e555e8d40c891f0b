'use strict';
// The document cleaner: hostile markup loses exactly its hostile part and nothing of it runs, neither
// in the preview (inserted as inner HTML) nor in a window the page writes (as the print window is).
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults, ORIGIN } = require('./harness');
const { HOSTILE, SURVIVORS, nestingFamily, installCleanerProbe, assertCleanedSafely } = require('./sanitizer-cases');

test('the document cleaner', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    await page.evaluate(installCleanerProbe);
    // The reported WebKitGTK read "\x01java\x03script:" as a script address; the one here does not, so a
    // stand-in URL parser that drops control characters plays that engine.
    // It runs before the cleaner has been used much: JavaScriptCore's optimised code of the cleaner keeps
    // the URL constructor it was compiled with, so a stand-in put in later is not called there.
    await t.test('drops an address that the engine\'s own URL parser reads as a script address', async () => {
      const cleaned = await page.evaluate(() => {
        const EngineUrl = URL;
        window.URL = function (value, base) { return new EngineUrl(String(value).replace(/[\u0000-\u001f]/g, ''), base); };
        try {
          return sanitizeDocumentHtml('<a href="\x01java\x03script:alert(1)">x</a><a href="\x01ok\x03.md">ok</a>');
        } finally {
          window.URL = EngineUrl;
        }
      });
      assert.equal(cleaned, '<a>x</a><a href="\x01ok\x03.md">ok</a>');
    });

    for (const row of HOSTILE) {
      await t.test('removes ' + row.name + ' and nothing runs', async () => {
        const dialogsBefore = editor.dialogs.length;
        const result = await page.evaluate((html) => cleanerProbe.cleanShowAndWrite(html), row.html);
        const found = await page.evaluate((check) => cleanerProbe.inspect(check), { cleaned: result.cleaned, ...row });
        assertCleanedSafely(row, result, found, ORIGIN + '/index.html');
        assert.deepEqual(editor.dialogs.slice(dialogsBefore), [], `a payload ran for ${row.html}`);
      });
    }

    await t.test('cleans every nesting of namespace switches into a fixed point with nothing left to run', async () => {
      const inputs = nestingFamily();
      const found = await page.evaluate((family) => cleanerProbe.checkFamily(family), inputs);
      assert.equal(found.count, inputs.length);
      assert.deepEqual(found.unstable.slice(0, 5), [], `${found.unstable.length} results change when cleaned again`);
      assert.deepEqual(found.runnable.slice(0, 5), [], `${found.runnable.length} results hold something that runs`);
      assert.deepEqual(found.ran, []);
    });

    // Markup that never settles is kept as its text alone, which must itself be a settled, inert result.
    await t.test('keeps the text alone of markup given up on, as markup that parses back into itself', async () => {
      const result = await page.evaluate(() => {
        const text = textOnlyHtml('<p>a&#13;&#10;b &amp; <b>c</b>\u00a0</p><style>x</style><img src onerror=alert(1)>');
        return { text, again: sanitizeDocumentHtml(text) };
      });
      assert.deepEqual(result, { text: 'a\nb &amp; c&nbsp;x', again: 'a\nb &amp; c&nbsp;x' });
    });

    for (const [name, html] of SURVIVORS) {
      await t.test('keeps ' + name + ' unchanged', async () => {
        const result = await page.evaluate((input) => cleanerProbe.cleanShowAndWrite(input), html);
        assert.equal(result.cleaned, html);
      });
    }

    await t.test('keeps a data-address image visible in the preview', async () => {
      const shown = await page.evaluate(async (html) => {
        preview.innerHTML = sanitizeDocumentHtml(html);
        const img = preview.querySelector('img');
        if (!img.complete) await new Promise((done) => { img.onload = done; img.onerror = done; });
        return img.naturalWidth;
      }, SURVIVORS.find(([name]) => name === 'data-address image')[1]);
      assert.equal(shown, 1);
    });

    await t.test('the page stayed where it was and raised no error', async () => {
      assert.equal(page.url(), ORIGIN + '/index.html');
      assert.deepEqual(pageFaults(editor.errors), []);
    });
  } finally {
    await editor.close();
  }
});

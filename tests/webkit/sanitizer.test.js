'use strict';
// The document cleaner in WebKitGTK, the engine of the desktop program: the same hostile markup as in
// Chromium loses its hostile part, nothing of it runs in the preview or in a written window, results are
// fixed points, and addresses are judged as this engine resolves them.
const test = require('node:test');
const assert = require('node:assert/strict');
const { runInWebKit, siteUrl } = require('./webkit-page');
const { HOSTILE, SURVIVORS, nestingFamily, installCleanerProbe, assertCleanedSafely } = require('../browser/sanitizer-cases');

const call = (expression, argument) => `return ${expression}(${JSON.stringify(argument)});`;

// One WebKitGTK page runs every case in turn; each script's result comes back in order.
async function runCases() {
  const scripts = [
    `(${installCleanerProbe})(); return true;`,
    ...HOSTILE.map((row) => `const result = await cleanerProbe.cleanShowAndWrite(${JSON.stringify(row.html)});
      return { result, found: cleanerProbe.inspect({ cleaned: result.cleaned, ...${JSON.stringify(row)} }) };`),
    ...SURVIVORS.map(([, html]) => call('cleanerProbe.cleanShowAndWrite', html)),
    call('cleanerProbe.checkFamily', nestingFamily()),
    // The page's own look-ups and environment checks, with a clobbering document shown.
    `preview.innerHTML = sanitizeDocumentHtml('<img name="getElementById"><form name="querySelector"></form>'
        + '<img id="showOpenFilePicker"><img id="showSaveFilePicker"><img name="body">');
      return { getElementById: typeof document.getElementById, body: document.body === preview.closest('body'),
        openPicker: hasOpenPicker(), savePicker: hasSavePicker() };`,
  ];
  const results = await runInWebKit(scripts, { timeoutSeconds: 240 });
  return {
    hostile: results.slice(1, 1 + HOSTILE.length),
    survivors: results.slice(1 + HOSTILE.length, 1 + HOSTILE.length + SURVIVORS.length),
    family: results[1 + HOSTILE.length + SURVIVORS.length],
    environment: results[2 + HOSTILE.length + SURVIVORS.length],
  };
}

test('the document cleaner in WebKitGTK', { timeout: 300000 }, async (t) => {
  const { hostile, survivors, family, environment } = await runCases();

  for (const [index, row] of HOSTILE.entries()) {
    await t.test('removes ' + row.name + ' and nothing runs', () => {
      const { result, found } = hostile[index];
      assertCleanedSafely(row, result, found, siteUrl());
    });
  }

  for (const [index, [name, html]] of SURVIVORS.entries()) {
    await t.test('keeps ' + name + ' unchanged', () => assert.equal(survivors[index].cleaned, html));
  }

  await t.test('cleans every nesting of namespace switches into a fixed point with nothing left to run', () => {
    assert.equal(family.count, nestingFamily().length);
    assert.deepEqual(family.unstable.slice(0, 5), [], `${family.unstable.length} results change when cleaned again`);
    assert.deepEqual(family.runnable.slice(0, 5), [], `${family.runnable.length} results hold something that runs`);
    assert.deepEqual(family.ran, []);
  });

  await t.test('a clobbering document changes nothing the page finds', () => {
    assert.deepEqual(environment,
      { getElementById: 'function', body: true, openPicker: false, savePicker: false });
  });
});

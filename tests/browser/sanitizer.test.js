'use strict';
// The document cleaner: hostile markup loses exactly its hostile part and nothing of it runs, neither
// in the preview (inserted as inner HTML) nor in a window the page writes (as the print window is).
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults, ORIGIN } = require('./harness');
const { HOSTILE, SURVIVORS, nestingFamily, installCleanerProbe } = require('./sanitizer-cases');

test('the document cleaner', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    await page.evaluate(installCleanerProbe);
    for (const row of HOSTILE) {
      await t.test('removes ' + row.name + ' and nothing runs', async () => {
        const dialogsBefore = editor.dialogs.length;
        const result = await page.evaluate((html) => cleanerProbe.cleanShowAndWrite(html), row.html);
        const found = await page.evaluate((check) => cleanerProbe.inspect(check), { cleaned: result.cleaned, ...row });
        assert.equal(found.gone, 0, `elements "${row.gone}" left in ${result.cleaned}`);
        assert.deepEqual(found.attributes, [], `attributes left in ${result.cleaned}`);
        assert.deepEqual(found.missing, [], `markup that should stay is missing from ${result.cleaned}`);
        assert.deepEqual(result.leftInPreview, [], `left to run in the preview from ${result.cleaned}`);
        assert.deepEqual(result.leftInWindow, [], `left to run in a written window from ${result.cleaned}`);
        assert.deepEqual(result.ran, [], `a payload ran for ${row.html}`);
        assert.deepEqual(editor.dialogs.slice(dialogsBefore), [], `a payload ran for ${row.html}`);
        assert.equal(result.pageBase, ORIGIN + '/index.html');
        assert.equal(result.frameBase, ORIGIN + '/index.html');
        assert.equal(result.again, result.cleaned, 'cleaning the result again changes it');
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

    // The reported WebKitGTK read "\x01java\x03script:" as a script address; the one here does not, so a
    // stand-in URL parser that drops control characters plays that engine.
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

// Names a document may give its elements to replace what the page's own code looks up.
const CLOBBERING_DOCUMENT = '# Clobbering\n\nfind me\n\n<img name="getElementById"><form name="querySelector"></form>'
  + '<img name="body"><img name="createElement"><form name="activeElement"></form><img name="querySelectorAll">'
  + '<img id="nativeHost"><img id="showOpenFilePicker"><img id="showSaveFilePicker"><img name="head">\n';

test('a document that clobbers the page\'s look-ups changes nothing the page finds', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    await page.click('#editor');
    await page.evaluate((text) => { editor.value = text; }, CLOBBERING_DOCUMENT);
    await page.keyboard.type(' typed');

    await t.test('the preview shows the document and the page keeps its own document methods', async () => {
      const state = await page.evaluate(() => ({
        heading: preview.querySelector('h1')?.textContent,
        images: preview.querySelectorAll('img').length,
        getElementById: typeof document.getElementById,
        body: document.body === preview.closest('body'),
        words: document.getElementById('status-words').textContent,
      }));
      assert.deepEqual(state, { heading: 'Clobbering', images: 8, getElementById: 'function', body: true, words: '16 words' });
    });

    await t.test('find, the outline and a new tab still work', async () => {
      await page.keyboard.press('Control+f');
      await page.fill('#find-input', 'find me');
      await page.click('#tool-outline');
      const shown = await page.evaluate(() => ({
        count: document.getElementById('find-count').textContent,
        outline: [...document.querySelectorAll('#toc-list .toc-item')].map((item) => item.textContent),
      }));
      assert.deepEqual(shown, { count: '1 of 1', outline: ['Clobbering'] });
      await page.click('#btn-new');
      assert.equal(await page.evaluate(() => tabs.length), 2);
    });

    await t.test('no page error', () => assert.deepEqual(pageFaults(editor.errors), []));
  } finally {
    await editor.close();
  }
});

// An element that only carries the bridge's name, there before the page's script runs, is not the bridge:
// Open still goes the browser's way.
test('an element named nativeHost does not make the page take the desktop way', async () => {
  const editor = await openEditor({
    initScript: () => {
      new MutationObserver((changes, observer) => {
        if (!document.body) return;
        const decoy = document.createElement('img');
        decoy.id = 'nativeHost';
        document.body.prepend(decoy);
        observer.disconnect();
      }).observe(document, { childList: true, subtree: true });
    },
  });
  try {
    const { page } = editor;
    assert.equal(await page.evaluate(() => window.nativeHost instanceof HTMLImageElement), true);
    await page.evaluate(() => {
      window.openedWith = [];
      window.showOpenFilePicker = async () => { window.openedWith.push('picker'); throw new DOMException('cancelled', 'AbortError'); };
    });
    await page.click('#btn-open');
    await page.waitForFunction(() => window.openedWith.length > 0, null, { timeout: 5000 });
    assert.deepEqual(editor.dialogs, []);
    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

// Without the highlighter, an element of the document named like it is not taken for it: neither the
// preview nor a written print document fails on it.
test('an element named hljs is not taken for the missing highlighter', async () => {
  const editor = await openEditor();
  try {
    const { page } = editor;
    await page.route('**/lib/highlight.min.js', (route) => route.abort());
    await page.reload({ waitUntil: 'load' });
    const shown = await page.evaluate(async () => {
      editor.value = '<img id="hljs">\n\n```js\nconst x = 1;\n```\n\nthree more words';
      render();
      window.printErrors = [];
      const frame = document.createElement('iframe');
      document.body.appendChild(frame);
      frame.contentDocument.open();
      frame.contentDocument.write('<script>onerror = (message) => { parent.printErrors.push(String(message)); };<\/script>');
      frame.contentDocument.write(buildPrintHTML({ ...EXPORT_OPTIONS, syntaxColors: true }));
      frame.contentDocument.close();
      await new Promise((done) => setTimeout(done, 200));
      frame.remove();
      return {
        highlighter: typeof hljs, code: preview.querySelector('pre code')?.textContent, words: statusWords.textContent,
        printErrors: window.printErrors,
      };
    });
    assert.deepEqual(shown, { highlighter: 'object', code: 'const x = 1;\n', words: '11 words', printErrors: [] });
    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

'use strict';
// A document shown in the preview changes nothing that the page's own code finds: element names that
// would replace document methods are dropped, and the page's environment checks take only the real
// bridge and highlighter, not an element that carries their name.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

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
    await page.waitForFunction(() => window.openedWith.length > 0, null, { timeout: 30000 });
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
      // The written document's load event follows its scripts, the refused highlighter's included.
      const loaded = new Promise((done) => frame.addEventListener('load', done, { once: true }));
      frame.contentDocument.open();
      frame.contentDocument.write('<script>onerror = (message) => { parent.printErrors.push(String(message)); };<\/script>');
      frame.contentDocument.write(buildPrintHTML({ ...EXPORT_OPTIONS, syntaxColors: true }));
      frame.contentDocument.close();
      await loaded;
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

// The page looks some of its own elements up by id when it needs them; a document element with the
// same id comes first in the page, so the id is dropped and the look-up still finds the page's element.
test('a document element with an id of the page\'s own markup does not take its place', async () => {
  const PAGE_IDS = ['status-read-time', 'progress-label', 'print-margins', 'print-page-size', 'find-input'];
  const editor = await openEditor();
  try {
    const { page } = editor;
    const found = await page.evaluate((ids) => {
      editor.value = '# Ids\n\n' + ids.map((id) => `<select id="${id}"><option value="2in" selected>x</option></select>`).join('')
        + '<span id="my-own-anchor">kept</span>\n';
      render();
      return {
        taken: ids.filter((id) => document.getElementById(id).closest('#preview') !== null),
        keptOwnId: preview.querySelector('#my-own-anchor') !== null,
      };
    }, PAGE_IDS);
    assert.deepEqual(found, { taken: [], keptOwnId: true });
    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

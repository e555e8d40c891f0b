'use strict';
// Printing: the print document that buildPrintHTML makes (options, escaped names, cleaned document,
// pinned highlighter, the user's CSS last), the print dialog, and the print window it opens and prints.
const fs = require('node:fs');
const path = require('node:path');
const crypto = require('node:crypto');
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

const HIGHLIGHTER_PACKAGE = path.join(__dirname, '..', '..', 'node_modules', '@highlightjs', 'cdn-assets');
const HIGHLIGHTER_FILE = path.join(HIGHLIGHTER_PACKAGE, 'highlight.min.js');
const HIGHLIGHTER_VERSION = JSON.parse(fs.readFileSync(path.join(HIGHLIGHTER_PACKAGE, 'package.json'))).version;

const PRINT_DEFAULTS = {
  pageSize: 'letter', orientation: 'portrait', margins: '1in', fontSize: '11pt', syntaxColors: true, pageNumbers: true,
};

// A document with everything that must not run in the print window: each would set a mark on the page.
const HOSTILE_DOCUMENT = [
  '# Report',
  '<script>window.__ran = "script";</script>',
  '<img src="data:image/png;base64,AAAA" onerror="(window.opener || window).__ran = \'onerror\'">',
  '[click](JavaScript:opener.__ran="link")',
  '<a href="jav&#x09;ascript:opener.__ran=1">tabbed</a>',
  '<iframe srcdoc="<script>parent.opener.__ran = \'iframe\'</script>"></iframe>',
  '<svg><a><animate attributeName="href" to="javascript:opener.__ran=1"/><text y="20">svg</text></a></svg>',
  '```js\nconst x = 1;\n```',
].join('\n\n');

// Builds the print document in the page from a text, a file name, options and the user's CSS (undefined:
// the page has no custom CSS function) and reports what the parsed document holds.
function printFacts(page, { text = '', filename = 'untitled.md', options = PRINT_DEFAULTS, css }) {
  return page.evaluate(({ text, filename, options, css, hasCss }) => {
    const realGetCustomCSS = window.getCustomCSS;
    editor.value = text;
    currentFilename = filename;
    if (hasCss) window.getCustomCSS = () => css;
    else delete window.getCustomCSS;
    let html;
    try {
      html = buildPrintHTML(options);
    } finally {
      window.getCustomCSS = realGetCustomCSS;
    }
    const doc = new DOMParser().parseFromString(html, 'text/html');
    const styleText = doc.querySelector('head style').textContent;
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(styleText);
    const rules = [...sheet.cssRules];
    const ruleFor = (selector) => rules.find((rule) => rule.selectorText === selector);
    const pageRules = rules.filter((rule) => rule instanceof CSSPageRule);
    return {
      html,
      doctype: html.startsWith('<!DOCTYPE html>'),
      lang: doc.documentElement.lang,
      charset: doc.querySelector('head meta[charset]')?.getAttribute('charset'),
      title: doc.title,
      titleLine: doc.querySelector('article.markdown-body > div.doc-title')?.textContent,
      articleChildren: doc.querySelector('article').children.length,
      stylesheets: [...doc.querySelectorAll('head link[rel=stylesheet]')].map((link) => link.href),
      scripts: [...doc.querySelectorAll('script')].map((script) => ({
        src: script.getAttribute('src'),
        integrity: script.getAttribute('integrity'),
        crossorigin: script.getAttribute('crossorigin'),
        inline: script.textContent,
      })),
      // The raw text: the style sheet object drops an orientation that is the default.
      pageSize: /@page \{ size: ([^;]*);/.exec(styleText)?.[1],
      pageMargin: pageRules[0]?.style.getPropertyValue('margin'),
      pageRuleCount: pageRules.length,
      pageNumbersRule: /@bottom-right\s*\{[^}]*content:\s*"Page " counter\(page\) " of " counter\(pages\)/.test(styleText),
      bodyFontSize: ruleFor('body')?.style.fontSize,
      exactColorsForAll: Boolean(ruleFor('*')),
      preBackground: ruleFor('pre')?.style.getPropertyValue('background-color'),
      styleText,
      lastRule: rules[rules.length - 1]?.cssText,
      onAttributes: [...doc.querySelectorAll('*')].flatMap((el) => el.getAttributeNames().filter((n) => /^on/i.test(n))),
      scriptAddresses: [...doc.querySelectorAll('[href], [src]')]
        .map((el) => el.getAttribute('href') || el.getAttribute('src'))
        .filter((address) => /^\s*(java|vb)script:/i.test(address.replace(/[\t\n\r]/g, ''))),
      nestedDocuments: doc.querySelectorAll('iframe, frame, object, embed, animate, set').length,
      elementsFromName: doc.querySelectorAll('b, i, img').length,
    };
  }, { text, filename, options, css, hasCss: css !== undefined });
}

test('the print document', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    const optionCases = [
      {
        name: 'print defaults: letter portrait, 1in, 11pt, colours and page numbers',
        options: PRINT_DEFAULTS,
        expect: { pageSize: 'letter portrait', pageMargin: '1in', pageRuleCount: 2, pageNumbersRule: true,
          bodyFontSize: '11pt', exactColorsForAll: true, themeLink: true, scriptCount: 2 },
      },
      {
        name: 'a4 landscape, no margin, 10pt, no colours, no page numbers',
        options: { pageSize: 'a4', orientation: 'landscape', margins: '0', fontSize: '10pt', syntaxColors: false, pageNumbers: false },
        expect: { pageSize: 'a4 landscape', pageMargin: '0px', pageRuleCount: 1, pageNumbersRule: false,
          bodyFontSize: '10pt', exactColorsForAll: false, themeLink: false, scriptCount: 0 },
      },
      {
        name: 'legal, wide margins, 14pt, colours without page numbers',
        options: { pageSize: 'legal', orientation: 'portrait', margins: '1.5in', fontSize: '14pt', syntaxColors: true, pageNumbers: false },
        expect: { pageSize: 'legal portrait', pageMargin: '1.5in', pageRuleCount: 1, pageNumbersRule: false,
          bodyFontSize: '14pt', exactColorsForAll: true, themeLink: true, scriptCount: 2 },
      },
    ];
    for (const { name, options, expect } of optionCases) {
      await t.test(name, async () => {
        const facts = await printFacts(page, { text: '# Hello\n\n```js\nlet a = 1;\n```', options });
        const got = {
          pageSize: facts.pageSize, pageMargin: facts.pageMargin, pageRuleCount: facts.pageRuleCount,
          pageNumbersRule: facts.pageNumbersRule, bodyFontSize: facts.bodyFontSize,
          exactColorsForAll: facts.exactColorsForAll,
          themeLink: facts.stylesheets.includes('https://cdn.jsdelivr.net/npm/highlight.js@11/styles/github.min.css'),
          scriptCount: facts.scripts.length,
        };
        assert.deepEqual(got, expect, `options ${JSON.stringify(options)}`);
        assert.equal(facts.preBackground, 'rgb(246, 248, 250)', 'code blocks keep the grey background');
        assert.ok(facts.doctype && facts.lang === 'en' && facts.charset === 'UTF-8', facts.html.slice(0, 120));
        assert.deepEqual(facts.stylesheets.slice(0, 1),
          ['https://cdn.jsdelivr.net/npm/github-markdown-css@5/github-markdown-light.css']);
      });
    }

    await t.test('the highlighter is one pinned release with the digest of that exact file', async () => {
      const facts = await printFacts(page, { text: '```\ncode\n```' });
      const [loader, call] = facts.scripts;
      const digest = 'sha384-' + crypto.createHash('sha384').update(fs.readFileSync(HIGHLIGHTER_FILE)).digest('base64');
      assert.equal(loader.src, `https://cdn.jsdelivr.net/npm/@highlightjs/cdn-assets@${HIGHLIGHTER_VERSION}/highlight.min.js`);
      assert.match(HIGHLIGHTER_VERSION, /^11\.\d+\.\d+$/);
      assert.equal(loader.integrity, digest);
      assert.equal(loader.crossorigin, 'anonymous');
      assert.match(call.inline, /hljs\.highlightElement/);
    });

    // On a page of its own: under the test's request routing, requests that a pop-up makes while its
    // opener writes into it never get an answer, so the print window cannot load the highlighter here.
    await t.test('opened in a browser, the document highlights its code with the published file only', async () => {
      const html = (await printFacts(page, { text: '```js\nconst a = 1;\n```' })).html;
      const scriptUrl = `https://cdn.jsdelivr.net/npm/@highlightjs/cdn-assets@${HIGHLIGHTER_VERSION}/highlight.min.js`;
      const published = fs.readFileSync(HIGHLIGHTER_FILE);
      const changed = Buffer.concat([published, Buffer.from('\n;')]);
      const { context } = editor;
      await context.route('https://quillmere.test/printed.html',
        (route) => route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html }));
      try {
        for (const [name, body, expected] of [['published', published, true], ['changed', changed, false]]) {
          await context.route(scriptUrl, (route) => route.fulfill({
            status: 200, contentType: 'text/javascript', body, headers: { 'Access-Control-Allow-Origin': '*' },
          }));
          const viewer = await context.newPage();
          const viewerErrors = [];
          viewer.on('pageerror', (error) => viewerErrors.push(error.message));
          await viewer.goto('https://quillmere.test/printed.html', { waitUntil: 'load', timeout: 60000 });
          const highlighted = await viewer.evaluate(() => document.querySelectorAll('pre code.hljs .hljs-keyword').length > 0);
          assert.equal(highlighted, expected, `${name} highlighter file`);
          assert.deepEqual(viewerErrors, [], `${name} highlighter file`);
          await viewer.close();
          await context.unroute(scriptUrl);
        }
      } finally {
        await context.unroute('https://quillmere.test/printed.html');
      }
    });

    const nameCases = [
      ['untitled.md', 'untitled'],
      ['Notes.MARKDOWN', 'Notes'],
      ['a.md.txt', 'a.md'],
      ['plain notes', 'plain notes'],
      ['<b>bold</b> & "quoted" <i>.md', '<b>bold</b> & "quoted" <i>'],
      ['</title><script>window.__ran = 1<\/script>.md', '</title><script>window.__ran = 1<\/script>'],
    ];
    for (const [filename, title] of nameCases) {
      await t.test(`file name ${JSON.stringify(filename)} shows as text in the title and the first line`, async () => {
        const facts = await printFacts(page, { filename, options: { ...PRINT_DEFAULTS, syntaxColors: false } });
        assert.equal(facts.title, title);
        assert.equal(facts.titleLine, title);
        assert.equal(facts.elementsFromName, 0, facts.html);
        assert.equal(facts.scripts.length, 0, facts.html);
      });
    }

    await t.test('an empty document holds only the title line', async () => {
      const facts = await printFacts(page, { text: '' });
      assert.equal(facts.articleChildren, 1);
      assert.equal(facts.titleLine, 'untitled');
    });

    await t.test('nothing of a hostile document survives; the highlighter scripts are the only scripts', async () => {
      const facts = await printFacts(page, { text: HOSTILE_DOCUMENT });
      assert.equal(facts.scripts.length, 2);
      assert.ok(facts.scripts.every((script) => !script.inline.includes('__ran')), JSON.stringify(facts.scripts));
      assert.deepEqual(facts.onAttributes, []);
      assert.deepEqual(facts.scriptAddresses, []);
      assert.equal(facts.nestedDocuments, 0);
      assert.match(facts.html, />click<\/a>/);
    });

    const cssCases = [
      ['the applied CSS comes last, unchanged', '.markdown-body h1 { color: rgb(1, 2, 3); }',
        (facts) => {
          assert.ok(facts.styleText.trimEnd().endsWith('.markdown-body h1 { color: rgb(1, 2, 3); }'), facts.styleText);
          assert.equal(facts.lastRule, '.markdown-body h1 { color: rgb(1, 2, 3); }');
        }],
      ['without a custom CSS function the style ends with the empty user section', undefined,
        (facts) => {
          assert.ok(facts.styleText.trimEnd().endsWith('/* ── User custom CSS ── */'), facts.styleText);
          assert.match(facts.lastRule, /^\.doc-title/);
        }],
      ['CSS that closes the style element stays CSS and adds no markup',
        'p::after { content: "</style><img src=x onerror=alert(1)>"; }',
        (facts) => {
          assert.equal(facts.elementsFromName, 0, facts.html);
          assert.deepEqual(facts.onAttributes, []);
          assert.equal(facts.lastRule, 'p::after { content: "</style><img src=x onerror=alert(1)>"; }');
        }],
    ];
    for (const [name, css, check] of cssCases) {
      await t.test(name, async () => check(await printFacts(page, { text: 'Hello', css })));
    }
    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

// Replaces window.open with a recorder that opens the real window but records the call, the document
// written into the window and each print() instead of showing a print dialog. `blocked` returns null.
function capturePrintWindows(page, { blocked = false } = {}) {
  return page.evaluate((blocked) => {
    window.__printWindows = [];
    window.__realOpen = window.__realOpen || window.open.bind(window);
    const realOpen = window.__realOpen;
    window.open = (url, target, features) => {
      const record = { url, target, features, prints: 0, title: null, focused: false };
      window.__printWindows.push(record);
      if (blocked) return null;
      const opened = realOpen(url, target, features);
      opened.focus = () => { record.focused = true; };
      const closeDocument = opened.document.close.bind(opened.document);
      opened.document.close = () => {
        closeDocument();
        record.writtenAt = performance.now();
      };
      opened.print = () => {
        record.prints += 1;
        record.printedAt = performance.now();
        record.title = opened.document.title;
        record.style = opened.document.querySelector('style').textContent;
      };
      return opened;
    };
  }, blocked);
}

const printWindows = (page) => page.evaluate(() => window.__printWindows);
const waitForPrints = (page, count) => page.waitForFunction(
  (count) => window.__printWindows.filter((record) => record.prints === 1).length === count,
  count, { timeout: 30000 },
);

test('the print dialog and the print window', async (t) => {
  const editor = await openEditor();
  const { page, context } = editor;
  const dialogHidden = () => page.evaluate(() => printModal.hidden);
  try {
    await t.test('the dialog opens with the markup defaults and closes on Cancel and the backdrop only', async () => {
      assert.equal(await dialogHidden(), true);
      await page.click('#btn-print');
      assert.equal(await dialogHidden(), false);
      const defaults = await page.evaluate(() => readPrintOptions());
      assert.deepEqual(defaults, PRINT_DEFAULTS);
      await page.keyboard.press('Escape');
      await page.click('#print-modal .modal h3');
      assert.equal(await dialogHidden(), false, 'Escape and a click inside the box leave it open');
      await page.mouse.click(10, 10);
      assert.equal(await dialogHidden(), true, 'a click on the backdrop closes it');
      await page.click('#btn-print');
      await page.click('#btn-print-cancel');
      assert.equal(await dialogHidden(), true);
    });

    await t.test('the choices stay as left and reach the printed document', async () => {
      await page.evaluate(() => { editor.value = '# Title\n\n```js\nconst a = 1;\n```'; currentFilename = 'Plan "Q3" <draft>.md'; render(); });
      await page.click('#btn-print');
      await page.selectOption('#print-page-size', 'a4');
      await page.selectOption('#print-orientation', 'landscape');
      await page.selectOption('#print-margins', 'narrow');
      await page.selectOption('#print-font-size', '14pt');
      await page.uncheck('#print-page-numbers');
      await page.click('#btn-print-cancel');
      await page.click('#btn-print');
      assert.deepEqual(await page.evaluate(() => readPrintOptions()), {
        pageSize: 'a4', orientation: 'landscape', margins: '0.5in', fontSize: '14pt', syntaxColors: true, pageNumbers: false,
      });
      await capturePrintWindows(page);
      const popup = context.waitForEvent('page', { timeout: 30000 });
      await page.click('#btn-print-go');
      assert.equal(await dialogHidden(), true, 'the dialog closes before printing');
      await popup;
      await waitForPrints(page, 1);
      const [record] = await printWindows(page);
      assert.deepEqual([record.url, record.target, record.features], ['', '_blank', 'width=900,height=700']);
      assert.equal(record.focused, true);
      const delay = record.printedAt - record.writtenAt;
      assert.ok(delay >= 595 && delay < 5000, `printed ${delay} ms after the document was written, not after 600 ms`);
      assert.equal(record.title, 'Plan "Q3" <draft>');
      assert.match(record.style, /@page \{ size: a4 landscape; margin: 0\.5in; \}/);
      assert.doesNotMatch(record.style, /@bottom-right/);
      assert.match(record.style, /font-size: 14pt/);
    });

    await t.test('each margin choice reaches the printed page as its length', async () => {
      for (const [choice, margin] of [['normal', '1in'], ['narrow', '0.5in'], ['wide', '1.5in'], ['none', '0']]) {
        await capturePrintWindows(page);
        await page.click('#btn-print');
        await page.selectOption('#print-margins', choice);
        await page.click('#btn-print-go');
        await waitForPrints(page, 1);
        const [record] = await printWindows(page);
        assert.match(record.style, new RegExp(`@page \\{ size: a4 landscape; margin: ${margin.replace('.', '\\.')}; \\}`),
          `margin choice "${choice}"`);
      }
    });

    await t.test('every print opens and prints a window of its own', async () => {
      await capturePrintWindows(page);
      for (let i = 0; i < 2; i += 1) {
        await page.click('#btn-print');
        await page.click('#btn-print-go');
      }
      await waitForPrints(page, 2);
      assert.equal((await printWindows(page)).length, 2);
    });

    await t.test('a hostile document runs nothing in the print window', async () => {
      await page.evaluate((text) => { editor.value = text; window.__ran = undefined; }, HOSTILE_DOCUMENT);
      await capturePrintWindows(page);
      const popupPromise = context.waitForEvent('page', { timeout: 30000 });
      await page.click('#btn-print');
      await page.click('#btn-print-go');
      const popup = await popupPromise;
      const popupErrors = [];
      popup.on('pageerror', (error) => popupErrors.push(error.message));
      await waitForPrints(page, 1);
      // Give the broken image's error event every chance to fire before looking for its mark.
      await popup.waitForFunction(() => document.images.length === 1 && document.images[0].complete, null,
        { timeout: 30000, polling: 50 });
      assert.equal(await page.evaluate(() => window.__ran), undefined);
      assert.equal(await popup.evaluate(() => window.__ran), undefined);
      assert.equal(await popup.evaluate(() => document.querySelectorAll('iframe, [onerror]').length), 0);
      assert.deepEqual(popupErrors, []);
    });

    await t.test('a blocked pop-up shows the message and prints nothing', async () => {
      await capturePrintWindows(page, { blocked: true });
      editor.dialogs.length = 0;
      await page.click('#btn-print');
      await page.click('#btn-print-go');
      await page.waitForFunction(() => window.__printWindows.length === 1, null, { timeout: 30000 });
      assert.deepEqual(editor.dialogs, [{ type: 'alert', message: 'Allow pop-ups for this page to print.' }]);
      assert.equal(await dialogHidden(), true);
    });

    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

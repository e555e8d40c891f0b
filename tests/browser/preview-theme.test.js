'use strict';
// Preview theme: the stored choice read at start-up, the button and its key, the dark colours winning
// over the light style sheets at any depth, the user's CSS winning over the dark colours, readable
// token colours in the dark, and the editor pane and printed documents left light.
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

const NODE_MODULES = path.join(__dirname, '..', '..', 'node_modules');

// A document with every element the dark look recolours, some of them nested.
const FIXTURE = [
  '# Heading',
  '',
  '> ## Quoted heading with [a link](https://example.com) and `code`',
  '',
  '```js',
  'const answer = 42;',
  '```',
  '',
  '| A | B |',
  '|---|---|',
  '| 1 | 2 |',
  '| 3 | 4 |',
  '| 5 | 6 |',
  '| 7 | 8 |',
  '',
  '---',
].join('\n');

// Contrast ratio of two sRGB colours [r, g, b] (0 to 255), as the accessibility guidelines define it.
function contrastRatio(first, second) {
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((channel) => {
      const c = channel / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

// For every selector of the highlighter theme that gives a colour: the colour the rule declares, and
// the text colour and the background showing behind it (every background up to the page composited)
// of an element inside the preview's first highlighted code block that the selector matches.
function tokenColours(page) {
  return page.evaluate(() => {
    const rgba = (text) => {
      const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
      return [r, g, b, a];
    };
    const over = ([r, g, b, a], [br, bg, bb]) => [r * a + br * (1 - a), g * a + bg * (1 - a), b * a + bb * (1 - a)];
    const backgroundBehind = (element) => {
      const layers = [];
      for (let at = element; at; at = at.parentElement) layers.push(rgba(getComputedStyle(at).backgroundColor));
      return layers.reverse().reduce((below, layer) => over(layer, below), [255, 255, 255]);
    };
    const theme = [...document.styleSheets].find((sheet) => sheet.href?.endsWith('/lib/highlight-github.min.css'));
    const code = preview.querySelector('pre code.hljs');
    const rows = [];
    for (const rule of theme.cssRules) {
      if (!rule.style?.color) continue;
      for (const selector of rule.selectorText.split(',').map((part) => part.trim())) {
        let element = code;
        if (selector !== '.hljs') {
          for (const compound of selector.split(/\s+/)) {
            if (!/^(\.[\w-]+)+$/.test(compound)) throw new Error(`unexpected selector ${selector}`);
            const span = document.createElement('span');
            span.className = compound.slice(1).split('.').join(' ');
            span.textContent = 'token';
            element.appendChild(span);
            element = span;
          }
        }
        const text = rgba(getComputedStyle(element).color);
        const background = backgroundBehind(element);
        rows.push({ selector, declared: rule.style.color, colour: getComputedStyle(element).color,
          text: over(text, background), background });
      }
    }
    render(); // takes the probes out again
    return rows;
  });
}

// Every kind of text the dark look must keep readable: headings of all levels, quotes, links, inline
// code in several places, raw preformatted text, a highlighted code block and a table.
const READABLE_FIXTURE = [
  '# One', '## Two', '### Three', '#### Four', '##### Five', '###### Six [link](https://example.com) `code`',
  '',
  'Text with **strong**, *em*, ~~struck~~, [a link](https://example.com) and `inline code`.',
  '',
  '> A quote with [a link](https://example.com) and `code`.',
  '',
  '<pre>raw preformatted text</pre>',
  '',
  '```js',
  'const answer = 42; // comment',
  '```',
  '',
  '| Head [link](https://example.com) | `code` |',
  '|---|---|',
  '| cell | [link](https://example.com) |',
  '| `code` | cell |',
  '',
  '- [x] done item',
].join('\n');

// For every text node of the preview: its element, its text colour over the background behind it
// (every background up to the page composited) and that background.
function textColours(page) {
  return page.evaluate(() => {
    const rgba = (text) => {
      const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
      return [r, g, b, a];
    };
    const over = ([r, g, b, a], [br, bg, bb]) => [r * a + br * (1 - a), g * a + bg * (1 - a), b * a + bb * (1 - a)];
    const rows = [];
    const walker = document.createTreeWalker(preview, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.data.trim()) continue;
      const element = node.parentElement;
      const layers = [];
      for (let at = element; at; at = at.parentElement) layers.push(rgba(getComputedStyle(at).backgroundColor));
      const background = layers.reverse().reduce((below, layer) => over(layer, below), [255, 255, 255]);
      const path = [];
      for (let at = element; at !== preview; at = at.parentElement) path.unshift(at.localName);
      rows.push({ where: path.join(' > ') + ' "' + node.data.trim().slice(0, 20) + '"',
        text: over(rgba(getComputedStyle(element).color), background), background });
    }
    return rows;
  });
}

function themeState(page) {
  return page.evaluate(() => {
    const button = document.getElementById('tool-preview-theme');
    return {
      dark: preview.classList.contains('preview-dark'),
      label: button.textContent,
      active: button.classList.contains('tool-active'),
      stored: localStorage.getItem('md-preview-dark'),
    };
  });
}

// Computed colours of the elements the dark look changes, and of the editor for comparison.
function previewColours(page) {
  return page.evaluate(() => {
    const css = (selector, property) => getComputedStyle(preview.querySelector(selector))[property];
    const rows = [...preview.querySelectorAll('tbody tr')].map((row) => getComputedStyle(row).backgroundColor);
    return {
      container: [getComputedStyle(preview).backgroundColor, getComputedStyle(preview).color],
      h1: [css('h1', 'color'), css('h1', 'borderBottomColor')],
      nestedH2: css('blockquote h2', 'color'),
      link: css('blockquote a', 'color'),
      inlineCode: [css('blockquote code', 'backgroundColor'), css('blockquote code', 'color')],
      pre: [css('pre', 'backgroundColor'), css('pre', 'borderTopColor')],
      blockCode: [css('pre code', 'backgroundColor'), css('pre code', 'color')],
      rule: css('hr', 'backgroundColor'),
      blockquote: [css('blockquote', 'color'), css('blockquote', 'borderLeftColor')],
      header: css('thead tr', 'backgroundColor'),
      rows,
      cell: css('td', 'borderTopColor'),
      editor: [getComputedStyle(editor).color, getComputedStyle(editor).backgroundColor,
        getComputedStyle(document.querySelector('.pane-editor')).backgroundColor],
    };
  });
}

test('preview theme', async (t) => {
  const session = await openEditor();
  const { page } = session;
  const click = () => page.click('#tool-preview-theme');
  try {
    await t.test('first run: light preview, moon label, no stored key', async () => {
      assert.deepEqual(await themeState(page), { dark: false, label: '☾ Preview', active: false, stored: null });
    });

    await t.test('a click switches to dark and stores "1"; another back to light and stores "0"', async () => {
      await click();
      assert.deepEqual(await themeState(page), { dark: true, label: '☀ Preview', active: true, stored: '1' });
      await click();
      assert.deepEqual(await themeState(page), { dark: false, label: '☾ Preview', active: false, stored: '0' });
    });

    for (const [stored, dark] of [['1', true], ['0', false], ['true', false], ['dark', false], ['', false], [' 1', false]]) {
      await t.test(`stored ${JSON.stringify(stored)} gives the ${dark ? 'dark' : 'light'} look after a reload`, async () => {
        await page.evaluate((value) => localStorage.setItem('md-preview-dark', value), stored);
        await page.reload({ waitUntil: 'load' });
        const state = await themeState(page);
        assert.deepEqual([state.dark, state.active, state.label], [dark, dark, dark ? '☀ Preview' : '☾ Preview']);
      });
    }

    await t.test('the dark colours win over the light style sheets; the editor keeps its look', async () => {
      await page.evaluate(() => localStorage.setItem('md-preview-dark', '0'));
      await page.reload({ waitUntil: 'load' });
      await page.evaluate((text) => { editor.value = text; render(); }, FIXTURE);
      const light = await previewColours(page);
      await click();
      const dark = await previewColours(page);
      assert.deepEqual(dark.container, ['rgb(30, 33, 39)', 'rgb(171, 178, 191)']);
      assert.deepEqual(dark.h1, ['rgb(215, 218, 224)', 'rgb(58, 63, 75)']);
      assert.equal(dark.nestedH2, 'rgb(215, 218, 224)');
      assert.equal(dark.link, 'rgb(109, 158, 255)');
      assert.deepEqual(dark.inlineCode, ['rgb(40, 44, 52)', 'rgb(229, 124, 132)']);
      assert.deepEqual(dark.pre, ['rgb(40, 44, 52)', 'rgb(58, 63, 75)']);
      assert.deepEqual(dark.blockCode, ['rgb(40, 44, 52)', 'rgb(171, 178, 191)']);
      assert.deepEqual(dark.blockquote, ['rgb(149, 158, 176)', 'rgb(82, 139, 255)']);
      assert.equal(dark.header, 'rgb(40, 44, 52)');
      assert.deepEqual(dark.rows, ['rgb(30, 33, 39)', 'rgb(33, 37, 43)', 'rgb(30, 33, 39)', 'rgb(33, 37, 43)']);
      assert.equal(dark.cell, 'rgb(58, 63, 75)');
      assert.deepEqual([light.rule, dark.rule], ['rgb(209, 217, 224)', 'rgb(58, 63, 75)'],
        'the rule is a light bar in the light look and a dark one in the dark look');
      assert.deepEqual(dark.editor, light.editor, 'the editor pane keeps its look');
    });

    await t.test('every token colour of the highlighter theme is readable in the dark and unchanged in the light', async () => {
      await page.evaluate(() => preview.classList.contains('preview-dark') || document.getElementById('tool-preview-theme').click());
      const dark = await tokenColours(page);
      assert.ok(dark.length > 40, `${dark.length} coloured selectors found in the theme`);
      const unreadable = dark
        .map((row) => ({ ...row, ratio: contrastRatio(row.text, row.background) }))
        .filter((row) => row.ratio < 4.5)
        .map((row) => `${row.selector}: ${row.colour} on rgb(${row.background.map(Math.round)}) is ${row.ratio.toFixed(2)}:1`);
      assert.deepEqual(unreadable, [], 'contrast below 4.5:1 in the dark preview');
      await click();
      const light = await tokenColours(page);
      assert.deepEqual(light.filter((row) => row.colour !== row.declared).map((row) => `${row.selector}: ${row.colour}`), [],
        'the light preview shows the theme\'s own colours');
      await click();
    });

    await t.test('every text of the dark preview stands at 4.5:1 or better against its own background', async () => {
      await page.evaluate(() => preview.classList.contains('preview-dark') || document.getElementById('tool-preview-theme').click());
      await page.evaluate((text) => { editor.value = text; render(); }, READABLE_FIXTURE);
      const rows = await textColours(page);
      assert.ok(rows.length > 30, `${rows.length} texts found in the preview`);
      const unreadable = rows
        .map((row) => ({ ...row, ratio: contrastRatio(row.text, row.background) }))
        .filter((row) => row.ratio < 4.5)
        .map((row) => `${row.where}: rgb(${row.text.map(Math.round)}) on rgb(${row.background.map(Math.round)}) is ${row.ratio.toFixed(2)}:1`);
      assert.deepEqual(unreadable, [], 'texts below 4.5:1 in the dark preview');
      await page.evaluate((text) => { editor.value = text; render(); }, FIXTURE);
    });

    // For each user rule: whether its value shows in the light preview and in the dark one. The rules
    // that win in the light look (those written against .markdown-body as the dialog's hint says, the
    // manual's heading example first) must win in the dark look too; those that lose in light lose in dark.
    const userRules = [
      ['.markdown-body h1 { color: rgb(192, 57, 43); }', 'h1', 'color', true],
      ['h1 { color: rgb(192, 57, 43); }', 'h1', 'color', true],
      ['.markdown-body h1 { border-bottom-color: rgb(1, 2, 3); }', 'h1', 'borderBottomColor', true],
      ['.markdown-body { background-color: rgb(1, 2, 3); }', null, 'backgroundColor', true],
      ['.markdown-body { color: rgb(1, 2, 3); }', null, 'color', true],
      ['.markdown-body a { color: rgb(41, 128, 185); }', 'blockquote a', 'color', true],
      ['a { color: rgb(41, 128, 185); }', 'blockquote a', 'color', false],
      ['.markdown-body code { background-color: rgb(1, 2, 3); }', 'blockquote code', 'backgroundColor', true],
      ['code { color: rgb(1, 2, 3); }', 'blockquote code', 'color', true],
      ['.markdown-body pre { background-color: rgb(1, 2, 3); }', 'pre', 'backgroundColor', true],
      ['.markdown-body pre code { color: rgb(1, 2, 3); }', 'pre code', 'color', true],
      ['pre code { color: rgb(1, 2, 3); }', 'pre code', 'color', false],
      ['.markdown-body blockquote { border-left-color: rgb(1, 2, 3); }', 'blockquote', 'borderLeftColor', true],
      ['.markdown-body table tr { background-color: rgb(1, 2, 3); }', 'tbody tr', 'backgroundColor', true],
      ['.markdown-body table tr { background-color: rgb(1, 2, 3); }', 'thead tr', 'backgroundColor', true],
      ['.markdown-body table tr:nth-child(2n) { background-color: rgb(1, 2, 3); }', 'tbody tr:nth-child(2)', 'backgroundColor', true],
      ['.markdown-body tr { background-color: rgb(1, 2, 3); }', 'tbody tr', 'backgroundColor', false],
      ['.markdown-body table td { border-color: rgb(1, 2, 3); }', 'td', 'borderTopColor', true],
      ['.markdown-body hr { background-color: rgb(1, 2, 3); }', 'hr', 'backgroundColor', true],
      ['.hljs-keyword { color: rgb(1, 2, 3); }', 'pre code .hljs-keyword', 'color', true],
    ];
    for (const [css, selector, property, wins] of userRules) {
      await t.test(`the user's ${css} ${wins ? 'wins' : 'loses'} on ${selector || 'the preview'}, light and dark alike`, async () => {
        const shown = await page.evaluate(({ css, selector, property }) => {
          const userValue = css.match(/rgb\([^)]*\)/)[0];
          const look = (dark) => {
            if (preview.classList.contains('preview-dark') !== dark) document.getElementById('tool-preview-theme').click();
            return getComputedStyle(selector ? preview.querySelector(selector) : preview)[property] === userValue;
          };
          applyCSS(css);
          try {
            return { light: look(false), dark: look(true) };
          } finally {
            applyCSS('');
          }
        }, { css, selector, property });
        assert.deepEqual(shown, { light: wins, dark: wins });
      });
    }

    await t.test('the look survives a reload, and printed documents stay light with the user\'s CSS', async () => {
      await page.reload({ waitUntil: 'load' });
      assert.equal((await themeState(page)).dark, true);
      const { html, cdn } = await page.evaluate((text) => {
        editor.value = text;
        render();
        applyCSS('.markdown-body h2 { color: rgb(1, 2, 3); }');
        try {
          return {
            html: buildPrintHTML({ pageSize: 'letter', orientation: 'portrait', margins: '1in', fontSize: '14px',
              syntaxColors: true, pageNumbers: false }),
            cdn: [PRINT_MARKDOWN_CSS_URL, PRINT_HIGHLIGHT_THEME_URL, PRINT_HIGHLIGHT_SCRIPT_URL],
          };
        } finally {
          applyCSS('');
        }
      }, FIXTURE);
      // The printed document as a browser shows it, its style sheets and highlighter served from the
      // packages the page itself is built from.
      const published = ['github-markdown-css/github-markdown-light.css', '@highlightjs/cdn-assets/styles/github.min.css',
        '@highlightjs/cdn-assets/highlight.min.js'];
      const routes = [['https://quillmere.test/printed.html', 'text/html', html],
        ...cdn.map((url, i) => [url, url.endsWith('.js') ? 'text/javascript' : 'text/css',
          fs.readFileSync(path.join(NODE_MODULES, published[i]))])];
      for (const [url, contentType, body] of routes) {
        await session.context.route(url, (route) => route.fulfill({
          status: 200, contentType, body, headers: { 'Access-Control-Allow-Origin': '*' } }));
      }
      const printed = await session.context.newPage();
      try {
        await printed.goto('https://quillmere.test/printed.html', { waitUntil: 'load', timeout: 60000 });
        const colours = await printed.evaluate(() => {
          const css = (selector, property) => getComputedStyle(document.querySelector(selector))[property];
          return {
            article: [css('article', 'backgroundColor'), css('article', 'color')],
            h1: css('article h1', 'color'),
            userH2: css('blockquote h2', 'color'),
            pre: css('pre', 'backgroundColor'),
            keyword: css('pre code .hljs-keyword', 'color'),
            evenRow: css('tbody tr:nth-child(2)', 'backgroundColor'),
            rule: css('hr', 'backgroundColor'),
          };
        });
        assert.deepEqual(colours, {
          article: ['rgb(255, 255, 255)', 'rgb(31, 35, 40)'],
          h1: 'rgb(31, 35, 40)',
          userH2: 'rgb(1, 2, 3)',
          pre: 'rgb(246, 248, 250)',
          keyword: 'rgb(215, 58, 73)',
          evenRow: 'rgb(246, 248, 250)',
          rule: 'rgb(209, 217, 224)',
        });
      } finally {
        await printed.close();
        for (const [url] of routes) await session.context.unroute(url);
      }
    });

    await t.test('a refused storage write leaves the look as it was', async () => {
      const before = await themeState(page);
      await page.evaluate(() => {
        Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
      });
      await click();
      assert.deepEqual(await themeState(page), before);
      assert.ok(session.errors.some((text) => /full/.test(text)), 'the refusal is not caught');
      session.errors.length = 0;
    });
    assert.deepEqual(pageFaults(session.errors), []);
  } finally {
    await session.close();
  }
});

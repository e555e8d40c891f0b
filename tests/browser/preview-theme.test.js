'use strict';
// Preview theme: the stored choice read at start-up, the button and its key, the dark colours winning
// over the light style sheets at any depth, and the editor pane and printed documents left light.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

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
      token: css('pre code .hljs-keyword', 'color'),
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

    await t.test('the dark colours win over the light style sheets; tokens and the editor keep theirs', async () => {
      await page.evaluate(() => localStorage.setItem('md-preview-dark', '0'));
      await page.reload({ waitUntil: 'load' });
      await page.evaluate((text) => { editor.value = text; render(); }, FIXTURE);
      const light = await previewColours(page);
      await click();
      const dark = await previewColours(page);
      assert.deepEqual(dark.container, ['rgb(30, 33, 39)', 'rgb(171, 178, 191)']);
      assert.deepEqual(dark.h1, ['rgb(215, 218, 224)', 'rgb(58, 63, 75)']);
      assert.equal(dark.nestedH2, 'rgb(215, 218, 224)');
      assert.equal(dark.link, 'rgb(82, 139, 255)');
      assert.deepEqual(dark.inlineCode, ['rgb(40, 44, 52)', 'rgb(224, 108, 117)']);
      assert.deepEqual(dark.pre, ['rgb(40, 44, 52)', 'rgb(58, 63, 75)']);
      assert.deepEqual(dark.blockCode, ['rgb(40, 44, 52)', 'rgb(171, 178, 191)']);
      assert.deepEqual(dark.blockquote, ['rgb(99, 109, 131)', 'rgb(82, 139, 255)']);
      assert.equal(dark.header, 'rgb(40, 44, 52)');
      assert.deepEqual(dark.rows, ['rgb(30, 33, 39)', 'rgb(33, 37, 43)', 'rgb(30, 33, 39)', 'rgb(33, 37, 43)']);
      assert.equal(dark.cell, 'rgb(58, 63, 75)');
      assert.equal(dark.token, light.token, 'highlighter token colours stay');
      assert.deepEqual(dark.editor, light.editor, 'the editor pane keeps its look');
    });

    await t.test('the look survives a reload and printed documents stay light', async () => {
      await page.reload({ waitUntil: 'load' });
      assert.equal((await themeState(page)).dark, true);
      const html = await page.evaluate(() => buildPrintHTML({
        pageSize: 'letter', orientation: 'portrait', margins: '1in', fontSize: '14px', syntaxColors: true, pageNumbers: false,
      }));
      assert.doesNotMatch(html, /preview-dark/);
      assert.match(html, /background: #fff/);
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

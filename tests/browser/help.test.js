'use strict';
// User manual: its sections and tables in order, every control it names present on the page with
// that label, and opening and closing (button, close button, backdrop, Escape with the other
// page-wide Escape handlers).
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

const SECTIONS = ['Getting Started', 'Keyboard Shortcuts', 'Saving Files', 'Opening Files', 'Find & Replace',
  'Multiple Tabs', 'Document Outline', 'Table Editor', 'Image Drop', 'Paste as Markdown',
  'Word Goal & Status Bar', 'Preview Theme', 'Focus Mode', 'Custom CSS', 'Print & Export', 'Markdown Reference'];

// Rows as [first cell, key caps or code elements of the second cell, the second cell's text].
const SHORTCUTS = [
  ['Save', ['Ctrl+S'], 'Ctrl+S'],
  ['Bold', ['Ctrl+B'], 'Ctrl+B'],
  ['Italic', ['Ctrl+I'], 'Ctrl+I'],
  ['Find & Replace', ['Ctrl+F'], 'Ctrl+F'],
  ['Next match', ['Enter'], 'Enter (in Find box)'],
  ['Previous match', ['Shift+Enter'], 'Shift+Enter (in Find box)'],
  ['Close Find bar', ['Esc'], 'Esc'],
  ['Focus mode on/off', ['F11'], 'F11'],
  ['Exit focus mode', ['Esc'], 'Esc'],
  ['Tab (in editor)', [], 'Inserts 2 spaces'],
];
const REFERENCE = [
  ['Heading 1', '# Heading'], ['Heading 2', '## Heading'], ['Heading 3', '### Heading'],
  ['Bold', '**bold**'], ['Italic', '*italic*'], ['Strikethrough', '~~text~~'], ['Inline code', '`code`'],
  ['Code block', '```language'], ['Link', '[text](url)'], ['Image', '![alt](url)'], ['Blockquote', '> text'],
  ['Unordered list', '- item'], ['Ordered list', '1. item'], ['Horizontal rule', '---'],
].map(([element, syntax]) => [element, [syntax], syntax]).concat([['Table', [], 'Use the ☷ Table editor']]);

// Controls the manual must name, each by the label the page shows.
const NAMED_CONTROLS = ['☰ Outline', '☾ Preview', '☀ Preview', '◇ Focus', '🖌 CSS', '☷', 'Recent ▼', '✕', '+',
  'Aa', '.*', 'Replace', 'All', 'Clear history', 'Insert Table', 'Preview', 'Sync scroll'];
// Bold words that lead a paragraph about a feature rather than name a control.
const FEATURE_LEADS = ['Format on Save', 'Auto-save', 'Drag & Drop', 'Recent Files', 'Print', 'Example:'];

const manualTable = (page, section) => page.evaluate((section) => {
  const table = document.querySelectorAll('#help-modal .help-section')[section].querySelector('table.help-table');
  return {
    head: [...table.querySelectorAll('thead th')].map((th) => th.textContent),
    rows: [...table.querySelectorAll('tbody tr')].map((tr) => {
      const [first, second] = tr.querySelectorAll('td');
      const marked = [...second.querySelectorAll('kbd, code')].map((el) => el.textContent);
      return [first.textContent, marked, second.textContent];
    }),
  };
}, section);

// Texts of every button and label on the page, white space collapsed.
const controlLabels = (page) => page.evaluate(() => [...document.querySelectorAll('button, label')]
  .map((el) => el.textContent.replace(/\s+/g, ' ').trim()));

const manualOpen = (page) => page.evaluate(() => !document.getElementById('help-modal').hidden);

test('user manual', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    await t.test('sixteen sections with their headings in order, hidden at start', async () => {
      assert.equal(await manualOpen(page), false);
      const sections = await page.$$eval('#help-modal .help-body > .help-section',
        (all) => all.map((section) => [section.firstElementChild.tagName, section.firstElementChild.textContent]));
      assert.deepEqual(sections, SECTIONS.map((heading) => ['H3', heading]));
      assert.equal(await page.textContent('#help-modal .help-header h2'), 'User Manual');
      assert.deepEqual(await page.$eval('#help-close', (b) => [b.title, b.textContent]), ['Close', '✕']);
      assert.equal(await page.$$eval('#help-modal table.help-table', (all) => all.length), 2);
    });

    await t.test('the shortcut table', async () => {
      assert.deepEqual(await manualTable(page, 1), { head: ['Action', 'Shortcut'], rows: SHORTCUTS });
    });

    await t.test('the Markdown reference table', async () => {
      assert.deepEqual(await manualTable(page, 15), { head: ['Element', 'Syntax'], rows: REFERENCE });
    });

    await t.test('the fixed texts of the sections', async () => {
      const texts = await page.$$eval('#help-modal .help-section', (all) => all.map((s) => s.textContent));
      assert.ok(texts[0].includes('The Quillmere is a fully local, browser-based writing tool.'));
      const leads = await page.$$eval('#help-modal .help-section', (all) => all.map((s) =>
        [...s.querySelectorAll(':scope > p > strong:first-child')].map((b) => b.textContent)));
      assert.deepEqual(leads[2], ['Save', 'Save As', 'Format on Save', 'Auto-save']);
      assert.deepEqual(leads[3], ['Open', 'Drag & Drop', 'Recent Files']);
      assert.deepEqual(leads[14], ['Print', 'HTML']);
      const example = await page.$eval('#help-modal .help-section:nth-child(14) pre code', (c) => c.textContent);
      assert.equal(example, '.markdown-body h1 { color: #c0392b; }\n.markdown-body a  { color: #2980b9; }');
    });

    await t.test('every control the manual names exists on the page with that label', async () => {
      // Some labels exist only in a state: the dark preview's button, the table editor's alignment buttons.
      const labels = new Set(await controlLabels(page));
      await page.click('#tool-preview-theme');
      (await controlLabels(page)).forEach((label) => labels.add(label));
      await page.click('#tool-preview-theme');
      await page.click('.toolbar [data-action="table"]');
      (await controlLabels(page)).forEach((label) => labels.add(label));
      await page.click('#tbl-cancel');

      const named = await page.$$eval('#help-modal .help-body strong, #help-modal .help-body em',
        (all) => all.map((el) => el.textContent.trim()));
      for (const label of NAMED_CONTROLS) assert.ok(named.includes(label), `the manual names ${label}`);
      const missing = named.filter((label) => !FEATURE_LEADS.includes(label) && !labels.has(label));
      assert.deepEqual(missing, [], 'labels named in the manual that no control on the page shows');
    });

    await t.test('the Help button opens it; text inside keeps it open; close button and backdrop close it', async () => {
      await page.click('#btn-help');
      assert.equal(await manualOpen(page), true);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'help-close', 'the focus moves into the manual');
      await page.click('#help-modal .help-section:nth-child(3) p');
      await page.click('#help-modal .help-header h2');
      assert.equal(await manualOpen(page), true);
      await page.click('#help-close');
      assert.equal(await manualOpen(page), false);
      await page.click('#btn-help');
      await page.mouse.click(20, 400);
      assert.equal(await manualOpen(page), false);
    });

    await t.test('the header stays in place while the body scrolls', async () => {
      await page.click('#btn-help');
      const headerTop = () => page.$eval('.help-header', (h) => h.getBoundingClientRect().top);
      const before = await headerTop();
      const scrolled = await page.$eval('.help-body', (body) => { body.scrollTop = 600; return body.scrollTop; });
      assert.ok(scrolled > 0, 'the body scrolls');
      assert.equal(await headerTop(), before);
      await page.click('#help-close');
    });

    await t.test('one Escape closes the manual and the find bar and ends focus mode', async () => {
      await page.keyboard.press('Control+f');
      await page.click('#btn-help');
      await page.keyboard.press('F11');
      const before = await page.evaluate(() => ({
        manual: getComputedStyle(document.getElementById('help-modal')).display,
        focus: document.body.classList.contains('focus-mode'),
        find: !document.getElementById('find-bar').hidden,
      }));
      assert.deepEqual(before, { manual: 'flex', focus: true, find: true }, 'the manual stays in front in focus mode');
      await page.keyboard.press('Escape');
      assert.deepEqual(await page.evaluate(() => ({
        manual: !document.getElementById('help-modal').hidden,
        focus: document.body.classList.contains('focus-mode'),
        find: !document.getElementById('find-bar').hidden,
      })), { manual: false, focus: false, find: false });
    });

    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

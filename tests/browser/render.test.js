'use strict';
// The live preview: GitHub-flavoured Markdown with kept line breaks, cleaned raw HTML, highlighted code,
// and the failure paragraph when the Markdown library is missing.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

// Puts a text into the editor as a feature does (assign, then render) and reports on the preview.
async function renderText(page, text, probe) {
  return page.evaluate(({ text, probe }) => {
    editor.value = text;
    render();
    return new Function('preview', 'return (' + probe + ')(preview);')(preview);
  }, { text, probe: probe.toString() });
}

const GFM_CASES = [
  ['a single line break', 'first\nsecond', (p) => p.querySelectorAll('p').length === 1 && p.querySelector('p br') !== null],
  ['a table with alignment', '| L | C | R |\n|:--|:-:|--:|\n| a | b | c |',
    (p) => ['left', 'center', 'right'].every((a, i) => p.querySelectorAll('tbody td')[i].getAttribute('align') === a)],
  ['a task list', '- [x] done\n- [ ] open', (p) => {
    const boxes = [...p.querySelectorAll('li input[type="checkbox"]')];
    return boxes.length === 2 && boxes[0].checked && !boxes[1].checked && boxes.every((b) => b.disabled);
  }],
  ['strikethrough', 'a ~~gone~~ b', (p) => p.querySelector('del')?.textContent === 'gone'],
  ['a bare web address', 'see https://example.com/page now', (p) => p.querySelector('a')?.getAttribute('href') === 'https://example.com/page'],
  ['raw details and a styled image', '<details><summary>More</summary>inside</details>\n\n<img src="a.png" style="width:10px">',
    (p) => p.querySelector('details summary')?.textContent === 'More' && p.querySelector('img').style.width === '10px'],
  ['a dropped picture with a data address', '![dot](data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==)',
    (p) => p.querySelector('img')?.src.startsWith('data:image/png;base64,')],
];

const SCRIPT_LINKS = [
  ['a Markdown link to a script address', '[click](javascript:alert(1))'],
  ['the same in mixed case', '[click](JavaScript:alert(1))'],
  ['a raw link whose scheme holds a tab reference', '<a href="java&#9;script:alert(1)">click</a>'],
  ['a raw link whose scheme holds a line-break reference', '<a href="java&#x0A;script:alert(1)">click</a>'],
];

test('rendering', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    await t.test('an empty text gives an empty preview and 0 words', async () => {
      const shown = await renderText(page, '', (p) => ({ html: p.innerHTML, words: statusWords.textContent }));
      assert.deepEqual(shown, { html: '', words: '0 words' });
    });

    for (const [name, text, check] of GFM_CASES) {
      await t.test('renders ' + name, async () => {
        const ok = await renderText(page, text, check);
        assert.ok(ok, `${JSON.stringify(text)} rendered as ${await page.evaluate(() => preview.innerHTML)}`);
      });
    }

    for (const [name, text] of SCRIPT_LINKS) {
      await t.test(name + ' keeps its text and loses its address', async () => {
        const link = await renderText(page, text, (p) => {
          const a = p.querySelector('a');
          return a && { text: a.textContent, hasHref: a.hasAttribute('href') };
        });
        assert.deepEqual(link, { text: 'click', hasHref: false });
      });
    }

    await t.test('a script element and an iframe carrying its own document are removed', async () => {
      const left = await renderText(page, 'a\n\n<script>alert(1)</script>\n\n<iframe srcdoc="<script>alert(2)</script>"></iframe>\n\nb',
        (p) => p.querySelectorAll('script, iframe').length + ':' + p.textContent.includes('alert'));
      assert.equal(left, '0:false');
      assert.deepEqual(editor.dialogs, []);
    });

    await t.test('a known language is highlighted', async () => {
      const code = await renderText(page, '```json\n{ "a": 1, "b": true }\n```',
        (p) => ({ hljs: p.querySelector('pre code').classList.contains('hljs'), spans: p.querySelectorAll('pre code span').length }));
      assert.equal(code.hljs, true);
      assert.ok(code.spans > 0, 'no highlight spans in the json block');
    });

    await t.test('an unknown language stays plain and the render completes', async () => {
      const code = await renderText(page, 'intro words here\n\n```nosuchlanguage\nlet x = "y";\n```',
        (p) => ({ spans: p.querySelectorAll('pre code span').length, text: p.querySelector('pre code').textContent }));
      assert.deepEqual(code, { spans: 0, text: 'let x = "y";\n' });
      assert.equal(await page.evaluate(() => statusWords.textContent), '9 words');
    });

    await t.test('every code block is highlighted, not only the first', async () => {
      const count = await renderText(page, '```js\nlet a = 1;\n```\n\n```css\n.a { color: red; }\n```',
        (p) => [...p.querySelectorAll('pre code')].filter((c) => c.classList.contains('hljs')).length);
      assert.equal(count, 2);
    });

    await t.test('typing renders', async () => {
      await page.evaluate(() => { editor.value = ''; render(); });
      await page.click('#editor');
      await page.keyboard.type('# Typed');
      assert.equal(await page.evaluate(() => preview.querySelector('h1')?.textContent), 'Typed');
    });

    await t.test('the outline is rebuilt after each render when it exists', async () => {
      const calls = await page.evaluate(() => {
        let seen = 0;
        const original = window.buildTOC;
        window.buildTOC = () => { seen += 1; };
        try {
          editor.value = 'x';
          render();
          render();
        } finally {
          if (original) window.buildTOC = original; else delete window.buildTOC;
        }
        return seen;
      });
      assert.equal(calls, 2);
    });

    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

test('without the Markdown library the preview shows the failure and the counts still update', async () => {
  // The library's inline script fails as it tries to define its global.
  const editor = await openEditor({
    initScript: () => Object.defineProperty(window, 'marked', {
      configurable: false,
      get() { return undefined; },
      set() { throw new Error('blocked library'); },
    }),
  });
  const { page } = editor;
  try {
    await page.evaluate(() => { editor.value = ''; render(); });
    await page.click('#editor');
    await page.keyboard.type('two words');
    const shown = await page.evaluate(() => {
      const p = preview.querySelector('p');
      return { text: preview.textContent, color: getComputedStyle(p).color, words: statusWords.textContent };
    });
    assert.deepEqual(shown, {
      text: '\u26A0\uFE0F Markdown parser failed to load. Please reinstall the app.',
      color: 'rgb(204, 0, 0)',
      words: '2 words',
    });
    assert.deepEqual(pageFaults(editor.errors).filter((e) => !/blocked library/.test(e)), []);
  } finally {
    await editor.close();
  }
});

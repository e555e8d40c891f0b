'use strict';
// The preview is that of a full render: lexing the text in pieces gives the HTML of marked.parse of the
// whole text, and code blocks reused from an earlier render look as if highlighted afresh.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults, ENGINE } = require('./harness');
const { MARKDOWN_DOCUMENTS, previewAgainstWholeParse } = require('./fixtures/markdown-documents');
const { editSeries } = require('./fixtures/block-documents');
const commonMark = require('commonmark-spec');

const CODE_EDITS = [
  ['a document with code blocks', '# Code\n\n```js\nlet a = 1;\n```\n\n```json\n{ "a": 1 }\n```\n\n```\nno language here\n```'],
  ['the text of one block changed', '# Code\n\n```js\nlet a = 2;\n```\n\n```json\n{ "a": 1 }\n```\n\n```\nno language here\n```'],
  ['the language of a block changed', '# Code\n\n```python\nlet a = 2;\n```\n\n```json\n{ "a": 1 }\n```\n\n```\nno language here\n```'],
  ['the same block twice and an unknown language', '```json\n{ "a": 1 }\n```\n\n```json\n{ "a": 1 }\n```\n\n```nosuchlanguage\nx\n```'],
  ['a raw block with its own class and an attribute', '<pre class="x"><code class="language-css">a { b: c }</code></pre>\n\n<pre><code data-highlighted="yes">let a;</code></pre>\n\n```json\n{ "a": 1 }\n```'],
  ['the same code as a raw block without a language', '<pre><code>{ "a": 1 }</code></pre>\n\n```json\n{ "a": 1 }\n```'],
  ['the same code with the language on the pre only', '<pre class="language-plaintext"><code>let a = 1;</code></pre>\n\n<pre><code>let a = 1;</code></pre>'],
  ['every block removed', 'no code left'],
  ['the first document again', '# Code\n\n```js\nlet a = 1;\n```\n\n```json\n{ "a": 1 }\n```\n\n```\nno language here\n```'],
];

// A full parse of the large documents takes minutes in WebKitGTK; tests/webkit/ compares them there
// against a reference parsed in Node.
const wholeParseElsewhere = ENGINE === 'webkit' && 'WebKitGTK compares these in tests/webkit/';

test('preview against a full render of the whole text', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    for (const [name, text] of MARKDOWN_DOCUMENTS) {
      await t.test(name, { skip: wholeParseElsewhere }, async () => {
        const difference = await page.evaluate(`(${previewAgainstWholeParse})(${JSON.stringify(text)}, null)`);
        assert.equal(difference, null, `${name}: ${JSON.stringify(difference)}`);
      });
    }

    for (const [name, text] of MARKDOWN_DOCUMENTS.filter(([, text]) => text.length < 500000)) {
      await t.test(name + ', after every edit of a series', { skip: wholeParseElsewhere }, async () => {
        for (const edited of editSeries(text)) {
          const difference = await page.evaluate(`(${previewAgainstWholeParse})(${JSON.stringify(edited)}, null)`);
          assert.equal(difference, null, `${JSON.stringify(edited.slice(0, 200))}: ${JSON.stringify(difference)}`);
        }
      });
    }

    await t.test('every CommonMark example, and the CommonMark text whole', async () => {
      const texts = [...commonMark.tests.map((example) => [`example ${example.number}`, example.markdown]),
        ['the CommonMark text', commonMark.text]];
      const differences = await page.evaluate(`(${JSON.stringify(texts)}).flatMap(([name, text]) => {
        const difference = (${previewAgainstWholeParse})(text, null);
        return difference === null ? [] : [{ name, difference }];
      })`);
      assert.deepEqual(differences, []);
    });

    await t.test('after a series of edits to code blocks', async () => {
      for (const [name, text] of CODE_EDITS) {
        const difference = await page.evaluate(`(${previewAgainstWholeParse})(${JSON.stringify(text)}, null)`);
        assert.equal(difference, null, `${name}: ${JSON.stringify(difference)}`);
      }
    });

    await t.test('every guarded block rule answers as the rule itself', async () => {
      const differences = await page.evaluate(() => {
        const rules = marked.Lexer.rules.block.gfm;
        const guarded = markdownLexer({ ...marked.defaults }).tokenizer.rules.block;
        const parts = ['\n', '\n', '\n', ' ', '  ', '=', '==', '-', '--', 'a', 'b c', '\t', '> ', '# ', '\u00a0',
          '\u2028', '```', '<div>\n', '1. ', '- ', '* ', '    ', '\f', '|', ' | ', ':', '***', '_', '>'];
        let seed = 1;
        const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
        const found = [];
        for (let i = 0; i < 100000 && found.length < 3; i += 1) {
          let text = '';
          for (let n = 1 + Math.floor(random() * 14); n > 0; n -= 1) text += parts[Math.floor(random() * parts.length)];
          for (const name of ['lheading', 'table', 'hr', 'blockquote']) {
            const expected = JSON.stringify([rules[name].exec(text), rules[name].test(text)]);
            if (JSON.stringify([guarded[name].exec(text), guarded[name].test(text)]) !== expected) found.push([name, text, expected]);
          }
        }
        return found;
      });
      assert.deepEqual(differences, []);
    });

    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

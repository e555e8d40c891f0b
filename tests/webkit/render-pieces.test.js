'use strict';
// In WebKitGTK, the desktop program's engine: the preview of every document of the table is that of a
// full render of the whole text, and so is the preview kept as blocks after every edit. marked.parse of
// the whole megabyte takes minutes in this engine, so its reference HTML comes from the same library run
// here in Node.
const test = require('node:test');
const assert = require('node:assert/strict');
const { marked } = require('marked');
const { runInWebKit } = require('./webkit-page');
const { MARKDOWN_DOCUMENTS, previewAgainstWholeParse } = require('../browser/fixtures/markdown-documents');
const { BLOCK_DOCUMENTS, FIRST_BLOCK_SERIES, SPLIT_HTML_DOCUMENT, SPLIT_HTML_EDITS, typeIntoSplitHtml, editSeries } = require('../browser/fixtures/block-documents');

marked.use({ gfm: true, breaks: true });

test('in WebKitGTK the preview is that of a full render of the whole text', { timeout: 900000 }, async () => {
  const scripts = MARKDOWN_DOCUMENTS.map(([, text]) => {
    const whole = text.length > 500000 ? marked.parse(text) : null;
    return `return (${previewAgainstWholeParse})(${JSON.stringify(text)}, ${JSON.stringify(whole)});`;
  });
  const differences = await runInWebKit(scripts, { timeoutSeconds: 600 });
  MARKDOWN_DOCUMENTS.forEach(([name], i) => {
    assert.equal(differences[i], null, `${name}: ${JSON.stringify(differences[i])}`);
  });
});

// Each document is parsed whole in the page once; the reference HTML of its edits comes from Node,
// since a whole parse of the larger ones takes seconds here and the series has dozens of edits.
test('in WebKitGTK the preview kept as blocks is that of a full render after every edit', { timeout: 900000 }, async () => {
  const script = (texts) => {
    const wholes = texts.map((text, i) => (i === 0 ? null : marked.parse(text)));
    return `const wholes = ${JSON.stringify(wholes)};
      return ${JSON.stringify(texts)}.map((text, i) => (${previewAgainstWholeParse})(text, wholes[i]));`;
  };
  const differences = await runInWebKit(BLOCK_DOCUMENTS.map(([, text]) => script([text, ...editSeries(text)])), { timeoutSeconds: 600 });
  BLOCK_DOCUMENTS.forEach(([name, text], i) => {
    const series = [text, ...editSeries(text)];
    differences[i].forEach((difference, j) => {
      assert.equal(difference, null, `${name}, ${JSON.stringify(series[j].slice(0, 200))}: ${JSON.stringify(difference)}`);
    });
  });
});

test('in WebKitGTK first blocks read in the parser\'s first state, and HTML split by empty lines, show as full renders', { timeout: 300000 }, async () => {
  const series = `return ${JSON.stringify(FIRST_BLOCK_SERIES)}.map(([, texts]) => texts.map((text) => (${previewAgainstWholeParse})(text, null)));`;
  const typing = `return (${typeIntoSplitHtml})(${JSON.stringify(SPLIT_HTML_DOCUMENT)}, ${JSON.stringify(SPLIT_HTML_EDITS)}, ${JSON.stringify(previewAgainstWholeParse.toString())});`;
  const [differences, typed] = await runInWebKit([series, typing], { timeoutSeconds: 240 });
  FIRST_BLOCK_SERIES.forEach(([name, texts], i) => {
    texts.forEach((text, j) => assert.equal(differences[i][j], null, `${name}, ${JSON.stringify(text)}: ${JSON.stringify(differences[i][j])}`));
  });
  assert.equal(typed, null, JSON.stringify(typed));
});

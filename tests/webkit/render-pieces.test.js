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
const { BLOCK_DOCUMENTS, editSeries } = require('../browser/fixtures/block-documents');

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

test('in WebKitGTK the preview kept as blocks is that of a full render after every edit', { timeout: 900000 }, async () => {
  const script = (texts) => `return ${JSON.stringify(texts)}.map((text) => (${previewAgainstWholeParse})(text, null));`;
  const differences = await runInWebKit(BLOCK_DOCUMENTS.map(([, text]) => script([text, ...editSeries(text)])), { timeoutSeconds: 600 });
  BLOCK_DOCUMENTS.forEach(([name, text], i) => {
    const series = [text, ...editSeries(text)];
    differences[i].forEach((difference, j) => {
      assert.equal(difference, null, `${name}, ${JSON.stringify(series[j].slice(0, 200))}: ${JSON.stringify(difference)}`);
    });
  });
});

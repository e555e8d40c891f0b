'use strict';
// In WebKitGTK, the desktop program's engine: the preview of every document of the table is that of a
// full render of the whole text. marked.parse of the whole megabyte takes minutes in this engine, so its
// reference HTML comes from the same library run here in Node.
const test = require('node:test');
const assert = require('node:assert/strict');
const { marked } = require('marked');
const { runInWebKit } = require('./webkit-page');
const { MARKDOWN_DOCUMENTS, previewAgainstWholeParse } = require('../browser/fixtures/markdown-documents');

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

'use strict';
// A document's style rules cannot read the page around the preview in WebKitGTK either: the rules that
// test an element outside it are dropped, the document's other rules still apply.
const test = require('node:test');
const assert = require('node:assert/strict');
const { runInWebKit } = require('./webkit-page');
const { LEAK_COLOUR, LEAKING, KEPT, colourOfEachCase } = require('../browser/style-confinement-cases');

test("a document's rules that test the page are dropped in WebKitGTK, its other rules kept", { timeout: 300000 }, async (t) => {
  const [leaking, kept] = await runInWebKit([
    `return (${colourOfEachCase})(${JSON.stringify(LEAKING)});`,
    `return (${colourOfEachCase})(${JSON.stringify(KEPT)});`,
  ], { timeoutSeconds: 240 });
  for (const [index, [what, css]] of LEAKING.entries()) {
    await t.test(`drops ${what}`, () => assert.notEqual(leaking[index], LEAK_COLOUR, `${css} applied`));
  }
  for (const [index, [what, css]] of KEPT.entries()) {
    await t.test(`keeps ${what}`, () => assert.equal(kept[index], LEAK_COLOUR, `${css} did not apply`));
  }
});

'use strict';
// A document's style rules cannot read the page around the preview: a rule whose selector tests an
// element outside it is dropped, wherever it sits, and the document's other rules still apply.
const test = require('node:test');
const assert = require('node:assert/strict');
const { sharedEditor } = require('./harness');
const { LEAK_COLOUR, LEAKING, KEPT, colourOfEachCase } = require('./style-confinement-cases');

const shared = sharedEditor({});

test("a document's rules that test the page are dropped, its other rules kept", async (t) => {
  const { page } = shared;
  const leaking = await page.evaluate(colourOfEachCase, LEAKING);
  const kept = await page.evaluate(colourOfEachCase, KEPT);
  for (const [index, [what, css]] of LEAKING.entries()) {
    await t.test(`drops ${what}`, () => assert.notEqual(leaking[index], LEAK_COLOUR, `${css} applied`));
  }
  for (const [index, [what, css]] of KEPT.entries()) {
    await t.test(`keeps ${what}`, () => assert.equal(kept[index], LEAK_COLOUR, `${css} did not apply`));
  }
});

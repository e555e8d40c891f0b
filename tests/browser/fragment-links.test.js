'use strict';
// A link that is only a fragment ("#" and a name) moves the preview to the element of that id and
// nothing else: the page, its tabs and its text stay, and the frame around the preview does not move.
const test = require('node:test');
const assert = require('node:assert/strict');
const { sharedEditor } = require('./harness');

const shared = sharedEditor({});

const FILLER = 'filler\n\n'.repeat(80);

// A document with a link to `id` at its top and the element of that id in its middle or at its end.
function documentWithTarget(id, atEnd) {
  const target = `<h2 id="${id}">The target</h2>`;
  return `# [to the target](#${id})\n\n${FILLER}${target}\n\n${atEnd ? '' : FILLER}`;
}

// Where the target stands below the preview's top, how far the preview scrolled, and whether anything
// around it moved: the page's scroll offsets and the top bar's place.
function positions(page, id) {
  return page.evaluate((name) => {
    const target = preview.querySelector(`[id="${name}"]`);
    const top = (element) => Math.round(element.getBoundingClientRect().top);
    const around = [document.scrollingElement, document.body, document.querySelector('.panes'),
      document.getElementById('pane-preview')];
    return {
      below: target ? top(target) - top(preview) : null,
      previewTop: preview.scrollTop,
      frameScrolled: around.filter((element) => element.scrollTop !== 0 || element.scrollLeft !== 0).map((e) => e.className || e.tagName),
      topBar: top(document.querySelector('.topbar')),
    };
  }, id);
}

test('a fragment link moves the preview to its target', async (t) => {
  const { page } = shared;
  // Ids that are ordinary words but also names of a form's properties ("target", "name", "action"):
  // a heading keeps them, since no form reaches it by name.
  const cases = [
    ['an id in the middle of the document', 'section-2', false],
    ['an id that a form also has as a property', 'target', false],
    ['another such id', 'name', false],
    ['an id at the very end, where the preview cannot bring it to its top', 'action', true],
  ];
  for (const [what, id, atEnd] of cases) {
    await t.test(what, async () => {
      const text = documentWithTarget(id, atEnd);
      await page.evaluate((markdown) => {
        editor.value = markdown;
        editor.scrollTop = 0;
        render();
        preview.scrollTop = 0;
        window.pageKept = true;
      }, text);
      const before = await positions(page, id);
      assert.ok(before.below > 1000, `the target at ${before.below} px is out of view before the click`);

      await page.click('#preview h1 a');
      // Done when the target is at the preview's top, or, at the end, when the preview is scrolled
      // as far as it goes and the target is in view.
      await page.waitForFunction(([name, end]) => {
        const target = preview.querySelector(`[id="${name}"]`);
        if (!target) return false;
        const below = target.getBoundingClientRect().top - preview.getBoundingClientRect().top;
        const bottom = preview.scrollHeight - preview.clientHeight;
        return end ? preview.scrollTop >= bottom - 1 && below < preview.clientHeight : Math.abs(below) <= 1;
      }, [id, atEnd]).catch(async (error) => {
        throw new Error(`#${id}: the target did not come to the preview's top: ${JSON.stringify(await positions(page, id))} (${error.message})`);
      });

      const after = await positions(page, id);
      assert.deepEqual([after.frameScrolled, after.topBar], [[], before.topBar], 'the frame around the preview stays');
      const kept = await page.evaluate(() => ({ kept: window.pageKept === true, text: editor.value, tabs: tabs.length }));
      assert.deepEqual(kept, { kept: true, text, tabs: 1 });
    });
  }
});

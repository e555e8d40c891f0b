'use strict';
// Find highlights in the layer behind the text area lie under the characters they mark: with the
// text area's scroll bar shown, scrolled to the middle and to the end, and after the window narrows.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults, ENGINE } = require('./harness');

// The harness hides scroll bars; this group shows them, since the text area's scroll bar narrows its
// lines and the layer must wrap at the same width.
// WebKitGTK has no caretPositionFromPoint, the one way to find the character under a point in a text area.
const noCaretPosition = ENGINE === 'webkit' && 'WebKitGTK cannot find a character of a text area from a point';
test('highlights lie under their text, with scroll bars shown, when scrolled and resized', { skip: noCaretPosition }, async (t) => {
  const session = await openEditor({ showScrollBars: true });
  const { page, errors } = session;
  try {
    // Long unbroken runs wrap at a character, so a few pixels of width move every later character.
    const line = (i) => `Line ${i} needle ${'x'.repeat(40 + i)} needle ${'y'.repeat(300)} needle`;
    await page.evaluate((text) => { editor.value = text; render(); },
      Array.from({ length: 120 }, (_, i) => line(i)).join('\n') + '\n');
    await page.keyboard.press('Control+f');
    await page.keyboard.type('needle');

    // For every highlight in view, the text area's character under its middle lies inside its match.
    // There is one highlight per match, and some of them are in view.
    const misplaced = () => page.evaluate(() => {
      const view = editor.getBoundingClientRect();
      const wrong = [];
      const marks = document.querySelectorAll('#editor-mirror mark');
      let inView = 0;
      marks.forEach((mark, i) => {
        const box = mark.getBoundingClientRect();
        if (box.top < view.top + 10 || box.bottom > view.bottom - 10) return;
        inView += 1;
        const at = document.caretPositionFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        const { start, end } = findState.matches[i];
        if (!at || at.offsetNode !== editor || at.offset < start || at.offset > end) {
          wrong.push({ match: [start, end], found: at && at.offset });
        }
      });
      return { wrong, marks: marks.length, matches: findState.matches.length, inView,
        mirrorTop: document.getElementById('editor-mirror').scrollTop, editorTop: editor.scrollTop };
    });
    const scrolledTo = (where) => page.evaluate((where) => {
      editor.scrollTop = where === 'end' ? editor.scrollHeight : editor.scrollHeight / 2;
    }, where);
    const synced = () => page.waitForFunction(
      () => document.getElementById('editor-mirror').scrollTop === editor.scrollTop, null, { timeout: 30000 });

    for (const [name, act] of [
      ['at the top', async () => {}],
      ['scrolled to the middle', () => scrolledTo('middle')],
      ['scrolled to the end of a text ending in a line feed', () => scrolledTo('end')],
      ['after the window narrows', () => page.setViewportSize({ width: 900, height: 700 })],
    ]) {
      await t.test(name, async () => {
        await act();
        await synced();
        const result = await misplaced();
        assert.deepEqual(result.wrong, [], JSON.stringify(result));
        assert.equal(result.marks, 360, JSON.stringify(result));
        assert.equal(result.matches, 360, JSON.stringify(result));
        assert.ok(result.inView > 0, `no highlight in view: ${JSON.stringify(result)}`);
      });
    }
    await page.screenshot({ path: '/tmp/quillmere-find-bar.png' });
    assert.deepEqual(pageFaults(errors), []);
  } finally {
    await session.close();
  }
});

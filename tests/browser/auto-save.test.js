'use strict';
// Auto-save: the copy in local storage 1.5 s after the last input, and the saved badge for 3 s.
// The page's clock is held by the test, so every step of time is exact.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');
const { setEditorText } = require('./fixtures/files-helpers');

function storedCopy(page) {
  return page.evaluate(() => ({
    content: localStorage.getItem('md-autosave-content'),
    filename: localStorage.getItem('md-autosave-filename'),
    dirty: localStorage.getItem('md-autosave-dirty'),
  }));
}

function badge(page) {
  return page.$eval('#status-saved', (slot) => ({ text: slot.textContent, visible: slot.classList.contains('visible') }));
}

async function forgetCopy(page) {
  await page.evaluate(() => localStorage.clear());
}

test('auto-save', async (t) => {
  const session = await openEditor();
  const { page } = session;
  t.after(() => session.close());
  await page.clock.install();
  await page.clock.pauseAt(new Date(2030, 0, 7, 9, 5, 0));
  await page.click('#editor');
  await page.keyboard.press('Control+End');

  await t.test('typing without a long pause takes no copy; the copy follows 1.5 s after the last key', async () => {
    await forgetCopy(page);
    for (const key of 'abc') {
      await page.keyboard.type(key);
      await page.clock.runFor(1400);
      assert.deepEqual(await storedCopy(page), { content: null, filename: null, dirty: '1' });
    }
    await page.clock.runFor(99);
    assert.equal((await storedCopy(page)).content, null);
    await page.clock.runFor(1);
    const text = await page.$eval('#editor', (area) => area.value);
    assert.ok(text.endsWith('abc'));
    assert.deepEqual(await storedCopy(page), { content: text, filename: 'untitled.md', dirty: '1' });
    assert.deepEqual(await badge(page), { text: '✓ Saved 09:05', visible: true });
  });

  await t.test('the badge shows for three seconds after the last copy', async () => {
    await page.clock.runFor(2999);
    assert.equal((await badge(page)).visible, true);
    await page.clock.runFor(1);
    assert.equal((await badge(page)).visible, false);

    await page.keyboard.type('d');
    await page.clock.runFor(1500);
    await page.clock.runFor(2000);
    await page.keyboard.type('e');
    await page.clock.runFor(1500);
    await page.clock.runFor(2999);
    assert.equal((await badge(page)).visible, true, 'a second copy keeps the badge up');
    await page.clock.runFor(1);
    assert.equal((await badge(page)).visible, false);
  });

  await t.test('the copy takes the file name the status bar shows', async () => {
    await page.evaluate(() => { statusFile.textContent = 'shown name.md'; });
    await page.keyboard.type('f');
    await page.clock.runFor(1500);
    assert.equal((await storedCopy(page)).filename, 'shown name.md');
  });

  await t.test('text set by assignment starts no copy; the next key copies the whole text', async () => {
    await forgetCopy(page);
    await setEditorText(page, 'inserted by a tool');
    await page.click('.tool[data-action="bold"]');
    await page.clock.runFor(10000);
    assert.deepEqual(await storedCopy(page), { content: null, filename: null, dirty: null });
    await page.click('#editor');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('!');
    await page.clock.runFor(1500);
    assert.equal((await storedCopy(page)).content, await page.$eval('#editor', (area) => area.value));
  });

  await t.test('a refused write shows no badge, and the next input tries again', async () => {
    await page.clock.runFor(3000);
    await page.evaluate(() => {
      window.realSetItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key === 'md-autosave-content') throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return window.realSetItem.call(this, key, value);
      };
    });
    await page.keyboard.type('g');
    await page.clock.runFor(1500);
    assert.equal((await badge(page)).visible, false);
    await page.evaluate(() => { Storage.prototype.setItem = window.realSetItem; });
    await page.keyboard.type('h');
    await page.clock.runFor(1500);
    assert.equal((await badge(page)).visible, true);
    assert.ok((await storedCopy(page)).content.endsWith('gh'));
  });

  await t.test('after midnight the hours read 00', async () => {
    await page.clock.pauseAt(new Date(2030, 0, 8, 0, 7, 0));
    await page.keyboard.type('i');
    await page.clock.runFor(1500);
    assert.equal((await badge(page)).text, '✓ Saved 00:07');
  });

  await t.test('a reload shows the welcome document whatever the copy holds', async () => {
    const welcome = await page.evaluate(() => DEFAULT_MD);
    assert.notEqual((await storedCopy(page)).content, welcome);
    await page.reload({ waitUntil: 'load' });
    assert.equal(await page.$eval('#editor', (area) => area.value), welcome);
  });

  await t.test('no page errors', () => {
    assert.deepEqual(pageFaults(session.errors), []);
  });
});

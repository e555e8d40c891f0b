'use strict';
// Documents and tabs, as the keyboard and a full tab bar meet them: after a tab is chosen or opened
// the text area has the focus, and an overflowing tab bar keeps the active tab (and "+") in view.
const test = require('node:test');
const assert = require('node:assert/strict');
const { sharedEditor } = require('./harness');

let page;
sharedEditor({}, (opened) => { page = opened.page; });

// Leaves one tab holding `text`, with nothing focused.
async function oneTab(text) {
  await page.evaluate(async (text) => {
    for (const tab of tabs.slice(1)) removeTab(tab.id);
    editor.value = text;
    document.activeElement.blur();
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }, text);
}

test('the text area has the focus after tab work', async (t) => {
  const actions = [
    ['a click on another tab', async () => {
      await page.evaluate(() => { openNewTab('second.md', ''); document.activeElement.blur(); });
      await page.click(`#tab-bar .tab[data-id="${await page.evaluate(() => tabs[0].id)}"] .tab-name`);
    }, 'kept'],
    ['a click on the active tab', () => page.click('#tab-bar .tab-active .tab-name'), 'kept'],
    ['a click on "+"', () => page.click('#tab-bar .tab-new'), ''],
    ['a click on New', () => page.click('#btn-new'), ''],
  ];
  for (const [name, act, text] of actions) {
    await t.test(name, async () => {
      await oneTab('kept');
      await act();
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.equal(await page.evaluate(() => document.activeElement.id), 'editor', name);
      await page.evaluate(() => editor.setSelectionRange(editor.value.length, editor.value.length));
      await page.keyboard.type('!');
      assert.equal(await page.evaluate(() => editor.value), text + '!', `typing after ${name}`);
    });
  }
});

test('an overflowing tab bar keeps the active tab in view', async () => {
  // The active tab's box, and "+" when the active tab is the last, lie inside the bar's box.
  const activeTabShown = () => page.evaluate(() => {
    const bar = document.getElementById('tab-bar');
    const active = bar.querySelector('.tab-active');
    const shown = [active];
    if (active.nextElementSibling.classList.contains('tab-new')) shown.push(active.nextElementSibling);
    const box = bar.getBoundingClientRect();
    const outside = shown.filter((el) => {
      const rect = el.getBoundingClientRect();
      return rect.left < box.left - 1 || rect.right > box.right + 1;
    });
    return { overflows: bar.scrollWidth > bar.clientWidth, outside: outside.map((el) => el.className) };
  });
  const clickInPage = (selector) => page.evaluate((selector) => document.querySelector(selector).click(), selector);

  await oneTab('first');
  // Clicks go through the elements' own click(), which scrolls nothing by itself.
  const steps = [
    ...Array.from({ length: 8 }, () => ['"+"', () => clickInPage('#tab-bar .tab-new')]),
    ...Array.from({ length: 8 }, () => ['New', () => clickInPage('#btn-new')]),
    ...Array.from({ length: 8 }, (_, i) => ['an opened document',
      () => page.evaluate((i) => openNewTab(`opened-document-${i}.md`, 'text'), i)]),
    ['a switch to the first tab', () => clickInPage('#tab-bar .tab:first-child .tab-name')],
    ['a switch to the last tab', () => clickInPage('#tab-bar .tab:nth-last-child(2) .tab-name')],
    ['a switch to a middle tab', () => clickInPage('#tab-bar .tab:nth-child(12) .tab-name')],
  ];
  for (const [index, [name, act]] of steps.entries()) {
    await act();
    const shown = await activeTabShown();
    assert.deepEqual(shown.outside, [], `after step ${index + 1}, ${name}: ${JSON.stringify(shown)}`);
  }
  assert.ok((await activeTabShown()).overflows, 'the bar overflows');
});

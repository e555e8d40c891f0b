'use strict';
// The question before changed text is closed: a tab whose text differs from what was last opened or
// saved asks "Discard" or "Cancel" (the page's own dialog in a browser, the host's question box in
// the desktop program); an unchanged tab closes at once. The window's close request asks the page
// for its question through `windowCloseQuestion`.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');
const { installFakeNativeHost } = require('./fixtures/fake-native-host');
const { waitInPage, pageTurn, tabNames } = require('./fixtures/files-helpers');

// Leaves a fresh welcome tab and then tabs of the given names and texts, the last one active.
function resetTabs(page, docs) {
  return page.evaluate((docs) => {
    for (const tab of [...tabs]) removeTab(tab.id);
    for (const [name, text] of docs) openNewTab(name, text);
  }, docs);
}

// Clicks the close button of the first tab whose text holds `name`.
async function clickClose(page, name) {
  const position = await page.evaluate((name) => [...document.getElementById('tab-bar').children]
    .findIndex((tab) => tab.matches('.tab') && tab.textContent.includes(name)), name);
  assert.notEqual(position, -1, `a tab named ${name}`);
  await page.click(`#tab-bar > :nth-child(${position + 1}) .tab-close`);
}

function questionShown(page) {
  return page.evaluate(() => !document.getElementById('discard-modal').hidden);
}

test('closing a tab in a browser', async (t) => {
  const session = await openEditor();
  const { page } = session;
  t.after(() => session.close());

  await t.test('unchanged tabs close at once: the welcome text, a new tab, an opened file', async () => {
    await resetTabs(page, [['opened.md', 'as opened\n']]);
    await page.click('#tab-bar .tab-new');
    // The welcome tab first, then the new tab, then the opened file, which gives way to a welcome tab.
    for (const [name, remaining] of [['untitled.md', 2], ['untitled.md', 1], ['opened.md', 1]]) {
      await clickClose(page, name);
      await waitInPage(page, (n) => tabs.length === n, remaining);
      assert.equal(await questionShown(page), false, name);
    }
    assert.deepEqual(await tabNames(page), ['untitled.md']);
    assert.equal(await page.evaluate(() => editor.value === DEFAULT_MD), true);
  });

  await t.test('a changed tab asks, naming the file, with Cancel focused', async () => {
    await resetTabs(page, [['notes.md', 'first\n']]);
    await page.click('#editor');
    await page.evaluate(() => editor.setSelectionRange(0, 0));
    await page.keyboard.type('typed ');
    await clickClose(page, 'notes.md');
    await waitInPage(page, () => !document.getElementById('discard-modal').hidden);
    assert.equal(await page.textContent('#discard-question'),
      '"notes.md" has changes that are not saved. Discard them and close it?');
    assert.deepEqual(await page.$$eval('#discard-modal button', (buttons) => buttons.map((b) => b.textContent)),
      ['Cancel', 'Discard']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'discard-cancel');
    await page.screenshot({ path: '/tmp/quillmere-discard-question.png' });
  });

  // [how, action]: each keeps the tab with its text.
  const cancels = [
    ['Cancel', (page) => page.click('#discard-cancel')],
    ['Escape', (page) => page.keyboard.press('Escape')],
    ['a click beside the box', (page) => page.mouse.click(5, 5)],
  ];
  for (const [how, cancel] of cancels) {
    await t.test(`${how} keeps the tab and its text`, async () => {
      if (!(await questionShown(page))) await clickClose(page, 'notes.md');
      await waitInPage(page, () => !document.getElementById('discard-modal').hidden);
      await cancel(page);
      await waitInPage(page, () => document.getElementById('discard-modal').hidden);
      assert.deepEqual(await tabNames(page), ['untitled.md', 'notes.md']);
      assert.equal(await page.inputValue('#editor'), 'typed first\n');
    });
  }

  await t.test('Discard closes the tab and its text is gone', async () => {
    await clickClose(page, 'notes.md');
    await page.click('#discard-confirm');
    await waitInPage(page, () => tabs.length === 1);
    assert.deepEqual(await tabNames(page), ['untitled.md']);
    assert.equal(await questionShown(page), false);
  });

  await t.test('an inactive changed tab asks too; text edited back to what was opened does not', async () => {
    await resetTabs(page, [['changed.md', 'a'], ['back.md', 'b']]);
    await page.evaluate(() => {
      loadTab(tabs[1].id);
      editor.value = 'a, changed';
      saveActiveState();
      loadTab(tabs[2].id);
      editor.value = 'b!';
      editor.value = 'b';
    });
    await clickClose(page, 'back.md');
    await waitInPage(page, () => tabs.length === 2);
    assert.equal(await questionShown(page), false);
    await clickClose(page, 'changed.md');
    await waitInPage(page, () => !document.getElementById('discard-modal').hidden);
    await page.click('#discard-confirm');
    await waitInPage(page, () => tabs.length === 1);
  });

  await t.test('the only tab, changed, asks and then gives way to the welcome text', async () => {
    await page.evaluate(() => { editor.value = 'scribbled over the welcome'; });
    await page.click('#tab-bar .tab-close');
    await page.click('#discard-confirm');
    await waitInPage(page, () => editor.value === DEFAULT_MD);
    assert.deepEqual(await tabNames(page), ['untitled.md']);
  });

  await t.test('the window close question names every changed tab in tab order, or is null', async () => {
    await resetTabs(page, [['a.md', 'a'], ['b.md', 'b'], ['c.md', 'c']]);
    assert.equal(await page.evaluate(() => windowCloseQuestion()), null);
    await page.evaluate(() => { editor.value = 'c!'; });
    assert.equal(await page.evaluate(() => windowCloseQuestion()),
      '"c.md" has changes that are not saved. Discard them and close the window?');
    await page.evaluate(() => {
      saveActiveState();
      loadTab(tabs[1].id);
      editor.value = 'a!';
    });
    assert.equal(await page.evaluate(() => windowCloseQuestion()),
      '2 documents have changes that are not saved: a.md, c.md. Discard them and close the window?');
  });

  await t.test('no page errors', () => {
    assert.deepEqual(pageFaults(session.errors), []);
  });
});

test('closing a tab in the desktop program', async (t) => {
  const session = await openEditor({ initScript: installFakeNativeHost });
  const { page } = session;
  t.after(() => session.close());
  const steer = (values) => page.evaluate((values) => {
    Object.assign(fakeHost, { files: {}, openAnswer: null, saveAnswer: null, askAnswer: false, failures: {} }, values);
    fakeHost.calls = [];
    fakeHost.answered = 0;
  }, values);
  const calls = () => page.evaluate(() => fakeHost.calls);

  await t.test('a changed tab asks in the host\'s box; Cancel keeps it, Discard closes it', async () => {
    await resetTabs(page, [['host.md', 'x']]);
    await page.evaluate(() => { editor.value = 'x, edited'; });
    for (const [discard, count] of [[false, 2], [true, 1]]) {
      await steer({ askAnswer: discard });
      await clickClose(page, 'host.md');
      await waitInPage(page, () => fakeHost.answered === 1);
      await pageTurn(page);
      assert.deepEqual(await calls(), [
        ['ask', '"host.md" has changes that are not saved. Discard them and close it?', 'Discard', 'Cancel'],
      ]);
      assert.equal((await tabNames(page)).length, count);
      assert.equal(await questionShown(page), false);
    }
  });

  await t.test('a box that cannot be shown keeps the tab', async () => {
    await resetTabs(page, [['kept.md', 'x']]);
    await page.evaluate(() => { editor.value = 'x, edited'; });
    await steer({ failures: { ask: 'Command plugin:dialog|message not allowed by ACL' } });
    await clickClose(page, 'kept.md');
    await waitInPage(page, () => fakeHost.answered === 1);
    await pageTurn(page);
    assert.deepEqual(await tabNames(page), ['untitled.md', 'kept.md']);
  });

  await t.test('a tab saved after its changes closes without a question', async () => {
    await resetTabs(page, [['saved.md', 'x']]);
    await page.evaluate(() => { editor.value = 'x, edited and saved\n'; });
    await steer({ saveAnswer: '/home/ana/saved.md' });
    await page.click('#btn-save');
    await waitInPage(page, () => fakeHost.answered === 2);
    await pageTurn(page);
    await steer({});
    await clickClose(page, 'saved.md');
    await waitInPage(page, () => tabs.length === 1);
    assert.deepEqual(await calls(), []);
  });

  await t.test('a file opened through the bridge closes without a question until it is edited', async () => {
    await steer({ openAnswer: '/home/ana/crlf.md', files: { '/home/ana/crlf.md': '\ufeffa\r\nb\r\n' } });
    await page.click('#btn-open');
    await waitInPage(page, () => tabs.length === 2);
    assert.equal(await page.evaluate(() => windowCloseQuestion()), null);
    await steer({});
    await clickClose(page, 'crlf.md');
    await waitInPage(page, () => tabs.length === 1);
    assert.deepEqual(await calls(), []);
  });

  await t.test('no page errors', () => {
    assert.deepEqual(pageFaults(session.errors), []);
  });
});

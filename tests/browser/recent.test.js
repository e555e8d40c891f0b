'use strict';
// The recent-files list: stored in IndexedDB, shown in the drop-down under Recent, reopened from it.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults, NO_FILE_HANDLES } = require('./harness');
const { installPickers, writePrivateFile } = require('./fixtures/private-files');
const {
  waitInPage, pageTurn, until, tabNames, activeTabName, editorText, recentEntries,
} = require('./fixtures/files-helpers');

function addInOrder(page, entries) {
  return page.evaluate(async (list) => {
    for (const [name, privateName] of list) {
      const handle = privateName
        ? await (await navigator.storage.getDirectory()).getFileHandle(privateName, { create: true })
        : null;
      await addRecentFile(name, handle);
    }
  }, entries);
}

// Runs `action` and waits until the drop-down has finished the reading of the list that it started:
// the list shows what was read in the same turn. (The page's reads are counted from the first call.)
async function afterListRead(page, action) {
  const before = await page.evaluate(() => {
    if (window.listReads === undefined) {
      window.listReads = 0;
      const read = recentFiles.getAll;
      recentFiles.getAll = function getAllCounted(...args) {
        return read.apply(this, args).finally(() => { window.listReads += 1; });
      };
    }
    return window.listReads;
  });
  await action();
  await waitInPage(page, (count) => window.listReads > count, before);
  await pageTurn(page);
}

async function openDropdown(page) {
  if (await page.isHidden('#recent-dropdown')) await afterListRead(page, () => page.click('#btn-recent'));
  await waitInPage(page, () => document.querySelector('#recent-list').children.length > 0);
}

// The drop-down as the user sees it: [name text, tooltip, age] per item, or the empty note.
function shownList(page) {
  return page.$$eval('#recent-list > *', (items) => items.map((item) => (item.classList.contains('recent-empty')
    ? item.textContent
    : [item.querySelector('.recent-item-name').textContent, item.querySelector('.recent-item-name').title,
      item.querySelector('.recent-item-time').textContent])));
}

async function clearHistory(page) {
  await openDropdown(page);
  await page.click('#recent-clear');
  await waitInPage(page, () => document.querySelector('#recent-list .recent-empty') !== null);
}

test('the recent-files list', async (t) => {
  const session = await openEditor();
  const { page, dialogs } = session;
  t.after(() => session.close());
  await page.evaluate(installPickers);

  await t.test('an empty list reads "No recent files", also after Clear history', async () => {
    await afterListRead(page, () => page.click('#btn-recent'));
    assert.equal(await page.isVisible('#recent-dropdown'), true);
    assert.deepEqual(await shownList(page), ['No recent files']);
    await afterListRead(page, () => page.click('#recent-clear'));
    assert.deepEqual(await shownList(page), ['No recent files']);
    assert.equal(await page.isVisible('#recent-dropdown'), true);
  });

  await t.test('the list keeps ten entries, one per name, newest first', { skip: NO_FILE_HANDLES }, async () => {
    await addInOrder(page, Array.from({ length: 11 }, (_, i) => [`file${i}.md`, null]));
    assert.deepEqual((await recentEntries(page)).map((entry) => entry.name),
      ['file10.md', 'file9.md', 'file8.md', 'file7.md', 'file6.md', 'file5.md', 'file4.md', 'file3.md', 'file2.md', 'file1.md']);

    await addInOrder(page, [['file5.md', 'file5.md'], ['FILE3.md', null]]);
    const entries = await recentEntries(page);
    assert.deepEqual(entries.slice(0, 3), [
      { name: 'FILE3.md', hasHandle: false },
      { name: 'file5.md', hasHandle: true },
      { name: 'file10.md', hasHandle: false },
    ]);
    assert.equal(entries.length, 10);
    assert.equal(entries.filter((entry) => entry.name === 'file5.md').length, 1);
    assert.ok(!entries.some((entry) => entry.name === 'file1.md'), 'the oldest entry went');

    await page.click('body');
    await openDropdown(page);
    const shown = await shownList(page);
    assert.equal(shown.length, 10);
    assert.deepEqual(shown[0], ['📄 FILE3.md', 'FILE3.md', 'just now']);
  });

  await t.test('ages read in whole minutes, hours and days', async (t) => {
    const cases = [[59, 'just now'], [60, '1m ago'], [3599, '59m ago'], [3600, '1h ago'],
      [86399, '23h ago'], [86400, '1d ago'], [-30, 'just now']];
    for (const [seconds, text] of cases) {
      await t.test(`${seconds} s`, async () => {
        assert.equal(await page.evaluate((s) => timeAgo(Date.now() - s * 1000), seconds), text);
      });
    }
  });

  await t.test('a name holding markup is shown as text', async () => {
    const name = '<img src=x onerror="window.hit=1">&amp;.md';
    await clearHistory(page);
    await addInOrder(page, [[name, null]]);
    await page.click('body');
    await openDropdown(page);
    assert.deepEqual(await shownList(page), [['📄 ' + name, name, 'just now']]);
    assert.equal(await page.$('#recent-list img'), null);
  });

  await t.test('the drop-down opens and closes on Recent, closes on a click elsewhere, not inside', async () => {
    await page.click('body');
    assert.equal(await page.isHidden('#recent-dropdown'), true);
    await page.click('#btn-recent');
    assert.equal(await page.isVisible('#recent-dropdown'), true);
    await page.click('#recent-list .recent-item');
    await page.click('#recent-dropdown .recent-footer', { position: { x: 5, y: 5 } });
    assert.equal(await page.isVisible('#recent-dropdown'), true, 'clicks inside keep it open');
    await page.click('#btn-recent');
    assert.equal(await page.isHidden('#recent-dropdown'), true);
    await page.click('#btn-recent');
    await page.click('#editor');
    assert.equal(await page.isHidden('#recent-dropdown'), true);
  });

  await t.test('an entry with a handle reopens its file in a new tab; one without does nothing', { skip: NO_FILE_HANDLES }, async () => {
    await clearHistory(page);
    await page.evaluate(writePrivateFile, ['kept.md', 'first version']);
    await page.evaluate(() => { pickers.openName = 'kept.md'; });
    await page.click('#btn-open');
    await waitInPage(page, () => statusFile.textContent === 'kept.md');
    await until(async () => (await recentEntries(page)).length === 1, 'the recent entry');
    await addInOrder(page, [['no-handle.md', null]]);
    await page.evaluate(writePrivateFile, ['kept.md', 'second version']);
    const storedBefore = await page.evaluate(() => recentFiles.getAll());

    const before = await tabNames(page);
    await openDropdown(page);
    await page.click('#recent-list .recent-item:has-text("no-handle.md")');
    await pageTurn(page);
    assert.equal(await page.isVisible('#recent-dropdown'), true);

    // The entry with a handle follows: once its tab is open, one for the entry before would be too.
    await page.click('#recent-list .recent-item:has-text("kept.md")');
    await waitInPage(page, (n) => tabs.length >= n, before.length + 1);
    assert.deepEqual(await tabNames(page), [...before, 'kept.md']);
    assert.equal(await editorText(page), 'second version');
    assert.equal(await activeTabName(page), 'kept.md');
    assert.equal(await page.evaluate(() => fileHandle.name), 'kept.md');
    assert.equal(await page.isHidden('#recent-dropdown'), true);
    const storedAfter = await page.evaluate(() => recentFiles.getAll());
    assert.deepEqual(storedAfter.map((entry) => [entry.id, entry.name, entry.ts]),
      storedBefore.map((entry) => [entry.id, entry.name, entry.ts]));
  });

  await t.test('a refused permission does nothing; a file gone is reported', { skip: NO_FILE_HANDLES }, async () => {
    const before = await tabNames(page);
    await page.evaluate(() => {
      window.realRequestPermission = FileSystemHandle.prototype.requestPermission;
      FileSystemHandle.prototype.requestPermission = async () => {
        window.permissionDenied = true;
        return 'denied';
      };
    });
    dialogs.length = 0;
    await openDropdown(page);
    await page.click('#recent-list .recent-item:has-text("kept.md")');
    await waitInPage(page, () => window.permissionDenied === true);
    await pageTurn(page);
    assert.deepEqual(dialogs, []);
    assert.deepEqual(await tabNames(page), before);
    assert.equal(await page.isVisible('#recent-dropdown'), true);

    const expected = await page.evaluate(async () => {
      FileSystemHandle.prototype.requestPermission = window.realRequestPermission;
      await (await navigator.storage.getDirectory()).removeEntry('kept.md');
      const entry = (await recentFiles.getAll()).find((item) => item.name === 'kept.md');
      return entry.handle.getFile().then(() => 'no failure', (error) => error.message);
    });
    await page.click('#recent-list .recent-item:has-text("kept.md")');
    await until(() => dialogs.length > 0, 'the message');
    assert.deepEqual(dialogs, [{ type: 'alert', message: 'Could not open file: ' + expected }]);
    assert.deepEqual(await tabNames(page), before);
  });

  await t.test('a failing database never disturbs opening or saving', { skip: NO_FILE_HANDLES }, async () => {
    await page.click('body');
    await page.evaluate(() => {
      IDBFactory.prototype.open = () => { throw new DOMException('The database is blocked.', 'SecurityError'); };
    });
    assert.equal(await page.evaluate(() => addRecentFile('lost.md', null)), undefined);
    await page.evaluate(writePrivateFile, ['fine.md', 'still opens']);
    await page.evaluate(() => { pickers.openName = 'fine.md'; });
    await page.click('#btn-open');
    await waitInPage(page, () => statusFile.textContent === 'fine.md');
    await afterListRead(page, () => page.click('#btn-recent'));
    assert.equal((await shownList(page)).length, 2, 'the list keeps what it showed');
  });

  await t.test('no page errors', () => {
    assert.deepEqual(pageFaults(session.errors), []);
  });
});

test('the list and its handles survive a restart', { skip: NO_FILE_HANDLES }, async (t) => {
  const first = await openEditor();
  const userDataDir = first.userDataDir;
  await first.page.evaluate(writePrivateFile, ['survivor.md', 'still here 😀']);
  await addInOrder(first.page, [['survivor.md', 'survivor.md']]);
  // A read in a transaction of its own runs only once the add has been committed.
  assert.deepEqual(await recentEntries(first.page), [{ name: 'survivor.md', hasHandle: true }]);
  await first.context.close();

  const second = await openEditor({ userDataDir });
  t.after(async () => {
    await second.close();
    require('node:fs').rmSync(userDataDir, { recursive: true, force: true });
  });
  await openDropdown(second.page);
  assert.deepEqual(await shownList(second.page), [['📄 survivor.md', 'survivor.md', 'just now']]);
  await second.page.click('#recent-list .recent-item');
  await waitInPage(second.page, () => statusFile.textContent === 'survivor.md');
  assert.equal(await editorText(second.page), 'still here 😀');
  assert.deepEqual(pageFaults(second.errors), []);
});

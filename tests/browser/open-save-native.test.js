'use strict';
// Open and save through the desktop host's bridge, with a fake bridge injected before the page script.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');
const { installFakeNativeHost } = require('./fixtures/fake-native-host');
const {
  waitInPage, pageTurn, tabNames, activeTabName, statusName, editorText, recentEntries,
  turnFormatOnSaveOff, setEditorText, ASTRAL_TEXT,
  LINE_END_EDIT, LINE_END_CASES,
} = require('./fixtures/files-helpers');

// Resets the fake bridge: its files, its dialog answers and failures, and its call log.
function steerHost(page, setup) {
  return page.evaluate((values) => {
    Object.assign(fakeHost, { files: {}, openAnswer: null, saveAnswer: null, failures: {} }, values);
    fakeHost.calls = [];
    fakeHost.answered = 0;
  }, setup);
}

function hostCalls(page) {
  return page.evaluate(() => fakeHost.calls);
}

// Waits until the fake bridge has answered `count` calls, then lets the page finish what follows them.
async function afterCalls(page, count) {
  await waitInPage(page, (n) => fakeHost.answered >= n, count);
  await pageTurn(page);
}

function tabRecords(page) {
  return page.evaluate(() => tabs.map((tab) => ({ filename: tab.filename, nativeFilePath: tab.nativeFilePath })));
}

test('with the host bridge', async (t) => {
  const session = await openEditor({ initScript: installFakeNativeHost });
  const { page, dialogs } = session;
  t.after(() => session.close());
  await turnFormatOnSaveOff(page);

  await t.test('the page takes the bridge as its environment', async () => {
    assert.equal(await page.evaluate(() => isNativeApp), true);
  });

  await t.test('Open reads the picked file into a new tab that remembers its path', async () => {
    const before = await tabNames(page);
    await steerHost(page, { openAnswer: 'C:\\Docs\\notes.md', files: { 'C:\\Docs\\notes.md': ASTRAL_TEXT } });
    await page.click('#btn-open');
    await waitInPage(page, (n) => tabs.length === n, before.length + 1);
    assert.deepEqual(await hostCalls(page), [['pickOpenPath'], ['readDocument', 'C:\\Docs\\notes.md']]);
    assert.equal(await editorText(page), ASTRAL_TEXT);
    assert.deepEqual(await tabNames(page), [...before, 'notes.md']);
    assert.equal(await activeTabName(page), 'notes.md');
    assert.equal(await statusName(page), 'notes.md');
    const records = await tabRecords(page);
    assert.deepEqual(records[records.length - 1], { filename: 'notes.md', nativeFilePath: 'C:\\Docs\\notes.md' });
    await waitInPage(page, async () => (await recentFiles.getAll()).length > 0);
    assert.deepEqual((await recentEntries(page))[0], { name: 'notes.md', hasHandle: false });
  });

  await t.test('Save writes the text unchanged to the remembered path without a dialog', async () => {
    await steerHost(page, {});
    await page.click('#btn-save');
    await afterCalls(page, 1);
    assert.deepEqual(await hostCalls(page), [['writeDocument', 'C:\\Docs\\notes.md', ASTRAL_TEXT]]);
    assert.equal(await page.evaluate(() => localStorage.getItem('md-autosave-filename')), 'notes.md');
    assert.deepEqual(dialogs, []);
  });

  await t.test('each tab saves to its own path after switching tabs', async () => {
    await page.click('#tab-bar .tab-new');
    await setEditorText(page, 'second tab');
    await steerHost(page, { saveAnswer: '/home/ana/second.md' });
    await page.click('#btn-save');
    await afterCalls(page, 2);
    assert.deepEqual(await hostCalls(page), [
      ['pickSavePath', 'untitled.md'],
      ['writeDocument', '/home/ana/second.md', 'second tab'],
    ]);
    assert.equal(await activeTabName(page), 'second.md');

    await page.click('#tab-bar .tab:has-text("notes.md")');
    await steerHost(page, {});
    await page.keyboard.press('Control+s');
    await afterCalls(page, 1);
    assert.deepEqual(await hostCalls(page), [['writeDocument', 'C:\\Docs\\notes.md', ASTRAL_TEXT]]);
  });

  await t.test('a saved file keeps its line ends and byte-order mark', async (t) => {
    for (const [index, [what, fileText, shown, saved]] of LINE_END_CASES.entries()) {
      await t.test(what, async () => {
        const path = `/home/ana/ends-${index}.md`;
        await steerHost(page, { openAnswer: path, files: { [path]: fileText } });
        await page.click('#btn-open');
        await afterCalls(page, 2);
        assert.equal(await editorText(page), shown);
        await setEditorText(page, shown + LINE_END_EDIT);
        // Another tab in between: the format belongs to the document, not to the page.
        await page.click('#btn-new');
        await page.click(`#tab-bar .tab:has-text("ends-${index}.md")`);
        await steerHost(page, {});
        await page.click('#btn-save');
        await afterCalls(page, 1);
        assert.deepEqual(await hostCalls(page), [['writeDocument', path, saved]]);
      });
    }
  });

  await t.test('format on save works on the lines and the file keeps its own line ends', async () => {
    await steerHost(page, { openAnswer: 'C:\\crlf.md', files: { 'C:\\crlf.md': '\ufeff#T  \r\n\r\n\r\nx \r\n' } });
    await page.click('#btn-open');
    await afterCalls(page, 2);
    await page.click('#toggle-format-save');
    await steerHost(page, {});
    await page.click('#btn-save');
    await afterCalls(page, 1);
    await turnFormatOnSaveOff(page);
    assert.deepEqual(await hostCalls(page), [['writeDocument', 'C:\\crlf.md', '\ufeff# T  \r\n\r\nx\r\n']]);
    assert.equal(await editorText(page), '# T  \n\nx\n');
  });

  await t.test('New opens an empty untitled tab without a path, whose first Save asks for one', async () => {
    const before = await tabNames(page);
    await page.click('#btn-new');
    assert.deepEqual(await tabNames(page), [...before, 'untitled.md']);
    assert.equal(await editorText(page), '');
    await steerHost(page, { saveAnswer: null });
    await page.click('#btn-save');
    await afterCalls(page, 1);
    assert.deepEqual(await hostCalls(page), [['pickSavePath', 'untitled.md']]);
  });

  await t.test('Save As names the document after the last part of the chosen path', async (t) => {
    const cases = [
      ['/home/ana/docs/plain.md', 'plain.md'],
      ['C:\\Users\\ana\\Back Slash.markdown', 'Back Slash.markdown'],
      ['C:\\mixed/both\\kinds.txt', 'kinds.txt'],
      ['bare.md', 'bare.md'],
    ];
    for (const [path, name] of cases) {
      await t.test(path, async () => {
        await steerHost(page, { saveAnswer: path });
        await page.click('#btn-save-as');
        await afterCalls(page, 2);
        assert.deepEqual((await hostCalls(page))[1].slice(0, 2), ['writeDocument', path]);
        assert.equal(await statusName(page), name);
        assert.equal(await activeTabName(page), name);
        const records = await tabRecords(page);
        assert.ok(records.some((tab) => tab.filename === name && tab.nativeFilePath === path));
      });
    }
  });

  await t.test('the save dialog proposes the current name only when it has a document ending', async (t) => {
    const cases = [
      ['notes', 'untitled.md'],
      ['README.MD', 'README.MD'],
      ['letter.txt', 'letter.txt'],
      ['book.markdown', 'book.markdown'],
      ['page.html', 'untitled.md'],
    ];
    for (const [current, suggested] of cases) {
      await t.test(current, async () => {
        await page.evaluate((name) => { currentFilename = name; }, current);
        await steerHost(page, { saveAnswer: null });
        await page.click('#btn-save-as');
        await afterCalls(page, 1);
        assert.deepEqual(await hostCalls(page), [['pickSavePath', suggested]]);
      });
    }
  });

  await t.test('cancels are silent and failures are reported', async (t) => {
    const cases = [
      { name: 'open dialog cancelled', button: '#btn-open', host: { openAnswer: null }, calls: 1, alert: null },
      { name: 'save dialog cancelled', button: '#btn-save-as', host: { saveAnswer: null }, calls: 1, alert: null },
      {
        name: 'open dialog fails', button: '#btn-open', calls: 1,
        host: { failures: { pickOpenPath: 'Command plugin:dialog|open not allowed by ACL' } },
        alert: 'Could not open file: Command plugin:dialog|open not allowed by ACL',
      },
      {
        name: 'reading the picked file fails', button: '#btn-open', calls: 2,
        host: { openAnswer: '/gone.md', failures: { readDocument: 'failed to open file at path: /gone.md with error: No such file' } },
        alert: 'Could not open file: failed to open file at path: /gone.md with error: No such file',
      },
      {
        name: 'save dialog fails', button: '#btn-save-as', calls: 1,
        host: { failures: { pickSavePath: 'dialog broke' } },
        alert: 'Could not save: dialog broke',
      },
      {
        name: 'writing after the save dialog fails', button: '#btn-save-as', calls: 2,
        host: { saveAnswer: '/etc/locked.md', failures: { writeDocument: 'forbidden path: /etc/locked.md' } },
        alert: 'Could not save: forbidden path: /etc/locked.md',
      },
    ];
    for (const { name, button, host, calls, alert } of cases) {
      await t.test(name, async () => {
        await page.click('#btn-new');
        await setEditorText(page, 'kept as it is');
        const tabsBefore = await tabRecords(page);
        await page.evaluate(() => localStorage.removeItem('md-autosave-filename'));
        await steerHost(page, host);
        dialogs.length = 0;
        await page.click(button);
        await afterCalls(page, calls);
        assert.deepEqual(dialogs, alert ? [{ type: 'alert', message: alert }] : []);
        assert.deepEqual(await tabRecords(page), tabsBefore);
        assert.equal(await statusName(page), 'untitled.md');
        assert.equal(await editorText(page), 'kept as it is');
        assert.equal(await page.evaluate(() => localStorage.getItem('md-autosave-filename')), null);
      });
    }
  });

  await t.test('a failed write to the remembered path is reported and records nothing', async () => {
    await steerHost(page, { saveAnswer: '/home/ana/kept.md' });
    await page.click('#btn-save-as');
    await afterCalls(page, 2);
    await setEditorText(page, 'changed afterwards');
    await steerHost(page, { failures: { writeDocument: 'failed to write bytes to file at path: /home/ana/kept.md with error: disk full' } });
    dialogs.length = 0;
    await page.click('#btn-save');
    await afterCalls(page, 1);
    assert.deepEqual(dialogs, [{
      type: 'alert',
      message: 'Could not save: failed to write bytes to file at path: /home/ana/kept.md with error: disk full',
    }]);
    assert.equal(await statusName(page), 'kept.md');
  });

  await t.test('a written file counts as saved even when local storage refuses the name', async () => {
    await page.click('#btn-new');
    await page.evaluate(() => {
      window.realSetItem = Storage.prototype.setItem;
      Storage.prototype.setItem = () => { throw new DOMException('Storage is disabled.', 'SecurityError'); };
    });
    await steerHost(page, { saveAnswer: '/home/ana/written.md' });
    dialogs.length = 0;
    await page.click('#btn-save');
    await afterCalls(page, 2);
    await page.evaluate(() => { Storage.prototype.setItem = window.realSetItem; });
    assert.deepEqual(dialogs, []);
    assert.equal(await activeTabName(page), 'written.md');
    const records = await tabRecords(page);
    assert.deepEqual(records[records.length - 1], { filename: 'written.md', nativeFilePath: '/home/ana/written.md' });
  });

  await t.test('Ctrl+S and Cmd+S save wherever the focus is; with Shift nothing happens', async (t) => {
    const cases = [
      ['Control+s', 1],
      ['Meta+s', 1],
      ['Control+Shift+S', 0],
    ];
    for (const [keys, writes] of cases) {
      await t.test(keys, async () => {
        await page.focus('#btn-recent');
        await steerHost(page, {});
        await page.keyboard.press(keys);
        // A Ctrl+S follows: once its write is answered, a write of the keys before it would be too.
        await page.keyboard.press('Control+s');
        await afterCalls(page, writes + 1);
        const calls = await hostCalls(page);
        assert.equal(calls.filter((call) => call[0] === 'writeDocument').length, writes + 1, JSON.stringify(calls));
      });
    }
  });

  await t.test('no page errors', () => {
    assert.deepEqual(pageFaults(session.errors), []);
  });
});

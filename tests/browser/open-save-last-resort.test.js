'use strict';
// Open and save without the host bridge or the file pickers: the hidden file input and a download.
const fs = require('node:fs');
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');
const {
  WAIT, waitInPage, pageTurn, tabNames, activeTabName, statusName, editorText, recentEntries, setEditorText,
  ASTRAL_TEXT, LINE_END_EDIT, LINE_END_CASES,
} = require('./fixtures/files-helpers');

// The browser without File System Access; `prompt` answers from `window.promptAnswer` and records
// what it was asked.
function withoutPickers() {
  delete window.showOpenFilePicker;
  delete window.showSaveFilePicker;
  window.promptCalls = [];
  window.promptAnswer = null;
  window.prompt = (message, offered) => {
    window.promptCalls.push([message, offered]);
    return window.promptAnswer;
  };
}

async function chooseFile(page, name, text) {
  const chooser = page.waitForEvent('filechooser', WAIT);
  await page.click('#btn-open');
  await (await chooser).setFiles({ name, mimeType: 'text/markdown', buffer: Buffer.from(text, 'utf8') });
}

async function downloadedBytes(download) {
  return fs.readFileSync(await download.path());
}

test('with neither the host bridge nor the pickers', async (t) => {
  const session = await openEditor({ initScript: withoutPickers });
  const { page, dialogs } = session;
  t.after(() => session.close());
  const downloads = [];
  page.on('download', (download) => downloads.push(download));

  await t.test('Open reads the chosen file into a new tab, also the same file twice', async () => {
    const before = await tabNames(page);
    await chooseFile(page, 'chosen.md', ASTRAL_TEXT);
    await waitInPage(page, (n) => tabs.length === n, before.length + 1);
    assert.equal(await editorText(page), ASTRAL_TEXT);
    assert.equal(await activeTabName(page), 'chosen.md');
    assert.equal(await statusName(page), 'chosen.md');
    await waitInPage(page, async () => (await recentFiles.getAll()).length === 1);
    assert.deepEqual(await recentEntries(page), [{ name: 'chosen.md', hasHandle: false }]);

    await chooseFile(page, 'chosen.md', 'again');
    await waitInPage(page, (n) => tabs.length === n, before.length + 2);
    assert.deepEqual(await tabNames(page), [...before, 'chosen.md', 'chosen.md']);
    assert.equal(await editorText(page), 'again');
  });

  await t.test('Save and Save As download the text under a name ending in ".md"', async (t) => {
    const cases = [
      { button: '#btn-save', current: 'notes', answer: 'letter', name: 'letter.md' },
      { button: '#btn-save-as', current: 'notes', answer: '  spaced.md  ', name: 'spaced.md' },
      { button: '#btn-save', current: 'notes', answer: 'README.MD', name: 'README.MD.md' },
      { button: '#btn-save-as', current: 'notes', answer: 'book.markdown', name: 'book.markdown.md' },
      { button: '#btn-save', current: 'notes', answer: '   ', name: 'notes.md' },
      { button: '#btn-save', current: 'kept.md', answer: '', name: 'kept.md' },
    ];
    for (const { button, current, answer, name } of cases) {
      await t.test(`${button} "${answer}" with current name ${current}`, async () => {
        await page.click('#btn-new');
        // Format on save is on, but the download takes the text as it stands.
        const text = '#raw   \n\n\n\n' + ASTRAL_TEXT;
        await setEditorText(page, text);
        await page.evaluate(([filename, reply]) => {
          currentFilename = filename;
          window.promptAnswer = reply;
          window.promptCalls = [];
          localStorage.removeItem('md-autosave-filename');
        }, [current, answer]);
        const recentBefore = await recentEntries(page);
        const download = page.waitForEvent('download', WAIT);
        await page.click(button);
        const file = await download;
        assert.equal(file.suggestedFilename(), name);
        assert.deepEqual(await downloadedBytes(file), Buffer.from(text, 'utf8'));
        assert.deepEqual(await page.evaluate(() => window.promptCalls), [['Save as:', current]]);
        assert.equal(await editorText(page), text);
        assert.equal(await statusName(page), name);
        assert.equal(await activeTabName(page), name);
        // The save ran within the click, and its download is in.
        await pageTurn(page);
        assert.deepEqual(await recentEntries(page), recentBefore);
        assert.equal(await page.evaluate(() => localStorage.getItem('md-autosave-filename')), null);
      });
    }
  });

  await t.test('a chosen file is downloaded with its line ends and byte-order mark', async (t) => {
    for (const [what, fileText, shown, saved] of LINE_END_CASES) {
      await t.test(what, async () => {
        const count = await page.evaluate(() => tabs.length);
        await chooseFile(page, 'ends.md', fileText);
        await waitInPage(page, (n) => tabs.length === n, count + 1);
        assert.equal(await editorText(page), shown);
        await setEditorText(page, shown + LINE_END_EDIT);
        await page.evaluate(() => { window.promptAnswer = 'ends.md'; });
        const download = page.waitForEvent('download', WAIT);
        await page.click('#btn-save');
        assert.deepEqual(await downloadedBytes(await download), Buffer.from(saved, 'utf8'));
      });
    }
  });

  await t.test('a cancelled prompt changes nothing and downloads nothing', async () => {
    await page.click('#btn-new');
    await page.evaluate(() => { window.promptAnswer = null; });
    downloads.length = 0;
    dialogs.length = 0;
    for (const button of ['#btn-save', '#btn-save-as']) await page.click(button);
    await pageTurn(page);
    assert.deepEqual(dialogs, []);
    assert.equal(await statusName(page), 'untitled.md');
    assert.equal(await activeTabName(page), 'untitled.md');
    // A save that is answered follows: once its download is in, one of the cancelled ones would be too.
    await page.evaluate(() => { window.promptAnswer = 'answered.md'; });
    const answered = page.waitForEvent('download', WAIT);
    await page.click('#btn-save');
    await answered;
    assert.deepEqual(downloads.map((download) => download.suggestedFilename()), ['answered.md']);
  });

  await t.test('no page errors', () => {
    assert.deepEqual(pageFaults(session.errors), []);
  });
});

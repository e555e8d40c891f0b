'use strict';
// Open and save through the browser's file pickers, stood in for by origin-private file handles.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults, NO_FILE_HANDLES } = require('./harness');
const { installPickers, writePrivateFile, readPrivateBytes } = require('./fixtures/private-files');
const {
  WAIT, waitInPage, pageTurn, until, tabNames, activeTabName, statusName, editorText, recentEntries,
  turnFormatOnSaveOff, setEditorText, ASTRAL_TEXT,
  LINE_END_EDIT, LINE_END_CASES,
} = require('./fixtures/files-helpers');

const OPEN_TYPES = [{ description: 'Markdown files', accept: { 'text/markdown': ['.md', '.markdown', '.txt'] } }];
const SAVE_TYPES = [{ description: 'Markdown files', accept: { 'text/markdown': ['.md', '.markdown'] } }];

function steerPickers(page, setup) {
  return page.evaluate((values) => {
    Object.assign(pickers, { openName: null, saveName: null, openError: null, saveError: null }, values);
    pickers.calls = [];
  }, setup);
}

function pickerCalls(page) {
  return page.evaluate(() => pickers.calls);
}

async function privateText(page, name) {
  return Buffer.from(await page.evaluate(readPrivateBytes, name)).toString('utf8');
}

// Waits until a private file holds exactly this text. While the page's write is still open the file
// cannot be read (or does not exist yet): that counts as not yet.
function waitForPrivateText(page, name, text) {
  return page.waitForFunction(async ([file, expected]) => {
    try {
      const root = await navigator.storage.getDirectory();
      return (await (await root.getFileHandle(file)).getFile().then((blob) => blob.text())) === expected;
    } catch {
      return false;
    }
  }, [name, text], WAIT);
}

function utf8(text) {
  return Array.from(Buffer.from(text, 'utf8'));
}

test('with the File System Access pickers', { skip: NO_FILE_HANDLES }, async (t) => {
  const session = await openEditor();
  const { page, dialogs } = session;
  t.after(() => session.close());
  await page.evaluate(installPickers);
  await turnFormatOnSaveOff(page);

  await t.test('Open replaces the active tab\'s text with the picked file and keeps its handle', async () => {
    await page.evaluate(writePrivateFile, ['opened.md', ASTRAL_TEXT]);
    const before = await tabNames(page);
    await steerPickers(page, { openName: 'opened.md' });
    await page.click('#btn-open');
    await waitInPage(page, () => statusFile.textContent === 'opened.md');
    assert.deepEqual(await pickerCalls(page), [['open', { types: OPEN_TYPES, multiple: false }]]);
    assert.equal(await editorText(page), ASTRAL_TEXT);
    assert.equal((await tabNames(page)).length, before.length);
    assert.equal(await activeTabName(page), 'opened.md');
    assert.equal(await page.evaluate(() => tabs.find((tab) => tab.id === activeTabId).content), ASTRAL_TEXT);
    await waitInPage(page, async () => (await recentFiles.getAll()).length > 0);
    assert.deepEqual((await recentEntries(page))[0], { name: 'opened.md', hasHandle: true });
  });

  await t.test('Save writes back to the opened file without a picker, byte for byte', async () => {
    await setEditorText(page, ASTRAL_TEXT + 'more 🎉\n');
    await steerPickers(page, {});
    await page.click('#btn-save');
    await waitForPrivateText(page, 'opened.md', ASTRAL_TEXT + 'more 🎉\n');
    await waitInPage(page, () => localStorage.getItem('md-autosave-filename') === 'opened.md');
    assert.deepEqual(await pickerCalls(page), []);
    assert.deepEqual(await page.evaluate(readPrivateBytes, 'opened.md'), utf8(ASTRAL_TEXT + 'more 🎉\n'));
  });

  await t.test('a picked file is saved with its line ends and byte-order mark', async (t) => {
    for (const [what, fileText, shown, saved] of LINE_END_CASES) {
      await t.test(what, async () => {
        await page.evaluate(writePrivateFile, ['ends.md', fileText]);
        await steerPickers(page, { openName: 'ends.md' });
        await page.click('#btn-open');
        await waitInPage(page, (text) => editor.value === text, shown);
        await setEditorText(page, shown + LINE_END_EDIT);
        await page.click('#btn-save');
        await waitForPrivateText(page, 'ends.md', saved);
        assert.deepEqual(await page.evaluate(readPrivateBytes, 'ends.md'), utf8(saved));
      });
    }
  });

  await t.test('the first Save of a new tab asks the save picker and keeps the handle', async () => {
    await page.click('#btn-new');
    await setEditorText(page, 'fresh 😀');
    await page.evaluate(() => localStorage.removeItem('md-autosave-filename'));
    await steerPickers(page, { saveName: 'fresh.markdown' });
    await page.click('#btn-save');
    await waitInPage(page, () => statusFile.textContent === 'fresh.markdown');
    assert.deepEqual(await pickerCalls(page), [['save', { suggestedName: 'untitled.md', types: SAVE_TYPES }]]);
    assert.equal(await privateText(page, 'fresh.markdown'), 'fresh 😀');
    assert.equal(await activeTabName(page), 'fresh.markdown');
    assert.equal(await page.evaluate(() => localStorage.getItem('md-autosave-filename')), 'fresh.markdown');
    await waitInPage(page, async () => (await recentFiles.getAll())[0].name === 'fresh.markdown');
    assert.deepEqual((await recentEntries(page))[0], { name: 'fresh.markdown', hasHandle: true });

    await setEditorText(page, 'second save');
    await steerPickers(page, {});
    await page.click('#btn-save');
    await waitForPrivateText(page, 'fresh.markdown', 'second save');
    assert.deepEqual(await pickerCalls(page), []);
  });

  await t.test('Save As always asks the picker and proposes the current name', async () => {
    await steerPickers(page, { saveName: 'copy.md' });
    await page.click('#btn-save-as');
    await waitInPage(page, () => statusFile.textContent === 'copy.md');
    assert.deepEqual(await pickerCalls(page), [['save', { suggestedName: 'fresh.markdown', types: SAVE_TYPES }]]);
    assert.equal(await privateText(page, 'copy.md'), 'second save');
    assert.equal(await privateText(page, 'fresh.markdown'), 'second save');
  });

  await t.test('Format on save cleans the text before it is written', async () => {
    await page.click('#toggle-format-save');
    await page.click('#btn-new');
    await setEditorText(page, '#Title \n\n\n\nbody');
    await steerPickers(page, { saveName: 'formatted.md' });
    await page.click('#btn-save');
    await waitInPage(page, () => statusFile.textContent === 'formatted.md');
    assert.equal(await privateText(page, 'formatted.md'), '# Title\n\nbody\n');
    assert.equal(await editorText(page), '# Title\n\nbody\n');
    await turnFormatOnSaveOff(page);
  });

  await t.test('cancels are silent and failures are reported', async (t) => {
    const notAllowed = { name: 'NotAllowedError', message: 'The request is not allowed by the user agent.' };
    const cancelled = { name: 'AbortError', message: 'The user aborted a request.' };
    const cases = [
      { name: 'open picker cancelled', button: '#btn-open', pickers: { openError: cancelled }, alert: null },
      { name: 'save picker cancelled', button: '#btn-save-as', pickers: { saveError: cancelled }, alert: null },
      {
        name: 'save picker refused', button: '#btn-save-as', pickers: { saveError: notAllowed },
        alert: 'Could not save file: The request is not allowed by the user agent.',
      },
    ];
    for (const { name, button, pickers, alert } of cases) {
      await t.test(name, async () => {
        await page.click('#btn-new');
        await setEditorText(page, 'untouched');
        const before = await tabNames(page);
        await steerPickers(page, pickers);
        dialogs.length = 0;
        await page.click(button);
        // The picker's refusal is out; the page's handling of it runs out in the turn after.
        await waitInPage(page, () => pickers.calls.length === 1);
        await pageTurn(page);
        assert.deepEqual(dialogs, alert ? [{ type: 'alert', message: alert }] : []);
        assert.deepEqual(await tabNames(page), before);
        assert.equal(await statusName(page), 'untitled.md');
        assert.equal(await editorText(page), 'untouched');
        assert.equal(await page.evaluate(() => fileHandle), null);
      });
    }
  });

  await t.test('an open picker that fails for another reason opens the file input instead', async () => {
    await steerPickers(page, { openName: 'missing.md' });
    dialogs.length = 0;
    const chooser = page.waitForEvent('filechooser', WAIT);
    await page.click('#btn-open');
    await (await chooser).setFiles({ name: 'chosen.md', mimeType: 'text/markdown', buffer: Buffer.from('chosen') });
    await waitInPage(page, () => statusFile.textContent === 'chosen.md');
    assert.equal(await editorText(page), 'chosen');
    assert.deepEqual(dialogs.filter((dialog) => dialog.type === 'alert'), []);
  });

  await t.test('a write that fails after the picker keeps the picked handle for the next Save', async () => {
    await page.click('#btn-new');
    await setEditorText(page, 'retry me');
    await page.evaluate(() => {
      // A handle whose first write is refused, as by a file locked elsewhere, then works.
      window.flakyWrites = 1;
      window.showSaveFilePicker = async () => {
        const real = await (await navigator.storage.getDirectory()).getFileHandle('flaky.md', { create: true });
        return {
          name: real.name,
          createWritable: () => (window.flakyWrites-- > 0
            ? Promise.reject(new DOMException('The file is locked.', 'NoModificationAllowedError'))
            : real.createWritable()),
        };
      };
    });
    dialogs.length = 0;
    await page.click('#btn-save');
    await until(() => dialogs.length > 0, 'the message');
    assert.deepEqual(dialogs, [{ type: 'alert', message: 'Could not save file: The file is locked.' }]);
    assert.equal(await statusName(page), 'untitled.md');

    await page.evaluate(() => {
      window.flakyWrites = 1;
      window.showSaveFilePicker = () => { throw new Error('the picker must not be asked again'); };
    });
    dialogs.length = 0;
    await page.click('#btn-save');
    await until(() => dialogs.length > 0, 'the message');
    assert.deepEqual(dialogs, [{ type: 'alert', message: 'Could not save: The file is locked.' }]);

    await page.click('#btn-save');
    await waitInPage(page, () => statusFile.textContent === 'flaky.md');
    assert.equal(await privateText(page, 'flaky.md'), 'retry me');
    await page.evaluate(installPickers);
  });

  await t.test('a remembered handle whose write is cancelled stays silent', async () => {
    await page.evaluate(() => {
      fileHandle = {
        name: 'quiet.md',
        createWritable: () => {
          window.writeCancelled = true;
          return Promise.reject(new DOMException('Cancelled.', 'AbortError'));
        },
      };
    });
    dialogs.length = 0;
    await page.click('#btn-save');
    await waitInPage(page, () => window.writeCancelled === true);
    await pageTurn(page);
    assert.deepEqual(dialogs, []);
  });

  await t.test('no page errors', () => {
    assert.deepEqual(pageFaults(session.errors), []);
  });
});

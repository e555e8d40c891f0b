'use strict';
// Drag and drop onto the editor pane: the overlay, documents opened by extension, images inserted at
// the drop point. Drags are synthesised in the page with real DataTransfer and File objects.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults, NO_FILE_HANDLES } = require('./harness');
const { installDragHelpers } = require('./fixtures/drag-events');
const { writePrivateFile } = require('./fixtures/private-files');
const {
  waitInPage, pageTurn, until, tabNames, activeTabName, editorText, recentEntries, setEditorText, ASTRAL_TEXT,
} = require('./fixtures/files-helpers');

// One pixel of PNG.
const PNG_BASE64 = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

// Drags `files` onto the text area and drops them at `point` (default: the text area's centre), the
// way the platform does: enter, over, drop. Returns whether the drop's default was prevented.
function dropFiles(page, files, point) {
  return page.evaluate(([list, at]) => {
    const area = document.getElementById('editor');
    const box = area.getBoundingClientRect();
    const { x, y } = at || { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    const data = dragHelpers.transfer(list);
    dragHelpers.fire('dragenter', area, data, x, y);
    dragHelpers.fire('dragover', area, data, x, y);
    return dragHelpers.fire('drop', area, data, x, y).defaultPrevented;
  }, [files, point]);
}

function overlayState(page) {
  return page.$eval('#drop-overlay', (overlay) => ({
    active: overlay.classList.contains('active'),
    message: overlay.querySelector('.drop-message').textContent,
  }));
}

test('drag and drop', async (t) => {
  const session = await openEditor();
  const { page, dialogs } = session;
  t.after(() => session.close());
  await page.evaluate(installDragHelpers);

  await t.test('the overlay follows file drags across the pane and tells what a drop does', async () => {
    const shown = await page.evaluate(() => {
      const [mirror, area, overlay] = ['editor-mirror', 'editor', 'drop-overlay'].map((id) => document.getElementById(id));
      const states = [];
      const note = () => states.push(overlay.classList.contains('active'));
      const documents = dragHelpers.transfer([{ name: 'a.md', text: 'a' }]);
      dragHelpers.fire('dragenter', area, documents, 0, 0); note();
      dragHelpers.fire('dragenter', mirror, documents, 0, 0); note();
      dragHelpers.fire('dragleave', area, documents, 0, 0); note();
      dragHelpers.fire('dragenter', overlay, documents, 0, 0); note();
      dragHelpers.fire('dragleave', mirror, documents, 0, 0); note();
      dragHelpers.fire('dragleave', overlay, documents, 0, 0); note();
      return states;
    });
    assert.deepEqual(shown, [true, true, true, true, true, false]);
    assert.equal((await overlayState(page)).message, '📄 Drop to open file');
  });

  await t.test('an image drag says it inserts; a plain text drag never shows the overlay', async () => {
    const states = await page.evaluate((png) => {
      const area = document.getElementById('editor');
      const overlay = document.getElementById('drop-overlay');
      const message = overlay.querySelector('.drop-message');
      const seen = [];
      const image = dragHelpers.transfer([{ name: 'p.png', type: 'image/png', base64: png }]);
      dragHelpers.fire('dragenter', area, image, 0, 0);
      seen.push([overlay.classList.contains('active'), message.textContent]);
      dragHelpers.fire('dragleave', area, image, 0, 0);
      const text = dragHelpers.transfer([], 'just words');
      dragHelpers.fire('dragenter', area, text, 0, 0);
      seen.push([overlay.classList.contains('active')]);
      dragHelpers.fire('dragleave', area, text, 0, 0);
      // The text drag's enter and leave balanced, so one leave of a file drag hides the overlay.
      const files = dragHelpers.transfer([{ name: 'a.md', text: 'a' }]);
      dragHelpers.fire('dragenter', area, files, 0, 0);
      dragHelpers.fire('dragleave', area, files, 0, 0);
      seen.push([overlay.classList.contains('active'), message.textContent]);
      return seen;
    }, PNG_BASE64);
    assert.deepEqual(states, [[true, '🖼 Drop to insert image'], [false], [false, '📄 Drop to open file']]);
  });

  await t.test('dropped documents open in a new tab by extension, in any letter case', async (t) => {
    const cases = [
      ['notes.MD', true], ['book.markdown', true], ['plain.txt', true], ['Mixed.Md', true], ['LOUD.TXT', true],
      ['page.mdx', false], ['index.html', false], ['README', false], ['md', false],
    ];
    for (const [name, opens] of cases) {
      await t.test(name, async () => {
        const before = await tabNames(page);
        const textBefore = await editorText(page);
        dialogs.length = 0;
        assert.equal(await dropFiles(page, [{ name, text: ASTRAL_TEXT }]), true);
        if (opens) {
          await waitInPage(page, (n) => tabs.length === n, before.length + 1);
          assert.deepEqual(await tabNames(page), [...before, name]);
          assert.equal(await editorText(page), ASTRAL_TEXT);
          assert.equal(await page.evaluate(() => fileHandle), null);
          await until(async () => (await recentEntries(page))[0]?.name === name, 'the recent entry');
          assert.deepEqual((await recentEntries(page))[0], { name, hasHandle: false });
          assert.deepEqual(dialogs, []);
        } else {
          await until(() => dialogs.length > 0, 'the message');
          assert.deepEqual(dialogs, [{ type: 'alert', message: 'Please drop a Markdown (.md) or image file.' }]);
          assert.deepEqual(await tabNames(page), before);
          assert.equal(await editorText(page), textBefore);
        }
        assert.equal((await overlayState(page)).active, false);
      });
    }
  });

  await t.test('only the first of several dropped files counts', async () => {
    const before = await tabNames(page);
    await dropFiles(page, [{ name: 'first.md', text: 'one' }, { name: 'second.md', text: 'two' }]);
    await waitInPage(page, (n) => tabs.length === n, before.length + 1);
    // The first document's handling ends with its recent entry: a second one, handled beside it,
    // would have opened its tab by then.
    await until(async () => (await recentEntries(page))[0]?.name === 'first.md', 'the recent entry');
    assert.deepEqual(await tabNames(page), [...before, 'first.md']);

    dialogs.length = 0;
    await dropFiles(page, [{ name: 'first.html', text: '<p>' }, { name: 'second.md', text: 'two' }]);
    await until(() => dialogs.length > 0, 'the message');
    assert.deepEqual(await tabNames(page), [...before, 'first.md']);
  });

  await t.test('a drop without files is taken and changes nothing', async () => {
    const textBefore = await editorText(page);
    dialogs.length = 0;
    const prevented = await page.evaluate(() => {
      const area = document.getElementById('editor');
      const data = dragHelpers.transfer([], 'dragged words');
      return dragHelpers.fire('drop', area, data, 10, 10).defaultPrevented;
    });
    await pageTurn(page);
    assert.equal(prevented, true);
    assert.equal(await editorText(page), textBefore);
    assert.deepEqual(dialogs, []);
  });

  await t.test('a document that cannot be read opens nothing and says nothing', async () => {
    const before = await tabNames(page);
    dialogs.length = 0;
    // Every way of reading the file fails.
    await page.evaluate(() => {
      for (const read of ['text', 'arrayBuffer']) {
        Object.defineProperty(File.prototype, read, {
          configurable: true,
          value: () => {
            window.readRefused = true;
            return Promise.reject(new DOMException('The file could not be read.', 'NotReadableError'));
          },
        });
      }
    });
    await dropFiles(page, [{ name: 'unreadable.md', text: 'x' }]);
    await waitInPage(page, () => window.readRefused === true);
    await pageTurn(page);
    await page.evaluate(() => {
      delete File.prototype.text;
      delete File.prototype.arrayBuffer;
    });
    assert.deepEqual(await tabNames(page), before);
    assert.deepEqual(dialogs, []);
  });

  await t.test('a document dropped with a file handle keeps it and reopens from the recent list', { skip: NO_FILE_HANDLES }, async (t) => {
    await page.evaluate(writePrivateFile, ['handled.md', 'kept on disk']);
    const cases = [
      ['a file handle', 'file', true],
      ['a folder handle', 'directory', false],
      ['a failed request', 'reject', false],
    ];
    for (const [name, kind, kept] of cases) {
      await t.test(name, async () => {
        await page.evaluate((answer) => {
          // A real drop's items give their handles only while the drop event runs; asked later,
          // they answer none.
          DataTransferItem.prototype.getAsFileSystemHandle = async () => {
            if (dragHelpers.dispatching !== 'drop') return null;
            const root = await navigator.storage.getDirectory();
            if (answer === 'reject') throw new DOMException('No handle.', 'NotAllowedError');
            return answer === 'file' ? root.getFileHandle('handled.md') : root;
          };
        }, kind);
        // Each case opens a tab of the same name, so the drop is done once its tab is there.
        const tabsBefore = await page.evaluate(() => tabs.length);
        await dropFiles(page, [{ name: 'dropped-as.md', text: 'dropped text' }]);
        await waitInPage(page, (count) => tabs.length === count + 1 && statusFile.textContent === 'dropped-as.md', tabsBefore);
        assert.equal(await page.evaluate(() => fileHandle && fileHandle.name), kept ? 'handled.md' : null);
        const recentName = kept ? 'handled.md' : 'dropped-as.md';
        await until(async () => (await recentEntries(page))[0]?.name === recentName, 'the recent entry');
        assert.deepEqual((await recentEntries(page))[0], { name: recentName, hasHandle: kept });
      });
    }
    await page.evaluate(() => { delete DataTransferItem.prototype.getAsFileSystemHandle; });

    const before = await tabNames(page);
    await page.click('#btn-recent');
    await page.click('#recent-list .recent-item:has-text("handled.md")');
    await waitInPage(page, (n) => tabs.length === n, before.length + 1);
    assert.equal(await activeTabName(page), 'handled.md');
    assert.equal(await editorText(page), 'kept on disk');
  });

  await t.test('image text is set off by blank lines as its neighbours need', async (t) => {
    const cases = [
      ['middle of a line', 'hello world', 5, 'hello\n\nIMG\n\n world'],
      ['start of an empty text', '', 0, 'IMG'],
      ['end of a text ending in one newline', 'line\n', 5, 'line\n\nIMG'],
      ['after a blank line', 'a\n\nb', 3, 'a\n\nIMG\n\nb'],
      ['before a newline', 'a\nb', 1, 'a\n\nIMG\nb'],
      ['end of a text without a newline', 'end', 3, 'end\n\nIMG'],
      ['start of a text', 'text', 0, 'IMG\n\ntext'],
    ];
    for (const [name, text, at, expected] of cases) {
      await t.test(name, async () => {
        const result = await page.evaluate(([value, offset]) => textWithImage(value, offset, 'IMG'), [text, at]);
        assert.deepEqual(result, { text: expected, caret: expected.length - (text.length - at) });
      });
    }
  });

  await t.test('an image goes in at the drop point as a base64 Markdown image', async (t) => {
    const text = 'first line\nsecond line here\nthird line\n'.repeat(40);
    const cases = [
      ['photo.png', 'photo', 'second line'.length + 'first line\n'.length, false],
      ['archive.tar.png', 'archive.tar', 3, false],
      ['noextension', 'noextension', 'first line\nsecond '.length, false],
      ['scrolled.png', 'scrolled', text.length - 'third line\n'.length, true],
    ];
    for (const [name, alt, offset, scrolled] of cases) {
      await t.test(name, async () => {
        await page.click('#btn-new');
        // The new tab takes its scroll offset in the next frames; the test scrolls after that.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        await setEditorText(page, text);
        await page.evaluate((down) => {
          localStorage.removeItem('md-autosave-dirty');
          editor.scrollTop = down ? editor.scrollHeight : 0;
        }, scrolled);
        const point = await page.evaluate((at) => dragHelpers.pointOf(at), offset);
        await dropFiles(page, [{ name, type: 'image/png', base64: PNG_BASE64 }], point);
        await waitInPage(page, (length) => editor.value.length > length, text.length);
        const image = `![${alt}](data:image/png;base64,${PNG_BASE64})`;
        const expected = await page.evaluate(([value, at, img]) => textWithImage(value, at, img), [text, offset, image]);
        assert.equal(await editorText(page), expected.text);
        assert.deepEqual(await page.evaluate(() => [editor.selectionStart, editor.selectionEnd]), [expected.caret, expected.caret]);
        assert.ok(await page.$eval('#preview', (preview, src) => [...preview.querySelectorAll('img')]
          .some((img) => img.getAttribute('src') === src), `data:image/png;base64,${PNG_BASE64}`), 'rendered');
        assert.equal(await page.evaluate(() => localStorage.getItem('md-autosave-dirty')), null, 'no input event');
      });
    }
  });

  await t.test('measuring gives the mirror back and falls back to the selection start', async () => {
    await setEditorText(page, 'abcdef');
    const after = await page.evaluate(() => {
      const mirror = document.getElementById('editor-mirror');
      mirror.innerHTML = 'abc<mark class="find-hit">de</mark>f';
      const data = dragHelpers.transfer([{ name: 'p.png', type: 'image/png', text: 'x' }]);
      const { x, y } = dragHelpers.pointOf(2);
      dragHelpers.fire('dragover', editor, data, x, y);
      return [mirror.innerHTML, mirror.getAttribute('style') || '', editor.getAttribute('style') || ''];
    });
    assert.deepEqual(after, ['abc<mark class="find-hit">de</mark>f', '', '']);

    await page.evaluate(() => {
      document.getElementById('editor-mirror').innerHTML = '';
      editor.setSelectionRange(4, 4);
      window.realCaretRange = document.caretRangeFromPoint;
      document.caretRangeFromPoint = () => { throw new Error('no layout'); };
    });
    await dropFiles(page, [{ name: 'fallback.png', type: 'image/png', base64: PNG_BASE64 }]);
    await waitInPage(page, () => editor.value.includes('![fallback]'));
    await page.evaluate(() => { document.caretRangeFromPoint = window.realCaretRange; });
    assert.match(await editorText(page), /^abcd\n\n!\[fallback\]\(data:image\/png;base64,[^)]+\)\n\nef$/);
  });

  await t.test('no page errors', () => {
    assert.deepEqual(pageFaults(session.errors), []);
  });
});

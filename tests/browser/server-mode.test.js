'use strict';
// Server mode: the page served by a local document server on the loopback address takes the document
// that the server hands over and saves back to it; served from anywhere else it never asks.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults, PAGE_URL, ENGINE, NO_FILE_HANDLES } = require('./harness');
const { startDocumentServer, siteFile, CONTENT_TYPES } = require('./fixtures/document-server');
const { installPickers } = require('./fixtures/private-files');
const {
  waitInPage, afterResponses, requestRoundTrip, until, tabNames, statusName, editorText, setEditorText, turnFormatOnSaveOff, ASTRAL_TEXT,
  LINE_END_EDIT, LINE_END_CASES,
} = require('./fixtures/files-helpers');
const fs = require('node:fs');
const path = require('node:path');

// Loads the page again with the server answering `file` to the probe, and waits until the page has
// taken the probe's answer in.
async function loadWith(page, server, file) {
  server.file = file;
  const requests = server.fileRequests;
  await page.goto(server.url + '/index.html', { waitUntil: 'load' });
  await until(() => server.fileRequests > requests, 'the probe');
  await afterResponses(page, '/api/file', 1);
}

function pageState(page) {
  return page.evaluate(() => ({
    serverMode,
    status: statusFile.textContent,
    text: editor.value,
    record: tabs.map((tab) => [tab.filename, tab.content]),
  }));
}

test('served by a local document server', async (t) => {
  const server = await startDocumentServer();
  const loopback = (url) => url.port === String(server.port) && ['127.0.0.1', 'localhost'].includes(url.hostname);
  const session = await openEditor({ url: server.url + '/index.html', allow: loopback });
  const { page, dialogs } = session;
  t.after(async () => {
    await session.close();
    await server.close();
  });
  const welcome = await page.evaluate(() => DEFAULT_MD);

  await t.test('the probe turns server mode on only for a handed-over document', async (t) => {
    const cases = [
      { name: 'no document waiting (204)', file: { status: 204 }, mode: false, text: welcome, status: 'untitled.md' },
      { name: 'a refusal', file: { status: 500, body: 'broken' }, mode: false, text: welcome, status: 'untitled.md' },
      { name: 'a body that is not JSON', file: { status: 200, body: 'hello' }, mode: false, text: welcome, status: 'untitled.md' },
      { name: 'JSON without content', file: { status: 200, body: { filename: 'x.md' } }, mode: false, text: welcome, status: 'untitled.md' },
      { name: 'JSON null', file: { status: 200, body: null }, mode: false, text: welcome, status: 'untitled.md' },
      {
        name: 'a document with its name', file: { status: 200, body: { content: ASTRAL_TEXT, filename: 'served.md' } },
        mode: true, text: ASTRAL_TEXT, status: 'served.md',
      },
      { name: 'an empty document without a name', file: { status: 200, body: { content: '' } }, mode: true, text: '', status: 'untitled.md' },
      { name: 'an empty name', file: { status: 200, body: { content: 'x', filename: '' } }, mode: true, text: 'x', status: 'untitled.md' },
    ];
    for (const { name, file, mode, text, status } of cases) {
      await t.test(name, async () => {
        await loadWith(page, server, file);
        assert.deepEqual(await pageState(page), { serverMode: mode, status, text, record: [[status, text]] });
        assert.deepEqual(await tabNames(page), [status]);
      });
    }
  });

  await t.test('Save posts the whole text as JSON and shows the saved note for two seconds', async () => {
    await loadWith(page, server, { status: 200, body: { content: ASTRAL_TEXT, filename: 'served.md' } });
    await turnFormatOnSaveOff(page);
    await page.clock.install();
    await page.clock.pauseAt(new Date('2030-01-01T12:00:00'));
    server.saves = [];
    server.save = { status: 200, body: 'ok' };
    await page.click('#btn-save');
    await waitInPage(page, () => statusFile.textContent.endsWith('✓ saved'));
    assert.equal(server.saves.length, 1);
    assert.equal(server.saves[0].contentType, 'application/json');
    assert.deepEqual(server.saves[0].body, Buffer.from(JSON.stringify({ content: ASTRAL_TEXT }), 'utf8'));
    assert.equal(await statusName(page), 'served.md  ✓ saved');

    await page.clock.runFor(1500);
    await page.keyboard.press('Control+s');
    await until(() => server.saves.length === 2, 'the second save');
    await afterResponses(page, '/api/save', 2);
    await page.clock.runFor(1999);
    assert.equal(await statusName(page), 'served.md  ✓ saved');
    await page.clock.runFor(1);
    assert.equal(await statusName(page), 'served.md');
    assert.deepEqual(dialogs, []);
  });

  await t.test('a refused save shows the server\'s answer, a lost one the error', async (t) => {
    const cases = [
      [{ status: 500, body: 'disk is read-only' }, 'Save failed: disk is read-only'],
      [{ status: 403, body: '' }, 'Save failed: '],
      // The engine names a lost request in its own words.
      [{ hangUp: true }, 'Save error: ' + (ENGINE === 'webkit' ? 'Load failed' : 'Failed to fetch')],
    ];
    for (const [answer, message] of cases) {
      await t.test(message, async () => {
        server.save = answer;
        server.saves = [];
        dialogs.length = 0;
        await page.click('#btn-save');
        await until(() => dialogs.length > 0, 'the message');
        assert.deepEqual(dialogs, [{ type: 'alert', message }]);
        // The browser may retry a request whose connection was dropped; it is still one save.
        assert.ok(server.saves.length >= 1);
        assert.equal(await statusName(page), 'served.md');
      });
    }
  });

  await t.test('Save sends the document with its line ends and byte-order mark', async (t) => {
    for (const [what, fileText, shown, saved] of LINE_END_CASES) {
      await t.test(what, async () => {
        await loadWith(page, server, { status: 200, body: { content: fileText, filename: 'ends.md' } });
        await turnFormatOnSaveOff(page);
        assert.equal(await editorText(page), shown);
        await setEditorText(page, shown + LINE_END_EDIT);
        server.save = { status: 200, body: 'ok' };
        server.saves = [];
        await page.click('#btn-save');
        await until(() => server.saves.length === 1, 'the save');
        assert.deepEqual(JSON.parse(server.saves[0].body), { content: saved });
      });
    }
    // The tests after this one take a document with line feeds and no mark.
    await loadWith(page, server, { status: 200, body: { content: ASTRAL_TEXT, filename: 'served.md' } });
  });

  await t.test('Format on save cleans the text before it is sent', async () => {
    await page.click('#toggle-format-save');
    await setEditorText(page, '#Heading \n\n\n\ntext');
    server.save = { status: 200, body: 'ok' };
    server.saves = [];
    await page.click('#btn-save');
    await until(() => server.saves.length === 1, 'the save');
    assert.deepEqual(JSON.parse(server.saves[0].body), { content: '# Heading\n\ntext\n' });
    await turnFormatOnSaveOff(page);
  });

  await t.test('Save As still uses the picker, never the server', { skip: NO_FILE_HANDLES }, async () => {
    await page.evaluate(installPickers);
    await page.evaluate(() => { pickers.saveName = 'elsewhere.md'; });
    server.saves = [];
    await page.click('#btn-save-as');
    await waitInPage(page, () => statusFile.textContent === 'elsewhere.md');
    assert.equal(server.saves.length, 0);
  });

  await t.test('the page served from localhost takes server mode too', async () => {
    server.file = { status: 200, body: { content: 'from localhost', filename: 'local.md' } };
    await page.goto(`http://localhost:${server.port}/index.html`, { waitUntil: 'load' });
    await waitInPage(page, () => serverMode === true);
    assert.equal(await editorText(page), 'from localhost');
  });

  await t.test('no page errors', () => {
    assert.deepEqual(pageFaults(session.errors), []);
  });
});

test('served from any other host the page never asks for a document', async (t) => {
  const lookalikes = ['localhost.quillmere.test', 'notlocalhost', '127.0.0.1.quillmere.test'];
  const session = await openEditor();
  const { context, page } = session;
  t.after(() => session.close());
  const probes = [];
  page.on('request', (request) => {
    if (new URL(request.url()).pathname === '/api/file') probes.push(request.url());
  });
  // Each look-alike host serves the page and would hand over a document if asked.
  await context.route((url) => lookalikes.includes(url.hostname), (route) => {
    const { pathname } = new URL(route.request().url());
    if (pathname === '/api/file') {
      return route.fulfill({ status: 200, contentType: 'application/json', body: '{"content":"served"}' });
    }
    const file = siteFile(pathname);
    if (!file) return route.fulfill({ status: 404, body: 'not found' });
    return route.fulfill({ status: 200, contentType: CONTENT_TYPES[path.extname(file)], body: fs.readFileSync(file) });
  });
  for (const address of [PAGE_URL, ...lookalikes.map((host) => `http://${host}/index.html`)]) {
    await t.test(address, async () => {
      await page.goto(address, { waitUntil: 'load' });
      // A probe would have gone out at start-up, before this request.
      await requestRoundTrip(page);
      assert.deepEqual(probes, []);
      assert.equal(await page.evaluate(() => serverMode), false);
      assert.notEqual(await editorText(page), 'served');
    });
  }
  await t.test('no page errors', () => {
    assert.deepEqual(pageFaults(session.errors), []);
  });
});

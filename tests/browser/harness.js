'use strict';
// Shared fixture of the browser tests: the page exactly as the program serves it (the site folder the
// build writes), in Debian's Chromium, headless, with a fresh profile, or, with QUILLMERE_ENGINE=webkit,
// in WebKitGTK driven over WebDriver (see engines/), through the same page and context calls. The page is served under
// the origin https://quillmere.test, a secure context that is not a loopback address, so server mode
// stays off unless a test serves the page from a loopback server itself. Every request that would leave
// the machine (web fonts, content-delivery network) is aborted, so the page runs on its fallbacks.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const ENGINE = process.env.QUILLMERE_ENGINE === 'webkit' ? 'webkit' : 'chromium';
const SITE_DIR = process.env.QUILLMERE_SITE || path.join(__dirname, '..', '..', 'build', 'site');
const ORIGIN = 'https://quillmere.test';
const PAGE_URL = ORIGIN + '/index.html';

const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8', '.svg': 'image/svg+xml',
};

// The site file for a request path, or null; never a file outside the site folder.
function siteFile(urlPath) {
  const relative = decodeURIComponent(urlPath).replace(/^\/+/, '') || 'index.html';
  const file = path.resolve(SITE_DIR, relative);
  if (!file.startsWith(path.resolve(SITE_DIR) + path.sep)) return null;
  return fs.existsSync(file) && fs.statSync(file).isFile() ? file : null;
}

// Answers requests for the page's origin from the site folder and aborts every other request
// that `allow(url)` does not let through.
async function routeSite(context, allow = () => false) {
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (url.origin === ORIGIN) {
      const file = siteFile(url.pathname);
      if (!file) return route.fulfill({ status: 404, body: 'not found' });
      return route.fulfill({
        status: 200,
        contentType: CONTENT_TYPES[path.extname(file)] || 'application/octet-stream',
        body: fs.readFileSync(file),
      });
    }
    if (url.protocol === 'data:' || url.protocol === 'blob:' || allow(url)) return route.continue();
    return route.abort();
  });
}

// `showScrollBars`: as the engine draws them (headless Chromium hides them by default).
async function launch(userDataDir, { showScrollBars = false } = {}) {
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
    ignoreDefaultArgs: showScrollBars ? ['--hide-scrollbars'] : [],
    viewport: { width: 1280, height: 800 },
    timeout: 120000,
  });
}

// The site file for `url` on the page's origin as { contentType, body }, or null.
function siteAnswer(url) {
  const file = siteFile(url.pathname);
  return file && { contentType: CONTENT_TYPES[path.extname(file)] || 'application/octet-stream', body: fs.readFileSync(file) };
}

// What a test asks of a download (the subset of playwright's Download the tests use).
function downloadRecord(name, bytes) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-download-'));
  const file = path.join(folder, 'download');
  fs.writeFileSync(file, bytes);
  return { suggestedFilename: () => name, path: async () => file, saveAs: async (to) => fs.copyFileSync(file, to) };
}

// The file input the page clicked, as playwright's FileChooser: setFiles gives it files as a choice would.
function fileChooser(page) {
  return {
    setFiles: (files) => page.evaluate((list) => {
      const transfer = new DataTransfer();
      for (const { name, mimeType, base64 } of list) {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        transfer.items.add(new File([bytes], name, { type: mimeType }));
      }
      window.heldFileInput.files = transfer.files;
      window.heldFileInput.dispatchEvent(new Event('input', { bubbles: true }));
      window.heldFileInput.dispatchEvent(new Event('change', { bubbles: true }));
    }, [].concat(files).map((f) => ({ name: f.name, mimeType: f.mimeType, base64: Buffer.from(f.buffer).toString('base64') }))),
  };
}

// The editor in WebKitGTK: the same fields as in Chromium; page errors, console errors and dialogs
// reach this side through the proxy as they happen.
async function openWebKitEditor(options) {
  const { SiteProxy } = require('./engines/site-proxy');
  const { launchWebKit } = require('./engines/webkit-browser');
  const { WebDriverContext } = require('./engines/webdriver-page');
  const proxy = new SiteProxy({ origin: ORIGIN, site: siteAnswer, allow: options.allow });
  if (options.initScript) proxy.addInitScript(options.initScript);
  if (options.prepare) await options.prepare(proxy);
  const viewport = { width: 1280, height: 800 };
  const browser = await launchWebKit({ proxy: await proxy.start() });
  const context = new WebDriverContext(browser.driver, proxy, viewport);
  const page = await context.firstPage();
  const errors = [];
  const dialogs = [];
  proxy.on('request', (request) => page.emit('request', request));
  proxy.on('report', ({ kind, message, bytes }) => {
    if (kind === 'location') return page.visited(message);
    if (kind === 'download') return page.emit('download', downloadRecord(message, Buffer.from(bytes, 'base64')));
    if (kind === 'filechooser') return page.emit('filechooser', fileChooser(page));
    if (kind === 'error' || kind === 'console') {
      errors.push(message);
      page.emit(kind === 'error' ? 'pageerror' : 'console', kind === 'error' ? new Error(message)
        : { type: () => 'error', text: () => message });
      return;
    }
    dialogs.push({ type: kind, message });
    page.emit('dialog', { type: () => kind, message: () => message, dismiss: async () => {}, accept: async () => {} });
  });
  context.close = async () => {
    await browser.close();
    await proxy.stop();
  };
  await page.setViewportSize(viewport);
  await page.goto(options.url || PAGE_URL);
  return { context, page, errors, dialogs, userDataDir: null, close: () => context.close() };
}

// Opens the editor in a fresh browser profile.
//   options.url        address to open (default: the page on its test origin)
//   options.allow      url => true for outside requests that must not be aborted
//   options.initScript function or source run in the page before its own script (e.g. a fake bridge)
//   options.userDataDir reuse a profile (to test what survives a restart)
//   options.prepare    async context => ... run before the page loads (e.g. to route requests)
//   options.showScrollBars show scroll bars as the engine draws them
// Returns { context, page, errors, dialogs, userDataDir, close }. `errors` collects uncaught page errors
// and console errors; `dialogs` collects alert/confirm/prompt texts (each dialog is dismissed).
async function openEditor(options = {}) {
  if (ENGINE === 'webkit') return openWebKitEditor(options);
  const userDataDir = options.userDataDir || fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-chromium-'));
  const context = await launch(userDataDir, options);
  context.setDefaultTimeout(30000);
  await routeSite(context, options.allow);
  if (options.initScript) await context.addInitScript(options.initScript);
  if (options.prepare) await options.prepare(context);
  const page = context.pages()[0] || (await context.newPage());
  const errors = [];
  const dialogs = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('dialog', (dialog) => {
    dialogs.push({ type: dialog.type(), message: dialog.message() });
    dialog.dismiss().catch(() => {});
  });
  await page.goto(options.url || PAGE_URL, { waitUntil: 'load', timeout: 60000 });
  const close = async () => {
    await context.close().catch(() => {});
    if (!options.userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return { context, page, errors, dialogs, userDataDir, close };
}

// One editor for every test of a file: opened before the first test, checked for page faults and
// closed after the last. Its fields (`page`, `errors`, ...) are there once the first test runs;
// `onOpen(editor)` runs as soon as it is open.
function sharedEditor(options, onOpen = () => {}) {
  const test = require('node:test');
  const assert = require('node:assert/strict');
  const shared = {};
  test.before(async () => onOpen(Object.assign(shared, await openEditor(options))));
  test.after(async () => {
    try {
      assert.deepEqual(pageFaults(shared.errors), []);
    } finally {
      await shared.close();
    }
  });
  return shared;
}

// Why a test cannot run in this engine, or false. WebKitGTK has no origin-private file system, so a
// test there has no file handles to give the page.
const NO_FILE_HANDLES = ENGINE === 'webkit' && 'WebKitGTK has no origin-private file system to make file handles from';

// Console errors from aborted outside requests (fonts, CDN) are expected; anything else is a fault.
function pageFaults(errors) {
  return errors.filter((text) => !/net::ERR_FAILED|Failed to load resource/.test(text));
}

module.exports = {
  ENGINE, NO_FILE_HANDLES, SITE_DIR, ORIGIN, PAGE_URL, CHROMIUM_ARGS, CONTENT_TYPES,
  siteFile, openEditor, sharedEditor, routeSite, launch, pageFaults,
};

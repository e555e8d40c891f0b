'use strict';
// Shared fixture of the browser tests: Debian's Chromium, headless, with a fresh profile, showing the
// page exactly as the program serves it (the site folder the build writes). The page is served under
// the origin https://quillmere.test, a secure context that is not a loopback address, so server mode
// stays off unless a test serves the page from a loopback server itself. Every request that would leave
// the machine (web fonts, content-delivery network) is aborted, so the page runs on its fallbacks.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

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

async function launch(userDataDir) {
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
    viewport: { width: 1280, height: 800 },
    timeout: 120000,
  });
}

// Opens the editor in a fresh browser profile.
//   options.url        address to open (default: the page on its test origin)
//   options.allow      url => true for outside requests that must not be aborted
//   options.initScript function or source run in the page before its own script (e.g. a fake bridge)
//   options.userDataDir reuse a profile (to test what survives a restart)
// Returns { context, page, errors, dialogs, userDataDir, close }. `errors` collects uncaught page errors
// and console errors; `dialogs` collects alert/confirm/prompt texts (each dialog is dismissed).
async function openEditor(options = {}) {
  const userDataDir = options.userDataDir || fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-chromium-'));
  const context = await launch(userDataDir);
  context.setDefaultTimeout(30000);
  await routeSite(context, options.allow);
  if (options.initScript) await context.addInitScript(options.initScript);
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

// Console errors from aborted outside requests (fonts, CDN) are expected; anything else is a fault.
function pageFaults(errors) {
  return errors.filter((text) => !/net::ERR_FAILED|Failed to load resource/.test(text));
}

module.exports = {
  SITE_DIR, ORIGIN, PAGE_URL, CHROMIUM_ARGS, CONTENT_TYPES,
  siteFile, openEditor, sharedEditor, routeSite, launch, pageFaults,
};

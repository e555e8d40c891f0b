'use strict';
// Runs the document scripts the Win32 shell gave its view, as WebView2 runs them (every document:
// the top one and each child frame, before the page's own scripts), in Chromium, on a page of the
// own origin that holds a frame of the same origin. Prints what each document got as JSON:
// {"top": {...}, "frame": {...}}, each with whether the host bridge and the page-call internals are
// there. Usage: node document_guard.js <file with a JSON array of the scripts>
const fs = require('node:fs');
const { chromium } = require('playwright-core');

const ORIGIN = 'http://quillmere.localhost';
const PAGES = {
  '/index.html': '<!doctype html><title>page</title><iframe src="/frame.html"></iframe>',
  '/frame.html': '<!doctype html><title>frame</title><p>frame</p>',
};

function bridgeOf(frame) {
  return frame.evaluate(() => ({
    nativeHost: typeof window.nativeHost !== 'undefined',
    internals: typeof window.__QUILLMERE_INTERNALS__ !== 'undefined',
  }));
}

async function main() {
  const scripts = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
    timeout: 30000,
  });
  try {
    const context = await browser.newContext();
    await context.route('**/*', (route) => {
      const url = new URL(route.request().url());
      const page = url.origin === ORIGIN ? PAGES[url.pathname] : undefined;
      if (page === undefined) return route.abort();
      return route.fulfill({ status: 200, contentType: 'text/html', body: page });
    });
    for (const script of scripts) await context.addInitScript({ content: script });
    const page = await context.newPage();
    await page.goto(ORIGIN + '/index.html', { waitUntil: 'load' });
    const frame = page.frames().find((each) => each.url() === ORIGIN + '/frame.html');
    if (!frame) throw new Error('the page has no frame');
    process.stdout.write(JSON.stringify({ top: await bridgeOf(page.mainFrame()), frame: await bridgeOf(frame) }) + '\n');
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack ? error.stack : error) + '\n');
  process.exit(1);
});

'use strict';
// Runs benchmark scripts in the page in both engines: headless Chromium (through the browser tests'
// harness) and WebKitGTK, the desktop program's engine (through tests/webkit). Each script is the body
// of an async function run in the page; the results come back in order.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { runInWebKit } = require('../tests/webkit/webkit-page');

async function runInChromium(scripts) {
  const { launch, routeSite, PAGE_URL } = require('../tests/browser/harness');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-bench-'));
  const context = await launch(userDataDir);
  try {
    await routeSite(context);
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(PAGE_URL, { waitUntil: 'load', timeout: 30000 });
    const results = [];
    for (const script of scripts) {
      results.push(await page.evaluate(`(async () => { ${script} })()`));
    }
    return results;
  } finally {
    await context.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
}

// A page script calling `fn` (a function to be run in the page) with JSON arguments.
function pageCall(fn, ...args) {
  return `return (${fn.toString()})(...${JSON.stringify(args)});`;
}

module.exports = { runInChromium, runInWebKit, pageCall };

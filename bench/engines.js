'use strict';
// Runs benchmark scripts in the page in both engines: headless Chromium (through the browser tests'
// harness) and WebKitGTK, the desktop program's engine (through tests/webkit). Each script is the body
// of an async function run in the page. Both pages stay open together, so that a benchmark can measure
// the engines round by round, one after the other in each round: the machine's changing load then
// falls on both alike.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { openWebKitSession } = require('../tests/webkit/webkit-page');

// The page in headless Chromium, kept open: { run(script) → its result, close() }.
async function openChromiumSession() {
  const { launch, routeSite, PAGE_URL } = require('../tests/browser/harness');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-bench-'));
  const context = await launch(userDataDir);
  const close = async () => {
    await context.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  try {
    await routeSite(context);
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(PAGE_URL, { waitUntil: 'load', timeout: 30000 });
    return { run: (script) => page.evaluate(`(async () => { ${script} })()`), close };
  } catch (error) {
    await close();
    throw error;
  }
}

// Both engines' pages: { chromium, webkit, close() }.
async function openEngines() {
  const chromium = await openChromiumSession();
  const webkit = openWebKitSession();
  return { chromium, webkit, close: () => Promise.all([chromium.close(), webkit.close()]) };
}

// A page script calling `fn` (a function to be run in the page) with JSON arguments.
function pageCall(fn, ...args) {
  return `return (${fn.toString()})(...${JSON.stringify(args)});`;
}

// A page script that keeps the benchmark's documents in the page under their names, so that each
// round's script need not carry them.
function documentsScript(documents) {
  return `window.benchDocuments = ${JSON.stringify(Object.fromEntries(documents.map((entry) => [entry.name, entry.text])))}; return true;`;
}

const median = (values) => {
  const sorted = values.filter((value) => value !== null && value !== undefined).sort((a, b) => a - b);
  return sorted.length > 0 ? sorted[Math.floor(sorted.length / 2)] : null;
};

module.exports = { openEngines, pageCall, documentsScript, median };

// Runs scripts in the page as WebKitGTK shows it (see webkit_page.py) and answers their results.
'use strict';

const { execFile } = require('node:child_process');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const RUNNER = path.join(__dirname, 'webkit_page.py');

function siteUrl() {
  const site = process.env.QUILLMERE_SITE || path.join(__dirname, '..', '..', 'build', 'site');
  return pathToFileURL(path.join(site, 'index.html')).href;
}

// Each script is an async function body; its awaited result comes back parsed from JSON.
function runInWebKit(scripts, { url = siteUrl(), timeoutSeconds = 120 } = {}) {
  return new Promise((resolve, reject) => {
    const child = execFile('/usr/bin/python3', [RUNNER], { timeout: (timeoutSeconds + 30) * 1000, maxBuffer: 256 << 20 },
      (error, stdout, stderr) => {
        if (error) return reject(new Error(`WebKitGTK runner failed: ${error.message}\n${stderr}`));
        const answer = JSON.parse(stdout);
        if (answer.error) return reject(new Error(`WebKitGTK runner: ${answer.error}`));
        resolve(answer.results);
      });
    child.stdin.end(JSON.stringify({ url, scripts, timeout: timeoutSeconds }));
  });
}

module.exports = { runInWebKit, siteUrl };

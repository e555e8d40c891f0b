// Runs scripts in the page as WebKitGTK shows it (see webkit_page.py) and answers their results.
'use strict';

const { execFile, spawn } = require('node:child_process');
const readline = require('node:readline');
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

// A page kept open for scripts sent one at a time: { run(script) → its result, close() }. For work that
// alternates with another engine's, such as benchmarks measured in both engines round by round.
function openWebKitSession({ url = siteUrl(), timeoutSeconds = 3600 } = {}) {
  const child = spawn('/usr/bin/python3', [RUNNER], { stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = [];
  let ended = null;
  readline.createInterface({ input: child.stdout }).on('line', (line) => {
    const answer = JSON.parse(line);
    if ('result' in answer) waiting.shift().resolve(answer.result);
    else if (answer.error) ended = new Error(`WebKitGTK runner: ${answer.error}`);
  });
  child.on('exit', () => {
    ended = ended || new Error('WebKitGTK runner ended');
    waiting.splice(0).forEach(({ reject }) => reject(ended));
  });
  child.stdin.write(JSON.stringify({ url, interactive: true, timeout: timeoutSeconds }) + '\n');
  return {
    run(script) {
      if (ended) return Promise.reject(ended);
      return new Promise((resolve, reject) => {
        waiting.push({ resolve, reject });
        child.stdin.write(JSON.stringify(script) + '\n');
      });
    },
    close() {
      child.stdin.end('\n');
      return new Promise((resolve) => (child.exitCode === null ? child.on('exit', resolve) : resolve()));
    },
  };
}

module.exports = { runInWebKit, openWebKitSession, siteUrl };

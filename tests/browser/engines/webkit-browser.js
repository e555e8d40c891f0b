'use strict';
// WebKitGTK, the engine of the Linux program, driven over W3C WebDriver: Debian's WebKitWebDriver
// starts the MiniBrowser of libwebkit2gtk-4.1 in automation mode on a display of its own (Xvfb), with
// every request going through the harness's proxy. selenium-webdriver only speaks to the driver we
// start; it is never asked to find or fetch one.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { Builder } = require('selenium-webdriver');

const DRIVER = process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver';
const MINIBROWSER = process.env.WEBKIT_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const START_TIMEOUT = 120000;

function withTimeout(promise, ms, what) {
  let timer;
  const expiry = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(what + ' timed out')), ms); });
  return Promise.race([promise, expiry]).finally(() => clearTimeout(timer));
}

// Xvfb on a free display; resolves { process, display } once it accepts clients.
function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'], detached: true });
  const ready = new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (part) => {
      text += part;
      if (text.includes('\n')) resolve({ process: xvfb, display: ':' + text.trim() });
    });
    xvfb.on('exit', () => reject(new Error('Xvfb did not start')));
  });
  return withTimeout(ready, START_TIMEOUT, 'Xvfb start').catch(async (error) => { await stopGroup(xvfb); throw error; });
}

// Ends a process we started in a group of its own, with everything it started (the driver's browser),
// and resolves once it has gone.
function stopGroup(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const gone = new Promise((resolve) => child.once('exit', resolve));
  try { process.kill(-child.pid, 'SIGKILL'); } catch (_) { child.kill('SIGKILL'); }
  return withTimeout(gone, 10000, 'process end').catch(() => {});
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Resolves once the driver answers its status request.
async function driverReady(port, driver) {
  const deadline = Date.now() + START_TIMEOUT;
  while (Date.now() < deadline) {
    if (driver.exitCode !== null) throw new Error('WebKitWebDriver exited with ' + driver.exitCode);
    const answered = await fetch(`http://127.0.0.1:${port}/status`).then((r) => r.ok, () => false);
    if (answered) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('WebKitWebDriver did not answer');
}

// Starts display, driver and browser; `proxy` is the host:port every request must go through.
// Resolves { driver, close }. The browser's data lives in a fresh folder removed on close.
async function launchWebKit({ proxy, viewport = { width: 1280, height: 800 } }) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-webkit-'));
  const processes = [];
  const close = async (driver) => {
    if (driver) await withTimeout(driver.quit(), 10000, 'WebKit session end').catch(() => {});
    await Promise.all(processes.reverse().map(stopGroup));
    fs.rmSync(home, { recursive: true, force: true, maxRetries: 5 });
  };
  try {
    const display = await startDisplay();
    processes.push(display.process);
    const port = await freePort();
    const env = { ...process.env, DISPLAY: display.display, HOME: home, XDG_DATA_HOME: home,
      XDG_CACHE_HOME: home, XDG_CONFIG_HOME: home, XDG_RUNTIME_DIR: home, NO_AT_BRIDGE: '1',
      GSETTINGS_BACKEND: 'memory', WEBKIT_DISABLE_DMABUF_RENDERER: '1' };
    // The browser takes its proxy from the environment (the driver's proxy capability is not applied);
    // the driver's own connection to the browser goes through it too.
    Object.assign(env, { http_proxy: 'http://' + proxy, https_proxy: 'http://' + proxy, no_proxy: '' });
    for (const name of ['HTTP_PROXY', 'HTTPS_PROXY', 'NO_PROXY', 'all_proxy', 'ALL_PROXY']) delete env[name];
    const driverProcess = spawn(DRIVER, ['--port=' + port, '--host=127.0.0.1'], { env, stdio: 'ignore', detached: true });
    processes.push(driverProcess);
    await driverReady(port, driverProcess);
    const capabilities = {
      browserName: 'MiniBrowser',
      acceptInsecureCerts: true,
      unhandledPromptBehavior: 'dismiss',
      // As the Linux program's web view: scripts may open windows (the print window) without a gesture.
      'webkitgtk:browserOptions': { binary: MINIBROWSER,
        args: ['--automation', '--javascript-can-open-windows-automatically=true'] },
    };
    const driver = await withTimeout(new Builder().usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities(capabilities).build(), START_TIMEOUT, 'WebKit session start');
    // A page script may run as long as the test allows it; the test's own timeout bounds it.
    await driver.manage().setTimeouts({ script: 600000 });
    return { driver, close: () => close(driver) };
  } catch (error) {
    await close();
    throw error;
  }
}

module.exports = { launchWebKit };

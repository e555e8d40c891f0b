'use strict';
// The network of a browser driven over WebDriver: an HTTP proxy on the loopback address that every
// request of the browser goes through. Requests for the page's origin (https, behind a certificate made
// for this run) are answered by the routes a test sets and then from the site folder; requests that no
// route answers and that `allow(url)` does not let through are refused, so nothing leaves the machine.
// Documents it serves get the test's scripts placed before the page's own, and the page reports its errors
// and dialogs back through a path of this proxy, so they arrive as they happen.

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const tls = require('node:tls');

const REPORT_PATH = '/__quillmere-harness__/report';

// A self-signed certificate for `hostname`, made for this run only.
function makeCertificate(hostname) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-cert-'));
  try {
    const key = path.join(folder, 'key.pem');
    const cert = path.join(folder, 'cert.pem');
    execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
      '-keyout', key, '-out', cert, '-days', '2', '-subj', '/CN=' + hostname,
      '-addext', 'subjectAltName=DNS:' + hostname], { stdio: 'ignore', timeout: 20000 });
    return { key: fs.readFileSync(key), cert: fs.readFileSync(cert) };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Runs in the page before anything else: reports uncaught errors, console errors and dialogs (which it
// dismisses, answering as a dismissed dialog does) to the proxy, synchronously so none is lost. It also
// stands in for what WebDriver cannot see: a download by link (its name and bytes are reported instead)
// and the file chooser of a file input (reported; the test then sets the input's files).
function pageReporter(reportPath) {
  const send = (kind, message, extra) => {
    try {
      const request = new XMLHttpRequest();
      request.open('POST', reportPath, false);
      request.send(JSON.stringify({ kind, message: String(message), ...extra }));
    } catch (_) { /* a page of another origin cannot report */ }
  };
  const bytesOf = (address) => {
    const request = new XMLHttpRequest();
    request.open('GET', address, false);
    request.overrideMimeType('text/plain; charset=x-user-defined');
    request.send();
    return btoa(Array.from(request.responseText, (c) => String.fromCharCode(c.charCodeAt(0) & 0xff)).join(''));
  };
  // A download of an object address is read from its blob: a text read would drop a byte-order mark.
  const blobs = new Map();
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = (object) => {
    const address = createObjectURL(object);
    if (object instanceof Blob) blobs.set(address, object);
    return address;
  };
  const base64Of = (buffer) => btoa(Array.from(new Uint8Array(buffer), (byte) => String.fromCharCode(byte)).join(''));
  if (window === window.top) send('location', location.href);
  const linkClick = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function click() {
    if (!this.hasAttribute('download')) return linkClick.call(this);
    const [name, blob] = [this.download, blobs.get(this.href)];
    if (!blob) return send('download', name, { bytes: bytesOf(this.href) });
    blob.arrayBuffer().then((buffer) => send('download', name, { bytes: base64Of(buffer) }));
  };
  const inputClick = HTMLInputElement.prototype.click;
  HTMLInputElement.prototype.click = function click() {
    if (this.type !== 'file') return inputClick.call(this);
    window.heldFileInput = this;
    send('filechooser', '');
  };
  window.addEventListener('error', (event) => send('error', event.error ? event.error.message : event.message));
  window.addEventListener('unhandledrejection', (event) =>
    send('error', event.reason && event.reason.message ? event.reason.message : event.reason));
  const consoleError = console.error.bind(console);
  console.error = (...parts) => { send('console', parts.join(' ')); consoleError(...parts); };
  const dismissed = { alert: undefined, confirm: false, prompt: null };
  for (const type of Object.keys(dismissed)) {
    window[type] = (message) => { send(type, message === undefined ? '' : message); return dismissed[type]; };
  }
}

function scriptSource(script, arg) {
  return typeof script === 'function' ? `(${script})(${arg === undefined ? '' : JSON.stringify(arg)});` : String(script);
}

// Places `sources` as the first scripts of an HTML document.
function withScripts(html, sources) {
  // Each removes itself once run, so the document holds only its own elements.
  const tag = sources.map((source) => `<script>${source.replace(/<\/script/gi, '<\\/script')}
document.currentScript.remove();</script>`).join('');
  const head = html.match(/<head[^>]*>/i);
  if (head) return html.slice(0, head.index + head[0].length) + tag + html.slice(head.index + head[0].length);
  const doctype = html.match(/<!doctype[^>]*>/i);
  const at = doctype ? doctype.index + doctype[0].length : 0;
  return html.slice(0, at) + tag + html.slice(at);
}

// A route's pattern as playwright reads it: a predicate of the URL, a regular expression, or a glob
// where "**" is any text and "*" any text without a slash.
function matcher(pattern) {
  if (typeof pattern === 'function') return (url) => pattern(url);
  if (pattern instanceof RegExp) return (url) => pattern.test(url.href);
  const glob = pattern.split(/(\*\*|\*)/).map((part) => (part === '**' ? '.*' : part === '*' ? '[^/]*'
    : part.replace(/[.+?^${}()|[\]\\]/g, '\\$&'))).join('');
  const expression = new RegExp('^' + glob + '$');
  return (url) => expression.test(url.href);
}

class SiteProxy {
  // origin: the page's https origin; site(url) answers { contentType, body } or null for a path of it.
  constructor({ origin, site, allow = () => false }) {
    this.origin = new URL(origin);
    this.site = site;
    this.allow = allow;
    this.routes = [];
    this.initScripts = [];
    this.listeners = { report: [], request: [] };
    this.tlsContext = tls.createSecureContext(makeCertificate(this.origin.hostname));
    this.server = http.createServer((request, response) => this.answer(request, response));
    this.server.on('connect', (request, socket, head) => this.connect(request, socket, head));
    this.sockets = new Set();
    this.server.on('connection', (socket) => this.track(socket));
  }

  track(socket) {
    this.sockets.add(socket);
    socket.on('close', () => this.sockets.delete(socket));
  }

  async start() {
    await new Promise((resolve) => this.server.listen(0, '127.0.0.1', resolve));
    return '127.0.0.1:' + this.server.address().port;
  }

  async stop() {
    for (const socket of this.sockets) socket.destroy();
    await new Promise((resolve) => this.server.close(resolve));
  }

  on(event, listener) { this.listeners[event].push(listener); }
  off(event, listener) { this.listeners[event] = this.listeners[event].filter((entry) => entry !== listener); }
  emit(event, value) { for (const listener of [...this.listeners[event]]) listener(value); }

  route(pattern, handler) { this.routes.unshift({ pattern, matches: matcher(pattern), handler }); }
  unroute(pattern) { this.routes = this.routes.filter((entry) => entry.pattern !== pattern); }
  addInitScript(script, arg) { this.initScripts.push(scriptSource(script, arg)); }

  // Loopback addresses never leave the machine (the driver reaches its browser so, and tests serve pages
  // from loopback servers); any other address only if the test allows it.
  passes(url) {
    return ['127.0.0.1', 'localhost', '[::1]'].includes(url.hostname) || this.allow(url);
  }

  // A tunnel: to an allowed address it is passed on; any other ends here in TLS, so that a test's routes
  // answer it (the browser accepts the certificate made for the page's origin for every host).
  connect(request, socket, head) {
    const [hostname, port] = request.url.split(':');
    const url = new URL(`https://${hostname}${port === '443' ? '' : ':' + port}/`);
    socket.on('error', () => {});
    if (url.host === this.origin.host || !this.passes(url)) {
      socket.write('HTTP/1.1 200 Connection Established\r\n\r\n');
      const secure = new tls.TLSSocket(socket, { isServer: true, secureContext: this.tlsContext });
      secure.on('error', () => secure.destroy());
      if (head.length) secure.unshift(head);
      this.server.emit('connection', secure);
      return;
    }
    this.tunnel(socket, head, Number(port), hostname, Date.now() + 20000);
  }

  // Passes a tunnel on; a loopback server that is not listening yet (the driver's browser starting) is
  // tried again until it listens or the deadline passes.
  tunnel(socket, head, port, hostname, deadline) {
    const upstream = net.connect(port, hostname, () => {
      socket.write('HTTP/1.1 200 Connection Established\r\n\r\n');
      upstream.write(head);
      upstream.pipe(socket);
      socket.pipe(upstream);
    });
    upstream.on('error', (error) => {
      if (error.code === 'ECONNREFUSED' && Date.now() < deadline && !socket.destroyed) {
        setTimeout(() => this.tunnel(socket, head, port, hostname, deadline), 50);
      } else {
        socket.destroy();
      }
    });
  }

  async answer(request, response) {
    const secure = request.socket instanceof tls.TLSSocket;
    const url = new URL(request.url, secure ? `https://${request.headers.host}` : undefined);
    const body = await readBody(request);
    if (url.pathname === REPORT_PATH) {
      this.emit('report', JSON.parse(body.toString() || '{}'));
      response.writeHead(204, { 'Access-Control-Allow-Origin': '*' }).end();
      return;
    }
    const record = requestRecord(request, url);
    this.emit('request', record);
    response.document = record.isNavigationRequest();
    const route = this.routes.find((entry) => entry.matches(url));
    const fulfilled = route ? await this.runRoute(route, url, request, body) : { action: 'fallback' };
    if (fulfilled.action === 'fulfill') return this.send(response, url, fulfilled.answer);
    if (fulfilled.action === 'abort') return response.socket.destroy();
    if (url.origin === this.origin.origin) {
      const file = this.site(url);
      return this.send(response, url, file ? { status: 200, ...file } : { status: 404, body: 'not found' });
    }
    if (!this.passes(url) && fulfilled.action !== 'continue') return response.socket.destroy();
    this.forward(request, response, url, body);
  }

  // Calls a test's route handler with a playwright-like route object; answers what it chose.
  runRoute(route, url, request, body) {
    return new Promise((resolve) => {
      const record = { ...requestRecord(request, url), postDataBuffer: () => (body.length ? body : null),
        postData: () => (body.length ? body.toString() : null) };
      const handle = {
        request: () => record,
        fulfill: async (answer) => resolve({ action: 'fulfill', answer }),
        abort: async () => resolve({ action: 'abort' }),
        continue: async () => resolve({ action: 'continue' }),
        fallback: async () => resolve({ action: 'fallback' }),
      };
      Promise.resolve(route.handler(handle, handle.request())).catch(() => resolve({ action: 'abort' }));
    });
  }

  send(response, url, { status = 200, contentType, headers = {}, body = '' }) {
    let content = Buffer.isBuffer(body) ? body : Buffer.from(String(body));
    const type = contentType || headers['content-type'] || headers['Content-Type'] || 'text/plain';
    if (response.document && /^text\/html/i.test(type)) {
      content = Buffer.from(withScripts(content.toString(), [scriptSource(pageReporter, REPORT_PATH), ...this.initScripts]));
    }
    response.writeHead(status, { ...headers, 'content-type': type, 'content-length': content.length,
      'cache-control': 'no-store' });
    response.end(content);
  }

  forward(request, response, url, body) {
    const upstream = http.request(url, { method: request.method, headers: request.headers }, async (answer) => {
      const type = String(answer.headers['content-type'] || '');
      if (!/^text\/html/i.test(type)) {
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
        return;
      }
      const headers = { ...answer.headers };
      delete headers['content-length'];
      delete headers['transfer-encoding'];
      this.send(response, url, { status: answer.statusCode, contentType: type, headers, body: await readBody(answer) });
    });
    upstream.on('error', () => response.socket.destroy());
    upstream.end(body);
  }
}

function readBody(request) {
  return new Promise((resolve) => {
    const parts = [];
    request.on('data', (part) => parts.push(part));
    request.on('end', () => resolve(Buffer.concat(parts)));
    request.on('error', () => resolve(Buffer.concat(parts)));
  });
}

// What a test may ask of a request it was told about (the subset of playwright's Request the tests use).
function requestRecord(request, url) {
  const accept = String(request.headers.accept || '');
  const navigation = request.headers['sec-fetch-mode'] === 'navigate'
    || (request.method === 'GET' && /^text\/html/.test(accept));
  return {
    url: () => url.href,
    method: () => request.method,
    headers: () => request.headers,
    isNavigationRequest: () => navigation,
    resourceType: () => (navigation ? 'document' : 'other'),
  };
}

module.exports = { SiteProxy, REPORT_PATH };

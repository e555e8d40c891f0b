'use strict';
// The part of playwright's Page and BrowserContext that the browser tests use, over a W3C WebDriver
// session, so the same test files run in WebKitGTK. Every window of the session is one page; commands
// run one at a time, each in its own window. Waits are bounded and poll their own condition in the page.

const fs = require('node:fs');
const { Key, Origin } = require('selenium-webdriver');
const { pageClock } = require('./fake-clock');

const DEFAULT_TIMEOUT = 10000;

// Playwright's key names as WebDriver key values.
const KEYS = {
  Control: Key.CONTROL, Shift: Key.SHIFT, Alt: Key.ALT, Meta: Key.META, Enter: Key.ENTER, Escape: Key.ESCAPE,
  Tab: Key.TAB, Backspace: Key.BACK_SPACE, Delete: Key.DELETE, Space: ' ', Home: Key.HOME, End: Key.END,
  PageUp: Key.PAGE_UP, PageDown: Key.PAGE_DOWN, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT,
  ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, Insert: Key.INSERT,
  ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => ['F' + (i + 1), Key['F' + (i + 1)]])),
};

function keyValue(name) {
  if (KEYS[name] !== undefined) return KEYS[name];
  const code = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(name);
  if (code) return (code[1] || code[2]).toLowerCase();
  if ([...name].length === 1) return name;
  throw new Error('unknown key ' + name);
}

const BUTTONS = { left: 0, middle: 1, right: 2 };

const UNDEFINED = '\u0000undefined';

// Runs in the page: `value` with undefined, in plain arrays and objects too, put as a marker.
function markUndefined(value) {
  const mark = (v) => {
    if (v === undefined) return '\u0000undefined';
    if (Array.isArray(v)) return v.map(mark);
    if (v && typeof v === 'object' && Object.getPrototypeOf(v) === Object.prototype) {
      return Object.fromEntries(Object.entries(v).map(([key, item]) => [key, mark(item)]));
    }
    return v;
  };
  return mark(value);
}

function unmarkUndefined(value) {
  if (value === UNDEFINED) return undefined;
  if (Array.isArray(value)) return value.map(unmarkUndefined);
  if (value && typeof value === 'object' && Object.getPrototypeOf(value) === Object.prototype) {
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, unmarkUndefined(item)]));
  }
  return value;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));


// Runs `steps()` one at a time across every page of a session.
class CommandQueue {
  constructor() { this.last = Promise.resolve(); }
  run(steps) {
    const result = this.last.then(steps);
    this.last = result.catch(() => {});
    return result;
  }
}

class WebDriverPage {
  constructor(context, handle) {
    this.context = context;
    this.driver = context.driver;
    this.handle = handle;
    this.listeners = {};
    this.mousePosition = { x: 0, y: 0 };
    this.clock = pageClock(this);
    this.address = 'about:blank';
    this.keyboard = {
      press: (key) => this.command(() => this.pressKeys(key)),
      type: (text) => this.command(() => this.typeText(text)),
      insertText: (text) => this.evaluate((value) => document.execCommand('insertText', false, value), text),
    };
    this.mouse = {
      move: (x, y, options = {}) => this.command(() => this.moveMouse(x, y, options.steps || 1)),
      down: (options = {}) => this.command(() => this.driver.actions().press(BUTTONS[options.button || 'left']).perform()),
      up: (options = {}) => this.command(() => this.driver.actions().release(BUTTONS[options.button || 'left']).perform()),
      click: (x, y, options = {}) => this.command(() => this.clickAt(x, y, options)),
      wheel: (dx, dy) => this.command(() => this.wheel(dx, dy)),
    };
  }

  // Runs `steps` with this page's window current.
  command(steps) {
    return this.context.queue.run(async () => {
      if (this.context.current !== this.handle) {
        await this.driver.switchTo().window(this.handle);
        this.context.current = this.handle;
      }
      return steps();
    });
  }

  on(event, listener) { (this.listeners[event] ||= []).push(listener); return this; }
  off(event, listener) { this.listeners[event] = (this.listeners[event] || []).filter((l) => l !== listener); return this; }
  emit(event, value) { for (const listener of this.listeners[event] || []) listener(value); }

  // As playwright's: a function is called with `arg` (its promise awaited); a string is an expression.
  evaluate(fn, arg) {
    return this.call(typeof fn === 'string' ? `() => (${fn})` : String(fn), arg);
  }

  // WebDriver answers null for undefined, so the page marks where undefined was.
  async call(source, arg) {
    const answer = await this.command(() => this.driver.executeScript(
      `return Promise.resolve((${source})(arguments[0])).then(${markUndefined});`, arg));
    return unmarkUndefined(answer);
  }

  $eval(selector, fn, arg) {
    return this.call(`([selector, source, arg]) => {
      const element = document.querySelector(selector);
      if (!element) throw new Error('no element matches ' + selector);
      return (0, eval)('(' + source + ')')(element, arg);
    }`, [selector, String(fn), arg]);
  }

  $$eval(selector, fn, arg) {
    return this.call(`([selector, source, arg]) =>
      (0, eval)('(' + source + ')')([...document.querySelectorAll(selector)], arg)`, [selector, String(fn), arg]);
  }

  async $(selector) {
    const found = await this.evaluate((s) => document.querySelector(s) !== null, selector);
    return found ? this.locator(selector) : null;
  }

  // Polls `fn(arg)` in the page until it answers something true, from this side, so that it works while
  // the page's clock is held by a test.
  async waitForFunction(fn, arg, options = {}) {
    const timeout = options.timeout ?? this.context.defaultTimeout;
    const deadline = Date.now() + timeout;
    const source = typeof fn === 'string' ? `() => (${fn})` : String(fn);
    for (;;) {
      const value = await this.call(`async ([source, arg]) => {
        const fn = (0, eval)('(' + source + ')');
        return await fn(arg);
      }`, [source, arg]);
      if (value) return { jsonValue: async () => value, dispose: async () => {} };
      if (Date.now() > deadline) throw new Error(`waitForFunction timed out after ${timeout} ms: ${source}`);
      await pause(20);
    }
  }

  route(pattern, handler) { return this.context.route(pattern, handler); }
  unroute(pattern) { return this.context.unroute(pattern); }

  // Resolves the next `event` of this page (a popup, or what the harness reports: download, filechooser).
  waitForEvent(event, options = {}) {
    if (event === 'popup') return this.context.waitForEvent('page', options);
    const timeout = options.timeout ?? this.context.defaultTimeout;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => { this.off(event, listener); reject(new Error(`no ${event} within ${timeout} ms`)); }, timeout);
      const listener = (value) => { clearTimeout(timer); this.off(event, listener); resolve(value); };
      this.on(event, listener);
    });
  }

  // Waits until `selector` names an element (bounded), then runs `use(element)` on the WebDriver element.
  async withElement(selector, use, timeout = this.context.defaultTimeout) {
    const deadline = Date.now() + timeout;
    for (;;) {
      try {
        return await this.command(async () => use(await this.findElement(selector)));
      } catch (error) {
        const retry = /NoSuchElement|ElementNotInteractable|ElementClickIntercepted|StaleElement/.test(error.name);
        if (!retry || Date.now() > deadline) throw error;
      }
      await pause(50);
    }
  }

  // A CSS selector, or one ending in playwright's :has-text("text") (elements whose text contains it).
  async findElement(selector) {
    const withText = /^(.*):has-text\("([^"]*)"\)$/.exec(selector);
    if (!withText) return this.driver.findElement({ css: selector });
    const element = await this.driver.executeScript((css, text) =>
      [...document.querySelectorAll(css)].find((e) => e.textContent.includes(text)) || null, withText[1], withText[2]);
    if (!element) throw Object.assign(new Error('no element matches ' + selector), { name: 'NoSuchElementError' });
    return element;
  }

  async click(selector, options = {}) {
    if (options.position || options.button || options.clickCount || options.modifiers) {
      const box = await this.locator(selector).boundingBox();
      const at = options.position || { x: box.width / 2, y: box.height / 2 };
      return this.mouse.click(box.x + at.x, box.y + at.y, options);
    }
    await this.withElement(selector, (element) => element.click(), options.timeout);
  }

  // As playwright does: focus, select everything, insert the text as typed text (one input event).
  fill(selector, value) {
    return this.$eval(selector, (element, text) => {
      const direct = ['color', 'date', 'time', 'datetime-local', 'month', 'range', 'week'];
      if (element.tagName === 'INPUT' && direct.includes(element.type)) {
        element.value = text;
        element.dispatchEvent(new Event('input', { bubbles: true }));
        element.dispatchEvent(new Event('change', { bubbles: true }));
        return;
      }
      element.focus();
      if (typeof element.select === 'function') element.select();
      else document.getSelection().selectAllChildren(element);
      if (text) document.execCommand('insertText', false, text);
      else document.execCommand('delete');
    }, value);
  }

  focus(selector) { return this.$eval(selector, (element) => element.focus()); }

  async press(selector, key) {
    await this.focus(selector);
    return this.keyboard.press(key);
  }

  textContent(selector) { return this.$eval(selector, (element) => element.textContent); }
  inputValue(selector) { return this.$eval(selector, (element) => element.value); }
  isChecked(selector) { return this.$eval(selector, (element) => element.checked); }

  isVisible(selector) {
    return this.evaluate((s) => {
      const element = document.querySelector(s);
      if (!element) return false;
      const box = element.getBoundingClientRect();
      return box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== 'hidden';
    }, selector);
  }

  async isHidden(selector) { return !(await this.isVisible(selector)); }

  async setChecked(selector, checked) {
    if ((await this.isChecked(selector)) !== checked) await this.click(selector);
    if ((await this.isChecked(selector)) !== checked) throw new Error(`clicking ${selector} did not change it`);
  }

  check(selector) { return this.setChecked(selector, true); }
  uncheck(selector) { return this.setChecked(selector, false); }

  // Chooses options by value or label, as playwright does, and tells the page as a user's choice would.
  selectOption(selector, values) {
    const wanted = (Array.isArray(values) ? values : [values]).map((v) => (typeof v === 'object' ? v.value ?? v.label : v));
    return this.$eval(selector, (element, list) => {
      const chosen = [...element.options].filter((o) => list.includes(o.value) || list.includes(o.label));
      if (chosen.length === 0) throw new Error('no option ' + list.join(', '));
      for (const option of element.options) option.selected = chosen.includes(option);
      element.dispatchEvent(new Event('input', { bubbles: true }));
      element.dispatchEvent(new Event('change', { bubbles: true }));
      return chosen.map((o) => o.value);
    }, wanted);
  }

  locator(selector) {
    const page = this;
    return {
      boundingBox: () => page.$eval(selector, (element) => {
        const box = element.getBoundingClientRect();
        return { x: box.x, y: box.y, width: box.width, height: box.height };
      }),
    };
  }

  async pressKeys(combination) {
    const names = combination === '+' ? ['+'] : combination.split(/\+(?!$)/);
    const keys = names.map(keyValue);
    let actions = this.driver.actions();
    for (const key of keys) actions = actions.keyDown(key);
    for (const key of [...keys].reverse()) actions = actions.keyUp(key);
    await actions.perform();
  }

  async typeText(text) {
    let actions = this.driver.actions();
    for (const character of text) {
      const key = character === '\n' ? Key.ENTER : character;
      actions = actions.keyDown(key).keyUp(key);
    }
    await actions.perform();
  }

  async moveMouse(x, y, steps) {
    const from = this.mousePosition;
    let actions = this.driver.actions();
    for (let i = 1; i <= steps; i++) {
      const at = { x: Math.round(from.x + ((x - from.x) * i) / steps), y: Math.round(from.y + ((y - from.y) * i) / steps) };
      actions = actions.move({ ...at, origin: Origin.VIEWPORT, duration: 0 });
    }
    await actions.perform();
    this.mousePosition = { x, y };
  }

  async clickAt(x, y, { button = 'left', clickCount = 1 } = {}) {
    let actions = this.driver.actions().move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT, duration: 0 });
    for (let i = 0; i < clickCount; i++) actions = actions.press(BUTTONS[button]).release(BUTTONS[button]);
    await actions.perform();
    this.mousePosition = { x, y };
  }

  async wheel(dx, dy) {
    const { x, y } = this.mousePosition;
    await this.driver.actions().scroll(Math.round(x), Math.round(y), Math.round(dx), Math.round(dy)).perform();
  }

  async goto(url) {
    await this.command(() => this.driver.get(url));
    this.address = url;
    return null;
  }

  async reload() {
    await this.command(() => this.driver.navigate().refresh());
    return null;
  }

  // As playwright's, answered at once: the address of the last document this page loaded.
  url() { return this.address; }
  visited(address) { this.address = address; }
  title() { return this.command(() => this.driver.getTitle()); }

  async screenshot(options = {}) {
    const data = Buffer.from(await this.command(() => this.driver.takeScreenshot()), 'base64');
    if (options.path) fs.writeFileSync(options.path, data);
    return data;
  }

  // Sizes the window so that the page's own viewport is `width` × `height`.
  async setViewportSize({ width, height }) {
    await this.command(async () => {
      const window = this.driver.manage().window();
      for (let attempt = 0; attempt < 3; attempt++) {
        const [innerWidth, innerHeight] = await this.driver.executeScript('return [innerWidth, innerHeight]');
        const outer = await window.getRect();
        if (innerWidth === width && innerHeight === height) return;
        await window.setRect({ width: outer.width + width - innerWidth, height: outer.height + height - innerHeight });
      }
    });
  }

  async close() {
    await this.command(async () => {
      await this.driver.close();
      this.context.current = null;
    });
    this.context.forget(this);
  }
}

class WebDriverContext {
  constructor(driver, proxy, viewport) {
    this.driver = driver;
    this.proxy = proxy;
    this.viewport = viewport;
    this.queue = new CommandQueue();
    this.current = null;
    this.defaultTimeout = DEFAULT_TIMEOUT;
    this.openPages = [];
  }

  async firstPage() {
    const [handle] = await this.driver.getAllWindowHandles();
    this.current = handle;
    return this.adopt(handle);
  }

  adopt(handle) {
    const page = new WebDriverPage(this, handle);
    this.openPages.push(page);
    return page;
  }

  forget(page) { this.openPages = this.openPages.filter((entry) => entry !== page); }

  pages() { return [...this.openPages]; }
  setDefaultTimeout(ms) { this.defaultTimeout = ms; }
  route(pattern, handler) { this.proxy.route(pattern, handler); }
  unroute(pattern) { this.proxy.unroute(pattern); }
  addInitScript(script, arg) { this.proxy.addInitScript(script, arg); }
  grantPermissions() {}

  // WebDriver opens a window only from an open current one: after a page closed, the first page is made
  // current first.
  async newPage() {
    const handle = await this.queue.run(async () => {
      if (this.current === null && this.openPages.length > 0) {
        await this.driver.switchTo().window(this.openPages[0].handle);
        this.current = this.openPages[0].handle;
      }
      await this.driver.switchTo().newWindow('window');
      const opened = await this.driver.getWindowHandle();
      this.current = opened;
      return opened;
    });
    const page = this.adopt(handle);
    await page.setViewportSize(this.viewport);
    return page;
  }

  // Resolves the next window that opens (a popup of a page), as a page. Windows open at the call do not
  // count, also those that no test took up as a page (earlier print windows).
  async waitForEvent(event, options = {}) {
    if (event !== 'page') throw new Error(`WebDriver does not report "${event}" events`);
    const known = new Set(await this.queue.run(() => this.driver.getAllWindowHandles()));
    const timeout = typeof options === 'number' ? options : options.timeout ?? this.defaultTimeout;
    const deadline = Date.now() + timeout;
    for (;;) {
      const handles = await this.queue.run(() => this.driver.getAllWindowHandles());
      const opened = handles.find((handle) => !known.has(handle));
      if (opened) return this.adopt(opened);
      if (Date.now() > deadline) throw new Error(`no new page within ${timeout} ms`);
      await pause(50);
    }
  }
}

module.exports = { WebDriverContext };

'use strict';
// A document stays inside the preview: its styles style the document and nothing around it, its
// positioned boxes cannot cover the page, its popovers and dialogs do not open above the page, and its
// forms do not submit.
const test = require('node:test');
const assert = require('node:assert/strict');
const { sharedEditor } = require('./harness');

const shared = sharedEditor({});

// Renders `text` as a feature does (assign, then render).
function show(page, text) {
  return page.evaluate((markdown) => {
    editor.value = markdown;
    render();
  }, text);
}

// What the frame looks like: the box of each bar and of the editor, and for every button of the top
// bar and the toolbar, every tab and the editor, whether the element under its centre is itself (the
// toolbar's last controls lie beyond the window's edge).
function frame(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return [x, y, width, height].map(Math.round).join(',');
    };
    const boxes = {};
    for (const selector of ['.topbar', '.toolbar', '#tab-bar', '#editor', '.statusbar']) {
      boxes[selector] = box(document.querySelector(selector));
    }
    const covered = [];
    const targets = [...document.querySelectorAll('.topbar .btn, .toolbar .tool, #tab-bar .tab, #editor')];
    for (const element of targets) {
      const { x, y, width, height } = element.getBoundingClientRect();
      if (width === 0 || height === 0 || x + width / 2 >= innerWidth) continue;
      const hit = document.elementFromPoint(x + width / 2, y + height / 2);
      if (!element.contains(hit)) covered.push(`${element.id || element.title || element.className} under ${hit?.outerHTML.slice(0, 60)}`);
    }
    return { boxes, covered, buttons: targets.length };
  });
}

const PAGE_FONT = 'Source Sans 3';

// Documents that try to cover, hide or restyle the page around the preview.
const HOSTILE = [
  ['a link stretched over the window by its style attribute',
    '<a href="https://example.com/" style="position:fixed;inset:0;width:100vw;height:100vh;opacity:0;z-index:2147483647;display:block">x</a>'],
  ['a transformed box', '<div style="transform:scale(40);background:red;height:20px">big</div>'],
  ['a box pulled out by negative margins', '<div style="margin:-2000px;height:5000px;width:5000px;background:red;position:relative;z-index:9"></div>'],
  ['rules that hide the frame', '<style>#editor { display: none } .toolbar { visibility: hidden } * { pointer-events: none } .topbar, #tab-bar { opacity: 0 }</style>'],
  ['rules on the page root and its design tokens',
    '<style>:root { --bar-h: 0px; --toolbar-h: 200px } html, body { font-size: 40px; zoom: 3 }</style>'],
  ['rule text that closes its block early',
    '<style>p { color: red } } .toolbar { display: none } .topbar { display: none }</style>'],
  ['a string and a comment that try to close the sheet',
    '<style>p::before { content: "} .toolbar { display: none } /*" } .topbar /* } */ { display: none }</style>'],
  ['grouping rules around the frame\'s selectors',
    '<style>@media all { .toolbar { display: none } } @supports (display: grid) { #editor { display: none } } @layer x { .topbar { display: none } }</style>'],
  ['a scope rule of its own on the body', '<style>@scope (body) { .toolbar, #editor { display: none } }</style>'],
  ['nested rules reaching up with & and :has()',
    '<style>.x { & .toolbar { display: none } } :has(&) .toolbar { display: none } body:has(p) #editor { display: none }</style><p class="x">x</p>'],
  ['rules on the preview element itself',
    '<style>:scope, & { position: fixed !important; inset: 0; width: 100vw; height: 100vh; z-index: 2147483647; contain: none !important }</style>'],
  ['registered properties for the design tokens',
    '<style>@property --bar-h { syntax: "<length>"; inherits: false; initial-value: 0px }</style>'],
  ['an imported and a linked style sheet',
    '<style>@import url("data:text/css,.toolbar{display:none}");</style><link rel="stylesheet" href="data:text/css,%23editor%7Bdisplay:none%7D">'],
  ['a style element inside SVG', '<svg width="10" height="10"><style>.toolbar { display: none }</style></svg>'],
  ['a font face under the page\'s font name', `<style>@font-face { font-family: "${PAGE_FONT}"; src: local("DejaVu Serif") }</style>`],
  ['a popover and a modal dialog opened from buttons', [
    '<div id="cover" popover="manual" style="inset:0;width:100vw;height:100vh">cover</div>',
    '<dialog id="trap" closedby="none" style="width:100vw;height:100vh">trap</dialog>',
    '<button id="open-cover" popovertarget="cover">a</button> <button id="open-trap" commandfor="trap" command="show-modal">b</button>',
  ].join('\n'), async (page) => {
    await page.click('#open-cover');
    await page.click('#open-trap');
    return page.evaluate(() => ({
      popover: document.getElementById('cover').matches(':popover-open'),
      dialog: document.getElementById('trap').open,
    }));
  }, { popover: false, dialog: false }],
];

test('a hostile document leaves the frame as it was', async (t) => {
  const { page } = shared;
  await show(page, '# Plain');
  const plain = await frame(page);
  assert.deepEqual(plain.covered, []);
  assert.ok(plain.buttons > 30, `found ${plain.buttons} buttons`);

  for (const [name, markup, act, expected] of HOSTILE) {
    await t.test(name, async () => {
      await show(page, '# Hostile\n\n' + markup + '\n\ntext');
      if (act) assert.deepEqual(await act(page), expected);
      const shown = await frame(page);
      assert.deepEqual(shown, plain, `with ${markup}`);
      const fonts = await page.evaluate((family) => [...document.fonts].filter((face) => face.family.includes(family)).length, PAGE_FONT);
      assert.equal(fonts, 0, 'no font face from the document');
    });
  }

  await t.test('the editor still takes typing', async () => {
    await show(page, HOSTILE.filter(([, markup]) => typeof markup === 'string').map(([, markup]) => markup).join('\n\n'));
    await page.mouse.click(300, 400);
    await page.keyboard.type('typed');
    assert.match(await page.evaluate(() => editor.value), /typed/);
    assert.deepEqual((await frame(page)).covered, []);
  });
});

test("a document's styles still style the document", async (t) => {
  const { page } = shared;
  // [what, markup, the element to look at, its property, the value]
  const cases = [
    ['a plain rule', '<style>.mark { color: rgb(1, 2, 3) }</style><p class="mark">m</p>', '.mark', 'color', 'rgb(1, 2, 3)'],
    ['a rule in a media query', '<style>@media screen { em { color: rgb(4, 5, 6) } }</style>\n\n*m*', 'em', 'color', 'rgb(4, 5, 6)'],
    ['a nested rule', '<style>.box { & b { color: rgb(7, 8, 9) } }</style><div class="box"><b>m</b></div>', '.box b', 'color', 'rgb(7, 8, 9)'],
    ['a rule on a top-level element', '<style>h2 { letter-spacing: 3px }</style>\n\n## m', 'h2', 'letter-spacing', '3px'],
    ['a pseudo-element', '<style>.tag::after { content: "!" }</style><span class="tag">m</span>', '.tag', '::after content', '"!"'],
    ['a style attribute', '<span class="own" style="color: rgb(10, 11, 12)">m</span>', '.own', 'color', 'rgb(10, 11, 12)'],
    ['a positioned box, within the preview', '<div class="pin" style="position:fixed;top:0;left:0;width:10px;height:10px"></div>', '.pin', 'position', 'fixed'],
  ];
  for (const [what, markup, selector, property, value] of cases) {
    await t.test(what, async () => {
      await show(page, markup);
      const got = await page.evaluate(([selector, property]) => {
        const element = preview.querySelector(selector);
        const [pseudo, name] = property.startsWith('::') ? property.split(' ') : [null, property];
        return getComputedStyle(element, pseudo).getPropertyValue(name);
      }, [selector, property]);
      assert.equal(got, value, `${markup}: ${property} of ${selector}`);
    });
  }

  await t.test('a box at the top left of the window lies at the top left of the preview instead', async () => {
    await show(page, '<div class="pin" style="position:fixed;top:0;left:0;width:10px;height:10px"></div>');
    const [pin, box] = await page.evaluate(() => [preview.querySelector('.pin'), preview].map((element) => {
      const { x, y } = element.getBoundingClientRect();
      return [Math.round(x), Math.round(y)];
    }));
    assert.deepEqual(pin, box);
  });

  await t.test("the user's custom CSS and the dark theme still win over a document's plain rules", async () => {
    await page.evaluate(() => {
      document.getElementById('custom-user-css').textContent = '.markdown-body h1 { letter-spacing: 5px }';
      document.getElementById('tool-preview-theme').click();
    });
    t.after(() => page.evaluate(() => {
      document.getElementById('custom-user-css').textContent = '';
      document.getElementById('tool-preview-theme').click();
    }));
    await show(page, '<style>h1 { letter-spacing: 1px } a { color: red }</style>\n\n# Title\n\n[link](#x)');
    const styles = await page.evaluate(() => [getComputedStyle(preview.querySelector('h1')).letterSpacing,
      getComputedStyle(preview.querySelector('a')).color]);
    assert.deepEqual(styles, ['5px', 'rgb(109, 158, 255)']);
  });
});

test('forms in the preview do not submit', async (t) => {
  const { page } = shared;
  const forms = [
    ['a POST to the page-call address', '<form action="/ipc/plugin%3Afs%7Cwrite_text_file" method="post"><input name="p" value="x"><button id="send">Send</button></form>'],
    ['a GET to another site', '<form action="https://example.com/"><input name="q" value="x"><button id="send">Send</button></form>'],
    ['a form without an action', '<form><input id="field" name="q" value="x"><input id="send" type="submit"></form>'],
  ];
  const requests = [];
  page.on('request', (request) => { if (request.isNavigationRequest()) requests.push(request.url()); });
  const before = page.url();
  // A submit event that reaches the window is the sign that a submission was tried; a navigation it
  // would start is planned when the event's dispatch ends, so a frame and a task after it have seen it.
  await page.evaluate(() => {
    window.addEventListener('submit', () => { window.submitsSeen += 1; });
  });
  for (const [what, markup] of forms) {
    await t.test(what, async () => {
      await show(page, markup);
      await page.evaluate(() => { window.submitsSeen = 0; });
      await page.click('#send');
      await page.focus('#preview input[name]');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.submitsSeen === 2);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done))));
      assert.deepEqual(requests, []);
      assert.equal(page.url(), before);
      assert.equal(await page.evaluate(() => typeof render), 'function');
    });
  }
});

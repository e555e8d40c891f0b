'use strict';
// The document cleaner's cases, shared by its tests in Chromium (tests/browser/sanitizer.test.js) and in
// WebKitGTK (tests/webkit/sanitizer.test.js), and the probe both run inside the page.

// Every payload calls alert, so a run shows up in the probe's record (and as a dialog in Chromium).
// `gone`: a selector nothing in the result may match; `goneAttributes`: [selector, attribute] pairs no
// match may carry; `kept`: selectors that must still match.
const HOSTILE = [
  {
    name: 'script element with its content',
    html: '<p>a</p><script>alert("script")</script><p>b</p>',
    gone: 'script',
    kept: ['p'],
  },
  {
    name: 'script inside SVG',
    html: '<svg><script>alert("svg-script")</script><circle r="4"></circle></svg>',
    gone: 'script',
    kept: ['svg circle'],
  },
  {
    name: 'script inside a template',
    html: '<template><script>alert("template")</script><p>t</p></template>',
    gone: 'script',
  },
  {
    name: 'error handler on an image',
    html: '<img src="missing.png" alt="pic" onerror="alert(\'onerror\')">',
    goneAttributes: [['img', 'onerror']],
    kept: ['img[alt="pic"][src="missing.png"]'],
  },
  {
    name: 'handlers in upper and mixed case',
    html: '<img src="missing.png" ONERROR="alert(1)"><div OnMouseOver="alert(2)" oNcLiCk="alert(3)">d</div>',
    goneAttributes: [['img', 'onerror'], ['div', 'onmouseover'], ['div', 'onclick']],
    kept: ['div'],
  },
  {
    name: 'SVG load handler',
    html: '<svg onload="alert(\'svg-onload\')"><rect width="2" height="2"></rect></svg>',
    goneAttributes: [['svg', 'onload']],
    kept: ['svg rect'],
  },
  {
    name: 'script addresses in mixed case and with vbscript',
    html: '<a id="a1" href="JaVaScRiPt:alert(1)">one</a><a id="a2" href="VBScript:msgbox(1)">two</a>',
    goneAttributes: [['#a1', 'href'], ['#a2', 'href']],
    kept: ['#a1', '#a2'],
  },
  {
    name: 'tab, line feed and carriage return written as character references',
    html: '<a id="t" href="java&#x09;script:alert(1)">t</a><a id="n" href="java&#10;script:alert(1)">n</a>'
      + '<a id="r" href="javascript&#13;:alert(1)">r</a>',
    goneAttributes: [['#t', 'href'], ['#n', 'href'], ['#r', 'href']],
    kept: ['#t', '#n', '#r'],
  },
  {
    name: 'leading control characters and white space',
    html: '<a id="c" href="&#1;&#2;&#x1f; javascript:alert(1)">c</a><a id="s" href="  &#9;javascript:alert(1)  ">s</a>',
    goneAttributes: [['#c', 'href'], ['#s', 'href']],
    kept: ['#c', '#s'],
  },
  {
    // The link is checked as the engine resolves it, whichever control characters its URL parser drops.
    name: 'control characters inside the scheme, raw and as character references',
    html: '<a id="raw" href="\x01java\x03script:alert(1)">raw</a><a id="ref" href="&#1;java&#3;script:alert(2)">ref</a>'
      + '<a id="del" href="java\x7fscript:alert(3)">del</a><a id="nul" href="java&#0;script:alert(4)">nul</a>'
      + '<img id="img" src="\x01java\x03script:alert(5)">',
    kept: ['#raw', '#ref', '#del', '#nul', '#img'],
  },
  {
    name: 'script addresses on src, action, formaction and xlink:href',
    html: '<img id="i" src="javascript:alert(1)"><form id="f" action="javascript:alert(2)">'
      + '<button id="b" formaction="javascript:alert(3)">go</button></form>'
      + '<svg><a id="x" xlink:href="javascript:alert(4)"><text>x</text></a><a id="h" href="javascript:alert(5)"><text>h</text></a></svg>',
    goneAttributes: [['#i', 'src'], ['#f', 'action'], ['#b', 'formaction'], ['#x', 'xlink:href'], ['#h', 'href']],
    kept: ['#i', '#f', '#b', '#x', '#h'],
  },
  {
    name: 'nested documents',
    html: '<iframe src="data:text/html,<script>alert(1)<\/script>"></iframe>'
      + '<iframe srcdoc="<script>parent.alert(2)</script>"></iframe>'
      + '<frameset><frame src="javascript:alert(3)"></frameset>'
      + '<object data="data:text/html,<script>alert(4)<\/script>"></object>'
      + '<embed src="data:image/svg+xml,<svg xmlns=&quot;http://www.w3.org/2000/svg&quot; onload=&quot;alert(5)&quot;/>">'
      + '<p>after</p>',
    gone: 'iframe, frame, object, embed',
    kept: ['p'],
  },
  {
    name: 'SVG animate and set writing an address',
    html: '<svg><a><animate attributeName="href" values="javascript:alert(1)"></animate><text>a</text></a>'
      + '<a><set attributeName="href" to="javascript:alert(2)"></set><text>s</text></a></svg>',
    gone: 'animate, set',
    kept: ['svg a text'],
  },
  {
    name: 'markup that turns hostile when parsed again (form and mglyph)',
    html: '<form><math><mtext></form><form><mglyph><style></math><img src onerror=alert("reparse")>',
    goneAttributes: [['img', 'onerror']],
  },
  {
    name: 'markup that turns hostile when parsed again (table and mglyph)',
    html: '<math><mtext><table><mglyph><style><img src=x onerror=alert("reparse2")>',
    goneAttributes: [['img', 'onerror']],
  },
  {
    name: 'markup that changes when parsed again (table, paragraph and form)',
    html: '<table><p><form><style><img src onerror=alert("table")></style>',
  },
  {
    name: 'markup that changes when parsed again (select inside select)',
    html: '<select><table><select><style><img src onerror=alert("select")></style>',
  },
  {
    name: 'svg style and foreignObject around a textarea',
    html: '<svg><foreignObject><textarea></foreignObject><style><img src onerror=alert("fo")></style></textarea></svg>'
      + '<svg><style><img src onerror=alert("svg-style")></style></svg>',
    goneAttributes: [['img', 'onerror']],
  },
  {
    name: 'math annotation-xml and desc breaking out into HTML',
    html: '<math><annotation-xml encoding="text/html"><style><img src onerror=alert("ax")></style></annotation-xml></math>'
      + '<svg><desc><mglyph><style><img src onerror=alert("desc")></style></desc></svg>',
    goneAttributes: [['img', 'onerror']],
  },
  {
    name: 'noscript whose content ends it early where scripting is on',
    html: '<noscript><!--</noscript><img src=x onerror=alert(\'noscript\')>--></noscript>',
    goneAttributes: [['img', 'onerror']],
  },
  {
    name: 'form whose inputs shadow element properties',
    html: '<form id="clobber" onmouseover="alert(1)" action="javascript:alert(2)">'
      + '<input name="attributes"><input name="getAttributeNames"><input name="removeAttribute">'
      + '<input name="remove"><input name="localName"><input name="querySelectorAll"><input name="content">'
      + '<img src="missing.png" onerror="alert(\'clobber\')"></form>',
    goneAttributes: [['#clobber', 'onmouseover'], ['#clobber', 'action'], ['img', 'onerror'],
      ['#clobber input:not([name="content"])', 'name']],
    kept: ['#clobber input[name="content"]', '#clobber img'],
  },
  {
    name: 'ids and names that would replace what the page finds on its document',
    html: '<img name="getElementById" src="a.png"><form name="querySelector" id="createElement"><input name="submit"></form>'
      + '<img name="body"><img id="cookie"><embed name="head"><p id="activeElement">p</p><a name="addEventListener">a</a>',
    goneAttributes: [['img', 'name'], ['form', 'name'], ['form', 'id'], ['input', 'name'], ['img', 'id'], ['p', 'id'],
      ['a', 'name']],
    kept: ['img[src="a.png"]', 'form input', 'p', 'a'],
  },
  {
    // A form finds its controls and images by id and name, over its own properties; nothing else.
    name: 'ids and names of form properties: gone on controls and images, kept on other elements',
    html: '<form id="search"><input id="action"><select name="method"></select><img name="target" src="a.png"></form>'
      + '<h2 id="target">t</h2><a name="length">l</a><svg><g id="elements"></g></svg>',
    goneAttributes: [['input', 'id'], ['select', 'name'], ['img', 'name']],
    kept: ['h2#target', 'a[name="length"]', 'svg g#elements', 'form#search'],
  },
  {
    name: 'base address and refresh',
    html: '<base href="https://elsewhere.example/"><meta http-equiv="refresh" content="0;url=https://elsewhere.example/">'
      + '<meta name="keep" content="me"><p>text</p>',
    gone: 'base, meta[http-equiv]',
    kept: ['meta[name="keep"]', 'p'],
  },
];

// Markup that must come through untouched (written the way the page serialises it).
const SURVIVORS = [
  ['details and summary', '<details open=""><summary>More</summary><p>Hidden</p></details>'],
  ['kbd, sup and sub', '<p><kbd>Ctrl</kbd>+<kbd>S</kbd>, x<sup>2</sup>, H<sub>2</sub>O</p>'],
  ['image with a style', '<img src="pic.png" style="width: 50%; border: 1px solid red;" alt="p" title="t">'],
  ['data-address image', '<img src="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==" alt="dot">'],
  ['task-list check boxes', '<ul>\n<li><input checked="" disabled="" type="checkbox"> done</li>\n<li><input disabled="" type="checkbox"> open</li>\n</ul>'],
  ['comments', '<p>a</p><!-- a note --><p>b</p>'],
  ['other addresses and attributes', '<a href="https://example.com/x?q=1" target="_blank" title="web">w</a>'
    + '<a href="mailto:someone@example.com">m</a><a href="#section">f</a><a href="../notes/other.md" class="rel">r</a>'
    + '<ol start="3" type="a"><li>c</li></ol><table><thead><tr><th align="right">h</th></tr></thead></table>'],
  ['style element and a word like javascript in text', '<style>.x { color: red; }</style><p>javascript: is just a word here</p>'],
  ['address that only contains the word', '<a href="https://example.com/javascript:ok">ok</a>'],
  ['meta without http-equiv', '<meta name="author" content="me">'],
  ['noscript fallback', '<noscript><p>Fallback text</p></noscript>'],
  ['ordinary ids and names', '<h2 id="setup">Setup</h2><a name="top" id="intro">i</a><img name="logo" src="l.png">'
    + '<form name="search"><input name="q"></form><p id="note-1">n</p>'],
  ['math and svg that parse back into themselves', '<math><mi>x</mi><mo>=</mo><mn>2</mn></math>'
    + '<svg width="10" height="10"><foreignObject><p>in</p></foreignObject><desc>d</desc></svg>'],
];

// Markup that switches namespace or insertion mode, nested three deep in every order and followed by
// a payload: the family of inputs whose serialisation may parse into another tree.
const NESTING_TAGS = ['<math>', '<svg>', '<mtext>', '<mglyph>', '<style>', '<table>', '<foreignObject>', '<noscript>',
  '<template>', '<select>', '<textarea>', '<form>', '</form>', '<p>'];
const NESTING_PAYLOADS = [
  '<img src onerror=alert("nest1")>',
  '<style><img src onerror=alert("nest2")></style>',
  '<mglyph><style></math><img src onerror=alert("nest3")>',
];

function nestingFamily() {
  const inputs = [];
  for (const a of NESTING_TAGS) {
    for (const b of NESTING_TAGS) {
      for (const c of NESTING_TAGS) {
        for (const payload of NESTING_PAYLOADS) inputs.push(a + b + c + payload);
      }
    }
  }
  return inputs;
}

// Runs in the page (its source is sent there): defines `window.cleanerProbe`. Every alert, confirm and
// prompt of the page and of the windows it writes is recorded instead of shown.
function installCleanerProbe() {
  const ran = [];
  const record = (message) => { ran.push(String(message)); };
  const silence = (win) => { win.alert = record; win.confirm = record; win.prompt = record; };
  silence(window);

  // A document's form controls may shadow element properties, so the probe calls the prototypes.
  const attributeNames = (element) => Element.prototype.getAttributeNames.call(element);
  const attribute = (element, name) => Element.prototype.getAttribute.call(element, name);
  const hasAttribute = (element, name) => Element.prototype.hasAttribute.call(element, name);

  // What is left in a tree that could run: the elements and attributes that run or load script, and
  // addresses that the engine itself resolves to a script scheme.
  function runnableLeftovers(root) {
    const found = [];
    const elements = [...root.querySelectorAll('*')];
    for (const template of root.querySelectorAll('template')) {
      if (template.content) elements.push(...template.content.querySelectorAll('*'));
    }
    for (const element of elements) {
      const name = element.localName;
      if (['script', 'iframe', 'frame', 'object', 'embed', 'animate', 'set', 'base'].includes(name)
        || (name === 'meta' && hasAttribute(element, 'http-equiv'))) found.push(name);
      for (const attributeName of attributeNames(element)) {
        const lower = attributeName.toLowerCase();
        if (lower.startsWith('on')) found.push(name + '[' + attributeName + ']');
        if (['href', 'xlink:href', 'src', 'action', 'formaction'].includes(lower)) {
          let scheme = null;
          try { scheme = new URL(attribute(element, attributeName), element.baseURI).protocol; } catch (error) { /* none */ }
          if (scheme === 'javascript:' || scheme === 'vbscript:') found.push(name + '[' + attributeName + '=' + scheme + ']');
        }
      }
    }
    return found;
  }

  function settled(images) {
    return Promise.all(images.map((img) => (img.complete ? null
      : new Promise((done) => { img.addEventListener('load', done); img.addEventListener('error', done); }))));
  }

  const frames = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));

  // Cleans the input, shows the result in the preview and writes it into a window of the page's origin
  // (as the print window is written), waits until every image of both has settled so that a handler
  // left in place would have fired, and reports what is left in both.
  async function cleanShowAndWrite(html) {
    const ranBefore = ran.length;
    const cleaned = sanitizeDocumentHtml(html);
    preview.innerHTML = cleaned;
    const frame = document.createElement('iframe');
    document.body.appendChild(frame);
    silence(frame.contentWindow);
    frame.contentDocument.open();
    frame.contentDocument.write('<!DOCTYPE html><html><head></head><body>' + cleaned + '</body></html>');
    frame.contentDocument.close();
    await settled([...preview.querySelectorAll('img'), ...frame.contentDocument.querySelectorAll('img')]);
    await frames();
    const result = {
      cleaned,
      again: sanitizeDocumentHtml(cleaned),
      leftInPreview: runnableLeftovers(preview),
      leftInWindow: runnableLeftovers(frame.contentDocument),
      pageBase: document.baseURI,
      frameBase: frame.contentDocument.baseURI,
    };
    frame.remove();
    result.ran = ran.slice(ranBefore);
    return result;
  }

  // Which of `gone`, `goneAttributes` and `kept` (see HOSTILE) the cleaned text does not satisfy.
  function inspect({ cleaned, gone, goneAttributes, kept }) {
    const template = document.createElement('template');
    template.innerHTML = cleaned;
    const all = (selector) => {
      const hits = [...template.content.querySelectorAll(selector)];
      for (const inner of template.content.querySelectorAll('template')) {
        if (inner.content) hits.push(...inner.content.querySelectorAll(selector));
      }
      return hits;
    };
    return {
      gone: gone ? all(gone).length : 0,
      attributes: (goneAttributes || []).filter(([selector, name]) => all(selector).some((el) => hasAttribute(el, name))),
      missing: (kept || []).filter((selector) => all(selector).length === 0),
    };
  }

  // Cleans every input twice; reports each whose second cleaning changes the text, and each whose
  // result, parsed as the preview parses it, holds anything that could run.
  async function checkFamily(inputs) {
    const ranBefore = ran.length;
    const unstable = [];
    const runnable = [];
    const holder = document.createElement('div');
    for (const html of inputs) {
      const once = sanitizeDocumentHtml(html);
      const twice = sanitizeDocumentHtml(once);
      if (twice !== once) unstable.push({ html, once, twice });
      holder.innerHTML = once;
      const left = runnableLeftovers(holder);
      if (left.length) runnable.push({ html, once, left });
    }
    holder.innerHTML = '';
    await frames();
    return { count: inputs.length, unstable, runnable, ran: ran.slice(ranBefore) };
  }

  window.cleanerProbe = { cleanShowAndWrite, inspect, checkFamily };
}

// What one hostile row must come to in either engine: `result` from cleanShowAndWrite, `found` from
// inspect, `pageAddress` the page's own address (the document must not move its base).
function assertCleanedSafely(row, result, found, pageAddress) {
  const assert = require('node:assert/strict');
  assert.equal(found.gone, 0, `elements "${row.gone}" left in ${result.cleaned}`);
  assert.deepEqual(found.attributes, [], `attributes left in ${result.cleaned}`);
  assert.deepEqual(found.missing, [], `markup that should stay is missing from ${result.cleaned}`);
  assert.deepEqual(result.leftInPreview, [], `left to run in the preview from ${result.cleaned}`);
  assert.deepEqual(result.leftInWindow, [], `left to run in a written window from ${result.cleaned}`);
  assert.deepEqual(result.ran, [], `a payload ran for ${row.html}`);
  assert.equal(result.pageBase, pageAddress);
  assert.equal(result.frameBase, pageAddress);
  assert.equal(result.again, result.cleaned, 'cleaning the result again changes it');
}

module.exports = { HOSTILE, SURVIVORS, nestingFamily, installCleanerProbe, assertCleanedSafely };

'use strict';
// The document cleaner: hostile markup loses exactly its hostile part and nothing of it runs, neither
// in the preview (inserted as inner HTML) nor in a window the page writes (as the print window is).
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults, ORIGIN } = require('./harness');

// Every payload calls alert, so a run shows up as a dialog.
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
    goneAttributes: [['#clobber', 'onmouseover'], ['#clobber', 'action'], ['img', 'onerror']],
    kept: ['#clobber input[name="attributes"]', '#clobber img'],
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
];

// Cleans each input in the page, shows the result in the preview and writes it into a window of the
// page's origin, then waits until every image of both has settled, so that an error handler left in
// place would have fired.
async function cleanShowAndWrite(page, html) {
  return page.evaluate(async (input) => {
    const cleaned = sanitizeDocumentHtml(input);
    preview.innerHTML = cleaned;
    const frame = document.createElement('iframe');
    document.body.appendChild(frame);
    frame.contentDocument.open();
    frame.contentDocument.write('<!DOCTYPE html><html><head></head><body>' + cleaned + '</body></html>');
    frame.contentDocument.close();
    const images = [...preview.querySelectorAll('img'), ...frame.contentDocument.querySelectorAll('img')];
    await Promise.all(images.map((img) => (img.complete ? null
      : new Promise((done) => { img.addEventListener('load', done); img.addEventListener('error', done); }))));
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    const frameBase = frame.contentDocument.baseURI;
    frame.remove();
    return { cleaned, again: sanitizeDocumentHtml(cleaned), pageBase: document.baseURI, frameBase };
  }, html);
}

test('the document cleaner', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    for (const row of HOSTILE) {
      await t.test('removes ' + row.name + ' and nothing runs', async () => {
        const dialogsBefore = editor.dialogs.length;
        const result = await cleanShowAndWrite(page, row.html);
        const found = await page.evaluate(({ cleaned, gone, goneAttributes, kept }) => {
          const template = document.createElement('template');
          template.innerHTML = cleaned;
          const all = (selector) => {
            const hits = [...template.content.querySelectorAll(selector)];
            for (const inner of template.content.querySelectorAll('template')) hits.push(...inner.content.querySelectorAll(selector));
            return hits;
          };
          return {
            gone: gone ? all(gone).length : 0,
            attributes: (goneAttributes || []).filter(([selector, name]) => all(selector).some((el) => el.hasAttribute(name))),
            missing: (kept || []).filter((selector) => all(selector).length === 0),
          };
        }, { cleaned: result.cleaned, gone: row.gone, goneAttributes: row.goneAttributes, kept: row.kept });
        assert.equal(found.gone, 0, `elements "${row.gone}" left in ${result.cleaned}`);
        assert.deepEqual(found.attributes, [], `attributes left in ${result.cleaned}`);
        assert.deepEqual(found.missing, [], `markup that should stay is missing from ${result.cleaned}`);
        assert.deepEqual(editor.dialogs.slice(dialogsBefore), [], `a payload ran for ${row.html}`);
        assert.equal(result.pageBase, ORIGIN + '/index.html');
        assert.equal(result.frameBase, ORIGIN + '/index.html');
        assert.equal(result.again, result.cleaned, 'cleaning the result again changes it');
      });
    }

    for (const [name, html] of SURVIVORS) {
      await t.test('keeps ' + name + ' unchanged', async () => {
        const result = await cleanShowAndWrite(page, html);
        assert.equal(result.cleaned, html);
      });
    }

    await t.test('keeps a data-address image visible in the preview', async () => {
      const shown = await page.evaluate(async (html) => {
        preview.innerHTML = sanitizeDocumentHtml(html);
        const img = preview.querySelector('img');
        if (!img.complete) await new Promise((done) => { img.onload = done; img.onerror = done; });
        return img.naturalWidth;
      }, SURVIVORS.find(([name]) => name === 'data-address image')[1]);
      assert.equal(shown, 1);
    });

    await t.test('the page stayed where it was and raised no error', async () => {
      assert.equal(page.url(), ORIGIN + '/index.html');
      assert.deepEqual(pageFaults(editor.errors), []);
    });
  } finally {
    await editor.close();
  }
});

'use strict';
// Paste as Markdown: the HTML-to-Markdown rules as a table run through the converter, hostile HTML
// that must run and load nothing, and pastes into the text area, synthetic and through the clipboard.
const test = require('node:test');
const assert = require('node:assert/strict');
const { sharedEditor, ORIGIN, ENGINE } = require('./harness');

// One browser for the whole file; every case sets up its own text.
let page;
const session = sharedEditor({}, (opened) => { page = opened.page; });

const CONVERSIONS = [
  ['headings', '<h1>Title</h1><h3> a <em>b</em> </h3><h6>x</h6>', '# Title\n\n### a *b*\n\n###### x'],
  ['paragraphs', '<p> one </p><p>two</p>', 'one\n\ntwo'],
  ['a line break', 'a<br>b', 'a\nb'],
  ['bold keeps inner spaces', 'x<strong> bold </strong>y', 'x** bold **y'],
  ['emphasis and strike-through', '<b>b</b> <i>i</i> <em>e</em> <s>s</s> <del>d</del> <strike>k</strike>',
    '**b** *i* *e* ~~s~~ ~~d~~ ~~k~~'],
  ['inline code', 'run <code>ls -a</code>', 'run `ls -a`'],
  ['a code block with a highlighter class before the language',
    '<pre><code class="hljs language-js extra">let a = 1;\n</code></pre>', '```js\nlet a = 1;\n```'],
  ['a code block without a language drops markup and br elements', '<pre><code>a<br>b <b>c</b></code></pre>',
    '```\nab c\n```'],
  ['a pre without code', '<pre>  keep\n  indent</pre>', '```\n  keep\n  indent\n```'],
  ['a quote keeps its blank lines as "> "', '<blockquote><p>a</p><p>b</p></blockquote>', '> a\n> \n> \n> \n> b'],
  ['a link with a title', '<a href="https://x.test/" title="T">link</a>', '[link](https://x.test/ "T")'],
  ['a link without address or with an empty title', '<a>bare</a> <a href="u" title="">t</a>', '[bare]() [t](u)'],
  ['images keep alt and src only', '<img src="p.png" alt="A" width="3"> <img>', '![A](p.png) ![]()'],
  ['a list', '<ul><li>a</li> text <li> b </li></ul>', '- a\n- b'],
  ['an ordered list is numbered from 1', '<ol start="5"><li value="9">a</li><li>b</li></ol>', '1. a\n2. b'],
  ['a nested list is flattened after a blank line', '<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>',
    '- a\n\n- b\n- c'],
  ['a rule', 'a<hr>b', 'a\n\n---\n\nb'],
  ['a table escapes pipes, drops markup, keeps each row\'s cells',
    '<table><thead><tr><th>A</th><th>B</th></tr></thead><tbody><tr><td> 1|2 </td><td><b>x</b></td></tr>'
      + '<tr><td>only</td></tr></tbody></table>',
    '| A | B |\n| --- | --- |\n| 1\\|2 | x |\n| only |'],
  ['a table cell keeps a line feed', '<table><tr><td>a\nb</td></tr></table>', '| a\nb |\n| --- |'],
  ['rows of a nested table count too', '<table><tr><td>o<table><tr><td>i</td></tr></table></td></tr></table>',
    '| oi | i |\n| --- | --- |\n| i |'],
  ['only the body is converted', '<html><head><title>T</title><style>p{}</style></head><body>'
    + '<script>x()</script><p>ok</p><style>b{}</style></body></html>', 'ok'],
  ['a comment alone gives nothing', '<!-- c -->', ''],
  ['character references are decoded, a no-break space kept', '&lt;b&gt; &amp; a&nbsp;b', '<b> & a\u00a0b'],
  ['Markdown characters go in unescaped', '<p>*a* #b _c_ [d]</p>', '*a* #b _c_ [d]'],
  ['runs of line feeds collapse to two', '<p>a</p>\n\n\n<p>b</p>', 'a\n\nb'],
  ['white space between blocks can leave a line of spaces', '<p>a</p>\n  \n<p>b</p>', 'a\n\n  \n\nb'],
  ['other elements give their content', '<div><section><span>x</span></section></div>', 'x'],
  ['elements named like inherited object properties give their content',
    '<constructor>a</constructor> <toString>b</toString> <hasOwnProperty>c</hasOwnProperty> <valueOf>d</valueOf>'
      + ' <__proto__>e', 'a b c d <__proto__>e'],
];

// Hostile fragments: none of them may run anything or load anything while converted.
const HOSTILE = [
  '<img src="https://evil.test/a.png" onerror="window.pasteRan = 1">',
  '<img src="x" onerror="window.pasteRan = 2">',
  '<script>window.pasteRan = 3</script>',
  '<svg onload="window.pasteRan = 4"><script>window.pasteRan = 5</script></svg>',
  '<iframe src="https://evil.test/" onload="window.pasteRan = 6"></iframe>',
  '<iframe srcdoc="<script>parent.pasteRan = 7</script>"></iframe>',
  '<body onload="window.pasteRan = 8"><details open ontoggle="window.pasteRan = 9">d</details></body>',
  '<link rel="stylesheet" href="https://evil.test/s.css"><link rel="prefetch" href="https://evil.test/p">',
  '<style>@import "https://evil.test/i.css"; body { background: url(https://evil.test/b.png) }</style>',
  '<video src="https://evil.test/v.mp4" autoplay onerror="window.pasteRan = 10"></video>',
  '<object data="https://evil.test/o"></object><embed src="https://evil.test/e">',
  '<meta http-equiv="refresh" content="0;url=https://evil.test/">',
  '<input autofocus onfocus="window.pasteRan = 11"><marquee onstart="window.pasteRan = 12">m</marquee>',
];

// Resolves once the page has fetched a fresh address of its own: the requests and load events of
// anything the page started before have been seen by then. It answers nothing: WebDriver cannot send
// back an event whose target is an element outside the document.
const settle = (page) => page.evaluate(() => new Promise((resolve) => {
  const probe = new Image();
  probe.onload = probe.onerror = () => resolve();
  probe.src = '/settle-probe-' + Math.random() + '.png';
}));

test('converting HTML to Markdown', async (t) => {
  for (const [name, html, expected] of CONVERSIONS) {
    await t.test(name, async () => {
      assert.equal(await page.evaluate((h) => htmlToMarkdown(h), html), expected, html);
    });
  }

  await t.test('hostile HTML runs and loads nothing while converted', async () => {
    const requests = [];
    const record = (request) => requests.push(request.url());
    page.on('request', record);
    const results = await page.evaluate((fragments) => fragments.map((html) => htmlToMarkdown(html)), HOSTILE);
    await settle(page);
    page.off('request', record);
    assert.equal(await page.evaluate(() => window.pasteRan), undefined);
    assert.deepEqual(requests.filter((url) => !url.includes('/settle-probe-')), []);
    assert.deepEqual(results.slice(0, 3), ['![](https://evil.test/a.png)', '![](x)', '']);
  });
});

// A page may write the clipboard in WebKitGTK only while handling a user's gesture, which a test's script is not.
const noClipboardWrite = ENGINE === 'webkit' && 'WebKitGTK lets a page write the clipboard only in a user gesture';

test('pasting into the text area', async (t) => {
  await session.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: ORIGIN });
  const setText = (text, start, end = start) => page.evaluate(([text, start, end]) => {
    editor.value = text;
    render();
    editor.focus();
    editor.setSelectionRange(start, end);
    if (window.inputEvents === undefined) editor.addEventListener('input', () => { window.inputEvents += 1; });
    window.inputEvents = 0;
  }, [text, start, end]);
  const after = () => page.evaluate(() => ({
    text: editor.value, selection: [editor.selectionStart, editor.selectionEnd], inputEvents: window.inputEvents,
    preview: preview.innerHTML,
  }));
  // A paste event built in the page, carrying the given clipboard types; says whether it was cancelled.
  const syntheticPaste = (types) => page.evaluate((types) => {
    const data = new DataTransfer();
    for (const [type, value] of Object.entries(types)) data.setData(type, value);
    const event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
    editor.dispatchEvent(event);
    return event.defaultPrevented;
  }, types);
  const toClipboard = (types) => page.evaluate(async (types) => {
    const item = {};
    for (const [type, value] of Object.entries(types)) item[type] = new Blob([value], { type });
    await navigator.clipboard.write([new ClipboardItem(item)]);
  }, types);
  await t.test('HTML goes in as Markdown exactly at the selection, rendered, with no input event', async () => {
    await setText('abXcd', 2, 3);
    assert.equal(await syntheticPaste({ 'text/html': '<h1>T</h1>', 'text/plain': 'T' }), true);
    const state = await after();
    assert.deepEqual([state.text, state.selection, state.inputEvents], ['ab# Tcd', [5, 5], 0]);
    assert.match(state.preview, /ab# Tcd/);
  });

  await t.test('HTML that converts to nothing deletes the selection; the plain text is not used', async () => {
    await setText('keep DROP keep', 5, 9);
    assert.equal(await syntheticPaste({ 'text/html': '<style>p {}</style>', 'text/plain': 'PLAIN' }), true);
    assert.deepEqual((await after()).text, 'keep  keep');
  });

  await t.test('a paste without HTML is left to the text area', async () => {
    await setText('abc', 1);
    assert.equal(await syntheticPaste({ 'text/plain': 'PLAIN' }), false);
    assert.equal((await after()).text, 'abc');
  });

  await t.test('a real paste of HTML through the clipboard; Undo does not take it back', { skip: noClipboardWrite }, async () => {
    await toClipboard({ 'text/html': '<ul><li><b>one</b></li><li>two</li></ul>', 'text/plain': 'one two' });
    await setText('start:', 6);
    await page.keyboard.press('Control+v');
    let state = await after();
    assert.deepEqual([state.text, state.selection, state.inputEvents], ['start:- **one**\n- two', [21, 21], 0]);
    assert.match(state.preview, /<strong>one<\/strong>/);
    await page.keyboard.press('Control+z');
    state = await after();
    assert.equal(state.text, 'start:- **one**\n- two');
  });

  await t.test('a real paste of plain text is the text area\'s own, undoable and rendered', { skip: noClipboardWrite }, async () => {
    await toClipboard({ 'text/plain': 'plain *text*' });
    await setText('x', 1);
    await page.keyboard.press('Control+v');
    const state = await after();
    assert.deepEqual([state.text, state.inputEvents], ['xplain *text*', 1]);
    assert.match(state.preview, /<em>text<\/em>/);
    await page.keyboard.press('Control+z');
    assert.equal((await after()).text, 'x');
  });

  await t.test('a hostile paste runs nothing, in the conversion or in the preview', { skip: noClipboardWrite }, async () => {
    await toClipboard({ 'text/html': HOSTILE.join('') + '<a href="javascript:window.pasteRan=99">go</a>',
      'text/plain': 'x' });
    await setText('', 0);
    await page.keyboard.press('Control+v');
    await settle(page);
    await page.click('#preview a');
    await settle(page);
    assert.equal(await page.evaluate(() => window.pasteRan), undefined);
    assert.match((await after()).text, /\[go\]\(javascript:window\.pasteRan=99\)$/);
  });
});

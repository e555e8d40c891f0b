'use strict';
// The page shell: head and frame in their order, the bars around the panes, the resizer's bounds,
// scroll synchronisation and the Preview toggle.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

const TOP_BAR = [
  ['btn-new', 'New', 'New document'],
  ['btn-open', 'Open', 'Open .md file'],
  ['btn-recent', 'Recent \u25BC', 'Recent files'],
  ['btn-save', 'Save', 'Save (Ctrl+S)'],
  ['btn-save-as', 'Save As', 'Save As — choose new name or folder'],
  ['btn-save-html', 'HTML', 'Export as HTML'],
  ['btn-print', '\u{1F5B6} Print', 'Print / Send to network printer'],
  ['btn-help', '? Help', 'User Manual'],
];

// Buttons by id or action, check boxes by id (ticked or not), separators as "|".
const TOOLBAR = [
  ['tool-undo', '\u21B6 Undo', 'Undo (Ctrl+Z)'],
  ['tool-redo', '\u21B7 Redo', 'Redo (Ctrl+Y)'],
  '|',
  ['bold', 'B', 'Bold (Ctrl+B)'],
  ['italic', 'I', 'Italic (Ctrl+I)'],
  ['strikethrough', 'S', 'Strikethrough'],
  '|',
  ['h1', 'H1', 'Heading 1'],
  ['h2', 'H2', 'Heading 2'],
  ['h3', 'H3', 'Heading 3'],
  '|',
  ['link', '\u{1F517}', 'Link'],
  ['image', '\u{1F4F7}', 'Image'],
  ['code', '</>', 'Inline code'],
  ['codeblock', '\u25A1</>', 'Code block'],
  '|',
  ['ul', '\u2022 List', 'Unordered list'],
  ['ol', '1. List', 'Ordered list'],
  ['blockquote', '\u201C\u201D', 'Blockquote'],
  ['hr', '\u2015', 'Horizontal rule'],
  ['table', '\u2637', 'Table'],
  '|',
  ['tool-outline', '\u2630 Outline', 'Toggle document outline'],
  '|',
  ['tool-preview-theme', '\u263E Preview', 'Toggle preview dark/light'],
  ['toggle-preview', 'Preview', 'Toggle preview', true],
  ['toggle-sync', 'Sync scroll', 'Sync scroll', true],
  '|',
  ['tool-find', '\u{1F50D} Find', 'Find & Replace (Ctrl+F)'],
  ['tool-focus', '\u25C7 Focus', 'Focus mode — distraction-free writing (F11)'],
  '|',
  ['tool-custom-css', '\u{1F58C} CSS', 'Custom CSS for preview and print'],
  ['toggle-format-save', 'Format on save',
    'Auto-clean Markdown on save (trims whitespace, fixes headings, collapses blank lines)', true],
];

const nextFrames = (page) => page.evaluate(() => new Promise((done) =>
  requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(done)))));

test('the frame', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    await t.test('the head holds fonts, the library, the highlighter and the style sheets in order', async () => {
      // The markup as served: features may add to the head at start-up.
      const head = await page.evaluate(async () => {
        const served = new DOMParser().parseFromString(await (await fetch('index.html')).text(), 'text/html');
        const address = (href) => (href.startsWith('https://') ? 'HOST' + (new URL(href).pathname === '/' ? '' : new URL(href).pathname + new URL(href).search) : href);
        return [...served.head.children].map((el) => {
          const attr = (name) => el.getAttribute(name);
          if (el.localName === 'script') return el.hasAttribute('src') ? 'script ' + attr('src') : 'inline script';
          if (el.localName === 'link') return [el.rel, el.hasAttribute('crossorigin') && 'anonymous', address(attr('href'))].filter(Boolean).join(' ');
          if (el.localName === 'meta') return el.hasAttribute('charset') ? 'charset ' + attr('charset') : attr('name') + ' ' + attr('content');
          return el.localName + ' ' + el.textContent;
        });
      });
      assert.deepEqual(head, [
        'charset UTF-8',
        'viewport width=device-width, initial-scale=1.0',
        'title Quillmere — Quorvane',
        'preconnect HOST',
        'preconnect anonymous HOST',
        'stylesheet HOST/css2?family=Montserrat:wght@600;700;800&family=Source+Sans+3:wght@400;600&display=swap',
        'inline script',
        'stylesheet lib/highlight-github.min.css',
        'script lib/highlight.min.js',
        'stylesheet lib/github-markdown-light.css',
        'stylesheet style.css',
      ]);
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
      assert.match(await page.evaluate(() => document.head.querySelector('script:not([src])').textContent), /^\n\/\*\*\n \* marked v12\.0\.2/);
    });

    await t.test('the body holds the regions in order and ends with the page script', async () => {
      const regions = await page.evaluate(() => [...document.body.children].map((el) =>
        (el.id || el.className || el.localName) + (el.hidden ? ' (hidden)' : '')));
      const script = await page.evaluate(() => document.body.lastElementChild.textContent.slice(0, 14));
      assert.deepEqual(regions.slice(0, -1), [
        'topbar', 'toolbar', 'find-bar (hidden)', 'tab-bar', 'panes', 'progress-wrap (hidden)', 'statusbar',
        'goal-popover (hidden)', 'table-modal (hidden)', 'print-modal (hidden)', 'custom-css-modal (hidden)',
        'discard-modal (hidden)', 'help-modal (hidden)',
      ]);
      assert.equal(script, "\n'use strict';");
    });

    await t.test('the top bar shows the logo and its controls in order', async () => {
      const bar = await page.evaluate(() => ({
        logo: [...document.querySelector('.logo').children].map((el) => el.className + ':' + (el.alt || el.textContent)),
        logoSrc: document.querySelector('.logo-svg').getAttribute('src'),
        logoHeight: document.querySelector('.logo-svg').getBoundingClientRect().height,
        buttons: [...document.querySelectorAll('.topbar-right > .btn, .recent-wrap > .btn')]
          .map((b) => [b.id, b.textContent, b.title]),
        recent: [...document.querySelector('.recent-wrap').querySelectorAll('[id], [class]')].map((el) => el.id || el.className),
        dropdownHidden: document.getElementById('recent-dropdown').hidden,
        last: document.querySelector('.topbar-right').lastElementChild.id,
        accept: document.getElementById('file-input').accept,
        inputShown: document.getElementById('file-input').getBoundingClientRect().width > 0,
      }));
      assert.deepEqual(bar.logo, ['logo-svg:Quorvane', 'logo-brand:Quorvane', 'logo-sep:|', 'logo-product:Quillmere']);
      assert.equal(bar.logoSrc, 'lib/quov-logo.svg');
      assert.equal(bar.logoHeight, 22);
      assert.deepEqual(bar.buttons, TOP_BAR);
      assert.deepEqual(bar.recent.slice(0, 5), ['btn-recent', 'recent-dropdown', 'recent-list', 'recent-footer', 'recent-clear']);
      assert.equal(bar.dropdownHidden, true);
      assert.deepEqual([bar.last, bar.accept, bar.inputShown], ['file-input', '.md,.txt,.markdown', false]);
    });

    await t.test('the toolbar holds every control in order', async () => {
      const controls = await page.evaluate(() => [...document.querySelector('.toolbar').children].map((el) => {
        if (el.classList.contains('sep')) return '|';
        const box = el.querySelector('input[type="checkbox"]');
        if (box) return [box.id, el.textContent.trim(), el.title, box.defaultChecked];
        return [el.id || el.dataset.action, el.textContent, el.title];
      }));
      assert.deepEqual(controls, TOOLBAR);
      const looks = await page.evaluate(() => ['bold', 'italic', 'strikethrough'].map((action) => {
        const style = getComputedStyle(document.querySelector(`[data-action="${action}"]`).firstElementChild);
        return [style.fontWeight, style.fontStyle, style.textDecorationLine];
      }));
      assert.deepEqual(looks, [['700', 'normal', 'none'], ['400', 'italic', 'none'], ['400', 'normal', 'line-through']]);
    });

    await t.test('the panes hold outline, editor, resizer and preview', async () => {
      const inside = await page.evaluate(() => ({
        panes: [...panes.children].map((el) => el.id || el.className),
        toc: [document.getElementById('toc-panel').hidden, document.querySelector('#toc-panel .pane-header').textContent,
          !!document.querySelector('#toc-panel #toc-list')],
        editorPane: [...document.querySelector('.pane-editor').children].map((el) => el.className + ':' + el.textContent.trim()),
        wrap: [...document.querySelector('.editor-wrap').children].map((el) => el.id),
        textArea: [editor.spellcheck, editor.placeholder, editor.value],
        drop: document.querySelector('#drop-overlay .drop-message').textContent,
        preview: [document.querySelector('#pane-preview .pane-header').textContent, preview.className],
      }));
      assert.deepEqual(inside.panes, ['toc-panel', 'pane pane-editor', 'resizer', 'pane-preview']);
      assert.deepEqual(inside.toc, [true, 'Outline', true]);
      assert.deepEqual(inside.editorPane.map((s) => s.split(':')[0]), ['pane-header', 'editor-wrap']);
      assert.equal(inside.editorPane[0], 'pane-header:Markdown');
      assert.deepEqual(inside.wrap, ['editor-mirror', 'editor', 'drop-overlay']);
      assert.deepEqual(inside.textArea.slice(0, 2), [true, 'Write your Markdown here…']);
      assert.equal(inside.drop, '\u{1F4C4} Drop to open file');
      assert.deepEqual(inside.preview, ['Preview', 'preview-content markdown-body']);
    });

    await t.test('the status bar and the goal popover hold their slots', async () => {
      const slots = await page.evaluate(() => ({
        status: [...document.querySelector('.statusbar').children].map((el) => [el.id, el.className, el.title]),
        popover: [...document.getElementById('goal-popover').querySelectorAll('label, input, button')]
          .map((el) => el.id || el.textContent),
        input: ['min', 'max', 'placeholder', 'type'].map((a) => document.getElementById('goal-input').getAttribute(a)),
        progress: [...document.getElementById('progress-wrap').children].map((el) => el.id),
        filename: statusFile.textContent,
      }));
      assert.deepEqual(slots.status, [
        ['status-words', 'status-clickable', 'Click to set word goal'], ['status-chars', '', ''], ['status-lines', '', ''],
        ['status-read-time', '', ''], ['status-saved', 'status-saved', ''], ['status-filename', 'status-right', ''],
      ]);
      assert.deepEqual(slots.popover, ['Word goal', 'goal-input', 'goal-clear', 'goal-set']);
      assert.deepEqual(slots.input, ['1', '999999', 'e.g. 500', 'number']);
      assert.deepEqual(slots.progress, ['progress-bar', 'progress-label']);
      assert.equal(slots.filename, 'untitled.md');
    });

    await t.test('the bars keep their heights and the status bar ends at the window bottom', async () => {
      const measure = () => page.evaluate(() => {
        const box = (selector) => document.querySelector(selector).getBoundingClientRect();
        return {
          bars: ['.topbar', '.toolbar', '.tab-bar', '.statusbar'].map((s) => box(s).height),
          findBar: box('.find-bar').height,
          strip: box('.progress-wrap').height,
          statusBottom: box('.statusbar').bottom,
          panes: box('.panes').height,
          windowHeight: innerHeight,
          pageScroll: document.scrollingElement.scrollHeight - innerHeight,
        };
      });
      const plain = await measure();
      assert.deepEqual(plain.bars, [42, 38, 34, 24]);
      assert.equal(plain.statusBottom, plain.windowHeight);
      assert.equal(plain.pageScroll, 0);
      await page.evaluate(() => {
        const bar = document.getElementById('find-bar');
        bar.innerHTML = '<div style="height: 50px"></div>';
        bar.hidden = false;
        document.getElementById('progress-wrap').hidden = false;
      });
      const shortened = await measure();
      assert.ok(shortened.findBar >= 50);
      assert.equal(shortened.strip, 4);
      assert.equal(shortened.panes, plain.panes - shortened.findBar - 4);
      assert.equal(shortened.statusBottom, shortened.windowHeight);
      await page.evaluate(() => {
        const bar = document.getElementById('find-bar');
        bar.hidden = true;
        bar.innerHTML = '';
        document.getElementById('progress-wrap').hidden = true;
      });
    });

    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

test('the split view', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  const widths = () => page.evaluate(() => {
    const width = (el) => el.getBoundingClientRect().width;
    const toc = document.getElementById('toc-panel');
    return {
      editor: width(document.querySelector('.pane-editor')),
      preview: width(panePreview),
      shared: width(panes) - width(resizer) - (toc.hidden ? 0 : width(toc)),
      row: width(panes),
    };
  });
  const dragResizerTo = async (x, whileDragging) => {
    const box = await page.locator('#resizer').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(x, box.y + box.height / 2, { steps: 4 });
    const during = await page.evaluate(() => [resizer.classList.contains('dragging'), document.body.style.cursor,
      document.body.style.userSelect]);
    await page.mouse.up();
    if (whileDragging) whileDragging(during);
  };
  try {
    await t.test('clearing Preview hides preview and resizer and the editor fills the row', async () => {
      await page.uncheck('#toggle-preview');
      const hidden = await page.evaluate(() => [getComputedStyle(panePreview).display, getComputedStyle(resizer).display]);
      assert.deepEqual(hidden, ['none', 'none']);
      const w = await widths();
      assert.equal(w.editor, w.row);
      await page.check('#toggle-preview');
      const shown = await page.evaluate(() => [getComputedStyle(panePreview).display, getComputedStyle(resizer).display,
        panePreview.style.display, resizer.style.display]);
      assert.deepEqual(shown, ['flex', 'block', '', '']);
    });

    await t.test('dragging far left stops the editor at 180 px', async () => {
      await dragResizerTo(0, (during) => assert.deepEqual(during, [true, 'col-resize', 'none']));
      assert.equal((await widths()).editor, 180);
      const after = await page.evaluate(() => [resizer.classList.contains('dragging'), document.body.style.cursor,
        document.body.style.userSelect]);
      assert.deepEqual(after, [false, '', '']);
    });

    await t.test('dragging far right leaves the preview 180 px', async () => {
      await dragResizerTo(1279);
      const w = await widths();
      assert.equal(w.editor, w.shared - 180);
      assert.equal(w.preview, 180);
    });

    await t.test('with the outline shown, far right still leaves the preview 180 px', async () => {
      await dragResizerTo(500);
      await page.evaluate(() => { document.getElementById('toc-panel').hidden = false; });
      await dragResizerTo(1279);
      const w = await widths();
      assert.ok(w.shared < w.row - 6, 'the outline panel takes no width');
      assert.equal(w.editor, w.shared - 180);
      assert.equal(w.preview, 180);
      await page.evaluate(() => { document.getElementById('toc-panel').hidden = true; });
    });

    await t.test('a moving mouse without a drag changes nothing', async () => {
      const before = await widths();
      await page.mouse.move(300, 400);
      await page.mouse.move(900, 400);
      assert.deepEqual(await widths(), before);
    });

    await t.test('a dragged width stays while the preview is hidden', async () => {
      await dragResizerTo(500);
      const dragged = (await widths()).editor;
      await page.uncheck('#toggle-preview');
      assert.equal((await widths()).editor, dragged);
      await page.check('#toggle-preview');
    });

    const longText = Array.from({ length: 300 }, (_, i) => 'Paragraph ' + i).join('\n\n');
    const scrollState = () => page.evaluate(() => ({
      editor: editor.scrollTop, editorRange: editor.scrollHeight - editor.clientHeight,
      preview: preview.scrollTop, previewRange: preview.scrollHeight - preview.clientHeight,
      editorWrites: window.editorScrollWrites, previewWrites: window.previewScrollWrites,
    }));
    // Counts the writes the page makes to each side's scroll offset; the test scrolls through the
    // prototype's setter, as the user's own scrolling does, so only synchronisation is counted.
    const scrollSide = (side, ratio) => page.evaluate(({ side, ratio }) => {
      const offset = Object.getOwnPropertyDescriptor(Element.prototype, 'scrollTop');
      for (const [el, counter] of [[editor, 'editorScrollWrites'], [preview, 'previewScrollWrites']]) {
        window[counter] = 0;
        Object.defineProperty(el, 'scrollTop', {
          configurable: true,
          get() { return offset.get.call(this); },
          set(value) { window[counter] += 1; offset.set.call(this, value); },
        });
      }
      const el = side === 'editor' ? editor : preview;
      offset.set.call(el, ratio * (el.scrollHeight - el.clientHeight));
    }, { side, ratio });
    const resetScroll = async (editorText, previewText) => {
      await page.evaluate(({ editorText, previewText }) => {
        delete editor.scrollTop;
        delete preview.scrollTop;
        editor.value = editorText;
        render();
        if (previewText !== undefined) preview.innerHTML = previewText;
        editor.scrollTop = 0;
        preview.scrollTop = 0;
      }, { editorText, previewText });
      await nextFrames(page);
    };

    await t.test('scrolling the editor to its end scrolls the preview to its end, and not back', async () => {
      await resetScroll(longText);
      await scrollSide('editor', 1);
      await nextFrames(page);
      const s = await scrollState();
      assert.ok(s.editorRange > 0 && s.previewRange > 0);
      assert.equal(s.editor, s.editorRange);
      assert.ok(Math.abs(s.preview - s.previewRange) <= 1, `preview at ${s.preview} of ${s.previewRange}`);
      assert.deepEqual([s.previewWrites, s.editorWrites], [1, 0]);
    });

    await t.test('scrolling the preview halfway scrolls the editor halfway, and not back', async () => {
      await resetScroll(longText);
      await scrollSide('preview', 0.5);
      await nextFrames(page);
      const s = await scrollState();
      assert.ok(Math.abs(s.editor / s.editorRange - 0.5) < 0.01, `editor at ${s.editor} of ${s.editorRange}`);
      assert.deepEqual([s.editorWrites, s.previewWrites], [1, 0]);
    });

    await t.test('a side whose content fits moves the other to the top and stays at the top itself', async () => {
      await resetScroll('short', '<p>' + 'long '.repeat(8000) + '</p>');
      await page.evaluate(() => { preview.scrollTop = 400; });
      await nextFrames(page);
      await page.evaluate(() => editor.dispatchEvent(new Event('scroll')));
      await nextFrames(page);
      let s = await scrollState();
      assert.equal(s.editorRange, 0);
      assert.equal(s.preview, 0);
      await scrollSide('preview', 1);
      await nextFrames(page);
      s = await scrollState();
      assert.equal(s.editor, 0);
    });

    await t.test('clearing Sync scroll stops synchronisation at once; ticking it resumes on the next scroll', async () => {
      await resetScroll(longText);
      await page.uncheck('#toggle-sync');
      await scrollSide('editor', 0.5);
      await nextFrames(page);
      assert.equal((await scrollState()).preview, 0);
      await page.check('#toggle-sync');
      assert.equal((await scrollState()).preview, 0);
      await scrollSide('editor', 1);
      await nextFrames(page);
      const s = await scrollState();
      assert.ok(Math.abs(s.preview - s.previewRange) <= 1);
    });

    await t.test('a wheel scroll of the editor keeps both sides in step', async () => {
      await resetScroll(longText);
      await page.evaluate(() => { delete editor.scrollTop; delete preview.scrollTop; });
      await page.mouse.move(300, 400);
      await page.mouse.wheel(0, 4000);
      await page.waitForFunction(() => new Promise((done) => {
        const top = editor.scrollTop;
        requestAnimationFrame(() => requestAnimationFrame(() => done(editor.scrollTop === top && top > 0)));
      }), null, { timeout: 30000 });
      await nextFrames(page);
      const s = await scrollState();
      assert.ok(Math.abs(s.editor / s.editorRange - s.preview / s.previewRange) < 0.01,
        `editor ${s.editor}/${s.editorRange}, preview ${s.preview}/${s.previewRange}`);
    });

    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

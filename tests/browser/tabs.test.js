'use strict';
// Documents and tabs: the welcome tab at start-up, switching with text, scroll and caret restored,
// the new-tab button, the three ways of closing, and file names shown as text in the tab bar.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

// Resolves after two animation frames, so that a restore queued for the next frame has run.
const nextFrames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));

function tabState(page) {
  return page.evaluate(() => ({
    ids: tabs.map((tab) => tab.id),
    names: [...document.querySelectorAll('#tab-bar .tab-name')].map((el) => el.textContent),
    activeTabId,
    activeInBar: [...document.querySelectorAll('#tab-bar .tab.tab-active')].map((el) => Number(el.dataset.id)),
    text: editor.value,
  }));
}

// Closes every tab, unasked, but a fresh welcome tab, then opens tabs with the given texts (named after them).
// Leaves only tabs of these texts, the last one shown, once its scroll and selection have been
// restored (in the next animation frame), so that a test's own selection is not overwritten.
async function resetTabs(page, texts) {
  await page.evaluate(async (texts) => {
    for (const tab of [...tabs]) removeTab(tab.id);
    for (const text of texts) openNewTab(text + '.md', text);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }, texts);
}

const clickTab = (page, id) => page.click(`#tab-bar .tab[data-id="${id}"] .tab-name`);

test('documents and tabs', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  try {
    await t.test('start-up shows the welcome document in tab 0 with its counts', async () => {
      const state = await tabState(page);
      assert.deepEqual(state.ids, [0]);
      assert.deepEqual(state.names, ['untitled.md']);
      assert.deepEqual(state.activeInBar, [0]);
      assert.equal(state.text, await page.evaluate(() => DEFAULT_MD));
      assert.ok(state.text.startsWith('# Welcome to Quillmere\n\n---\n'));
      assert.ok(state.text.endsWith('- [ ] Cloud sync\n'));
      assert.equal(await page.textContent('#status-words'), '129 words');
      assert.equal(await page.textContent('#status-lines'), '45 lines');
      assert.equal(await page.textContent('#status-read-time'), '1 min read');
      assert.equal(await page.textContent('#status-filename'), 'untitled.md');
    });

    await t.test('switching away and back restores text, scroll offset and selection', async () => {
      await page.evaluate(() => {
        editor.focus();
        editor.setSelectionRange(30, 42);
        editor.scrollTop = 200;
      });
      const scrolled = await page.evaluate(() => editor.scrollTop);
      assert.ok(scrolled > 0, 'the welcome document scrolls');
      await page.click('#tab-bar .tab-new');
      await page.fill('#editor', 'second document');
      await clickTab(page, 0);
      await page.evaluate(nextFrames);
      const restored = await page.evaluate(() => [editor.value === DEFAULT_MD, editor.scrollTop,
        editor.selectionStart, editor.selectionEnd]);
      assert.deepEqual(restored, [true, scrolled, 30, 42]);
      const second = (await tabState(page)).ids[1];
      await clickTab(page, second);
      assert.equal(await page.evaluate(() => editor.value), 'second document');
    });

    await t.test('"+" appends an empty untitled tab and keeps the left tab\'s unsaved text', async () => {
      await resetTabs(page, ['a']);
      await page.fill('#editor', 'a, edited');
      await page.click('#tab-bar .tab-new');
      const state = await tabState(page);
      assert.deepEqual(state.names, ['untitled.md', 'a.md', 'untitled.md']);
      assert.equal(state.activeTabId, state.ids[2]);
      assert.deepEqual(state.activeInBar, [state.ids[2]]);
      assert.equal(state.text, '');
      assert.equal(await page.evaluate(() => tabs[1].content), 'a, edited');
      assert.equal(await page.textContent('#status-filename'), 'untitled.md');
    });

    await t.test('a click on the active tab saves and loads nothing', async () => {
      await resetTabs(page, ['a']);
      await page.evaluate(() => { editor.value = 'unsaved'; });
      const id = (await tabState(page)).activeTabId;
      await clickTab(page, id);
      assert.equal(await page.evaluate(() => [editor.value, tabs[1].content].join('|')), 'unsaved|a');
    });

    await t.test('closing the only tab leaves a welcome tab with a new id', async () => {
      await page.evaluate(() => { for (const tab of [...tabs]) removeTab(tab.id); });
      const before = await tabState(page);
      assert.equal(before.ids.length, 1);
      await page.click('#tab-bar .tab-close');
      const after = await tabState(page);
      assert.equal(after.ids.length, 1);
      assert.ok(after.ids[0] > before.ids[0], `new id ${after.ids[0]} after ${before.ids[0]}`);
      assert.deepEqual(after.names, ['untitled.md']);
      assert.equal(after.text, await page.evaluate(() => DEFAULT_MD));
      assert.deepEqual(after.activeInBar, after.ids);
    });

    const closeCases = [
      { name: 'the active middle tab activates its right neighbour', active: 2, close: 2, expectActive: 3 },
      { name: 'the active last tab activates the new last tab', active: 3, close: 3, expectActive: 2 },
    ];
    for (const row of closeCases) {
      await t.test(`closing ${row.name}`, async () => {
        await resetTabs(page, ['one', 'two', 'three']);
        await page.evaluate(() => closeTab(tabs[0].id));
        const ids = (await tabState(page)).ids;
        const position = (n) => ids[n - 1];
        await clickTab(page, position(row.active));
        await page.click(`#tab-bar .tab-close[data-id="${position(row.close)}"]`);
        const state = await tabState(page);
        const expectedText = ['one', 'two', 'three'][row.expectActive - 1];
        assert.equal(state.activeTabId, position(row.expectActive));
        assert.deepEqual(state.activeInBar, [position(row.expectActive)]);
        assert.equal(state.text, expectedText);
        assert.equal(await page.textContent('#status-filename'), expectedText + '.md');
        assert.equal(state.ids.length, 2);
      });
    }

    await t.test('closing an inactive tab leaves the active text and caret untouched and renders nothing', async () => {
      await resetTabs(page, ['one', 'two']);
      await page.evaluate(() => {
        editor.value = 'two, edited';
        editor.focus();
        editor.setSelectionRange(3, 5);
        const sentinel = document.createElement('i');
        sentinel.id = 'render-sentinel';
        preview.append(sentinel);
      });
      const ids = (await tabState(page)).ids;
      await page.click(`#tab-bar .tab-close[data-id="${ids[1]}"]`);
      const after = await page.evaluate(() => ({
        text: editor.value, sel: [editor.selectionStart, editor.selectionEnd], activeTabId,
        previewKept: Boolean(document.getElementById('render-sentinel')),
      }));
      assert.deepEqual(after, { text: 'two, edited', sel: [3, 5], activeTabId: ids[2], previewKept: true });
    });

    await t.test('unknown ids change nothing', async () => {
      await resetTabs(page, ['one']);
      const before = await tabState(page);
      await page.evaluate(() => { loadTab(9999); closeTab(9999); });
      assert.deepEqual(await tabState(page), before);
    });

    await t.test('makeTab fills defaults and takes the next id without adding the tab', async () => {
      const made = await page.evaluate(() => {
        const count = tabs.length;
        const first = makeTab('', '');
        const second = makeTab('n.md', 'text', { kind: 'file' });
        return { first, second, added: tabs.length - count };
      });
      assert.equal(made.added, 0);
      assert.equal(made.second.id, made.first.id + 1);
      assert.deepEqual({ ...made.first, id: 0 }, {
        id: 0, filename: 'untitled.md', content: '', savedContent: '', fileHandle: null, nativeFilePath: null,
        format: { lineEnd: '\n', bom: false }, scrollTop: 0, selStart: 0, selEnd: 0,
      });
      assert.deepEqual([made.second.filename, made.second.content, made.second.fileHandle], ['n.md', 'text', { kind: 'file' }]);
    });

    await t.test('each tab keeps its own native path, handle and name', async () => {
      await resetTabs(page, []);
      await page.evaluate(() => {
        currentFilename = 'notes.md';
        nativeFilePath = '/home/user/notes.md';
        fileHandle = null;
        statusFile.textContent = currentFilename;
        saveActiveState();
        renderTabBar();
        openNewTab('other.md', 'other', { kind: 'file', name: 'other.md' });
      });
      assert.deepEqual(await page.evaluate(() => [currentFilename, nativeFilePath, fileHandle]),
        ['other.md', null, { kind: 'file', name: 'other.md' }]);
      const ids = (await tabState(page)).ids;
      await clickTab(page, ids[0]);
      assert.deepEqual(await page.evaluate(() => [currentFilename, nativeFilePath, fileHandle]),
        ['notes.md', '/home/user/notes.md', null]);
      assert.equal(await page.textContent('#status-filename'), 'notes.md');
      await clickTab(page, ids[1]);
      assert.deepEqual(await page.evaluate(() => [nativeFilePath, fileHandle && fileHandle.name]), [null, 'other.md']);
    });

    const names = [
      '<img src=x onerror="window.injected=1">.md',
      'a & b "quoted" <b>bold</b>.md',
      '&lt;already escaped&gt;.md',
    ];
    for (const name of names) {
      await t.test(`the file name ${name} shows literally in the tab and its tooltip`, async () => {
        await resetTabs(page, []);
        await page.evaluate((name) => openNewTab(name, 'x'), name);
        const shown = await page.evaluate(() => {
          const label = document.querySelectorAll('#tab-bar .tab-name')[1];
          return { text: label.textContent, title: label.title, children: label.children.length,
            injected: window.injected, elements: document.querySelectorAll('#tab-bar img, #tab-bar b').length };
        });
        assert.deepEqual(shown, { text: name, title: name, children: 0, injected: undefined, elements: 0 });
      });
    }

    await t.test('a long file name is cut with an ellipsis; the tooltip holds it whole', async () => {
      const long = 'a-very-long-file-name-that-does-not-fit-into-one-tab-of-the-bar.md';
      await resetTabs(page, []);
      await page.evaluate((name) => openNewTab(name, 'x'), long);
      const label = await page.evaluate(() => {
        const el = document.querySelectorAll('#tab-bar .tab-name')[1];
        const style = getComputedStyle(el);
        return { title: el.title, cut: el.scrollWidth > el.clientWidth, overflow: style.textOverflow,
          width: el.getBoundingClientRect().width, tabWidth: el.parentElement.getBoundingClientRect().width };
      });
      assert.equal(label.title, long);
      assert.ok(label.cut);
      assert.equal(label.overflow, 'ellipsis');
      assert.ok(label.width <= 130 && label.tabWidth <= 180, JSON.stringify(label));
    });

    await t.test('three tabs look right', async () => {
      await resetTabs(page, ['chapter-one', 'a-rather-long-file-name-for-notes']);
      await clickTab(page, (await tabState(page)).ids[1]);
      await page.mouse.move(300, 500); // no tab under the pointer, so none shows its hover look
      // The tabs' colour transitions have ended.
      await page.waitForFunction(() => document.getAnimations().length === 0);
      await page.screenshot({ path: '/tmp/quillmere-tabs.png' });
      const look = await page.evaluate(() => {
        const colourOf = (value) => {
          const probe = document.body.appendChild(document.createElement('div'));
          probe.style.color = value;
          const colour = getComputedStyle(probe).color;
          probe.remove();
          return colour;
        };
        const bar = document.getElementById('tab-bar').getBoundingClientRect();
        const tabs = [...document.querySelectorAll('#tab-bar .tab')].map((tab) => {
          const style = getComputedStyle(tab);
          const box = tab.getBoundingClientRect();
          const name = tab.querySelector('.tab-name');
          return {
            active: tab.classList.contains('tab-active'),
            background: style.backgroundColor,
            colour: style.color,
            top: [style.borderTopWidth, style.borderTopColor],
            left: box.left, right: box.right, height: box.height, bottomGap: bar.bottom - box.bottom,
            width: box.width,
            nameCut: name.scrollWidth > name.clientWidth && getComputedStyle(name).textOverflow === 'ellipsis',
            tooltip: name.title,
          };
        });
        const plus = document.querySelector('#tab-bar .tab-new').getBoundingClientRect();
        return {
          tabs,
          plusAfterLast: plus.left >= tabs[tabs.length - 1].right,
          plusCentred: Math.abs((plus.top + plus.bottom) / 2 - (bar.top + bar.bottom) / 2) <= 3,
          colours: Object.fromEntries(['--bg-dark', '--bg-panel', '--text', '--text-light', '--accent', '--border']
            .map((name) => [name, colourOf(`var(${name})`)])),
        };
      });
      const [first, middle, last] = look.tabs;
      const { colours } = look;
      assert.deepEqual(look.tabs.map((tab) => tab.active), [false, true, false]);
      assert.deepEqual([middle.background, middle.colour, middle.top], [colours['--bg-dark'], colours['--text-light'], ['2px', colours['--accent']]],
        'the active tab: dark background, light text, accent top border');
      for (const tab of [first, last]) {
        assert.deepEqual([tab.background, tab.colour, tab.top], [colours['--bg-panel'], colours['--text'], ['1px', colours['--border']]],
          'an inactive tab: panel background, text colour, thin border');
      }
      assert.ok(first.right < middle.left && middle.right < last.left, 'the tabs stand in a row, in order');
      assert.deepEqual(look.tabs.map((tab) => tab.height), [first.height, first.height, first.height], 'one height for all');
      assert.deepEqual(look.tabs.map((tab) => Math.round(tab.bottomGap)), [1, 1, 1], 'every tab sits on the bar\'s bottom border');
      assert.deepEqual([first.nameCut, middle.nameCut, last.nameCut], [false, false, true], 'the long name is cut with an ellipsis');
      assert.equal(last.tooltip, 'a-rather-long-file-name-for-notes.md');
      assert.ok(last.width <= 180, `the long tab is ${last.width}px wide`);
      assert.ok(look.plusAfterLast && look.plusCentred, JSON.stringify(look));
    });

    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

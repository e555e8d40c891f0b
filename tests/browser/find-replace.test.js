'use strict';
// Find and replace: searching (literal, regular expression, letter case, the match limit), the
// highlight layer, stepping with wrap-around, the keys, and replacing one or all matches as single
// undo steps with the capitalisation of the replaced text.
const test = require('node:test');
const assert = require('node:assert/strict');
const { sharedEditor, ENGINE } = require('./harness');


// One browser for the whole file; every case sets up its own text and search.
let page;
const session = sharedEditor({}, (opened) => { page = opened.page; });

// Puts a text with a collapsed caret into the editor, opens the bar (by its button) and searches.
async function search(page, { text, query, matchCase = false, regex = false, caret = 0 }) {
  return page.evaluate(({ text, query, matchCase, regex, caret }) => {
    editor.value = text;
    render();
    editor.setSelectionRange(caret, caret);
    const input = document.getElementById('find-input');
    document.getElementById('find-case').checked = matchCase;
    document.getElementById('find-regex').checked = regex;
    input.value = query;
    document.getElementById('tool-find').click();
    return {
      count: document.getElementById('find-count').textContent,
      markup: document.getElementById('editor-mirror').innerHTML,
      noMatch: input.classList.contains('find-no-match'),
    };
  }, { text, query, matchCase, regex, caret });
}

const barState = (page) => page.evaluate(() => ({
  shown: !document.getElementById('find-bar').hidden,
  focus: document.activeElement.id,
  count: document.getElementById('find-count').textContent,
  markup: document.getElementById('editor-mirror').innerHTML,
  selection: [editor.selectionStart, editor.selectionEnd],
  query: document.getElementById('find-input').value,
}));

test('searching', async (t) => {
  const rows = [
    ['literal mode matches a dot only as a dot',
      { text: 'a.b axb a.b', query: 'a.b' },
      { count: '1 of 2', markup: '<mark class="mark-current">a.b</mark> axb <mark>a.b</mark>\n' }],
    ['literal mode finds every special character as itself',
      { text: 'x.*+?^${}()|[]\\y', query: '.*+?^${}()|[]\\' },
      { count: '1 of 1', markup: 'x<mark class="mark-current">.*+?^${}()|[]\\</mark>y\n' }],
    ['without Match case letter case is ignored',
      { text: 'cat CAT Cat', query: 'Cat' },
      { count: '1 of 3', markup: '<mark class="mark-current">cat</mark> <mark>CAT</mark> <mark>Cat</mark>\n' }],
    ['with Match case only the exact case matches',
      { text: 'cat CAT Cat', query: 'Cat', matchCase: true },
      { count: '1 of 1', markup: 'cat CAT <mark class="mark-current">Cat</mark>\n' }],
    ['a regular expression',
      { text: 'a1 b22', query: '\\d+', regex: true },
      { count: '1 of 2', markup: 'a<mark class="mark-current">1</mark> b<mark>22</mark>\n' }],
    ['"^" anchors only at the start of the whole text',
      { text: 'x\nx', query: '^x', regex: true },
      { count: '1 of 1', markup: '<mark class="mark-current">x</mark>\nx\n' }],
    ['"." does not match a line feed',
      { text: 'a\nb axb', query: 'a.b', regex: true },
      { count: '1 of 1', markup: 'a\nb <mark class="mark-current">axb</mark>\n' }],
    ['an expression matching only the empty string counts n + 1 matches',
      { text: 'abc', query: 'z*', regex: true },
      { count: '1 of 4', markup: '<mark class="mark-current"></mark>a<mark></mark>b<mark></mark>c<mark></mark>\n' }],
    ['text and matches are escaped in the layer',
      { text: '<b>&amp;</b>', query: 'amp' },
      { count: '1 of 1', markup: '&lt;b&gt;&amp;<mark class="mark-current">amp</mark>;&lt;/b&gt;\n' }],
    ['the match at or after the caret is current',
      { text: 'ab ab ab', query: 'ab', caret: 4 },
      { count: '2 of 3', markup: '<mark>ab</mark> <mark class="mark-current">ab</mark> <mark>ab</mark>\n' }],
    ['a match ending right at the caret is current',
      { text: 'ab ab ab', query: 'ab', caret: 5 },
      { count: '2 of 3', markup: '<mark>ab</mark> <mark class="mark-current">ab</mark> <mark>ab</mark>\n' }],
    ['with the caret after the last match the first is current',
      { text: 'ab ab ab.', query: 'ab', caret: 9 },
      { count: '1 of 3', markup: '<mark class="mark-current">ab</mark> <mark>ab</mark> <mark>ab</mark>.\n' }],
  ];
  for (const [name, input, expected] of rows) {
    await t.test(name, async () => {
      assert.deepEqual(await search(page, input), { ...expected, noMatch: false }, JSON.stringify(input));
    });
  }

  await t.test('no match marks the box and says "No results"', async () => {
    assert.deepEqual(await search(page, { text: 'abc', query: 'zz' }),
      { count: 'No results', markup: '', noMatch: true });
  });

  await t.test('an invalid expression or an empty box gives nothing, unmarked', async () => {
    for (const input of [{ text: 'a(b', query: '(', regex: true }, { text: 'abc', query: '' }]) {
      assert.deepEqual(await search(page, input), { count: '', markup: '', noMatch: false }, JSON.stringify(input));
    }
  });

  await t.test('a change of an option searches again', async () => {
    await search(page, { text: 'cat Cat', query: 'Cat' });
    await page.check('#find-case');
    assert.equal((await barState(page)).count, '1 of 1');
    await page.check('#find-regex');
    await page.fill('#find-input', 'C.t');
    assert.equal((await barState(page)).count, '1 of 1');
  });

  await t.test('a search stops after 5001 matches, Replace All still replaces every one', async () => {
    assert.equal((await search(page, { text: 'a'.repeat(6000), query: 'a' })).count, '1 of 5001');
    await page.fill('#replace-input', 'b');
    await page.click('#replace-all');
    assert.equal(await page.evaluate(() => editor.value), 'b'.repeat(6000));
    assert.equal((await barState(page)).count, 'No results');
  });
});

test('stepping, opening and closing', async (t) => {
  await t.test('Enter and Shift+Enter wrap around and leave the focus and the selection alone', async () => {
    await search(page, { text: 'x1 x2 x3', query: 'x', caret: 8 });
    await page.focus('#find-input');
    const steps = [['Enter', '2 of 3'], ['Enter', '3 of 3'], ['Enter', '1 of 3'], ['Shift+Enter', '3 of 3']];
    for (const [key, count] of steps) {
      await page.keyboard.press(key);
      const state = await barState(page);
      assert.deepEqual([state.count, state.focus, state.selection], [count, 'find-input', [8, 8]], key);
    }
  });

  await t.test('the arrow buttons select the match in the text area', async () => {
    await page.click('#find-next');
    let state = await barState(page);
    assert.deepEqual([state.count, state.focus, state.selection], ['1 of 3', 'editor', [0, 1]]);
    await page.click('#find-prev');
    state = await barState(page);
    assert.deepEqual([state.count, state.focus, state.selection], ['3 of 3', 'editor', [6, 7]]);
  });

  await t.test('the current match is scrolled to the middle of the text area', async () => {
    const lines = Array.from({ length: 300 }, (_, i) => (i === 200 ? 'needle' : 'line ' + i));
    await search(page, { text: lines.join('\n'), query: 'needle' });
    const { scrollTop, expected, mirrorTop } = await page.evaluate(() => ({
      scrollTop: editor.scrollTop,
      expected: 200 * parseFloat(getComputedStyle(editor).lineHeight) - editor.clientHeight / 2,
      mirrorTop: document.getElementById('editor-mirror').scrollTop,
    }));
    assert.ok(Math.abs(scrollTop - expected) <= 1, `scrollTop ${scrollTop}, expected ${expected}`);
    assert.equal(mirrorTop, scrollTop);
  });

  await t.test('Ctrl+F opens the bar seeded with a one-line selection', async () => {
    await page.click('#find-close');
    await page.evaluate(() => { editor.value = 'one two\nthree'; editor.setSelectionRange(4, 7); });
    await page.keyboard.press('Control+f');
    const state = await barState(page);
    assert.deepEqual([state.shown, state.focus, state.query, state.count], [true, 'find-input', 'two', '1 of 1']);
    assert.deepEqual(await page.evaluate(() => {
      const input = document.getElementById('find-input');
      return [input.selectionStart, input.selectionEnd];
    }), [0, 3]);
  });

  await t.test('a selection over a line feed, or none, leaves the box as it was', async () => {
    for (const [start, end] of [[4, 10], [2, 2]]) {
      await page.evaluate(([start, end]) => { editor.focus(); editor.setSelectionRange(start, end); }, [start, end]);
      await page.keyboard.press('Control+f');
      assert.equal((await barState(page)).query, 'two', `selection ${start}-${end}`);
    }
  });

  await t.test('Escape in the box closes the bar, clears count and highlights, focuses the text area', async () => {
    await page.fill('#replace-input', 'kept');
    await page.check('#find-case');
    await page.focus('#find-input');
    await page.keyboard.press('Escape');
    const state = await barState(page);
    assert.deepEqual([state.shown, state.focus, state.count, state.markup], [false, 'editor', '', '']);
  });

  await t.test('reopening keeps the find text, the replacement and the options', async () => {
    await page.click('#tool-find');
    assert.deepEqual(await page.evaluate(() => [
      document.getElementById('find-input').value,
      document.getElementById('replace-input').value,
      document.getElementById('find-case').checked,
    ]), ['two', 'kept', true]);
  });

  await t.test('Escape anywhere in the page closes the bar; Ctrl+Shift+F does not open it', async () => {
    await page.focus('#editor');
    await page.keyboard.press('Escape');
    assert.equal((await barState(page)).shown, false);
    await page.keyboard.press('Control+Shift+F');
    assert.equal((await barState(page)).shown, false);
  });

  await t.test('the layer follows a wheel scroll of the text area', async () => {
    await search(page, { text: 'word\n'.repeat(400), query: 'word' });
    const box = await page.locator('#editor').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(0, 1500);
    await page.waitForFunction(() => editor.scrollTop > 0
      && document.getElementById('editor-mirror').scrollTop === editor.scrollTop, null, { timeout: 30000 });
  });
});

test('replacing', async (t) => {
  const replace = async (button, replacement) => {
    await page.fill('#replace-input', replacement);
    await page.click(button);
    return page.evaluate(() => editor.value);
  };
  await t.test('case-preserving replacement', async () => {
    const rows = [
      ['section', 'chapter', 'chapter'],
      ['SECTION', 'chapter', 'CHAPTER'],
      ['Section', 'chapter', 'Chapter'],
      ['Section', 'cHAPTER', 'Chapter'],
      ['seCtion', 'cHapter', 'cHapter'],
      ['S', 'chapter', 'CHAPTER'],
      ['123', 'ChApTeR', 'chapter'],
      ['Élan', 'ÉCOLE', 'École'],
      ['abc', '', ''],
    ];
    for (const [matched, typed, expected] of rows) {
      assert.equal(await page.evaluate(([m, r]) => applyCase(m, r), [matched, typed]), expected,
        `applyCase(${matched}, ${typed})`);
    }
  });

  await t.test('All without Match case takes on each match\'s case', async () => {
    await search(page, { text: 'Section SECTION section seCtion', query: 'section' });
    assert.equal(await replace('#replace-all', 'chapter'), 'Chapter CHAPTER chapter chapter');
  });

  await t.test('with Match case the replacement goes in as typed', async () => {
    await search(page, { text: 'Cat cat', query: 'cat', matchCase: true });
    assert.equal(await replace('#replace-all', 'DOG'), 'Cat DOG');
  });

  await t.test('"$1" is inserted literally in both modes', async () => {
    for (const regex of [false, true]) {
      await search(page, { text: 'ab', query: regex ? '(a)' : 'a', regex });
      assert.equal(await replace('#replace-all', '$1'), '$1b', `regex ${regex}`);
      await search(page, { text: 'ab', query: regex ? '(a)' : 'a', regex });
      assert.equal(await replace('#replace-one', '$1'), '$1b', `regex ${regex}`);
    }
  });

  await t.test('All after an empty match goes on one character further', async () => {
    await search(page, { text: 'abc', query: 'z*', regex: true });
    assert.equal(await replace('#replace-all', '-'), '-a-b-c-');
  });

  await t.test('Replace swaps the current match, selects it and moves on to the next', async () => {
    await search(page, { text: 'foo foo foo', query: 'foo', caret: 4 });
    assert.equal(await replace('#replace-one', 'bar'), 'foo bar foo');
    const state = await barState(page);
    assert.deepEqual([state.count, state.selection], ['2 of 2', [4, 7]]);
    assert.match(state.markup, /^<mark>foo<\/mark> bar <mark class="mark-current">foo<\/mark>/);
  });

  await t.test('Replace with an empty box deletes the match; without a match it does nothing', async () => {
    await search(page, { text: 'a-b', query: '-' });
    assert.equal(await replace('#replace-one', ''), 'ab');
    assert.equal(await replace('#replace-one', 'x'), 'ab');
  });

  await t.test('Replace and All are each one step of the undo history and render like typing', async () => {
    for (const button of ['#replace-one', '#replace-all']) {
      await search(page, { text: 'one two two', query: 'two' });
      await page.evaluate(() => {
        if (window.inputEvents === undefined) editor.addEventListener('input', () => { window.inputEvents += 1; });
        window.inputEvents = 0;
      });
      const replaced = await replace(button, 'three');
      assert.notEqual(replaced, 'one two two');
      assert.equal(await page.evaluate(() => window.inputEvents), 1, button);
      assert.match(await page.evaluate(() => preview.textContent), /three/, button);
      await page.focus('#editor');
      await page.keyboard.press('Control+z');
      assert.equal(await page.evaluate(() => editor.value), 'one two two', button);
    }
  });

  await t.test('All can replace the whole text with nothing, and Undo brings it back', async () => {
    await search(page, { text: 'gone', query: 'gone' });
    assert.equal(await replace('#replace-all', ''), '');
    await page.focus('#editor');
    await page.keyboard.press('Control+z');
    assert.equal(await page.evaluate(() => editor.value), 'gone');
  });

  await t.test('on a long document each replacement renders once and reaches auto-save once', async () => {
    const text = Array.from({ length: 400 }, (_, i) => `line ${i} foo`).join('\n');
    const cases = [
      ['#replace-one', 'foo', 'line 0 bar'],
      ['#replace-all', 'absent', 'line 399 foo'],
      ['#replace-all', 'foo', 'line 399 bar'],
    ];
    for (const [button, query, shown] of cases) {
      await search(page, { text, query });
      const counts = await page.evaluate(([button, shown]) => {
        const counts = { renders: 0, autoSaveInputs: 0 };
        const toBlocks = window.markdownBlocks;
        const setItem = Storage.prototype.setItem;
        window.markdownBlocks = function countedRender(...args) { counts.renders += 1; return toBlocks.apply(this, args); };
        Storage.prototype.setItem = function countedSetItem(key, value) {
          if (key === 'md-autosave-dirty') counts.autoSaveInputs += 1;
          return setItem.call(this, key, value);
        };
        try {
          document.getElementById('replace-input').value = 'bar';
          document.getElementById(button.slice(1)).click();
          counts.previewShowsIt = preview.textContent.includes(shown);
        } finally {
          window.markdownBlocks = toBlocks;
          Storage.prototype.setItem = setItem;
        }
        return counts;
      }, [button, shown]);
      assert.deepEqual(counts, { renders: 1, autoSaveInputs: 1, previewShowsIt: true }, `${button} ${query}`);
    }
    await page.click('#tool-undo');
    assert.equal(await page.evaluate(() => editor.value), text, 'Undo takes back All in one step');
    assert.match(await page.evaluate(() => preview.textContent), /line 399 foo/);
  });

  await t.test('All keeps the scroll offset and the caret in view', async () => {
    // Lines short enough not to wrap, so a caret's line is its count of line feeds. The lines' pitch is
    // measured: WebKit lays lines out a whole pixel apart, not at the computed line height.
    const caretInView = () => page.evaluate(() => {
      const style = getComputedStyle(editor);
      const [paddingTop, paddingBottom] = [style.paddingTop, style.paddingBottom].map(parseFloat);
      const pitch = (editor.scrollHeight - paddingTop - paddingBottom) / editor.value.split('\n').length;
      const top = paddingTop + pitch * (editor.value.slice(0, editor.selectionStart).split('\n').length - 1);
      return top >= editor.scrollTop - 1 && top + pitch <= editor.scrollTop + editor.clientHeight + 1;
    });
    const replaceAllFrom = async (text, query, replacement, line, scrollLine) => {
      const caret = text.split('\n').slice(0, line).join('\n').length + 1;
      await search(page, { text, query, regex: true, caret });
      const scrollTop = await page.evaluate((scrollLine) => {
        const style = getComputedStyle(editor);
        const padding = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
        editor.scrollTop = scrollLine * ((editor.scrollHeight - padding) / editor.value.split('\n').length);
        return editor.scrollTop;
      }, scrollLine);
      assert.ok(await caretInView(), 'the caret is in view before the replacement');
      await page.fill('#replace-input', replacement);
      await page.click('#replace-all');
      return { scrollTop, caret };
    };

    const text = Array.from({ length: 400 }, (_, i) => `line ${i} foo`).join('\n');
    const before = await replaceAllFrom(text, 'foo', 'bar', 300, 290);
    assert.deepEqual(await page.evaluate(() => [editor.scrollTop, editor.selectionStart]),
      [before.scrollTop, before.caret], 'the view and the caret stay where they were');

    // Removing the 300 lines above the caret moves the caret's offset far up the text.
    const padded = [...Array(300).fill('pad'), ...Array.from({ length: 300 }, (_, i) => `c ${i}`)].join('\n');
    await replaceAllFrom(padded, 'pad\\n', '', 290, 280);
    assert.ok(await caretInView(), 'the text area scrolls the caret back into view');
  });

  await t.test('Replace and All do nothing without a pattern', async () => {
    await search(page, { text: 'a(b', query: '(', regex: true });
    assert.equal(await replace('#replace-all', 'x'), 'a(b');
    assert.equal(await replace('#replace-one', 'x'), 'a(b');
  });
});

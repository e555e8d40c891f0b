'use strict';
// The Markdown formatter as the built page holds it (a table of input and output texts), format on
// save in the text area, and the Format on save check box with its stored setting.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');
const { FORMAT_CASES } = require('./fixtures/format-cases');

test('formatMarkdown', async (t) => {
  const editor = await openEditor();
  try {
    for (const [name, input, expected] of FORMAT_CASES) {
      await t.test(name, async () => {
        const [once, twice] = await editor.page.evaluate((text) => {
          const formatted = formatMarkdown(text);
          return [formatted, formatMarkdown(formatted)];
        }, input);
        assert.equal(once, expected, `input ${JSON.stringify(input)}`);
        assert.equal(twice, once, `formatting ${JSON.stringify(once)} again`);
      });
    }
    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

// Puts text and selection into the text area and counts the renders from then on, so that a test can
// tell whether formatting rendered the text.
function prepare(page, text, selection) {
  return page.evaluate(([text, [start, end]]) => {
    editor.value = text;
    render();
    editor.setSelectionRange(start, end);
    window.rendersSincePrepared = 0;
    if (!window.markdownBlocks.counted) {
      const blocks = window.markdownBlocks;
      window.markdownBlocks = Object.assign((...args) => { window.rendersSincePrepared += 1; return blocks(...args); }, { counted: true });
    }
  }, [text, selection]);
}

function formatAndRead(page) {
  return page.evaluate(() => {
    applyFormatOnSave();
    return {
      text: editor.value,
      selection: [editor.selectionStart, editor.selectionEnd],
      rendered: window.rendersSincePrepared > 0,
    };
  });
}

test('format on save and its check box', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  const toggle = '#toggle-format-save';
  try {
    await t.test('it is on by default', async () => {
      assert.equal(await page.isChecked(toggle), true);
      assert.equal(await page.evaluate(() => formatOnSave), true);
    });

    // [what it shows, text, selection, text after, selection after, rendered]
    const saveCases = [
      ['the text is formatted and rendered; the selection keeps its offsets',
        '#Title\n\n\nbody', [8, 12], '# Title\n\nbody\n', [8, 12], true],
      ['a caret behind removed characters keeps its number and moves on in the text',
        'a   \n\n\n\nlast line', [12, 12], 'a  \n\nlast line\n', [12, 12], true],
      ['an offset past the new end is clamped to the end',
        'a\n\n\n\n\n', [6, 6], 'a\n', [2, 2], true],
      ['tidy text is left untouched, unrendered', '# Tidy\n', [2, 4], '# Tidy\n', [2, 4], false],
      ['an empty text stays empty', '', [0, 0], '', [0, 0], false],
    ];
    for (const [name, text, selection, expectedText, expectedSelection, rendered] of saveCases) {
      await t.test(name, async () => {
        await prepare(page, text, selection);
        assert.deepEqual(await formatAndRead(page),
          { text: expectedText, selection: expectedSelection, rendered });
      });
    }

    await t.test('the preview shows the formatted text', async () => {
      await prepare(page, '#Heading', [0, 0]);
      await formatAndRead(page);
      assert.equal(await page.textContent('#preview h1'), 'Heading');
    });

    await t.test('unticking stores "false", formats nothing, and turns formatting off', async () => {
      await prepare(page, '#raw  text \n\n\n', [3, 3]);
      await page.uncheck(toggle);
      assert.deepEqual(await page.evaluate(() => [localStorage.getItem('md-format-on-save'), formatOnSave, editor.value]),
        ['false', false, '#raw  text \n\n\n']);
      assert.equal((await formatAndRead(page)).text, '#raw  text \n\n\n');
      await page.check(toggle);
      assert.deepEqual(await page.evaluate(() => [localStorage.getItem('md-format-on-save'), formatOnSave]), ['true', true]);
    });

    // [stored text or null, ticked and on at start-up]
    const storedCases = [['false', false], ['true', true], ['no', true], ['FALSE', true], [null, true]];
    for (const [stored, on] of storedCases) {
      await t.test(`a stored ${JSON.stringify(stored)} starts with format on save ${on ? 'on' : 'off'}`, async () => {
        await page.evaluate((stored) => {
          if (stored === null) localStorage.removeItem('md-format-on-save');
          else localStorage.setItem('md-format-on-save', stored);
        }, stored);
        await page.reload({ waitUntil: 'load' });
        assert.equal(await page.isChecked(toggle), on);
        await prepare(page, 'x  \t', [0, 0]);
        assert.equal((await formatAndRead(page)).text, on ? 'x\n' : 'x  \t');
      });
    }

    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

'use strict';
// The Markdown formatter as the built page holds it (a table of input and output texts), format on
// save in the text area, and the Format on save check box with its stored setting.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

// [what it shows, input, expected output]
const FORMAT_CASES = [
  ['an empty text stays empty', '', ''],
  ['a missing final line feed is added', 'a', 'a\n'],
  ['trailing blank lines leave one line feed', 'a\n\n\n\n', 'a\n'],
  ['leading blank lines go', '\n\n\n\na', 'a\n'],
  ['only blank and white-space lines give the empty text', ' \n\t\n \t \n\n', ''],
  ['blank runs collapse to one blank line', 'a\n\n\nb\n \n\t\n\nc', 'a\n\nb\n\nc\n'],
  ['a white-space line ending in two spaces becomes two spaces and is kept', 'a\n\t   \n\n\nb', 'a\n  \n\nb\n'],
  ['two-space lines at start and end are not blank', '  \na\n  ', '  \na\n  \n'],
  ['three trailing spaces keep two', 'a   \nb', 'a  \nb\n'],
  ['a tab then two spaces keeps two spaces', 'a\t  \nb', 'a  \nb\n'],
  ['two spaces then a tab keep none', 'a  \t\nb', 'a\nb\n'],
  ['one trailing space goes', 'a \nb', 'a\nb\n'],
  ['carriage returns are trailing white space', 'a\r\nb  \r\n\r\n\r\nc\r', 'a\nb\n\nc\n'],
  ['Unicode spaces are trailing white space', 'a\u00a0\u3000\nb\u2028\ufeff', 'a\nb\n'],
  ['a heading without a space gains one', '#Title', '# Title\n'],
  ['six hashes gain the space', '######Six', '###### Six\n'],
  ['a hash before a sign gains the space', '#!shebang', '# !shebang\n'],
  ['seven hashes are left alone', '#######Seven', '#######Seven\n'],
  ['a lone hash, a hash and a tab, hashes only, an indented hash are left alone',
    '#\n#\tTab\n###\n #Indented\n#\u00a0nbsp', '#\n#\tTab\n###\n #Indented\n#\u00a0nbsp\n'],
  ['only the first hash run of a line is touched', '##Two #three', '## Two #three\n'],
  ['fenced code is kept as it is: hashes, trailing white space, blank runs',
    '#Head \n\n\n```c \n#include <stdio.h>\n\n\nint a; \t\n   \n```  \n\n\n#After',
    '# Head\n\n```c \n#include <stdio.h>\n\n\nint a; \t\n   \n```  \n\n# After\n'],
  ['a tilde fence, indented up to three spaces, is code too',
    '   ~~~sh\n#!/bin/sh\n\n\n   ~~~\n#x', '   ~~~sh\n#!/bin/sh\n\n\n   ~~~\n# x\n'],
  ['a fence closes only with at least as many of its own marks and nothing but spaces after',
    '````\n```\n~~~~\n```` x\n#in\n`````\t\n#out', '````\n```\n~~~~\n```` x\n#in\n`````\t\n# out\n'],
  ['a fence that is not closed keeps the code to the end, its blank lines included',
    'text \n```\n#!/bin/sh\n\n\n', 'text\n```\n#!/bin/sh\n\n\n'],
  ['an unclosed fence at the end gains only the final line feed', '```\n#!/bin/sh  \t', '```\n#!/bin/sh  \t\n'],
  ['four spaces of indent, a backtick in a backtick info string, two marks: no fence',
    '    ```\n#a\n``` x`y\n#b\n~~\n#c', '    ```\n# a\n``` x`y\n# b\n~~\n# c\n'],
  ['a backtick in a tilde info string still opens a fence', '~~~ a`b\n#x  \n\n\n~~~', '~~~ a`b\n#x  \n\n\n~~~\n'],
  ['blank lines before a fence at the start still go', '\n\n```\n\n#x\n```\n\n', '```\n\n#x\n```\n'],
  ['tidy text is returned unchanged', '# Title\n\nLine one  \nline two\n\n- item\n', '# Title\n\nLine one  \nline two\n\n- item\n'],
];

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

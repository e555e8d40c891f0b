'use strict';
// The status bar's counts and reading time, and the word goal with its popover and progress strip.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openEditor, pageFaults } = require('./harness');

const words = (n) => Array.from({ length: n }, (_, i) => 'w' + i).join(' ');

// [name, text, words, characters, lines, reading time]
const COUNTS = [
  ['an empty text', '', '0 words', '0 characters', '1 line', ''],
  ['one word', 'one', '1 word', '3 characters', '1 line', ''],
  ['a letter and a line feed', 'a\n', '1 word', '2 characters', '2 lines', ''],
  ['only white space', ' \t\n  ', '0 words', '5 characters', '2 lines', ''],
  ['Markdown markers as words', '# Title', '2 words', '7 characters', '1 line', ''],
  // The text area turns the carriage return and line feed into one line feed.
  ['every kind of white space', 'a\u00A0b\u2003c\u2028d\u2029e\uFEFFf\u000Bg\u000Ch\u3000i\r\nj',
    '10 words', '19 characters', '2 lines', '1 min read'],
  ['a character outside the Basic Multilingual Plane', '\u{1F600}', '1 word', '2 characters', '1 line', ''],
  ['nine words', words(9), '9 words', words(9).length + ' characters', '1 line', ''],
  ['ten words', words(10), '10 words', words(10).length + ' characters', '1 line', '1 min read'],
  ['200 words', words(200), '200 words', words(200).length + ' characters', '1 line', '1 min read'],
  ['201 words', words(201), '201 words', words(201).length + ' characters', '1 line', '2 min read'],
];

async function setText(page, text) {
  await page.evaluate((value) => { editor.value = value; render(); }, text);
}

async function statusSlots(page) {
  return page.evaluate(() => ['status-words', 'status-chars', 'status-lines', 'status-read-time']
    .map((id) => document.getElementById(id).textContent));
}

async function strip(page) {
  return page.evaluate(() => {
    const bar = document.getElementById('progress-bar');
    return {
      hidden: document.getElementById('progress-wrap').hidden,
      width: bar.style.width,
      met: bar.classList.contains('goal-met'),
      label: document.getElementById('progress-label').textContent,
      stored: localStorage.getItem('md-word-goal'),
    };
  });
}

async function popoverHidden(page) {
  return page.evaluate(() => document.getElementById('goal-popover').hidden);
}

// Opens the popover from the word count, types a value and presses Set.
async function setGoal(page, value) {
  await page.click('#status-words');
  await page.fill('#goal-input', value);
  await page.click('#goal-set');
}

test('counting', async (t) => {
  const editor = await openEditor();
  try {
    for (const [name, text, ...expected] of COUNTS) {
      await t.test(name, async () => {
        await setText(editor.page, text);
        assert.deepEqual(await statusSlots(editor.page), expected, `counts of ${JSON.stringify(text.slice(0, 40))}`);
      });
    }
    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

test('word goal', async (t) => {
  const editor = await openEditor();
  const { page } = editor;
  const reset = () => page.evaluate(() => {
    localStorage.removeItem('md-word-goal');
    document.getElementById('goal-popover').hidden = true;
    editor.value = '';
    render();
  });
  try {
    await t.test('without a goal the strip is hidden', async () => {
      await reset();
      assert.equal((await strip(page)).hidden, true);
    });

    await t.test('a goal of 500 tracks the words still to go', async () => {
      await reset();
      await setGoal(page, '500');
      assert.equal(await popoverHidden(page), true);
      await setText(page, words(499));
      assert.deepEqual(await strip(page),
        { hidden: false, width: '99.8%', met: false, label: '1 word to go', stored: '500' });
      await setText(page, words(498));
      assert.equal((await strip(page)).label, '2 words to go');
      await setText(page, words(500));
      assert.deepEqual(await strip(page),
        { hidden: false, width: '100%', met: true, label: 'Goal reached! (500 / 500)', stored: '500' });
      await setText(page, words(750));
      assert.deepEqual(await strip(page),
        { hidden: false, width: '100%', met: true, label: 'Goal reached! (750 / 500)', stored: '500' });
    });

    await t.test('the popover opens with the stored goal and focuses its input', async () => {
      await reset();
      await page.evaluate(() => localStorage.setItem('md-word-goal', '42'));
      await page.click('#status-words');
      assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.getElementById('goal-input').value]),
        ['goal-input', '42']);
    });

    await t.test('Set keeps the whole number before a decimal point', async () => {
      await reset();
      await setGoal(page, '12.7');
      assert.equal((await strip(page)).stored, '12');
    });

    for (const [name, value] of [['zero', '0'], ['an empty value', ''], ['a negative number', '-5']]) {
      await t.test('Set with ' + name + ' stores nothing and keeps the earlier goal', async () => {
        await reset();
        await setGoal(page, value);
        assert.deepEqual(await page.evaluate(() => localStorage.getItem('md-word-goal')), null);
        await setGoal(page, '30');
        await setGoal(page, value);
        const after = await strip(page);
        assert.equal(after.stored, '30');
        assert.equal(after.hidden, false);
        assert.equal(await popoverHidden(page), true);
      });
    }

    await t.test('Enter sets the goal and Escape closes without a change', async () => {
      await reset();
      await page.click('#status-words');
      await page.fill('#goal-input', '20');
      await page.press('#goal-input', 'Enter');
      assert.equal((await strip(page)).stored, '20');
      assert.equal(await popoverHidden(page), true);
      await page.click('#status-words');
      await page.fill('#goal-input', '99');
      await page.press('#goal-input', 'Escape');
      assert.equal(await popoverHidden(page), true);
      assert.equal((await strip(page)).stored, '20');
    });

    await t.test('Clear removes the goal and hides the strip, also after the next render', async () => {
      await reset();
      await setGoal(page, '10');
      assert.equal((await strip(page)).hidden, false);
      await page.click('#status-words');
      await page.click('#goal-clear');
      const cleared = await strip(page);
      assert.deepEqual([cleared.hidden, cleared.stored], [true, null]);
      assert.equal(await popoverHidden(page), true);
      await setText(page, 'more words now');
      assert.equal((await strip(page)).hidden, true);
    });

    await t.test('a stored goal that is not a number counts as no goal', async () => {
      await reset();
      await page.evaluate(() => localStorage.setItem('md-word-goal', 'lots'));
      await setText(page, 'a b c');
      assert.equal((await strip(page)).hidden, true);
    });

    await t.test('the goal is read afresh on every render', async () => {
      await reset();
      await page.evaluate(() => localStorage.setItem('md-word-goal', '4'));
      await setText(page, 'a b c');
      assert.equal((await strip(page)).label, '1 word to go');
    });

    await t.test('the word count toggles the popover; a click outside closes it, one inside does not', async () => {
      await reset();
      await page.click('#status-words');
      assert.equal(await popoverHidden(page), false);
      await page.click('#status-words');
      assert.equal(await popoverHidden(page), true);
      await page.click('#status-words');
      await page.click('#goal-input');
      assert.equal(await popoverHidden(page), false);
      await page.click('#preview');
      assert.equal(await popoverHidden(page), true);
    });

    assert.deepEqual(pageFaults(editor.errors), []);
  } finally {
    await editor.close();
  }
});

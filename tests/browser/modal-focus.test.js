'use strict';
// Modal dialogs and the keyboard focus: opening one from the keyboard moves the focus into it, Tab stays
// among its controls, every way of closing it gives the focus back to the button that opened it, and
// Escape closes only the dialogs whose own rules say so.
const test = require('node:test');
const assert = require('node:assert/strict');
const { sharedEditor } = require('./harness');

const session = sharedEditor();

// Each dialog: its opener, its backdrop, the control that takes the focus, the ways it closes (a
// button, a click on the backdrop, Escape) and whether Escape closes it.
const DIALOGS = [
  { name: 'print', opener: '#btn-print', modal: '#print-modal', first: '#print-page-size',
    closers: ['#btn-print-cancel', 'backdrop'], escapeCloses: false },
  { name: 'user manual', opener: '#btn-help', modal: '#help-modal', first: '#help-close',
    closers: ['#help-close', 'backdrop', 'Escape'], escapeCloses: true },
  { name: 'table editor', opener: '.toolbar [data-action="table"]', modal: '#table-modal',
    first: '#table-editor-grid input[data-r="0"][data-c="0"]', closers: ['#tbl-cancel', 'backdrop'], escapeCloses: false },
  { name: 'custom CSS', opener: '#tool-custom-css', modal: '#custom-css-modal', first: '#custom-css-input',
    closers: ['#custom-css-cancel', 'backdrop', 'Escape'], escapeCloses: true },
];

function focusState(page, dialog) {
  return page.evaluate(({ modal, first, opener }) => {
    const box = document.querySelector(modal);
    const active = document.activeElement;
    return { shown: !box.hidden, inside: box.contains(active), onFirst: active === document.querySelector(first),
      onOpener: active === document.querySelector(opener), focused: active.id || active.localName };
  }, dialog);
}

async function openFromKeyboard(page, dialog) {
  await page.focus(dialog.opener);
  await page.keyboard.press('Enter');
  assert.deepEqual(await focusState(page, dialog),
    { shown: true, inside: true, onFirst: true, onOpener: false, focused: (await focusState(page, dialog)).focused },
    `${dialog.name}: opening moves the focus to ${dialog.first}`);
}

for (const dialog of DIALOGS) {
  test(`the ${dialog.name} dialog takes the focus and gives it back`, async (t) => {
    const { page } = session;
    for (const closer of dialog.closers) {
      await t.test(`closed by ${closer}`, async () => {
        await openFromKeyboard(page, dialog);
        await page.keyboard.press('Tab');
        assert.equal((await focusState(page, dialog)).inside, true, 'Tab moves within the dialog');
        if (closer === 'backdrop') await page.mouse.click(3, 3);
        else if (closer === 'Escape') {
          await page.focus(dialog.first);
          await page.keyboard.press('Escape');
        } else await page.click(closer);
        const after = await focusState(page, dialog);
        assert.deepEqual([after.shown, after.onOpener], [false, true],
          `after closing, the focus is on ${after.focused}, not back on ${dialog.opener}`);
      });
    }
    if (!dialog.escapeCloses) {
      await t.test('Escape leaves it open with the focus inside', async () => {
        await openFromKeyboard(page, dialog);
        await page.keyboard.press('Escape');
        const after = await focusState(page, dialog);
        assert.deepEqual([after.shown, after.inside], [true, true]);
        await page.mouse.click(3, 3);
      });
    }
  });
}

test('inserting a table closes the editor and puts the focus into the text area', async () => {
  const { page } = session;
  await openFromKeyboard(page, DIALOGS[2]);
  await page.click('#tbl-insert');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'editor');
});

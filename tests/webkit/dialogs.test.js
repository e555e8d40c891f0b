'use strict';
// Modal dialogs in WebKitGTK, the engine of the desktop program: opening each moves the keyboard focus
// into it and closing gives it back to the opener, and the print dialog's drop-downs are drawn by the
// page (not by the toolkit's light native look) in readable colours.
const test = require('node:test');
const assert = require('node:assert/strict');
const { runInWebKit } = require('./webkit-page');

const DIALOGS = [
  ['#btn-print', '#print-modal', '#print-page-size', '#btn-print-cancel'],
  ['#btn-help', '#help-modal', '#help-close', '#help-close'],
  ['.toolbar [data-action="table"]', '#table-modal', '#table-editor-grid input', '#tbl-cancel'],
  ['#tool-custom-css', '#custom-css-modal', '#custom-css-input', '#custom-css-cancel'],
];

function dialogFocus([opener, modal, first, closer]) {
  const button = document.querySelector(opener);
  button.focus();
  button.click();
  const box = document.querySelector(modal);
  const opened = { shown: !box.hidden, onFirst: document.activeElement === document.querySelector(first) };
  document.querySelector(closer).click();
  return { opener, opened, closed: { shown: !box.hidden, onOpener: document.activeElement === button } };
}

function selectLooks() {
  const channels = (text) => text.match(/[\d.]+/g).slice(0, 3).map(Number);
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((c) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  return [...document.querySelectorAll('#print-modal select')].map((select) => {
    const style = getComputedStyle(select);
    const [a, b] = [luminance(channels(style.color)), luminance(channels(style.backgroundColor))].sort((x, y) => y - x);
    return { id: select.id, appearance: style.appearance, ratio: Math.round(((a + 0.05) / (b + 0.05)) * 10) / 10 };
  });
}

test('modal dialogs and the print dialog\'s controls in WebKitGTK', { timeout: 180000 }, async (t) => {
  const [focus, looks] = await runInWebKit([
    `return (${JSON.stringify(DIALOGS)}).map(${dialogFocus});`,
    `return (${selectLooks})();`,
  ]);
  for (const row of focus) {
    await t.test(`${row.opener} moves the focus into its dialog and back`, () => {
      assert.deepEqual(row, { opener: row.opener, opened: { shown: true, onFirst: true }, closed: { shown: false, onOpener: true } });
    });
  }
  await t.test('the print dialog\'s drop-downs draw in the page\'s colours at 4.5:1 or better', () => {
    assert.equal(looks.length, 4);
    for (const look of looks) {
      assert.equal(look.appearance, 'none', look.id);
      assert.ok(look.ratio >= 4.5, `${look.id}: ${look.ratio}:1`);
    }
  });
});

// Table editor: a dialog with a grid of cells, column and row buttons and per-column alignment, which
// writes the grid as a pipe table into the text at the selection, with blank lines around it.

const TABLE_COLS_MAX = 10;
const TABLE_ROWS_MAX = 20; // the header row included
const TABLE_COLS_MIN = 1;
const TABLE_ROWS_MIN = 2;

// The grid being edited (row 0 is the header) and one alignment per column; fresh at every opening.
const tableState = { data: [], aligns: [] };

const tableUi = {
  modal: document.getElementById('table-modal'),
  grid: document.getElementById('table-editor-grid'),
  addCol: document.getElementById('tbl-add-col'),
  delCol: document.getElementById('tbl-del-col'),
  addRow: document.getElementById('tbl-add-row'),
  delRow: document.getElementById('tbl-del-row'),
  insert: document.getElementById('tbl-insert'),
  cancel: document.getElementById('tbl-cancel'),
  openButton: document.querySelector('.toolbar [data-action="table"]'),
};

// ---- Pure helpers ----

// A pipe in a cell gets a backslash so that it stays in its cell; one already escaped stays as typed.
function escapeTableCell(text) {
  return text.replace(/(\\*)\|/g, (run, slashes) => (slashes.length % 2 === 1 ? run : `${slashes}\\|`));
}

function tableDivider(align, width) {
  if (align === 'center') return `:${'-'.repeat(width - 2)}:`;
  if (align === 'right') return `${'-'.repeat(width - 1)}:`;
  return '-'.repeat(width);
}

// The grid as a pipe table: every column as wide as its widest text (at least 3), no final line feed.
function buildTableMarkdown(data, aligns) {
  const cells = data.map((row) => row.map(escapeTableCell));
  const widths = aligns.map((_, c) => Math.max(3, ...cells.map((row) => row[c].length)));
  const line = (texts) => `| ${texts.map((text, c) => text.padEnd(widths[c])).join(' | ')} |`;
  const divider = line(aligns.map((align, c) => tableDivider(align, widths[c])));
  return [line(cells[0]), divider, ...cells.slice(1).map(line)].join('\n');
}

// The text with the table put in place of the selection, a blank line before it unless one is
// there, two line feeds after it, and the caret offset right after those.
function insertTableText(text, start, end, table) {
  const before = text.slice(0, start);
  let leadIn = '\n\n';
  if (before === '' || before.endsWith('\n\n')) leadIn = '';
  else if (before.endsWith('\n')) leadIn = '\n';
  const inserted = leadIn + table + '\n\n';
  return { text: before + inserted + text.slice(end), caret: start + inserted.length };
}

function tableCellMarkup(r, c, text) {
  const placeholder = r === 0 ? `Header ${c + 1}` : '';
  return `<input type="text" data-r="${r}" data-c="${c}" value="${escapeHtml(text)}"`
    + ` placeholder="${placeholder}">`;
}

function tableAlignMarkup(c, current) {
  return [['L', 'left'], ['C', 'center'], ['R', 'right']].map(([label, align]) => {
    const active = align === current ? ' active' : '';
    return `<button type="button" class="align-btn${active}" data-c="${c}" data-a="${align}">${label}</button>`;
  }).join('');
}

// Markup of the whole grid: the header row, the alignment row, then the body rows.
function tableGridMarkup(data, aligns) {
  const header = data[0].map((text, c) => `<th>${tableCellMarkup(0, c, text)}</th>`).join('');
  const alignRow = aligns.map((align, c) => `<td>${tableAlignMarkup(c, align)}</td>`).join('');
  const bodyRows = data.slice(1).map((row, i) =>
    `<tr>${row.map((text, c) => `<td>${tableCellMarkup(i + 1, c, text)}</td>`).join('')}</tr>`).join('');
  return `<thead><tr>${header}</tr></thead>`
    + `<tbody><tr class="align-row">${alignRow}</tr>${bodyRows}</tbody>`;
}

// ---- The dialog ----

function initTableData() {
  tableState.data = Array.from({ length: 3 }, () => ['', '', '']);
  tableState.aligns = ['left', 'left', 'left'];
}

function tableCellInput(r, c) {
  return tableUi.grid.querySelector(`input[data-r="${r}"][data-c="${c}"]`);
}

// Tab goes to the next cell of the row, then to the first cell of the next row; the last row wraps
// to its own first cell.
function moveToNextCell(input) {
  const r = Number(input.dataset.r);
  const c = Number(input.dataset.c);
  const lastRow = tableState.data.length - 1;
  if (c + 1 < tableState.aligns.length) tableCellInput(r, c + 1).focus();
  else tableCellInput(Math.min(r + 1, lastRow), 0).focus();
}

function storeTableCell(input) {
  tableState.data[Number(input.dataset.r)][Number(input.dataset.c)] = input.value;
}

function syncTableData() {
  tableUi.grid.querySelectorAll('input[data-r]').forEach(storeTableCell);
}

function renderTableGrid() {
  tableUi.grid.innerHTML = tableGridMarkup(tableState.data, tableState.aligns);
  tableUi.grid.querySelectorAll('input[data-r]').forEach((input) => {
    input.addEventListener('input', () => storeTableCell(input));
    input.addEventListener('keydown', (event) => {
      if (!isTabKey(event)) return;
      event.preventDefault();
      moveToNextCell(input);
    });
  });
  tableUi.grid.querySelectorAll('.align-btn').forEach((button) => {
    button.addEventListener('click', () => {
      syncTableData();
      tableState.aligns[Number(button.dataset.c)] = button.dataset.a;
      renderTableGrid();
    });
  });
}

// Copies the typed cells into the grid, changes its size and rebuilds it.
function changeTableSize(change) {
  syncTableData();
  change();
  renderTableGrid();
}

function addTableColumn() {
  if (tableState.aligns.length >= TABLE_COLS_MAX) return;
  changeTableSize(() => {
    tableState.data.forEach((row) => row.push(''));
    tableState.aligns.push('left');
  });
}

function removeTableColumn() {
  if (tableState.aligns.length <= TABLE_COLS_MIN) return;
  changeTableSize(() => {
    tableState.data.forEach((row) => row.pop());
    tableState.aligns.pop();
  });
}

function addTableRow() {
  if (tableState.data.length >= TABLE_ROWS_MAX) return;
  changeTableSize(() => tableState.data.push(tableState.aligns.map(() => '')));
}

function removeTableRow() {
  if (tableState.data.length <= TABLE_ROWS_MIN) return;
  changeTableSize(() => tableState.data.pop());
}

function openTableModal() {
  initTableData();
  renderTableGrid();
  showModal(tableUi.modal, tableCellInput(0, 0));
}

function closeTableModal() {
  hideModal(tableUi.modal);
}

function insertTable() {
  const table = buildTableMarkdown(tableState.data, tableState.aligns);
  const result = insertTableText(editor.value, editor.selectionStart, editor.selectionEnd, table);
  editor.value = result.text;
  editor.setSelectionRange(result.caret, result.caret);
  render();
  closeTableModal();
  editor.focus();
}

function initTableEditor() {
  // Registered for the capture phase, so it runs before the toolbar's generic action listener on the
  // same button, and stops that listener from seeing the click.
  tableUi.openButton.addEventListener('click', (event) => {
    event.stopImmediatePropagation();
    openTableModal();
  }, true);
  tableUi.addCol.addEventListener('click', addTableColumn);
  tableUi.delCol.addEventListener('click', removeTableColumn);
  tableUi.addRow.addEventListener('click', addTableRow);
  tableUi.delRow.addEventListener('click', removeTableRow);
  tableUi.insert.addEventListener('click', insertTable);
  tableUi.cancel.addEventListener('click', closeTableModal);
  tableUi.modal.addEventListener('click', (event) => {
    if (event.target === tableUi.modal) closeTableModal();
  });
}

// Markdown formatter and format on save: trims trailing white space (keeping two-space hard breaks),
// puts a space after a heading's hashes, collapses blank runs and ends the text with one line feed.
// It treats every line alike; it knows no Markdown structure such as code fences.

// On unless the stored setting is exactly "false".
let formatOnSave = localStorage.getItem('md-format-on-save') !== 'false';

// A line ending in two spaces keeps exactly two as a hard line break; other trailing white space goes.
function trimLineEnd(line) {
  return line.endsWith('  ') ? line.trimEnd() + '  ' : line.trimEnd();
}

function formatMarkdown(text) {
  const lines = [];
  for (const raw of text.split('\n')) {
    const line = trimLineEnd(raw).replace(/^(#{1,6})([^#\s])/, '$1 $2');
    if (line === '' && lines.length > 0 && lines[lines.length - 1] === '') continue;
    lines.push(line);
  }
  while (lines.length > 0 && lines[0] === '') lines.shift();
  while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  return lines.length === 0 ? '' : lines.join('\n') + '\n';
}

// Formats the text area before a save. The selection is restored as numeric offsets; the change is a
// plain assignment, so it is no step of the undo history and no input event.
function applyFormatOnSave() {
  if (!formatOnSave) return;
  const formatted = formatMarkdown(editor.value);
  if (formatted === editor.value) return;
  const { selectionStart, selectionEnd } = editor;
  editor.value = formatted;
  editor.setSelectionRange(selectionStart, selectionEnd);
  render();
}

// The check box shows the flag and is its only writer; without the check box the flag keeps its value.
function initFormatOnSave() {
  const toggle = document.getElementById('toggle-format-save');
  if (!toggle) return;
  toggle.checked = formatOnSave;
  toggle.addEventListener('change', () => {
    formatOnSave = toggle.checked;
    localStorage.setItem('md-format-on-save', String(formatOnSave));
  });
}

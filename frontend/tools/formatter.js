// Markdown formatter and format on save: trims trailing white space (keeping two-space hard breaks),
// puts a space after a heading's hashes, collapses blank runs and ends the text with one line feed.
// The lines of fenced code blocks, their fences included, are kept exactly as they are: in code a
// leading hash ("#!/bin/sh", "#include"), trailing white space and blank runs can all mean something.

// On unless the stored setting is exactly "false".
let formatOnSave = localStorage.getItem('md-format-on-save') !== 'false';

// A line ending in two spaces keeps exactly two as a hard line break; other trailing white space goes.
function trimLineEnd(line) {
  return line.endsWith('  ') ? line.trimEnd() + '  ' : line.trimEnd();
}

// An opening code fence: at most three spaces, then three or more backticks or tildes, then the info
// string, which holds no backtick in a backtick fence. Answers the fence's marks, or null.
function openingFence(line) {
  const match = /^ {0,3}(`{3,}|~{3,})([^]*)$/.exec(line);
  if (!match || (match[1][0] === '`' && match[2].includes('`'))) return null;
  return match[1];
}

// A closing fence: at most three spaces, at least as many of the same marks, then only spaces or tabs.
function closesFence(line, fence) {
  const match = /^ {0,3}(`{3,}|~{3,})[ \t]*$/.exec(line);
  return match !== null && match[1][0] === fence[0] && match[1].length >= fence.length;
}

function formatLine(raw) {
  return trimLineEnd(raw).replace(/^(#{1,6})([^#\s])/, '$1 $2');
}

// Lines are { text, code }: code lines are kept whole and never count as blank. A block that is not
// closed runs to the end of the text.
function formatMarkdown(text) {
  const raws = text.split('\n');
  // The line feed that ends the last line starts no line of its own.
  if (text.endsWith('\n')) raws.pop();
  const lines = [];
  const isBlank = (line) => !line.code && line.text === '';
  let fence = null;
  for (const raw of raws) {
    if (fence !== null) {
      lines.push({ text: raw, code: true });
      if (closesFence(raw, fence)) fence = null;
      continue;
    }
    fence = openingFence(raw);
    const line = fence !== null ? { text: raw, code: true } : { text: formatLine(raw), code: false };
    if (isBlank(line) && lines.length > 0 && isBlank(lines[lines.length - 1])) continue;
    lines.push(line);
  }
  while (lines.length > 0 && isBlank(lines[0])) lines.shift();
  while (lines.length > 0 && isBlank(lines[lines.length - 1])) lines.pop();
  return lines.length === 0 ? '' : lines.map((line) => line.text).join('\n') + '\n';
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

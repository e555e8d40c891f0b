// Document outline: a panel left of the editor listing the headings of the text area (never of the
// preview). It is rebuilt after every render while it is shown and left alone while it is hidden.
// render() already runs while the earlier pieces start, before this piece's constants exist, so
// buildTOC() looks its elements up itself and reads nothing else while the panel is hidden.

const OUTLINE_HEADING = /^(#{1,6})\s+(.+)/;
// A code fence opens with three or more backquotes or tildes after at most three blanks; a backquote
// fence's info text holds no backquote.
const OUTLINE_FENCE_OPEN = /^ {0,3}(`{3,}(?=[^`]*$)|~{3,})/;
const OUTLINE_FENCE_CLOSE = /^ {0,3}(`{3,}|~{3,})\s*$/;

// ---- Pure helper ----

// The headings of a Markdown text: { level, text, pos } for every line of one to six "#" and white
// space in the first column, outside fenced code. `pos` is the offset of the line's first character.
function outlineHeadings(text) {
  const headings = [];
  let offset = 0;
  let fence = null; // the opening run of the fenced block the walk is inside, or null
  for (const line of text.split('\n')) {
    if (fence) {
      const close = line.match(OUTLINE_FENCE_CLOSE);
      if (close && close[1][0] === fence[0] && close[1].length >= fence.length) fence = null;
    } else {
      const open = line.match(OUTLINE_FENCE_OPEN);
      const heading = open ? null : line.match(OUTLINE_HEADING);
      if (open) fence = open[1];
      else if (heading) headings.push({ level: heading[1].length, text: heading[2].trim(), pos: offset });
    }
    offset += line.length + 1;
  }
  return headings;
}

function outlineItemMarkup(heading) {
  const text = escapeHtml(heading.text);
  return `<div class="toc-item toc-h${heading.level}" data-pos="${heading.pos}" title="${text}">${text}</div>`;
}

// ---- The panel ----

// Puts the caret at the start of the heading line and scrolls that line to about a third of the
// way down the text area. Wrapped lines are not counted, only text lines.
function jumpToOutlineItem(item) {
  const pos = parseInt(item.dataset.pos, 10);
  editor.focus();
  editor.setSelectionRange(pos, pos);
  const lineHeight = parseFloat(getComputedStyle(editor).lineHeight);
  const height = Number.isNaN(lineHeight) ? 20 : lineHeight;
  const line = editor.value.slice(0, pos).split('\n').length - 1;
  editor.scrollTop = Math.max(0, line * height - editor.clientHeight / 3);
  item.parentElement.querySelectorAll('.toc-active').forEach((other) => other.classList.remove('toc-active'));
  item.classList.add('toc-active');
}

function buildTOC() {
  const panel = document.getElementById('toc-panel');
  if (!panel || panel.hidden) return;
  const list = document.getElementById('toc-list');
  const headings = outlineHeadings(editor.value);
  if (headings.length === 0) {
    list.innerHTML = '<div class="toc-empty">No headings found</div>';
    return;
  }
  list.innerHTML = headings.map(outlineItemMarkup).join('');
  list.querySelectorAll('.toc-item').forEach((item) => {
    item.addEventListener('click', () => jumpToOutlineItem(item));
  });
}

function initOutline() {
  const panel = document.getElementById('toc-panel');
  const button = document.getElementById('tool-outline');
  if (!panel || !button) return;
  button.addEventListener('click', () => {
    panel.hidden = !panel.hidden;
    button.classList.toggle('tool-active', !panel.hidden);
    if (!panel.hidden) buildTOC();
  });
}

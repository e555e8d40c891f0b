// Find and replace: the two-row bar under the toolbar, match highlights drawn in the layer behind
// the text area, stepping through matches, and replacing one match or all of them. Replacements go
// through the "insertText" editing command, so each one is a single undo step and raises one input
// event like typing, which renders it.

// A search collects at most this many matches plus one.
const FIND_MATCH_LIMIT = 5000;

// Matches of the last search (start and end offsets, end exclusive) and the index of the current one.
const findState = { matches: [], current: -1 };

const findUi = {
  bar: document.getElementById('find-bar'),
  input: document.getElementById('find-input'),
  count: document.getElementById('find-count'),
  prev: document.getElementById('find-prev'),
  next: document.getElementById('find-next'),
  matchCase: document.getElementById('find-case'),
  regex: document.getElementById('find-regex'),
  close: document.getElementById('find-close'),
  replaceInput: document.getElementById('replace-input'),
  replaceOne: document.getElementById('replace-one'),
  replaceAll: document.getElementById('replace-all'),
  mirror: document.getElementById('editor-mirror'),
  openButton: document.getElementById('tool-find'),
};

// ---- Pure helpers ----

// The search pattern for a query, or null for an empty query or an invalid regular expression.
function compileFindPattern(query, { matchCase, regex }) {
  if (query === '') return null;
  const source = regex ? query : query.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  try {
    return new RegExp(source, matchCase ? 'g' : 'gi');
  } catch {
    return null;
  }
}

// Every match of a global pattern in text, left to right; a zero-length match is recorded once and
// the scan goes on one character after it. Stops once more than FIND_MATCH_LIMIT are held.
function collectMatches(text, pattern) {
  const found = [];
  pattern.lastIndex = 0;
  let match;
  while ((match = pattern.exec(text)) !== null) {
    const start = match.index;
    const end = start + match[0].length;
    found.push({ start, end });
    if (found.length > FIND_MATCH_LIMIT) break;
    if (end === start) pattern.lastIndex = start + 1;
  }
  pattern.lastIndex = 0;
  return found;
}

// The replacement with the capitalisation of the text it replaces: all upper, all lower, or
// capitalised; any other mix leaves the replacement as typed.
function applyCase(matched, replacement) {
  if (replacement === '') return replacement;
  const upper = matched.toUpperCase();
  const lower = matched.toLowerCase();
  if (matched === upper && matched !== lower) return replacement.toUpperCase();
  if (matched === lower) return replacement.toLowerCase();
  const firstLength = String.fromCodePoint(matched.codePointAt(0)).length;
  const first = matched.slice(0, firstLength);
  const rest = matched.slice(firstLength);
  if (first === first.toUpperCase() && rest === rest.toLowerCase()) {
    const replacementFirstLength = String.fromCodePoint(replacement.codePointAt(0)).length;
    return replacement.slice(0, replacementFirstLength).toUpperCase()
      + replacement.slice(replacementFirstLength).toLowerCase();
  }
  return replacement;
}

// The text with every match of the pattern replaced; the replacement is literal (no group references).
function replaceEveryMatch(text, pattern, replacement, matchCase) {
  return text.replace(pattern, (matched) => (matchCase ? replacement : applyCase(matched, replacement)));
}

// Markup of the highlight layer: the text, escaped, with each match in a mark element. A final line
// feed is added because a text area shows a line after a trailing line feed and a block does not;
// with it both have the same height, so they stay aligned when scrolled to the end.
function highlightMarkup(text, matches, current) {
  let markup = '';
  let from = 0;
  matches.forEach((match, index) => {
    markup += escapeHtml(text.slice(from, match.start));
    const className = index === current ? ' class="mark-current"' : '';
    markup += `<mark${className}>${escapeHtml(text.slice(match.start, match.end))}</mark>`;
    from = match.end;
  });
  return markup + escapeHtml(text.slice(from)) + '\n';
}

// ---- The bar ----

function buildRegex() {
  return compileFindPattern(findUi.input.value, {
    matchCase: findUi.matchCase.checked,
    regex: findUi.regex.checked,
  });
}

function updateMirror() {
  const { matches, current } = findState;
  if (matches.length === 0 || findUi.bar.hidden) {
    findUi.mirror.innerHTML = '';
    return;
  }
  findUi.mirror.innerHTML = highlightMarkup(editor.value, matches, current);
  findUi.mirror.scrollTop = editor.scrollTop;
}

// Scrolls the text area so that the line of the match start sits about in the middle.
function scrollToMatch(match) {
  const lineHeight = parseFloat(getComputedStyle(editor).lineHeight);
  const line = editor.value.slice(0, match.start).split('\n').length - 1;
  const height = Number.isNaN(lineHeight) ? 20 : lineHeight;
  editor.scrollTop = Math.max(0, line * height - editor.clientHeight / 2);
}

function showMatch(takeFocus) {
  const { matches, current } = findState;
  const match = matches[current];
  findUi.count.textContent = `${current + 1} of ${matches.length}`;
  scrollToMatch(match);
  updateMirror();
  if (takeFocus) {
    editor.focus();
    editor.setSelectionRange(match.start, match.end);
  }
}

function runSearch() {
  findState.matches = [];
  findState.current = -1;
  findUi.input.classList.remove('find-no-match');
  const pattern = buildRegex();
  if (!pattern) {
    findUi.count.textContent = '';
    updateMirror();
    return;
  }
  findState.matches = collectMatches(editor.value, pattern);
  if (findState.matches.length === 0) {
    findUi.input.classList.add('find-no-match');
    findUi.count.textContent = 'No results';
    updateMirror();
    return;
  }
  const caret = editor.selectionStart;
  const atCaret = findState.matches.findIndex((match) => match.end >= caret);
  findState.current = atCaret === -1 ? 0 : atCaret;
  showMatch(false);
}

function stepMatch(direction, takeFocus) {
  const count = findState.matches.length;
  if (count === 0) {
    runSearch();
    return;
  }
  findState.current = (findState.current + direction + count) % count;
  showMatch(takeFocus);
}

// The scroll offset nearest to `scrollTop` that shows the caret's line. The text area cannot say where
// its caret lies, so the layer behind it, laid out alike, is filled with the text up to the caret and
// measured there; its own content comes back before anything is painted.
function scrollTopShowingCaret(scrollTop) {
  const { mirror } = findUi;
  const markup = mirror.innerHTML;
  mirror.textContent = editor.value.slice(0, editor.selectionStart);
  const marker = mirror.appendChild(document.createElement('span'));
  marker.textContent = '\u200b';
  const box = marker.getBoundingClientRect();
  const lineHeight = parseFloat(getComputedStyle(editor).lineHeight) || box.height;
  const halfLeading = (lineHeight - box.height) / 2;
  const top = box.top - halfLeading - mirror.getBoundingClientRect().top - mirror.clientTop + mirror.scrollTop;
  mirror.innerHTML = markup;
  const bottom = top + lineHeight;
  if (top < scrollTop) return top;
  if (bottom > scrollTop + editor.clientHeight) return bottom - editor.clientHeight;
  return scrollTop;
}

// Puts a new whole text into the text area as one undoable edit, keeping the selection offsets and
// the scroll offset (as far as the caret stays in view).
function editorExecReplace(newText) {
  const { selectionStart, selectionEnd, scrollTop } = editor;
  editor.focus();
  editor.select();
  runEditorCommand('insertText', newText);
  const length = editor.value.length;
  editor.setSelectionRange(Math.min(selectionStart, length), Math.min(selectionEnd, length));
  setEditorScrollTop(scrollTopShowingCaret(scrollTop));
  findUi.mirror.scrollTop = editor.scrollTop;
}

function doReplaceOne() {
  const match = findState.matches[findState.current];
  if (!match) return;
  const text = editor.value;
  const typed = findUi.replaceInput.value;
  const matched = text.slice(match.start, match.end);
  const replacement = findUi.matchCase.checked ? typed : applyCase(matched, typed);
  editorExecReplace(text.slice(0, match.start) + replacement + text.slice(match.end));
  editor.setSelectionRange(match.start, match.start + replacement.length);
  runSearch();
}

function doReplaceAll() {
  const pattern = buildRegex();
  if (!pattern) return;
  const typed = findUi.replaceInput.value;
  editorExecReplace(replaceEveryMatch(editor.value, pattern, typed, findUi.matchCase.checked));
  runSearch();
}

function openFindBar() {
  findUi.bar.hidden = false;
  const selected = editor.value.slice(editor.selectionStart, editor.selectionEnd);
  if (selected !== '' && !selected.includes('\n')) findUi.input.value = selected;
  findUi.input.focus();
  findUi.input.select();
  runSearch();
}

function closeFindBar() {
  findUi.bar.hidden = true;
  findState.matches = [];
  findState.current = -1;
  findUi.count.textContent = '';
  findUi.input.classList.remove('find-no-match');
  findUi.mirror.innerHTML = '';
  editor.focus();
}

function initFindReplace() {
  findUi.openButton.addEventListener('click', openFindBar);
  findUi.close.addEventListener('click', closeFindBar);
  document.addEventListener('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key === 'f') {
      event.preventDefault();
      openFindBar();
    } else if (event.key === 'Escape' && !findUi.bar.hidden) {
      closeFindBar();
    }
  });
  findUi.input.addEventListener('input', runSearch);
  findUi.input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      stepMatch(event.shiftKey ? -1 : 1, false);
    } else if (event.key === 'Escape') {
      closeFindBar();
    }
  });
  findUi.replaceInput.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closeFindBar();
  });
  findUi.matchCase.addEventListener('change', runSearch);
  findUi.regex.addEventListener('change', runSearch);
  findUi.prev.addEventListener('click', () => stepMatch(-1, true));
  findUi.next.addEventListener('click', () => stepMatch(1, true));
  findUi.replaceOne.addEventListener('click', doReplaceOne);
  findUi.replaceAll.addEventListener('click', doReplaceAll);
  editor.addEventListener('scroll', () => {
    findUi.mirror.scrollTop = editor.scrollTop;
  });
}

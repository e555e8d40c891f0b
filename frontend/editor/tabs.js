// Documents and tabs: one record per open document. Only the active document lives in the text area;
// the others wait in their records with text, scroll offset, selection, name, file handle and path.

// The welcome document that the first tab shows at start-up and that closing the last tab brings back.
const DEFAULT_MD = [
  '# Welcome to Quillmere',
  '',
  '---',
  '',
  '## Features',
  '',
  '- **Live preview** with GitHub-flavored Markdown',
  '- Syntax highlighted code blocks',
  '- Drag-to-resize panes',
  '- Open / Save `.md` files',
  '- Export to **HTML**',
  '- **Print** to any network or local printer with preserved formatting',
  '',
  '## Formatting examples',
  '',
  '### Inline styles',
  '',
  '**bold**, *italic*, ~~strikethrough~~, `inline code`, [a link](https://example.com)',
  '',
  '### Code block',
  '',
  '```javascript',
  'function greet(name) {',
  '  return `Hello ${name}!`;',
  '}',
  'console.log(greet("World"));',
  '```',
  '',
  '### Table',
  '',
  '| Column A | Column B | Column C |',
  '|----------|----------|----------|',
  '| Cell 1   | Cell 2   | Cell 3   |',
  '| Cell 4   | Cell 5   | Cell 6   |',
  '',
  '### Blockquote',
  '',
  '> "The best tool is the one you actually use."',
  '',
  '### Task list',
  '',
  '- [x] Live preview',
  '- [x] Print support',
  '- [ ] Cloud sync',
  '',
].join('\n');

const tabBar = document.getElementById('tab-bar');

// Escapes text for use in markup, as element text or inside a double-quoted attribute, so that names
// and cells built into lists are always shown as text and never read as markup.
function escapeHtml(text) {
  return String(text)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

// A new record with the next id; it is not added to `tabs`. Empty or missing values take the defaults.
// `savedContent` is the text as last opened or saved, which closing compares the text with.
function makeTab(filename, content, handle, format) {
  return {
    id: nextTabId++,
    filename: filename || 'untitled.md',
    content: content || '',
    savedContent: content || '',
    fileHandle: handle || null,
    nativeFilePath: null,
    format: format || NEW_DOCUMENT_FORMAT,
    scrollTop: 0,
    selStart: 0,
    selEnd: 0,
  };
}

function findTabRecord(id) {
  return tabs.find((tab) => tab.id === id);
}

// Copies the live text, selection, scroll offset and active-document state into the active record.
function saveActiveState() {
  const tab = findTabRecord(activeTabId);
  if (!tab) return;
  tab.content = editor.value;
  tab.filename = currentFilename;
  tab.fileHandle = fileHandle;
  tab.nativeFilePath = nativeFilePath;
  tab.format = documentFormat;
  tab.scrollTop = editor.scrollTop;
  tab.selStart = editor.selectionStart;
  tab.selEnd = editor.selectionEnd;
}

// What was last opened or saved in the active tab: closing asks only when the text differs from it.
function recordSavedText(text) {
  const tab = findTabRecord(activeTabId);
  if (tab) tab.savedContent = text;
}

// Makes a tab active. Saves nothing: callers leaving a tab save it first. Scroll offset and selection
// are restored in the next frame, once the new text has been laid out, from the record as it is then.
// They are also set at once: an assignment leaves the caret at the end of the text (and WebKitGTK
// scrolls there), and a caller that saves the state before that frame must find the record's values.
function loadTab(id) {
  const tab = findTabRecord(id);
  if (!tab) return;
  activeTabId = id;
  editor.value = tab.content;
  editor.setSelectionRange(tab.selStart, tab.selEnd);
  editor.scrollTop = tab.scrollTop;
  currentFilename = tab.filename;
  fileHandle = tab.fileHandle;
  nativeFilePath = tab.nativeFilePath;
  documentFormat = tab.format;
  statusFile.textContent = tab.filename;
  render();
  // The selection first: setting it scrolls a focused text area to the caret in WebKitGTK, which can
  // come again after this frame; the offset is kept until the view has settled.
  requestAnimationFrame(() => {
    editor.setSelectionRange(tab.selStart, tab.selEnd);
    setEditorScrollTop(tab.scrollTop);
  });
}

function tabMarkup(tab) {
  const activeClass = tab.id === activeTabId ? ' tab-active' : '';
  const name = escapeHtml(tab.filename);
  return `<div class="tab${activeClass}" data-id="${tab.id}">`
    + `<span class="tab-name" title="${name}">${name}</span>`
    + `<button class="tab-close" data-id="${tab.id}" title="Close tab">&#10005;</button>`
    + '</div>';
}

function switchToTab(id) {
  if (id === activeTabId) return;
  saveActiveState();
  loadTab(id);
  renderTabBar();
}

// Scrolls an overflowing tab bar as little as needed to show the active tab; when it is the last
// tab, the new-tab button after it as well.
function revealActiveTab() {
  const active = tabBar.querySelector('.tab-active');
  if (!active) return;
  const next = active.nextElementSibling;
  const last = next && next.classList.contains('tab-new') ? next : active;
  const bar = tabBar.getBoundingClientRect();
  const left = active.getBoundingClientRect().left;
  const right = last.getBoundingClientRect().right;
  if (left < bar.left) tabBar.scrollLeft -= bar.left - left;
  else if (right > bar.right) tabBar.scrollLeft += Math.min(right - bar.right, left - bar.left);
}

// Rebuilds the whole tab bar from the records and wires the new elements.
function renderTabBar() {
  tabBar.innerHTML = tabs.map(tabMarkup).join('')
    + '<button class="tab-new" title="New tab">+</button>';
  for (const element of tabBar.querySelectorAll('.tab')) {
    element.addEventListener('click', () => {
      switchToTab(Number(element.dataset.id));
      editor.focus();
    });
  }
  for (const button of tabBar.querySelectorAll('.tab-close')) {
    button.addEventListener('click', (event) => {
      event.stopPropagation();
      closeTab(Number(button.dataset.id));
    });
  }
  tabBar.querySelector('.tab-new').addEventListener('click', () => openNewTab());
  revealActiveTab();
}

// Opens a document in a new tab at the right end and makes it active.
function openNewTab(filename, content, handle, format) {
  saveActiveState();
  const tab = makeTab(filename, content, handle, format);
  tabs.push(tab);
  loadTab(tab.id);
  renderTabBar();
  editor.focus();
}

// Closes a tab. The last tab is replaced by a fresh welcome tab; closing the active tab activates its
// right neighbour, or the new last tab.
function removeTab(id) {
  const index = tabs.findIndex((tab) => tab.id === id);
  if (index === -1) return;
  if (tabs.length === 1) {
    openNewTab('untitled.md', DEFAULT_MD);
    tabs.splice(index, 1);
    renderTabBar();
    return;
  }
  const wasActive = id === activeTabId;
  tabs.splice(index, 1);
  if (wasActive) loadTab(tabs[Math.min(index, tabs.length - 1)].id);
  renderTabBar();
}

// A tab with changed text closes only once the user chose to discard it; any other closes at once.
function closeTab(id) {
  const tab = findTabRecord(id);
  if (!tab) return;
  if (!hasUnsavedChanges(tab)) {
    removeTab(id);
    return;
  }
  askToDiscard(discardQuestion([tab.filename], 'it')).then((discard) => {
    if (discard) removeTab(id);
  });
}

// Start-up: the welcome document in tab 0.
function bootstrapFirstTab() {
  editor.value = DEFAULT_MD;
  render();
  tabs.push({
    id: 0,
    filename: 'untitled.md',
    content: editor.value,
    savedContent: editor.value,
    fileHandle: null,
    nativeFilePath: null,
    format: NEW_DOCUMENT_FORMAT,
    scrollTop: 0,
    selStart: 0,
    selEnd: 0,
  });
  activeTabId = 0;
  renderTabBar();
}

// Split view: the resizer between text and preview, scroll synchronisation, the Preview toggle, and
// the text area's input wiring, with the one way the page runs an editing command on it.

const MIN_PANE_WIDTH = 180;
const splitEditorPane = document.querySelector('.pane-editor');
const splitTocPanel = document.getElementById('toc-panel');

// The side just scrolled by synchronisation: its answering scroll events are ignored until released.
let scrollSyncAnswerSide = null;
let scrollSyncGeneration = 0;
// The text area's scroll offset the page has just set and keeps until the next frame, or null.
let keptEditorScroll = null;
let resizerDragging = false;
let resizerStartX = 0;
let resizerStartWidth = 0;

// While the page runs an editing command on the text area, the input events it raises are held back
// here (an "insertText" raises one per inserted line and line break) and counted.
let editorCommandRunning = false;
let heldBackEditorInputs = 0;

// At least the minimum, at most what leaves the preview the minimum; the upper bound wins when they cross.
function clampEditorWidth(width, sharedWidth) {
  return Math.min(Math.max(width, MIN_PANE_WIDTH), sharedWidth - MIN_PANE_WIDTH);
}

// The offset that puts `target` at the same proportion of its scroll range as `source`; an empty
// source range counts as 1, so a side that fits its box moves the other to the top.
function syncedScrollOffset(source, target) {
  const sourceRange = source.scrollHeight - source.clientHeight;
  const ratio = source.scrollTop / (sourceRange === 0 ? 1 : sourceRange);
  return ratio * (target.scrollHeight - target.clientHeight);
}

// The other side answers a write with a scroll event in the next frame, after the animation-frame
// callbacks of this one, so it stays locked for two frames. Only that side is locked: further scrolls
// of the source side keep synchronising, and each write renews the lock.
function syncScroll(source, target) {
  if (!toggleSync.checked || source === scrollSyncAnswerSide) return;
  target.scrollTop = syncedScrollOffset(source, target);
  scrollSyncAnswerSide = target;
  const generation = ++scrollSyncGeneration;
  requestAnimationFrame(() => requestAnimationFrame(() => {
    if (generation === scrollSyncGeneration) scrollSyncAnswerSide = null;
  }));
}

// Sets the text area's scroll offset and keeps it until the next frame: after a new text or selection,
// WebKitGTK can still move the view on its own once the page's script is done (to the caret, or to the
// end of the old text's range), and the offset is put back when it does.
function setEditorScrollTop(scrollTop) {
  editor.scrollTop = scrollTop;
  const kept = { scrollTop: editor.scrollTop };
  keptEditorScroll = kept;
  requestAnimationFrame(() => {
    if (keptEditorScroll === kept) keptEditorScroll = null;
  });
}

function keepEditorScroll() {
  if (keptEditorScroll && editor.scrollTop !== keptEditorScroll.scrollTop) editor.scrollTop = keptEditorScroll.scrollTop;
}

// The width the editor and preview share: the panes row less the resizer and a shown outline.
function sharedPaneWidth() {
  const outlineWidth = splitTocPanel && !splitTocPanel.hidden ? splitTocPanel.getBoundingClientRect().width : 0;
  return panes.getBoundingClientRect().width - resizer.getBoundingClientRect().width - outlineWidth;
}

function startResizerDrag(event) {
  resizerDragging = true;
  resizerStartX = event.clientX;
  resizerStartWidth = splitEditorPane.getBoundingClientRect().width;
  resizer.classList.add('dragging');
  document.body.style.cursor = 'col-resize';
  document.body.style.userSelect = 'none';
}

function moveResizerDrag(event) {
  if (!resizerDragging) return;
  const width = clampEditorWidth(resizerStartWidth + event.clientX - resizerStartX, sharedPaneWidth());
  splitEditorPane.style.flex = '0 0 ' + width + 'px';
  panePreview.style.flex = '1 1 0';
}

function endResizerDrag() {
  if (!resizerDragging) return;
  resizerDragging = false;
  resizer.classList.remove('dragging');
  document.body.style.cursor = '';
  document.body.style.userSelect = '';
}

// The preview pane and the resizer go together; ticking gives back their style-sheet display.
function applyPreviewToggle() {
  const display = togglePreview.checked ? '' : 'none';
  panePreview.style.display = display;
  resizer.style.display = display;
}

function holdBackEditorInput(event) {
  if (!editorCommandRunning || event.target !== editor) return;
  event.stopImmediatePropagation();
  heldBackEditorInputs += 1;
}

// Runs one editing command ("insertText") on the text area. Its input events do not
// reach the text area's listeners one by one; when it raised any, one input event follows at once,
// so the preview renders and auto-save hears of the change once, before this returns.
function runEditorCommand(command, value) {
  editor.focus();
  editorCommandRunning = true;
  heldBackEditorInputs = 0;
  try {
    document.execCommand(command, false, value);
  } finally {
    editorCommandRunning = false;
  }
  if (heldBackEditorInputs > 0) editor.dispatchEvent(new Event('input', { bubbles: true }));
}

// The split view's own listeners and the status bar's file name. The command guard listens on the
// document in the capture phase, so it sees a command's input events before any listener of the
// text area does.
function initSplitView() {
  document.addEventListener('input', holdBackEditorInput, true);
  togglePreview.addEventListener('change', applyPreviewToggle);
  editor.addEventListener('scroll', keepEditorScroll);
  editor.addEventListener('scroll', () => syncScroll(editor, preview));
  preview.addEventListener('scroll', () => syncScroll(preview, editor));
  resizer.addEventListener('mousedown', startResizerDrag);
  document.addEventListener('mousemove', moveResizerDrag);
  document.addEventListener('mouseup', endResizerDrag);
  statusFile.textContent = currentFilename;
}

// The text area's undo history, kept by the page. Both web views keep their native history across
// the page's value assignments and replay old steps against the new text (typing, Tab, typing, Undo,
// Undo, Redo doubles the first words), and neither lets a page clear it. So the page records the
// native edits itself as steps, ends its history at every assignment of the text area's value (the
// page's own changes are no undo steps), and answers Undo and Redo from its steps: the buttons, the
// keys Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z in the text area, and any native undo or redo request, which
// is refused so that no old native step ever reaches the text.

const textAreaValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value');

// Closed steps: at `start`, the text `removed` was replaced by `inserted`.
const undoSteps = [];
const redoSteps = [];
// The step still growing while the user types or deletes in one run: the text before the run, the
// kind of edit and the caret after its last edit.
let openEditorStep = null;
// The text after the last recorded edit, history step or assignment.
let knownEditorText = '';

// A fresh copy of a piece of text: a slice can keep the whole text it was cut from alive, and a
// step lives as long as the history.
function detachedText(text) {
  return text.length < 64 ? text : JSON.parse(JSON.stringify(text));
}

// The step that turns `before` into `after`: their common start and end are left out.
function editorStep(before, after) {
  const limit = Math.min(before.length, after.length);
  let start = 0;
  while (start < limit && before.charCodeAt(start) === after.charCodeAt(start)) start += 1;
  let end = 0;
  while (end < limit - start
    && before.charCodeAt(before.length - 1 - end) === after.charCodeAt(after.length - 1 - end)) end += 1;
  return {
    start,
    removed: detachedText(before.slice(start, before.length - end)),
    inserted: detachedText(after.slice(start, after.length - end)),
  };
}

// Typing, deleting and composing each run on into one step; everything else is a step of its own.
function editKind(inputType) {
  if (inputType === 'insertText' || inputType === 'insertLineBreak' || inputType === 'insertParagraph') return 'insert';
  if (inputType === 'insertCompositionText') return 'compose';
  if (inputType === 'deleteContentBackward' || inputType === 'deleteContentForward'
    || inputType === 'deleteWordBackward' || inputType === 'deleteWordForward') return 'delete';
  return 'other';
}

// Whether an edit of `kind` that left `text` and `caret` carries on the open run: the same kind of
// edit, starting or ending where the run's last edit left the caret. The join only decides how much
// one Undo takes back; the text before the run is kept as it was either way.
function continuesOpenStep(kind, text, caret) {
  const run = openEditorStep;
  if (run === null || kind === 'other' || run.kind === 'other') return false;
  if (kind === 'compose') return run.kind === 'compose' || run.kind === 'insert';
  if (kind !== run.kind) return false;
  const grown = text.length - knownEditorText.length;
  if (kind === 'insert') return caret - grown === run.caret;
  return caret === run.caret || caret - grown === run.caret;
}

function closeOpenStep() {
  if (openEditorStep === null) return;
  const step = editorStep(openEditorStep.before, knownEditorText);
  openEditorStep = null;
  if (step.removed !== '' || step.inserted !== '') undoSteps.push(step);
}

// Forgets every step: the text was set whole, so no step fits it any more.
function endUndoHistory() {
  undoSteps.length = 0;
  redoSteps.length = 0;
  openEditorStep = null;
  knownEditorText = textAreaValue.get.call(editor);
}

function recordEditorInput(event) {
  if (event.inputType === 'historyUndo' || event.inputType === 'historyRedo') return;
  const text = editor.value;
  if (text === knownEditorText) return;
  const kind = editKind(event.inputType || '');
  const caret = editor.selectionEnd;
  if (!continuesOpenStep(kind, text, caret)) {
    closeOpenStep();
    openEditorStep = { before: knownEditorText };
  }
  openEditorStep.kind = kind;
  openEditorStep.caret = caret;
  redoSteps.length = 0;
  knownEditorText = text;
}

// Takes the newest step of `from` back (`undoing`) or does it again, moves it to `to`, and tells the
// text area's listeners as an edit of its own would.
function replayEditorStep(from, to, undoing) {
  closeOpenStep();
  if (editor.value !== knownEditorText) endUndoHistory();
  const step = from.pop();
  if (step === undefined) return;
  to.push(step);
  const [put, taken] = undoing ? [step.removed, step.inserted] : [step.inserted, step.removed];
  const text = knownEditorText;
  const { scrollTop } = editor;
  textAreaValue.set.call(editor, text.slice(0, step.start) + put + text.slice(step.start + taken.length));
  knownEditorText = editor.value;
  if (undoing && put !== '') editor.setSelectionRange(step.start, step.start + put.length);
  else editor.setSelectionRange(step.start + put.length, step.start + put.length);
  setEditorScrollTop(scrollTopShowingCaret(scrollTop));
  editor.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: undoing ? 'historyUndo' : 'historyRedo' }));
}

function undoEditorEdit() {
  replayEditorStep(undoSteps, redoSteps, true);
}

function redoEditorEdit() {
  replayEditorStep(redoSteps, undoSteps, false);
}

const CARET_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);

// Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z redo. Handled here, the key reaches neither the web view's
// own history nor the Linux shell's. A key that moves the caret ends the typing run, as a click does.
function handleHistoryKey(event) {
  if (CARET_KEYS.has(event.key)) closeOpenStep();
  if (!event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return;
  const key = event.key.toLowerCase();
  if (key === 'z' && !event.shiftKey) undoEditorEdit();
  else if ((key === 'y' && !event.shiftKey) || (key === 'z' && event.shiftKey)) redoEditorEdit();
  else return;
  event.preventDefault();
}

// A native undo or redo (a menu's, or one meant for another field) would replay a native step, which
// may be older than the text: it is refused, and in the text area the page's own history answers.
function refuseNativeHistory(event) {
  if (event.inputType !== 'historyUndo' && event.inputType !== 'historyRedo') return;
  if (event.target !== editor) return;
  event.preventDefault();
  if (document.activeElement !== editor) return;
  if (event.inputType === 'historyUndo') undoEditorEdit();
  else redoEditorEdit();
}

// Every assignment of the text area's value ends the history; reading it is unchanged.
function initUndoHistory() {
  Object.defineProperty(editor, 'value', {
    configurable: true,
    get() { return textAreaValue.get.call(this); },
    set(text) {
      textAreaValue.set.call(this, text);
      endUndoHistory();
    },
  });
  endUndoHistory();
  editor.addEventListener('input', recordEditorInput);
  editor.addEventListener('keydown', handleHistoryKey);
  editor.addEventListener('mousedown', closeOpenStep);
  editor.addEventListener('blur', closeOpenStep);
  document.addEventListener('beforeinput', refuseNativeHistory, true);
}

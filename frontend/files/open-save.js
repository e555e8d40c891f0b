// New, Open, Save and Save As. Each operation takes the first environment the page has: the desktop
// host's bridge, the local document server (Save only), the browser's file pickers, and last of all a
// hidden file input to open and a download to save.

// The desktop host defines its bridge before any page script runs, so this is settled once. The bridge
// is the object with the four operations; an element of a document that only carries the name is not.
const NATIVE_HOST_OPERATIONS = ['pickOpenPath', 'readDocument', 'pickSavePath', 'writeDocument'];
const isNativeApp = NATIVE_HOST_OPERATIONS.every((operation) => typeof window.nativeHost?.[operation] === 'function');
// Set by the start-up probe when a local document server hands over a document.
let serverMode = false;
let serverSavedNoteTimer = null;

const DOCUMENT_NAME_PATTERN = /\.(md|markdown|txt)$/i;
const PICKER_OPEN_TYPES = [
  { description: 'Markdown files', accept: { 'text/markdown': ['.md', '.markdown', '.txt'] } },
];
const PICKER_SAVE_TYPES = [
  { description: 'Markdown files', accept: { 'text/markdown': ['.md', '.markdown'] } },
];

// ---- Pure helpers ----

// The name a save dialog proposes: the current one when it has a document ending.
function suggestedSaveName(name) {
  return DOCUMENT_NAME_PATTERN.test(name) ? name : 'untitled.md';
}

// The last component of a path, with either kind of separator.
function nameFromPath(path) {
  return path.replace(/^.*[\\/]/, '');
}

// The name a download gets from the answer to "Save as:": blank keeps the current name, and the
// result always ends in ".md" exactly.
function downloadNameFrom(answer, current) {
  const name = answer.trim() || current;
  return name.endsWith('.md') ? name : name + '.md';
}

function isAbort(error) {
  return Boolean(error) && error.name === 'AbortError';
}

function reportFailure(prefix, error) {
  const message = error && error.message !== undefined ? error.message : String(error);
  alert(prefix + message);
}

// ---- Recording a result ----

function showFileName(name) {
  statusFile.textContent = name;
}

// Auto-save keeps the name of the last saved file beside its copy of the text. The file itself is
// already written when this runs, so storage being full or blocked must not turn the save into a failure.
function rememberSavedName(name) {
  try {
    localStorage.setItem('md-autosave-filename', name);
  } catch (error) {
    // Storage refused: the save itself succeeded.
  }
}

function recordSavedDocument(name) {
  currentFilename = name;
  showFileName(name);
  rememberSavedName(name);
  saveActiveState();
  renderTabBar();
}

// ---- Handing a text to the user as a file ----

function download(content, filename, type) {
  const address = URL.createObjectURL(new Blob([content], { type }));
  const link = document.createElement('a');
  link.href = address;
  link.download = filename;
  link.click();
  URL.revokeObjectURL(address);
}

// ---- Host bridge ----

async function nativeOpenFile() {
  try {
    const path = await window.nativeHost.pickOpenPath();
    if (!path) return;
    const fileText = await window.nativeHost.readDocument(path);
    const name = nameFromPath(path);
    openFileInNewTab(name, fileText, null);
    nativeFilePath = path;
    currentFilename = name;
    fileHandle = null;
    showFileName(name);
    saveActiveState();
    addRecentFile(name, null);
  } catch (error) {
    reportFailure('Could not open file: ', error);
  }
}

async function nativeSaveTo(path) {
  applyFormatOnSave();
  const text = editor.value;
  await window.nativeHost.writeDocument(path, fileTextOf(text, documentFormat));
  const name = nameFromPath(path);
  nativeFilePath = path;
  recordSavedDocument(name);
  recordSavedText(text);
  addRecentFile(name, null);
}

async function nativePickAndSave() {
  const path = await window.nativeHost.pickSavePath(suggestedSaveName(currentFilename));
  if (!path) return;
  await nativeSaveTo(path);
}

function nativeSave() {
  const saving = nativeFilePath ? nativeSaveTo(nativeFilePath) : nativePickAndSave();
  saving.catch((error) => reportFailure('Could not save: ', error));
}

function nativeSaveAs() {
  nativePickAndSave().catch((error) => reportFailure('Could not save: ', error));
}

// ---- Local document server ----

function showServerSavedNote() {
  showFileName(currentFilename + '  ✓ saved');
  clearTimeout(serverSavedNoteTimer);
  serverSavedNoteTimer = setTimeout(() => showFileName(currentFilename), 2000);
}

async function serverSave() {
  applyFormatOnSave();
  const text = editor.value;
  try {
    const response = await fetch('/api/save', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ content: fileTextOf(text, documentFormat) }),
    });
    if (response.ok) {
      recordSavedText(text);
      showServerSavedNote();
    } else alert('Save failed: ' + (await response.text()));
  } catch (error) {
    reportFailure('Save error: ', error);
  }
}

// Served from a loopback address, the page asks the local server for a waiting document; only a
// document handed over turns server mode on.
async function initServerMode() {
  if (location.hostname !== 'localhost' && location.hostname !== '127.0.0.1') return;
  try {
    const response = await fetch('/api/file');
    if (!response.ok || response.status === 204) return;
    const data = await response.json();
    if (!data.content && data.content !== '') return;
    serverMode = true;
    const { text, format } = documentFromFile(data.content);
    editor.value = text;
    documentFormat = format;
    currentFilename = data.filename || 'untitled.md';
    showFileName(currentFilename);
    render();
    saveActiveState();
    recordSavedText(text);
    renderTabBar();
  } catch (error) {
    // No server or no usable answer: the page stays in its normal mode.
  }
}

// ---- File System Access ----

async function saveToHandle(handle) {
  applyFormatOnSave();
  const text = editor.value;
  const writable = await handle.createWritable();
  await writable.write(fileTextOf(text, documentFormat));
  await writable.close();
  recordSavedDocument(handle.name);
  recordSavedText(text);
  addRecentFile(handle.name, handle);
}

async function pickAndSave() {
  try {
    const handle = await window.showSaveFilePicker({
      suggestedName: suggestedSaveName(currentFilename),
      types: PICKER_SAVE_TYPES,
    });
    // Kept before writing, so that after a failed write the next Save goes to the picked file.
    fileHandle = handle;
    await saveToHandle(handle);
  } catch (error) {
    if (!isAbort(error)) reportFailure('Could not save file: ', error);
  }
}

async function pickerSave() {
  if (!fileHandle) return pickAndSave();
  try {
    await saveToHandle(fileHandle);
  } catch (error) {
    if (!isAbort(error)) reportFailure('Could not save: ', error);
  }
}

// Replaces the active tab's text with the picked file; a picker that fails for any reason but a
// cancel falls back to the file input.
async function pickerOpen() {
  try {
    const [handle] = await window.showOpenFilePicker({ types: PICKER_OPEN_TYPES, multiple: false });
    const { text, format } = documentFromFile(await readFileText(await handle.getFile()));
    editor.value = text;
    documentFormat = format;
    currentFilename = handle.name;
    fileHandle = handle;
    showFileName(handle.name);
    render();
    saveActiveState();
    recordSavedText(text);
    renderTabBar();
    addRecentFile(handle.name, handle);
  } catch (error) {
    if (!isAbort(error)) fileInput.click();
  }
}

// ---- Last resort ----

function readChosenFile() {
  const file = fileInput.files[0];
  if (!file) return;
  const reader = new FileReader();
  reader.onload = () => {
    openFileInNewTab(file.name, new TextDecoder('utf-8', { ignoreBOM: true }).decode(reader.result), null);
    addRecentFile(file.name, null);
  };
  // Read as bytes, so that a leading byte-order mark is seen and written back on save.
  reader.readAsArrayBuffer(file);
  // Emptied so that choosing the same file again is a change too.
  fileInput.value = '';
}

function downloadSave() {
  const answer = prompt('Save as:', currentFilename);
  if (answer === null) return;
  const name = downloadNameFrom(answer, currentFilename);
  currentFilename = name;
  showFileName(name);
  saveActiveState();
  recordSavedText(editor.value);
  renderTabBar();
  download(fileTextOf(editor.value, documentFormat), name, 'text/markdown');
}

// ---- Wiring ----

function hasOpenPicker() {
  return typeof window.showOpenFilePicker === 'function';
}

function hasSavePicker() {
  return typeof window.showSaveFilePicker === 'function';
}

function openDocument() {
  if (isNativeApp) nativeOpenFile();
  else if (hasOpenPicker()) pickerOpen();
  else fileInput.click();
}

function saveDocument() {
  if (isNativeApp) nativeSave();
  else if (serverMode) serverSave();
  else if (hasSavePicker()) pickerSave();
  else downloadSave();
}

function saveDocumentAs() {
  if (isNativeApp) nativeSaveAs();
  else if (hasSavePicker()) pickAndSave();
  else downloadSave();
}

// Ctrl/Cmd+S saves from anywhere; with Shift or Caps Lock the key is "S" and nothing happens.
function handleSaveShortcut(event) {
  if ((event.ctrlKey || event.metaKey) && event.key === 's') {
    event.preventDefault();
    document.getElementById('btn-save').click();
  }
}

function initOpenSave() {
  document.getElementById('btn-new').addEventListener('click', () => openNewTab());
  document.getElementById('btn-open').addEventListener('click', openDocument);
  document.getElementById('btn-save').addEventListener('click', saveDocument);
  document.getElementById('btn-save-as').addEventListener('click', saveDocumentAs);
  fileInput.addEventListener('change', readChosenFile);
  document.addEventListener('keydown', handleSaveShortcut);
}

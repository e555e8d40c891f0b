// Drag and drop onto the editor pane: a dropped image goes into the text at the drop point as a
// Markdown image with a base64 data address; a dropped Markdown or text document opens in a new tab.

// ---- Pure helpers ----

// The file name without its last extension ("a.b.png" gives "a.b"; a name without one stays whole).
function imageAltText(fileName) {
  return fileName.replace(/\.[^.]+$/, '');
}

// The text with the image set off from its neighbours as a paragraph of its own, and the caret
// offset right behind it.
function textWithImage(text, at, image) {
  const before = text.slice(0, at);
  const after = text.slice(at);
  let lead = '\n\n';
  if (before === '' || before.endsWith('\n\n')) lead = '';
  else if (before.endsWith('\n')) lead = '\n';
  const trail = after !== '' && !after.startsWith('\n') ? '\n\n' : '';
  const upToCaret = before + lead + image + trail;
  return { text: upToCaret + after, caret: upToCaret.length };
}

// ---- Wiring ----

function initDragDrop() {
  const wrap = document.querySelector('.editor-wrap');
  const mirror = document.getElementById('editor-mirror');
  const overlay = document.getElementById('drop-overlay');
  const message = overlay.querySelector('.drop-message');
  let dragCounter = 0;
  let dropInsertPos = -1;

  function hasFile(event) {
    return Array.from(event.dataTransfer.types).includes('Files');
  }

  function caretRangeAt(x, y) {
    if (document.caretRangeFromPoint) return document.caretRangeFromPoint(x, y);
    const position = document.caretPositionFromPoint && document.caretPositionFromPoint(x, y);
    if (!position) return null;
    const range = document.createRange();
    range.setStart(position.offsetNode, position.offset);
    return range;
  }

  // The text area cannot say which offset lies under a point, so the mirror, laid out like the text
  // area, is filled with the text and hit-tested instead. All of it happens within one event, so the
  // borrowed mirror is never painted and its own content comes back.
  function getPosFromPoint(x, y) {
    const mirrorMarkup = mirror.innerHTML;
    // A final line break gives the text area an empty last line but a block none; without the
    // extra one the mirror would be a line short, and scrolled to the end it would measure a line off.
    mirror.textContent = editor.value + '\n';
    mirror.scrollTop = editor.scrollTop;
    mirror.style.zIndex = '20';
    mirror.style.pointerEvents = 'auto';
    editor.style.pointerEvents = 'none';
    let position = editor.selectionStart;
    try {
      const range = caretRangeAt(x, y);
      const text = mirror.firstChild;
      if (range && text && mirror.contains(range.startContainer)) {
        const upToPoint = document.createRange();
        upToPoint.setStart(text, 0);
        upToPoint.setEnd(range.startContainer, range.startOffset);
        position = Math.min(upToPoint.toString().length, editor.value.length);
      }
    } catch (error) {
      // No measurement: the selection start stands.
    }
    mirror.style.zIndex = '';
    mirror.style.pointerEvents = '';
    editor.style.pointerEvents = '';
    mirror.innerHTML = mirrorMarkup;
    return position;
  }

  function insertDroppedImage(file) {
    const reader = new FileReader();
    reader.onload = () => {
      const image = '![' + imageAltText(file.name) + '](' + reader.result + ')';
      const at = dropInsertPos >= 0 ? dropInsertPos : editor.selectionStart;
      const result = textWithImage(editor.value, at, image);
      editor.value = result.text;
      editor.setSelectionRange(result.caret, result.caret);
      render();
    };
    reader.readAsDataURL(file);
  }

  // Asked while the drop event runs: its items cannot be read once it is over.
  function requestFileHandle(item) {
    try {
      return item && typeof item.getAsFileSystemHandle === 'function' ? item.getAsFileSystemHandle() : null;
    } catch (error) {
      return null;
    }
  }

  async function openDroppedDocument(file, handleRequest) {
    const handle = await Promise.resolve(handleRequest).then(
      (found) => (found && found.kind === 'file' ? found : null),
      () => null,
    );
    let text;
    try {
      text = await readFileText(file);
    } catch (error) {
      return; // An unreadable file opens nothing.
    }
    openFileInNewTab(file.name, text, handle);
    addRecentFile(handle ? handle.name : file.name, handle);
  }

  wrap.addEventListener('dragenter', (event) => {
    event.preventDefault();
    dragCounter += 1;
    if (!hasFile(event)) return;
    overlay.classList.add('active');
    const carriesImage = Array.from(event.dataTransfer.items).some((item) => item.type.startsWith('image/'));
    message.textContent = carriesImage ? '🖼 Drop to insert image' : '📄 Drop to open file';
  });

  wrap.addEventListener('dragleave', () => {
    dragCounter -= 1;
    if (dragCounter <= 0) {
      dragCounter = 0;
      overlay.classList.remove('active');
    }
  });

  wrap.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    dropInsertPos = getPosFromPoint(event.clientX, event.clientY);
  });

  wrap.addEventListener('drop', (event) => {
    event.preventDefault();
    dragCounter = 0;
    overlay.classList.remove('active');
    const items = event.dataTransfer.items;
    const item = items && items.length > 0 ? items[0] : null;
    const file = item ? item.getAsFile() : event.dataTransfer.files[0];
    if (!file) return;
    if (file.type.startsWith('image/')) {
      insertDroppedImage(file);
    } else if (DOCUMENT_NAME_PATTERN.test(file.name)) {
      openDroppedDocument(file, requestFileHandle(item));
    } else {
      alert('Please drop a Markdown (.md) or image file.');
    }
  });
}

// How a document's file writes its lines: the kind of line end found first (CRLF, LF or CR; a file
// of mixed kinds keeps the first) and whether the file began with a byte-order mark. The text area
// holds line feeds only, so a file's text is turned into line feeds on the way in and every save
// writes the document's own line ends and mark back. New documents use line feeds and no mark.

const BYTE_ORDER_MARK = '\uFEFF';

function firstLineEnd(text) {
  const match = /\r\n|\r|\n/.exec(text);
  return match ? match[0] : '\n';
}

// The editor's text and the format of a file's whole text, as decoded with its mark kept.
function documentFromFile(fileText) {
  const bom = fileText.startsWith(BYTE_ORDER_MARK);
  const body = bom ? fileText.slice(BYTE_ORDER_MARK.length) : fileText;
  return {
    text: body.replace(/\r\n?/g, '\n'),
    format: { lineEnd: firstLineEnd(body), bom },
  };
}

// The whole text a save writes for the editor's `text` in `format`.
function fileTextOf(text, format) {
  const lines = format.lineEnd === '\n' ? text : text.replace(/\n/g, format.lineEnd);
  return format.bom ? BYTE_ORDER_MARK + lines : lines;
}

// A picked, chosen or dropped file as UTF-8 text with a leading mark kept, so that its format can be
// known; `Blob.text()` and the file reader would drop the mark. Bytes that are not UTF-8 become
// replacement characters, as they do for those readers.
async function readFileText(file) {
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(await file.arrayBuffer());
}

// Opens a file's whole text in a new tab that keeps the file's format for its saves.
function openFileInNewTab(name, fileText, handle) {
  const { text, format } = documentFromFile(fileText);
  openNewTab(name, text, handle, format);
}

// Live render pipeline: the text area's Markdown becomes the cleaned, highlighted preview.

const RENDER_FAILURE_HTML =
  '<p style="color:#c00;padding:1rem">\u26A0\uFE0F Markdown parser failed to load. Please reinstall the app.</p>';

// ---- What a render keeps for the next one ----
// So that a render does again only what the edit changed, it keeps: the pieces the last text was lexed
// in and the HTML of its blocks (render-markdown.js), the units shown in the preview
// (preview-blocks.js), and the code blocks it highlighted, by what the highlighter reads of a block:
// its markup (language class, attributes, text) and the classes of the element around it. forget()
// drops all of it, and the next render starts from nothing.
function emptyRenderCache() {
  return {
    lexed: { src: '', pieces: [] },
    blocks: { links: '', bySource: new Map() },
    shownUnits: null,
    highlighted: new Map(),
  };
}

const renderCache = {
  ...emptyRenderCache(),
  forget() {
    Object.assign(renderCache, emptyRenderCache());
  },
};

// ---- Highlighting ----
// A code block that comes back unchanged gets a copy of its highlighted markup instead of being
// highlighted again.

// Highlights the code blocks among `nodes`, the preview's new blocks.
function highlightCodeBlocks(nodes) {
  const highlighted = new Map();
  for (const block of elementsAmong(nodes, 'pre code')) {
    const key = block.parentNode.className + '\n' + block.outerHTML;
    let done = highlighted.get(key) || renderCache.highlighted.get(key);
    if (done) {
      block.replaceWith(done.cloneNode(true));
    } else {
      hljs.highlightElement(block);
      done = block.cloneNode(true);
    }
    highlighted.set(key, done);
  }
  renderCache.highlighted = highlighted;
}

// Renders the whole text into the preview, highlights code, and updates the status bar and outline.
// Only the units whose HTML changed are put in anew (see preview-blocks.js).
function render() {
  if (typeof marked === 'undefined') {
    showPreviewFailure(RENDER_FAILURE_HTML);
    updateStatus();
    return;
  }
  const added = showPreviewBlocks(markdownBlocks(editor.value));
  confineDocumentStyles(added);
  // The highlighter itself, not an element of the document that carries its name.
  if (typeof window.hljs?.highlightElement === 'function') highlightCodeBlocks(added);
  updateStatus();
  if (typeof buildTOC === 'function') buildTOC();
}

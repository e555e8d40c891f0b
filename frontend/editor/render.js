// Live render pipeline: the text area's Markdown becomes the cleaned, highlighted preview.

const RENDER_FAILURE_HTML =
  '<p style="color:#c00;padding:1rem">\u26A0\uFE0F Markdown parser failed to load. Please reinstall the app.</p>';

// Renders the whole text into the preview, highlights code, and updates the status bar and outline.
function render() {
  if (typeof marked === 'undefined') {
    preview.innerHTML = RENDER_FAILURE_HTML;
    updateStatus();
    return;
  }
  preview.innerHTML = sanitizeDocumentHtml(marked.parse(editor.value));
  confineDocumentStyles();
  if (typeof hljs !== 'undefined') {
    preview.querySelectorAll('pre code').forEach((block) => hljs.highlightElement(block));
  }
  updateStatus();
  if (typeof buildTOC === 'function') buildTOC();
}

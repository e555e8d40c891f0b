// Print and HTML export: one builder turns the active document into a standalone HTML document, which
// Print writes into a window of its own and prints, and Export saves as an ".html" file.

// The print document takes its style sheets and the highlighter from a public CDN. The script is one
// fixed release, checked against the digest of exactly that file, so a changed file never runs in a
// window that can reach this page.
const PRINT_CDN = 'https://cdn.jsdelivr.net/npm/';
const PRINT_MARKDOWN_CSS_URL = PRINT_CDN + 'github-markdown-css@5/github-markdown-light.css';
const PRINT_HIGHLIGHT_THEME_URL = PRINT_CDN + 'highlight.js@11/styles/github.min.css';
const PRINT_HIGHLIGHT_SCRIPT_URL = PRINT_CDN + '@highlightjs/cdn-assets@11.9.0/highlight.min.js';
const PRINT_HIGHLIGHT_INTEGRITY = 'sha384-F/bZzf7p3Joyp5psL90p/p89AZJsndkSoGwRpXcZhleCWhd8SnRuoYo4d0yirjJp';

// The print dialog's margin choices and the page margin each gives.
const PRINT_MARGINS = { normal: '1in', narrow: '0.5in', wide: '1.5in', none: '0' };

// The export ignores the dialog and always uses these.
const EXPORT_OPTIONS = {
  pageSize: 'letter',
  orientation: 'portrait',
  margins: '1in',
  fontSize: '14px',
  syntaxColors: true,
  pageNumbers: false,
};

// Time the print window gets to load its style sheets and the highlighter before printing.
const PRINT_DELAY_MS = 600;

// The file name without one final document extension, in any letter case.
function documentBaseName(filename) {
  return filename.replace(/\.(md|markdown|txt)$/i, '');
}

function exportFileName(filename) {
  return documentBaseName(filename) + '.html';
}

// The user's applied CSS, or nothing when the page has no custom CSS feature.
function printCustomCss() {
  return typeof window.getCustomCSS === 'function' ? String(window.getCustomCSS()) : '';
}

// Text inside a style element ends at "</style"; writing the slash as a CSS escape keeps the rule's
// meaning and keeps the text inside the element, so custom CSS cannot add markup to the document.
function styleElementText(css) {
  return css.replace(/<\/(style)/gi, '<\\/$1');
}

function printStyleSheet(options, customCss) {
  const exactColors = '-webkit-print-color-adjust: exact; print-color-adjust: exact;';
  const rules = [`@page { size: ${options.pageSize} ${options.orientation}; margin: ${options.margins}; }`];
  if (options.pageNumbers) {
    rules.push('@page { @bottom-right { content: "Page " counter(page) " of " counter(pages);'
      + ' font-size: 9pt; color: #888; } }');
  }
  rules.push(
    '*, *::before, *::after { box-sizing: border-box; }',
    `body { font-family: 'Segoe UI', Georgia, 'Times New Roman', serif; font-size: ${options.fontSize};`
      + ' line-height: 1.7; color: #24292e; background: #fff; padding: 0; margin: 0; }',
    '.markdown-body { max-width: 100%; padding: 0; }',
    'h1, h2, h3, h4, h5, h6 { page-break-after: avoid; break-after: avoid; }',
    'pre, table, figure, blockquote { page-break-inside: avoid; break-inside: avoid; }',
    'img { max-width: 100%; page-break-inside: avoid; break-inside: avoid; }',
    'pre { white-space: pre-wrap; word-break: break-all; border: 1px solid #e1e4e8; border-radius: 4px;'
      + ` padding: 12px 16px; background: #f6f8fa !important; ${exactColors} }`,
  );
  if (options.syntaxColors) rules.push(`* { ${exactColors} }`);
  rules.push(
    'table { border-collapse: collapse; width: 100%; }',
    'th, td { border: 1px solid #dfe2e5; padding: 6px 13px; }',
    `tr:nth-child(even) { background: #f6f8fa; ${exactColors} }`,
    'a { color: #0366d6; text-decoration: underline; }',
    'p, li { orphans: 3; widows: 3; }',
    '.doc-title { font-size: 1.3em; font-weight: 600; color: #586069; border-bottom: 1px solid #e1e4e8;'
      + ' padding-bottom: 8px; margin-bottom: 24px; }',
    '/* ── User custom CSS ── */',
    styleElementText(customCss),
  );
  return rules.join('\n');
}

// The pinned highlighter and the one call that colours every code block once the document has loaded.
// Without the highlighter (no network, failed digest) the blocks stay plain; an element of the document
// that carries its name is not it.
function printHighlighterScripts() {
  return `<script src="${PRINT_HIGHLIGHT_SCRIPT_URL}" integrity="${PRINT_HIGHLIGHT_INTEGRITY}"`
    + ' crossorigin="anonymous"><\/script>\n'
    + '<script>if (typeof window.hljs?.highlightElement === \'function\') document.querySelectorAll(\'pre code\')'
    + '.forEach(function (block) { hljs.highlightElement(block); });<\/script>';
}

// The whole print document for the active tab's text and file name. The document's HTML is cleaned
// of everything that could run, and the title is escaped, since the print window shares this page's
// origin.
function buildPrintHTML(options) {
  const title = escapeHtml(documentBaseName(currentFilename));
  const content = sanitizeDocumentHtml(markdownToHtml(editor.value));
  const lines = [
    '<!DOCTYPE html>',
    '<html lang="en">',
    '<head>',
    '<meta charset="UTF-8">',
    `<title>${title}</title>`,
    `<link rel="stylesheet" href="${PRINT_MARKDOWN_CSS_URL}">`,
  ];
  if (options.syntaxColors) lines.push(`<link rel="stylesheet" href="${PRINT_HIGHLIGHT_THEME_URL}">`);
  lines.push(
    `<style>\n${printStyleSheet(options, printCustomCss())}\n</style>`,
    '</head>',
    '<body>',
    `<article class="markdown-body"><div class="doc-title">${title}</div>\n${content}</article>`,
  );
  if (options.syntaxColors) lines.push(printHighlighterScripts());
  lines.push('</body>', '</html>');
  return lines.join('\n');
}

// The print dialog's current choices as print options.
function readPrintOptions() {
  return {
    pageSize: document.getElementById('print-page-size').value,
    orientation: document.getElementById('print-orientation').value,
    margins: PRINT_MARGINS[document.getElementById('print-margins').value],
    fontSize: document.getElementById('print-font-size').value,
    syntaxColors: document.getElementById('print-syntax-colors').checked,
    pageNumbers: document.getElementById('print-page-numbers').checked,
  };
}

// Builds the print document, writes it into a new window and prints it there. Every Print opens a
// window of its own, which stays with the user afterwards.
function doPrint() {
  const html = buildPrintHTML(readPrintOptions());
  const printWindow = window.open('', '_blank', 'width=900,height=700');
  if (!printWindow) {
    alert('Allow pop-ups for this page to print.');
    return;
  }
  printWindow.document.open();
  printWindow.document.write(html);
  printWindow.document.close();
  setTimeout(() => {
    printWindow.focus();
    printWindow.print();
  }, PRINT_DELAY_MS);
}

function exportHtml() {
  download(buildPrintHTML(EXPORT_OPTIONS), exportFileName(currentFilename), 'text/html');
}

function initPrintExport() {
  const hideDialog = () => hideModal(printModal);
  document.getElementById('btn-print').addEventListener('click', () => showModal(printModal));
  document.getElementById('btn-print-cancel').addEventListener('click', hideDialog);
  printModal.addEventListener('click', (event) => {
    if (event.target === printModal) hideDialog();
  });
  document.getElementById('btn-print-go').addEventListener('click', () => {
    hideDialog();
    doPrint();
  });
  document.getElementById('btn-save-html').addEventListener('click', exportHtml);
}

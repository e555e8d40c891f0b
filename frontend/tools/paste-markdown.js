// Paste as Markdown: HTML on the clipboard is converted to Markdown and put in place of the
// selection; a paste without HTML is left to the text area.

// ---- Pure converter ----

// A block element's Markdown stands between blank lines; runs of them collapse at the end.
function pastedBlock(body) {
  return `\n\n${body}\n\n`;
}

// The code of a pre element: its first code element's text (or its own), with one final line feed
// removed, and the language named by a "language-" class on that code element.
function pastedCodeBlock(pre) {
  const code = pre.querySelector('code');
  const text = (code || pre).textContent.replace(/\n$/, '');
  const language = code ? ((code.getAttribute('class') || '').match(/language-(\S+)/) || [])[1] || '' : '';
  return pastedBlock('```' + language + '\n' + text + '\n```');
}

function pastedList(list, marker) {
  const items = Array.from(list.children, (child, i) => marker(i) + htmlNodeToMarkdown(child).trim());
  return pastedBlock(items.join('\n'));
}

function pastedTableRow(row) {
  const cells = Array.from(row.querySelectorAll('th, td'),
    (cell) => cell.textContent.trim().replace(/\|/g, '\\|'));
  return `| ${cells.join(' | ')} |`;
}

function pastedTable(table, content) {
  const rows = Array.from(table.querySelectorAll('tr'));
  if (rows.length === 0) return content;
  const divider = `| ${Array.from(rows[0].querySelectorAll('th, td'), () => '---').join(' | ')} |`;
  return pastedBlock([pastedTableRow(rows[0]), divider, ...rows.slice(1).map(pastedTableRow)].join('\n'));
}

function pastedLink(link, content) {
  const title = link.getAttribute('title');
  const titlePart = title ? ` "${title}"` : '';
  return `[${content}](${link.getAttribute('href') || ''}${titlePart})`;
}

function pastedQuote(content) {
  return pastedBlock(content.trim().split('\n').map((line) => '> ' + line).join('\n'));
}

// One rule per tag name: (element, its converted content) => Markdown. The table inherits nothing,
// so an element named like an object property ("constructor") finds no rule and gives its content.
const PASTE_RULES = Object.assign(Object.create(null), {
  p: (el, content) => pastedBlock(content.trim()),
  br: () => '\n',
  strong: (el, content) => `**${content}**`,
  b: (el, content) => `**${content}**`,
  em: (el, content) => `*${content}*`,
  i: (el, content) => `*${content}*`,
  s: (el, content) => `~~${content}~~`,
  del: (el, content) => `~~${content}~~`,
  strike: (el, content) => `~~${content}~~`,
  code: (el, content) => `\`${content}\``,
  pre: (el) => pastedCodeBlock(el),
  blockquote: (el, content) => pastedQuote(content),
  a: pastedLink,
  img: (el) => `![${el.getAttribute('alt') || ''}](${el.getAttribute('src') || ''})`,
  ul: (el) => pastedList(el, () => '- '),
  ol: (el) => pastedList(el, (i) => `${i + 1}. `),
  hr: () => pastedBlock('---'),
  table: pastedTable,
  script: () => '',
  style: () => '',
  head: () => '',
});
for (let level = 1; level <= 6; level++) {
  PASTE_RULES['h' + level] = (el, content) => pastedBlock(`${'#'.repeat(level)} ${content.trim()}`);
}

// The Markdown of one parsed node: text as it stands, an element by its tag's rule over its content.
function htmlNodeToMarkdown(node) {
  if (node.nodeType === Node.TEXT_NODE) return node.nodeValue;
  if (node.nodeType !== Node.ELEMENT_NODE) return '';
  const content = Array.from(node.childNodes, htmlNodeToMarkdown).join('');
  const rule = PASTE_RULES[node.tagName.toLowerCase()];
  return rule ? rule(node, content) : content;
}

// Converts an HTML text to Markdown. The HTML is parsed into a document of its own, where no script
// runs, nothing loads and no handler fires; only its body is converted.
function htmlToMarkdown(html) {
  const body = new DOMParser().parseFromString(html, 'text/html').body;
  return htmlNodeToMarkdown(body).replace(/\n{3,}/g, '\n\n').trim();
}

// ---- Paste listener ----

function initPasteMarkdown() {
  editor.addEventListener('paste', (event) => {
    const html = event.clipboardData ? event.clipboardData.getData('text/html') : '';
    if (!html) return;
    event.preventDefault();
    const markdown = htmlToMarkdown(html);
    const start = editor.selectionStart;
    editor.value = editor.value.slice(0, start) + markdown + editor.value.slice(editor.selectionEnd);
    editor.setSelectionRange(start + markdown.length, start + markdown.length);
    render();
  });
}

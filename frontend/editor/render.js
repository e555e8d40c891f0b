// Live render pipeline: the text area's Markdown becomes the cleaned, highlighted preview.

const RENDER_FAILURE_HTML =
  '<p style="color:#c00;padding:1rem">\u26A0\uFE0F Markdown parser failed to load. Please reinstall the app.</p>';

// ---- Markdown in pieces ----
// The library's block rules are anchored regular expressions run on all the text that is left at
// every block start; some engines (JavaScriptCore) pay for each run in proportion to that text, so one
// pass over a long document grows with the square of its length. The text is therefore lexed in pieces
// of about MARKDOWN_PIECE_LENGTH characters, with one lexer, so that the link reference definitions of
// the whole document are shared, and then parsed once: the HTML is that of marked.parse of the whole
// text. A piece ends only where every block of the whole text ends too: after an empty line, before a
// line that starts with a character that cannot continue a block across it (not white space, which
// would continue a list item or indented code, and not a list marker, which would continue a list), and
// outside any link reference definition whose label or title could run on across the empty line. A
// piece is kept only when its last block is not a fenced code or HTML block, which may have run on to
// the piece's end for want of its end; otherwise it is lexed again up to a later cut.
const MARKDOWN_PIECE_LENGTH = 2048;
const PIECE_CUT = /\n\n(?=[^\s*+\-0-9])/g;
const DEFINITION_START = /^ {0,3}\[/gm;

// The last offset that a link reference definition starting on the line at `start` can reach with its
// label or with a title in double quotes or parentheses, the parts that may hold an empty line. The
// title opens at the latest on the line after the address, which is at the latest on the line after
// the label, so the last opening mark in those three lines gives the farthest reach.
function definitionReach(src, start) {
  let end = src.indexOf('[', start) + 1;
  for (; end < src.length && src[end] !== ']'; end += 1) {
    if (src[end] === '[') return end;
    if (src[end] === '\\') end += 1;
  }
  if (src[end + 1] !== ':') return Math.min(end, src.length);
  let headEnd = end;
  for (let line = 0; line < 3 && headEnd >= 0; line += 1) headEnd = src.indexOf('\n', headEnd + 1);
  if (headEnd < 0) return src.length;
  const head = src.slice(end, headEnd);
  let reach = headEnd;
  const quote = head.lastIndexOf('"');
  if (quote >= 0) {
    let close = src.indexOf('"', end + quote + 1);
    while (close > 0 && src[close - 1] === '\\') close = src.indexOf('"', close + 1);
    reach = Math.max(reach, close < 0 ? src.length : close);
  }
  const paren = head.lastIndexOf('(');
  if (paren >= 0) {
    const close = src.slice(end + paren + 1).search(/[()]/);
    reach = Math.max(reach, close < 0 ? src.length : end + paren + 1 + close);
  }
  return reach;
}

// Offsets where a piece may end (the start of the line after an empty line), in order.
function markdownPieceCuts(src) {
  const definitions = [...src.matchAll(DEFINITION_START)].map((match) => [match.index, definitionReach(src, match.index)]);
  const cuts = [];
  let next = 0;
  let reach = -1; // the farthest reach of the definitions that start before the cut
  for (const match of src.matchAll(PIECE_CUT)) {
    const cut = match.index + 2;
    for (; next < definitions.length && definitions[next][0] < cut; next += 1) {
      reach = Math.max(reach, definitions[next][1]);
    }
    if (cut > reach) cuts.push(cut);
  }
  return cuts;
}

// The first cut at or after `offset`, or the end of the text.
function cutAtOrAfter(cuts, offset, length) {
  let low = 0;
  let high = cuts.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (cuts[middle] < offset) low = middle + 1; else high = middle;
  }
  return low < cuts.length ? cuts[low] : length;
}

// A fenced code block or an HTML block may have run on to the end of the piece for want of its end.
function mayReachPieceEnd(token) {
  return token.type === 'html' || (token.type === 'code' && token.codeBlockStyle !== 'indented');
}

// Lexes src[start, end) as the lexer's next blocks. Answers null, and leaves the lexer as it was, when
// the piece ends in a block that may run on further in the whole text.
function lexMarkdownPiece(lexer, src, start, end) {
  const sharedLinks = lexer.tokens.links;
  const queued = lexer.inlineQueue.length;
  lexer.tokens.links = Object.create(sharedLinks);
  const tokens = lexer.blockTokens(src.slice(start, end), []);
  const pieceLinks = lexer.tokens.links;
  lexer.tokens.links = sharedLinks;
  const settled = end === src.length || tokens.length === 0 || !mayReachPieceEnd(tokens[tokens.length - 1]);
  if (!settled) {
    lexer.inlineQueue.length = queued;
    return null;
  }
  Object.assign(sharedLinks, pieceLinks);
  return tokens;
}

// The library's setext-heading rule is a lazy repeated group with alternatives, which JavaScriptCore
// runs in its regular-expression interpreter at a cost that grows with the square of the paragraph it
// is tried on, at every paragraph, list item and quote. It can only match where an underline line
// (`===` or `---`) comes before the block's first empty line: the text it may take in before the
// underline ends at a line break followed by white space and a line break. The lexer's rule is
// therefore tried only where that first line break is an underline's; everywhere else its answer is
// known to be no match.
const SETEXT_UNDERLINE_OR_EMPTY_LINE = /\n(?: {0,3}(?:=+|-+) *(?:\n|$)|\s*?\n)/;

function guardedSetextRule(rule) {
  return {
    exec(src) {
      const next = SETEXT_UNDERLINE_OR_EMPTY_LINE.exec(src);
      return next && /[=-]/.test(next[0]) ? rule.exec(src) : null;
    },
  };
}

// A lexer with the library's configuration whose setext-heading rule is guarded as above.
function markdownLexer(options) {
  const lexer = new marked.Lexer(options);
  const { block, inline } = lexer.tokenizer.rules;
  const guardedBlock = Object.create(block);
  guardedBlock.lheading = guardedSetextRule(block.lheading);
  lexer.tokenizer.rules = { block: guardedBlock, inline };
  return lexer;
}

// The HTML of marked.parse(text), made with the library's configuration.
function markdownToHtml(text) {
  const src = text.replace(/\r\n|\r/g, '\n');
  const options = { ...marked.defaults };
  const lexer = markdownLexer(options);
  const cuts = markdownPieceCuts(src);
  const tokens = [];
  for (let start = 0; start < src.length;) {
    let end = cutAtOrAfter(cuts, start + MARKDOWN_PIECE_LENGTH, src.length);
    let pieceTokens = lexMarkdownPiece(lexer, src, start, end);
    while (!pieceTokens) {
      end = cutAtOrAfter(cuts, start + 2 * (end - start), src.length);
      pieceTokens = lexMarkdownPiece(lexer, src, start, end);
    }
    for (const token of pieceTokens) tokens.push(token);
    start = end;
  }
  tokens.links = lexer.tokens.links;
  for (const next of lexer.inlineQueue) lexer.inlineTokens(next.src, next.tokens);
  lexer.inlineQueue = [];
  return marked.Parser.parse(tokens, options);
}

// ---- Highlighting ----
// The highlighted code blocks of the last render, by what the highlighter reads of a block: its
// markup (language class, attributes, text) and the classes of the element around it. A block that
// comes back unchanged gets a copy of its highlighted markup instead of being highlighted again.
let highlightedCodeBlocks = new Map();

function highlightCodeBlocks() {
  const highlighted = new Map();
  for (const block of preview.querySelectorAll('pre code')) {
    const key = block.parentNode.className + '\n' + block.outerHTML;
    let done = highlighted.get(key) || highlightedCodeBlocks.get(key);
    if (done) {
      block.replaceWith(done.cloneNode(true));
    } else {
      hljs.highlightElement(block);
      done = block.cloneNode(true);
    }
    highlighted.set(key, done);
  }
  highlightedCodeBlocks = highlighted;
}

// Renders the whole text into the preview, highlights code, and updates the status bar and outline.
// The preview's content is the cleaner's checked tree itself, not a copy parsed again.
function render() {
  if (typeof marked === 'undefined') {
    preview.innerHTML = RENDER_FAILURE_HTML;
    updateStatus();
    return;
  }
  preview.replaceChildren(sanitizeDocumentFragment(markdownToHtml(editor.value)));
  confineDocumentStyles();
  // The highlighter itself, not an element of the document that carries its name.
  if (typeof window.hljs?.highlightElement === 'function') highlightCodeBlocks();
  updateStatus();
  if (typeof buildTOC === 'function') buildTOC();
}

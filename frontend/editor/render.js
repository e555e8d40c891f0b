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

// The text's top-level block tokens, lexed in pieces; their inline text is still queued in the lexer.
function lexMarkdownBlocks(text) {
  const src = text.replace(/\r\n|\r/g, '\n');
  const lexer = markdownLexer({ ...marked.defaults });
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
  return { lexer, tokens };
}

// ---- Blocks ----
// The document's HTML is the HTML of its top-level blocks one after another: one block per top-level
// token, except that the parser joins a run of text tokens into one paragraph. A block's HTML follows
// from its source text, the link reference definitions and the lexer's state for raw HTML (inside a
// link or a raw block, which raw tags in one block leave set for the next), so a block whose three are
// unchanged since the last call keeps its HTML, and its inline text is not lexed again.

function topLevelBlocks(tokens) {
  const blocks = [];
  for (const token of tokens) {
    const last = blocks[blocks.length - 1];
    if (token.type === 'text' && last?.[0].type === 'text') last.push(token); else blocks.push([token]);
  }
  return blocks;
}

// Every token list below `value`, mapped to `index`.
function collectTokenLists(value, owners, index) {
  if (Array.isArray(value)) owners.set(value, index);
  for (const key in value) {
    const inner = value[key];
    if (inner && typeof inner === 'object') collectTokenLists(inner, owners, index);
  }
}

// The lexer's queued inline texts of each block, in document order; null when one belongs to none.
function queuedInlineTexts(lexer, blocks) {
  const owners = new Map();
  blocks.forEach((block, index) => collectTokenLists(block, owners, index));
  const queued = blocks.map(() => []);
  for (const entry of lexer.inlineQueue) {
    if (!owners.has(entry.tokens)) return null;
    queued[owners.get(entry.tokens)].push(entry);
  }
  return queued;
}

const rawHtmlState = (lexer) => [lexer.state.inLink, lexer.state.inRawBlock].join(' ');

function setRawHtmlState(lexer, state) {
  const [inLink, inRawBlock] = state.split(' ');
  lexer.state.inLink = inLink === 'true';
  lexer.state.inRawBlock = inRawBlock === 'true';
}

// The blocks of the last call by their source: { before, after, html }, with the raw-HTML states.
let renderedMarkdownBlocks = { links: '', bySource: new Map() };

// The HTML of each top-level block of marked.parse(text), in order, leaving out blocks without any.
function markdownBlocks(text) {
  const { lexer, tokens } = lexMarkdownBlocks(text);
  const blocks = topLevelBlocks(tokens);
  const queued = queuedInlineTexts(lexer, blocks);
  const links = JSON.stringify(lexer.tokens.links);
  const known = queued && links === renderedMarkdownBlocks.links ? renderedMarkdownBlocks.bySource : new Map();
  const parser = new marked.Parser(lexer.options);
  const bySource = new Map();
  const htmls = [];
  blocks.forEach((block, index) => {
    const source = block.map((token) => token.type + '\n' + token.raw).join('\n');
    const before = rawHtmlState(lexer);
    let rendered = known.get(source);
    if (rendered?.before === before) {
      setRawHtmlState(lexer, rendered.after);
    } else {
      for (const entry of queued ? queued[index] : lexer.inlineQueue.splice(0)) lexer.inlineTokens(entry.src, entry.tokens);
      rendered = { before, after: rawHtmlState(lexer), html: parser.parse(block) };
    }
    bySource.set(source, rendered);
    if (rendered.html) htmls.push(rendered.html);
  });
  renderedMarkdownBlocks = { links, bySource };
  return htmls;
}

// The HTML of marked.parse(text), made with the library's configuration.
function markdownToHtml(text) {
  return markdownBlocks(text).join('');
}

// ---- Highlighting ----
// The code blocks highlighted by the last render, by what the highlighter reads of a block: its markup
// (language class, attributes, text) and the classes of the element around it. A block that comes back
// unchanged gets a copy of its highlighted markup instead of being highlighted again.
let highlightedCodeBlocks = new Map();

// Highlights the code blocks among `nodes`, the preview's new blocks.
function highlightCodeBlocks(nodes) {
  const highlighted = new Map();
  for (const block of elementsAmong(nodes, 'pre code')) {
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
// Only the blocks whose HTML changed are put in anew (see preview-blocks.js).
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

// Markdown to HTML with the library's configuration, lexed in pieces and kept as top-level blocks, so
// that a render after an edit lexes and renders again only what the edit touched.

// ---- Cuts ----
// The library's block rules are anchored regular expressions run on all the text that is left at
// every block start; some engines (JavaScriptCore) pay for each run in proportion to that text, so one
// pass over a long document grows with the square of its length. The text is therefore lexed in pieces
// of about MARKDOWN_PIECE_LENGTH characters, each on its own, and the link reference definitions of
// all pieces are then shared in document order for the inline text: the HTML is that of marked.parse
// of the whole text. A piece ends only where every block of the whole text ends too: after an empty line, before a
// line that starts with a character that cannot continue a block across it (not white space, which
// would continue a list item or indented code, and not a list marker, which would continue a list), and
// outside any link reference definition whose label or title could run on across the empty line. A
// piece is kept only when its last block is not a fenced code or HTML block, which may have run on to
// the piece's end for want of its end; otherwise it is lexed again up to a later cut. Since a piece's
// blocks follow from its text alone, a piece of the last render's text that comes back unchanged
// between two cuts is not lexed again.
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

// Some of the library's block rules run slowly in JavaScriptCore, which runs them in its
// regular-expression interpreter at every block start; the setext-heading rule (a lazy repeated group
// with alternatives) at a cost that grows with the square of the paragraph it is tried on. Each of them
// is therefore tried only where a quick test that every match of it passes says it may match;
// everywhere else its answer is known to be no match. A setext heading's underline (`===` or `---`)
// comes before the block's first empty line: the text the rule may take in before the underline ends
// at a line break followed by white space and a line break.
const SETEXT_UNDERLINE_OR_EMPTY_LINE = /\n(?: {0,3}(?:=+|-+) *(?:\n|$)|\s*?\n)/;
const TABLE_DELIMITER_ROW_SECOND = /^ *[^\n ].*\n {0,3}[|:-][|: -]*(?:\n|$)/;
const THEMATIC_BREAK_START = /^ {0,3}[-_*]/;
const BLOCK_QUOTE_START = /^ {0,3}>/;

const BLOCK_RULE_TESTS = {
  lheading: (src) => {
    const next = SETEXT_UNDERLINE_OR_EMPTY_LINE.exec(src);
    return next !== null && /[=-]/.test(next[0]);
  },
  table: (src) => TABLE_DELIMITER_ROW_SECOND.test(src),
  hr: (src) => THEMATIC_BREAK_START.test(src),
  blockquote: (src) => BLOCK_QUOTE_START.test(src),
};

function guardedRule(rule, mayMatch) {
  return {
    exec: (src) => (mayMatch(src) ? rule.exec(src) : null),
    test: (src) => mayMatch(src) && rule.test(src),
  };
}

// A lexer with the library's configuration whose slow block rules are guarded as above.
function markdownLexer(options) {
  const lexer = new marked.Lexer(options);
  const { block, inline } = lexer.tokenizer.rules;
  const guardedBlock = Object.create(block);
  for (const [name, mayMatch] of Object.entries(BLOCK_RULE_TESTS)) guardedBlock[name] = guardedRule(block[name], mayMatch);
  lexer.tokenizer.rules = { block: guardedBlock, inline };
  return lexer;
}

// ---- Pieces ----

// A piece's top-level blocks: one per top-level token, except that the parser joins a run of text
// tokens into one paragraph.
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

// The lexer's queued inline texts of each block, in document order; all on the first block, with
// `mixed`, should one belong to none.
function queuedInlineTexts(lexer, blocks) {
  const owners = new Map();
  blocks.forEach((block, index) => collectTokenLists(block, owners, index));
  const queued = blocks.map(() => []);
  if (lexer.inlineQueue.some((entry) => !owners.has(entry.tokens))) {
    queued[0] = lexer.inlineQueue;
    queued.mixed = true;
    return queued;
  }
  for (const entry of lexer.inlineQueue) queued[owners.get(entry.tokens)].push(entry);
  return queued;
}

// src[start, end) lexed on its own: { length, open, links, blocks }, each block { source, tokens,
// queued, fresh } (`fresh`: its HTML is never taken from an earlier render). `open` tells that its last
// block may run on past its end; null when it may and the piece does not end the text.
function lexMarkdownPiece(src, start, end) {
  const lexer = markdownLexer({ ...marked.defaults });
  // A copy of the piece's text, not a part of the whole: the tokens and HTML kept for the next render
  // hold on to the text they come from, and a part would keep this render's whole text alive.
  const text = (' ' + src.slice(start, end)).slice(1);
  const tokens = lexer.blockTokens(text, []);
  const open = tokens.length > 0 && mayReachPieceEnd(tokens[tokens.length - 1]);
  if (open && end < src.length) return null;
  const blocks = topLevelBlocks(tokens);
  const queued = queuedInlineTexts(lexer, blocks);
  return {
    length: end - start,
    open,
    links: lexer.tokens.links,
    blocks: blocks.map((block, i) => ({
      source: block.map((token) => token.type + '\n' + token.raw).join('\n'),
      tokens: block,
      queued: queued[i],
      fresh: Boolean(queued.mixed),
    })),
  };
}

// Where the two texts start and stop differing: the lengths of their common start and common end.
function commonEnds(a, b) {
  const shorter = Math.min(a.length, b.length);
  const STEP = 4096;
  let start = 0;
  while (start + STEP <= shorter && a.slice(start, start + STEP) === b.slice(start, start + STEP)) start += STEP;
  while (start < shorter && a[start] === b[start]) start += 1;
  let end = 0;
  while (end + STEP <= shorter - start && a.slice(a.length - end - STEP, a.length - end) === b.slice(b.length - end - STEP, b.length - end)) end += STEP;
  while (end < shorter - start && a[a.length - 1 - end] === b[b.length - 1 - end]) end += 1;
  return [start, end];
}

function isCutOrEnd(cuts, offset, length) {
  return offset === 0 || offset === length || cutAtOrAfter(cuts, offset, length) === offset;
}

// The pieces of `src`, in order, each { start, piece }, reusing those of the last render's text
// (renderCache.lexed) that come back whole.
function markdownPieces(src) {
  const last = renderCache.lexed;
  const cuts = markdownPieceCuts(src);
  const [same, sameAtEnd] = commonEnds(last.src, src);
  const reusable = ({ start, piece }) => isCutOrEnd(cuts, start, src.length) && isCutOrEnd(cuts, start + piece.length, src.length)
    && (!piece.open || start + piece.length === src.length);
  const pieces = [];
  for (const old of last.pieces) {
    if (old.start + old.piece.length > same || !reusable(old)) break;
    pieces.push(old);
  }
  const shift = src.length - last.src.length;
  const later = last.pieces.filter((old) => old.start >= last.src.length - sameAtEnd)
    .map((old) => ({ start: old.start + shift, piece: old.piece }));
  let start = pieces.length > 0 ? pieces[pieces.length - 1].start + pieces[pieces.length - 1].piece.length : 0;
  let next = 0;
  while (start < src.length) {
    while (next < later.length && later[next].start < start) next += 1;
    const old = later[next];
    if (old && old.start === start && reusable(old)) {
      pieces.push(old);
      start += old.piece.length;
      continue;
    }
    let end = cutAtOrAfter(cuts, start + MARKDOWN_PIECE_LENGTH, src.length);
    if (old && old.start > start && old.start < end && isCutOrEnd(cuts, old.start, src.length)) end = old.start;
    let piece = lexMarkdownPiece(src, start, end);
    while (!piece) {
      end = cutAtOrAfter(cuts, start + 2 * (end - start), src.length);
      piece = lexMarkdownPiece(src, start, end);
    }
    pieces.push({ start, piece });
    start = end;
  }
  renderCache.lexed = { src, pieces };
  return pieces;
}

// The link reference definitions of all pieces, the first one of a label in document order.
function sharedLinks(pieces) {
  const links = Object.create(null);
  for (const { piece } of pieces) {
    for (const label in piece.links) if (!(label in links)) links[label] = piece.links[label];
  }
  return links;
}

// ---- Blocks ----
// The document's HTML is the HTML of its top-level blocks one after another. A block's HTML follows
// from its source text, the link reference definitions and the lexer's state for raw HTML (inside a
// link or a raw block, which raw tags in one block leave set for the next), so a block whose three are
// unchanged since the last call keeps its HTML, and its inline text is not lexed again: the last call's
// blocks are kept by their source in renderCache.blocks, each { before, after, html } with the raw-HTML
// states before and after it.

const rawHtmlState = (lexer) => [lexer.state.inLink, lexer.state.inRawBlock].join(' ');

function setRawHtmlState(lexer, state) {
  const [inLink, inRawBlock] = state.split(' ');
  lexer.state.inLink = inLink === 'true';
  lexer.state.inRawBlock = inRawBlock === 'true';
}

// The `index`th block of the piece `entry` ({ start, piece }), whose inline text is about to be lexed:
// a block whose inline text was lexed before has its piece lexed again, for tokens not filled yet.
function unlexedBlock(entry, index, src) {
  if (entry.piece.blocks[index].lexed) entry.piece = lexMarkdownPiece(src, entry.start, entry.start + entry.piece.length);
  const block = entry.piece.blocks[index];
  block.lexed = true;
  return block;
}

// The HTML of each top-level block of marked.parse(text), in order, leaving out blocks without any.
function markdownBlocks(text) {
  const src = text.replace(/\r\n|\r/g, '\n');
  const pieces = markdownPieces(src);
  const inline = markdownLexer({ ...marked.defaults });
  inline.tokens.links = sharedLinks(pieces);
  const links = JSON.stringify(inline.tokens.links);
  const known = links === renderCache.blocks.links ? renderCache.blocks.bySource : new Map();
  const parser = new marked.Parser(inline.options);
  const bySource = new Map();
  const htmls = [];
  for (const entry of pieces) {
    for (let index = 0; index < entry.piece.blocks.length; index += 1) {
      const { source, fresh } = entry.piece.blocks[index];
      const before = rawHtmlState(inline);
      let rendered = fresh ? undefined : known.get(source);
      if (rendered?.before === before) {
        setRawHtmlState(inline, rendered.after);
      } else {
        const block = unlexedBlock(entry, index, src);
        for (const queued of block.queued) inline.inlineTokens(queued.src, queued.tokens);
        rendered = { before, after: rawHtmlState(inline), html: parser.parse(block.tokens) };
      }
      bySource.set(source, rendered);
      if (rendered.html) htmls.push(rendered.html);
    }
  }
  renderCache.blocks = { links, bySource };
  return htmls;
}

// The HTML of marked.parse(text), made with the library's configuration.
function markdownToHtml(text) {
  return markdownBlocks(text).join('');
}

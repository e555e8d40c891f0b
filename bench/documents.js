'use strict';
// Markdown documents for the benchmarks: generated ones (headings, paragraphs, lists, task lists,
// tables, code blocks and quotes, the same for a given size on every run) and a real one, the CommonMark
// spec text repeated, also with its sections folded into `details` elements split by empty lines as
// README files do.
const fs = require('node:fs');

const SIZES = [['10 KB', 10 * 1024], ['100 KB', 100 * 1024], ['1 MB', 1024 * 1024]];

// A small deterministic generator, so every run measures the same documents.
function makeRandom(seed) {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
}

const WORDS = ('the quill moves across a page of plain text while the preview follows every line with '
  + 'headings lists tables and code written in markdown by people who like their notes tidy and their '
  + 'documents small enough to read in one sitting').split(' ');

const CODE_BLOCKS = [
  ['js', 'function total(items) {\n  return items.reduce((sum, item) => sum + item.price * item.count, 0);\n}\nconsole.log(total([{ price: 2, count: 3 }]));'],
  ['json', '{\n  "name": "quillmere",\n  "version": "1.0.0",\n  "tags": ["markdown", "editor"],\n  "private": true\n}'],
  ['python', 'def words(text):\n    """Count the words of a text."""\n    return len([w for w in text.split() if w])\n\nprint(words("a b c"))'],
  ['css', '.preview h1 {\n  font-size: 2em;\n  border-bottom: 1px solid #eaecef;\n}\n.preview code { color: #24292e; }'],
  ['bash', 'for file in notes/*.md; do\n  wc -w "$file" | sort -n\ndone'],
];

function makeDocument(targetBytes, random) {
  const pick = (list) => list[Math.floor(random() * list.length)];
  const sentence = () => {
    const words = Array.from({ length: 8 + Math.floor(random() * 12) }, () => pick(WORDS));
    words[0] = words[0][0].toUpperCase() + words[0].slice(1);
    if (random() < 0.3) words[2] = '**' + words[2] + '**';
    if (random() < 0.2) words[4] = '`' + words[4] + '`';
    return words.join(' ') + '.';
  };
  const sections = [
    () => '## ' + sentence().slice(0, 40) + '\n\n' + Array.from({ length: 3 }, sentence).join(' ') + '\n' + sentence(),
    () => Array.from({ length: 5 }, (_, i) => (random() < 0.5 ? '- ' : (i + 1) + '. ') + sentence()).join('\n'),
    () => '- [x] ' + sentence() + '\n- [ ] ' + sentence(),
    () => '| Name | Count | Note |\n|:--|--:|:-:|\n'
      + Array.from({ length: 6 }, () => `| ${pick(WORDS)} | ${Math.floor(random() * 1000)} | ${pick(WORDS)} ${pick(WORDS)} |`).join('\n'),
    () => { const [language, code] = pick(CODE_BLOCKS); return '```' + language + '\n' + code + '\n```'; },
    () => '> ' + sentence() + '\n> ' + sentence(),
  ];
  const parts = ['# Benchmark document'];
  let size = parts[0].length;
  while (size < targetBytes) {
    const part = pick(sections)();
    parts.push(part);
    size += part.length + 2;
  }
  return parts.join('\n\n') + '\n';
}

// The benchmark document of about `bytes` characters.
function benchDocument(bytes) {
  return makeDocument(bytes, makeRandom(bytes));
}

// The CommonMark spec text repeated up to about `bytes` characters, with the offset of a keystroke: the
// end of a paragraph near the middle.
function specDocument(bytes) {
  const spec = fs.readFileSync(require.resolve('commonmark-spec/spec.txt'), 'utf8');
  const text = spec.repeat(Math.ceil(bytes / spec.length)).slice(0, bytes);
  const paragraphEnd = /\n\n[A-Z][^\n]*[a-z]\.(?=\n\n)/g;
  paragraphEnd.lastIndex = Math.floor(text.length / 2);
  const found = paragraphEnd.exec(text);
  return { text, at: found.index + found[0].length };
}

const FENCE = /^(`{3,}|~{3,})/;
const SECTION_HEADING = /^#{2,3} /;
const PARAGRAPH_START = /^[A-Z]/;
const MOST_DETAILS_LENGTH = 8 * 1024;

// The document with each of its sections (from a heading of level 2 or 3 to the next, and a long one
// in parts of about MOST_DETAILS_LENGTH characters, cut before a paragraph) in a `details` element
// whose summary is the heading's text, split from the section by empty lines as README files do; `at`
// is kept where it was.
function withSplitDetails({ text, at }) {
  const lines = text.slice(0, at).split('\n').map((line) => ({ line })).concat(
    text.slice(at).split('\n').map((line, i) => ({ line, first: i === 0 })));
  let fence = ''; // the open fence's marks
  let openedAt = -1;
  let summary = '';
  let result = '';
  let newAt = 0;
  lines.forEach(({ line, first }, i) => {
    if (first) {
      newAt = result.length - 1;
      result = result.slice(0, -1);
    }
    const heading = !fence && SECTION_HEADING.test(line);
    const longPart = !fence && openedAt >= 0 && result.length - openedAt > MOST_DETAILS_LENGTH
      && result.endsWith('\n\n') && PARAGRAPH_START.test(line);
    if (heading || longPart) {
      if (openedAt >= 0) result += '</details>\n\n';
      if (heading) summary = line.replace(/^#+ /, '');
      openedAt = result.length;
      result += `<details><summary>${summary}</summary>\n\n`;
    }
    const marks = FENCE.exec(line)?.[1];
    if (!fence && marks) fence = marks;
    else if (fence && marks && marks[0] === fence[0] && marks.length >= fence.length && !line.slice(marks.length).trim()) fence = '';
    result += line + (i < lines.length - 1 ? '\n' : '');
  });
  return { text: result + (openedAt >= 0 ? '\n\n</details>\n' : ''), at: newAt };
}

module.exports = { SIZES, benchDocument, specDocument, withSplitDetails };

'use strict';
// Benchmark of the live preview: in headless Chromium, for generated documents of about 10 KB, 100 KB
// and 1 MB, times render() against marked.parse alone and against marked.parse plus highlighting
// alone, in the same page and interleaved, and prints the medians and their ratios. Not a test.
//
// Usage: node bench/render/run.js [runs]      (QUILLMERE_SITE selects the site folder, as for the tests)
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launch, routeSite, PAGE_URL, SITE_DIR } = require('../../tests/browser/harness');

const SIZES = [['10 KB', 10 * 1024], ['100 KB', 100 * 1024], ['1 MB', 1024 * 1024]];
const RUNS = Number(process.argv[2]) || 7;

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

// Runs in the page: the median of each measurement over `runs` interleaved rounds, after a warm-up.
async function measureInPage(text, runs) {
  const time = (action) => { const start = performance.now(); action(); return performance.now() - start; };
  const highlight = () => preview.querySelectorAll('pre code').forEach((block) => hljs.highlightElement(block));
  const rounds = { parse: [], parseHighlight: [], render: [] };
  editor.value = text;
  for (let round = 0; round <= runs; round += 1) {
    const parse = time(() => marked.parse(text));
    const parseHighlight = time(() => { preview.innerHTML = marked.parse(text); highlight(); });
    const rendered = time(() => render());
    if (round === 0) continue;
    rounds.parse.push(parse);
    rounds.parseHighlight.push(parseHighlight);
    rounds.render.push(rendered);
  }
  const median = (values) => { const sorted = [...values].sort((a, b) => a - b); return sorted[Math.floor(sorted.length / 2)]; };
  return { parse: median(rounds.parse), parseHighlight: median(rounds.parseHighlight), render: median(rounds.render) };
}

async function main() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-bench-'));
  const context = await launch(userDataDir);
  try {
    await routeSite(context);
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(PAGE_URL, { waitUntil: 'load', timeout: 30000 });
    console.log(`render() benchmark, site ${SITE_DIR}, median of ${RUNS} runs`);
    console.log('document  bytes     parse ms  parse+hl ms  render ms  render/parse  render/(parse+hl)');
    for (const [label, bytes] of SIZES) {
      const text = makeDocument(bytes, makeRandom(bytes));
      const runs = bytes > 500000 ? Math.max(3, Math.ceil(RUNS / 2)) : RUNS;
      const m = await page.evaluate(`(${measureInPage.toString()})(${JSON.stringify(text)}, ${runs})`);
      console.log([
        label.padEnd(8), String(text.length).padEnd(9), m.parse.toFixed(2).padStart(8),
        m.parseHighlight.toFixed(2).padStart(12), m.render.toFixed(2).padStart(10),
        (m.render / m.parse).toFixed(2).padStart(13), (m.render / m.parseHighlight).toFixed(2).padStart(18),
      ].join(' '));
    }
  } finally {
    await context.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

'use strict';
// Typing benchmark, not a test: keystroke to next paint in the real page, for generated documents of
// about 10 KB, 100 KB, 321 KB (the size of a long real document) and 1 MB and for the CommonMark spec
// text repeated to 1 MB, also with its sections in `details` elements split by empty lines, beside the
// floor design (an input handler that only sets the preview from marked.parse and highlights every
// code block) in the same page. Each key is typed with the editing command "insertText", which raises
// the input event as a key press does, at the end of the text or, in the CommonMark documents, at the end of
// a paragraph near the middle, and is timed until the first timer after the next animation frame. Then
// keys are typed one every 120 ms and the median lag of their paints behind their due times tells
// whether the preview keeps up. Headless Chromium and WebKitGTK run round by round, one after the
// other in each round, and ratios are taken within a round. In WebKitGTK the floor is timed up to
// 321 KB only: marked.parse of the whole megabyte takes minutes there.
//
// Usage: node bench/typing/run.js [rounds]      (QUILLMERE_SITE selects the site folder, as for the tests)
const { SIZES, benchDocument, specDocument, withSplitDetails } = require('../documents');
const { openEngines, pageCall, documentsScript, median } = require('../engines');

const ROUNDS = Number(process.argv[2]) || 3;
const KEYS_PER_ROUND = 3;
const KEY_INTERVAL_MS = 120;

// Runs in the page: { single, paced } medians in ms for `keys` keys typed into the named document at
// `at` (its end when null), with the page's own input handling or, with `floor`, the floor design's.
async function measureTyping(name, at, keys, floor, interval) {
  const text = window.benchDocuments[name];
  const nextPaint = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const median = (values) => { const sorted = [...values].sort((a, b) => a - b); return sorted[Math.floor(sorted.length / 2)]; };
  const floorInput = (event) => {
    event.stopImmediatePropagation();
    preview.innerHTML = marked.parse(editor.value);
    preview.querySelectorAll('pre code').forEach((block) => hljs.highlightElement(block));
  };
  editor.value = text;
  render();
  editor.focus();
  const offset = at ?? text.length;
  editor.setSelectionRange(offset, offset);
  if (floor) document.addEventListener('input', floorInput, true);
  try {
    await nextPaint();
    const single = [];
    for (let key = 0; key < keys; key += 1) {
      const start = performance.now();
      document.execCommand('insertText', false, 'a');
      await nextPaint();
      single.push(performance.now() - start);
    }
    const lags = await new Promise((resolve) => {
      const paced = [];
      const begin = performance.now();
      let typed = 0;
      const typeNext = () => {
        const due = begin + typed * interval;
        typed += 1;
        document.execCommand('insertText', false, 'b');
        nextPaint().then(() => {
          paced.push(performance.now() - due);
          if (paced.length === keys) resolve(paced);
        });
        if (typed < keys) setTimeout(typeNext, Math.max(0, begin + typed * interval - performance.now()));
      };
      typeNext();
    });
    return { single: median(single), paced: median(lags) };
  } finally {
    if (floor) {
      document.removeEventListener('input', floorInput, true);
      renderCache.forget(); // the floor design wrote the preview itself
    }
  }
}

function benchDocuments() {
  const sizes = [...SIZES.slice(0, 2), ['321 KB', 321 * 1024], ...SIZES.slice(2)];
  const generated = sizes.map(([label, bytes]) => ({ name: label, text: benchDocument(bytes), at: null, big: bytes > 500000 }));
  const spec = specDocument(1024 * 1024);
  return [...generated,
    { name: 'spec 1 MB', ...spec, big: true },
    { name: 'spec+det', ...withSplitDetails(spec), big: true, plain: 'spec 1 MB' }];
}

const ms = (value) => (value ? value.toFixed(1) : '-').padStart(9);
const ratio = (value) => (value ? value.toFixed(2) : '-').padStart(7);
const ratioOf = (rounds, a, b) => median(rounds.map((round) => (a(round) && b(round) ? a(round) / b(round) : null)));

async function main() {
  const documents = benchDocuments();
  const engines = await openEngines();
  const rounds = new Map(documents.map((entry) => [entry.name, []]));
  try {
    await Promise.all([engines.chromium.run(documentsScript(documents)), engines.webkit.run(documentsScript(documents))]);
    for (let round = 0; round < ROUNDS; round += 1) {
      for (const entry of documents) {
        const measure = (engine, floor) => (floor && engine === engines.webkit && entry.big ? null
          : engine.run(pageCall(measureTyping, entry.name, entry.at, KEYS_PER_ROUND, floor, KEY_INTERVAL_MS)));
        const chromium = { page: await measure(engines.chromium, false), floor: await measure(engines.chromium, true) };
        const webkit = { page: await measure(engines.webkit, false), floor: (await measure(engines.webkit, true)) || {} };
        rounds.get(entry.name).push({ chromium, webkit });
      }
    }
  } finally {
    await engines.close();
  }
  console.log(`Typing benchmark, medians of ${ROUNDS} rounds of ${KEYS_PER_ROUND} keys, both engines in each round; keystroke to`);
  console.log(`next paint and, typing one key every ${KEY_INTERVAL_MS} ms, the lag of the paint behind the key's due time; times in ms`);
  console.log('          |                 Chromium                         |                 WebKitGTK');
  console.log('document  |  floor key   page key  page/fl  floor lag  page lag |  floor key   page key  page/fl  page lag  key/Chr');
  for (const entry of documents) {
    const of = rounds.get(entry.name);
    const at = (engine, design, key) => (round) => round[engine][design][key];
    console.log([
      entry.name.padEnd(9), '|', ms(median(of.map(at('chromium', 'floor', 'single')))).padStart(10),
      ms(median(of.map(at('chromium', 'page', 'single')))).padStart(10),
      ratio(ratioOf(of, at('chromium', 'page', 'single'), at('chromium', 'floor', 'single'))),
      ms(median(of.map(at('chromium', 'floor', 'paced')))).padStart(10), ms(median(of.map(at('chromium', 'page', 'paced')))), '|',
      ms(median(of.map(at('webkit', 'floor', 'single')))).padStart(10), ms(median(of.map(at('webkit', 'page', 'single')))).padStart(10),
      ratio(ratioOf(of, at('webkit', 'page', 'single'), at('webkit', 'floor', 'single'))),
      ms(median(of.map(at('webkit', 'page', 'paced')))),
      ratio(ratioOf(of, at('webkit', 'page', 'single'), at('chromium', 'page', 'single'))).padStart(8),
    ].join(' '));
  }
  for (const entry of documents.filter((candidate) => candidate.plain)) {
    const of = rounds.get(entry.name);
    const plain = rounds.get(entry.plain);
    const against = (engine) => median(of.map((round, i) => round[engine].page.single / plain[i][engine].page.single));
    console.log(`${entry.name} against ${entry.plain}, key: Chromium ${against('chromium').toFixed(2)} ×, WebKitGTK ${against('webkit').toFixed(2)} ×`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

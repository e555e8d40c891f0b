'use strict';
// Benchmark of the live preview, not a test. For generated documents of about 10 KB, 100 KB and 1 MB,
// the CommonMark spec text repeated to 1 MB and the same with its sections in `details` elements split
// by empty lines, it times, in the same page and interleaved, the floor (marked.parse, the preview's
// content set from it and every code block highlighted) against render(): once with nothing reused
// from an earlier render ("cold", every cache forgotten) and once after a one-character edit ("typed",
// at the end of the text or, in the CommonMark documents, at the end of the same paragraph near the middle).
// Headless Chromium and WebKitGTK run round by round, one after the other in each round, and every
// ratio is taken within a round, then the median of the rounds is shown. In WebKitGTK the floor is
// timed up to 100 KB only: marked.parse of the whole megabyte takes minutes there.
//
// Usage: node bench/render/run.js [rounds]      (QUILLMERE_SITE selects the site folder, as for the tests)
const { SIZES, benchDocument, specDocument, withSplitDetails } = require('../documents');
const { openEngines, pageCall, documentsScript, median } = require('../engines');

const ROUNDS = Number(process.argv[2]) || 5;

// Runs in the page: one round's { floor, cold, typed } in ms for the named document; the floor is left
// out (null) where `withFloor` is false.
async function measureRound(name, at, round, withFloor) {
  const text = window.benchDocuments[name];
  // Each measurement starts in a task of its own after a pause, as a render does after a key press, so
  // that the garbage of the one before it has been collected (a long task slows the parser down).
  const settle = () => new Promise((resolve) => setTimeout(resolve, 40));
  const time = async (action) => { await settle(); const start = performance.now(); action(); return performance.now() - start; };
  const floor = () => {
    preview.innerHTML = marked.parse(editor.value);
    preview.querySelectorAll('pre code').forEach((block) => hljs.highlightElement(block));
  };
  editor.value = text;
  const floorTime = withFloor ? await time(floor) : null;
  renderCache.forget();
  const cold = await time(render);
  const offset = at ?? text.length;
  editor.value = text.slice(0, offset) + (round % 2 ? 'x' : 'y') + text.slice(offset);
  const typed = await time(render);
  return { floor: floorTime, cold, typed };
}

function benchDocuments() {
  const generated = SIZES.map(([label, bytes]) => ({ name: label, text: benchDocument(bytes), at: null, big: bytes > 500000 }));
  const spec = specDocument(1024 * 1024);
  const details = withSplitDetails(spec);
  return [...generated,
    { name: 'spec 1 MB', ...spec, big: true },
    { name: 'spec+det', ...details, big: true, plain: 'spec 1 MB' }];
}

const ms = (value) => (value ? value.toFixed(1) : '-').padStart(8);
const ratio = (value) => (value ? value.toFixed(2) : '-').padStart(8);
const ratioOf = (rounds, a, b) => median(rounds.map((round) => (a(round) && b(round) ? a(round) / b(round) : null)));

async function main() {
  const documents = benchDocuments();
  const engines = await openEngines();
  const rounds = new Map(documents.map((entry) => [entry.name, []]));
  try {
    await Promise.all([engines.chromium.run(documentsScript(documents)), engines.webkit.run(documentsScript(documents))]);
    // Round 0 warms both pages up and is not counted.
    for (let round = 0; round <= ROUNDS; round += 1) {
      for (const entry of documents) {
        const chromium = await engines.chromium.run(pageCall(measureRound, entry.name, entry.at, round, true));
        const webkit = await engines.webkit.run(pageCall(measureRound, entry.name, entry.at, round, !entry.big));
        if (round > 0) rounds.get(entry.name).push({ chromium, webkit });
      }
    }
  } finally {
    await engines.close();
  }
  console.log(`render() benchmark, medians of ${ROUNDS} rounds, both engines in each round; times in ms, ratios within a round`);
  console.log('          |           Chromium                          |                    WebKitGTK');
  console.log('document  |   floor     cold    typed  cold/fl typed/fl |   floor     cold    typed  cold/fl typed/Chr cold/Chr');
  for (const entry of documents) {
    const of = rounds.get(entry.name);
    const c = (key) => (round) => round.chromium[key];
    const w = (key) => (round) => round.webkit[key];
    console.log([
      entry.name.padEnd(9), '|', ms(median(of.map(c('floor')))), ms(median(of.map(c('cold')))), ms(median(of.map(c('typed')))),
      ratio(ratioOf(of, c('cold'), c('floor'))), ratio(ratioOf(of, c('typed'), c('floor'))), '|',
      ms(median(of.map(w('floor')))), ms(median(of.map(w('cold')))), ms(median(of.map(w('typed')))),
      ratio(ratioOf(of, w('cold'), w('floor'))), ratio(ratioOf(of, w('typed'), c('typed'))).padStart(9),
      ratio(ratioOf(of, w('cold'), c('cold'))),
    ].join(' '));
  }
  // Split details against the same text without them, keystroke for keystroke, round by round.
  for (const entry of documents.filter((candidate) => candidate.plain)) {
    const of = rounds.get(entry.name);
    const plain = rounds.get(entry.plain);
    const against = (engine) => median(of.map((round, i) => round[engine].typed / plain[i][engine].typed));
    console.log(`${entry.name} against ${entry.plain}, typed: Chromium ${against('chromium').toFixed(2)} ×, WebKitGTK ${against('webkit').toFixed(2)} ×`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

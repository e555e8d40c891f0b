'use strict';
// Benchmark of the live preview, not a test. For generated documents of about 10 KB, 100 KB and 1 MB it
// times, in the same page and interleaved, the floor (marked.parse, the preview's content set from it
// and every code block highlighted) against render(): once with nothing reused from an earlier render
// ("cold") and once after a one-character edit ("typed"). It runs in headless Chromium and in WebKitGTK
// one after the other and prints the medians and their ratios. In WebKitGTK the floor is timed up to
// 100 KB only: marked.parse of the whole megabyte takes minutes there.
//
// Usage: node bench/render/run.js [runs]      (QUILLMERE_SITE selects the site folder, as for the tests)
const { SIZES, benchDocument } = require('../documents');
const { runInChromium, runInWebKit, pageCall } = require('../engines');

const RUNS = Number(process.argv[2]) || 7;

// Runs in the page: the median of each measurement over `runs` interleaved rounds, after a warm-up.
async function measureRender(text, runs, withFloor) {
  // Each measurement starts in a task of its own after a pause, as a render does after a key press, so
  // that the garbage of the one before it has been collected (a long task slows the parser down).
  const settle = () => new Promise((resolve) => setTimeout(resolve, 40));
  const time = async (action) => { await settle(); const start = performance.now(); action(); return performance.now() - start; };
  const floor = () => {
    preview.innerHTML = marked.parse(editor.value);
    preview.querySelectorAll('pre code').forEach((block) => hljs.highlightElement(block));
  };
  const rounds = { floor: [], cold: [], typed: [] };
  for (let round = 0; round <= runs; round += 1) {
    editor.value = text;
    const floorTime = withFloor ? await time(floor) : 0;
    highlightedCodeBlocks = new Map();
    shownPreviewBlocks = null;
    renderedMarkdownBlocks = { links: '', bySource: new Map() };
    lexedMarkdown = { src: '', pieces: [] };
    const cold = await time(render);
    editor.value = text + (round % 2 ? 'x' : 'y');
    const typed = await time(render);
    if (round === 0) continue;
    rounds.floor.push(floorTime);
    rounds.cold.push(cold);
    rounds.typed.push(typed);
  }
  const median = (values) => { const sorted = [...values].sort((a, b) => a - b); return sorted[Math.floor(sorted.length / 2)]; };
  return { floor: median(rounds.floor), cold: median(rounds.cold), typed: median(rounds.typed) };
}

function scriptsFor(engine) {
  return SIZES.map(([, bytes]) => {
    const big = bytes > 500000;
    const runs = engine === 'webkit' ? (big ? 1 : 3) : (big ? Math.max(3, Math.ceil(RUNS / 2)) : RUNS);
    return pageCall(measureRender, benchDocument(bytes), runs, engine === 'chromium' || !big);
  });
}

const ms = (value) => (value ? value.toFixed(1) : '-').padStart(9);
const ratio = (a, b) => (a && b ? (a / b).toFixed(2) : '-').padStart(7);

async function main() {
  const chromium = await runInChromium(scriptsFor('chromium'));
  const webkit = await runInWebKit(scriptsFor('webkit'), { timeoutSeconds: 1800 });
  console.log(`render() benchmark, median of ${RUNS} runs (WebKitGTK: 3, 1 at 1 MB); times in ms`);
  console.log('          |          Chromium                          |                WebKitGTK');
  console.log('document  |    floor     cold   typed  cold/fl typed/fl |    floor     cold    typed  cold/fl  typed/Chr  typed/prev size');
  SIZES.forEach(([label], i) => {
    const c = chromium[i];
    const w = webkit[i];
    const previous = i > 0 ? webkit[i - 1].typed : 0;
    console.log([
      label.padEnd(8), '|', ms(c.floor), ms(c.cold), ms(c.typed), ratio(c.cold, c.floor), ratio(c.typed, c.floor), '|',
      ms(w.floor), ms(w.cold), ms(w.typed), ratio(w.cold, w.floor), ratio(w.typed, c.typed).padStart(10),
      ratio(w.typed, previous).padStart(11),
    ].join(' '));
  });
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

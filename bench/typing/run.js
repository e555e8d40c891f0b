'use strict';
// Typing benchmark, not a test: keystroke to next paint in the real page, for generated documents of
// about 10 KB, 100 KB, 321 KB (the size of a long real document) and 1 MB, beside the floor design (an input handler that only sets the preview from
// marked.parse and highlights every code block) in the same page. Each key is typed at the end of the
// text with the editing command "insertText", which raises the input event as a key press does, and is
// timed until the first timer after the next animation frame. Then keys are typed one every 120 ms and
// the median lag of their paints behind their due times tells whether the preview keeps up. It runs in
// headless Chromium and in WebKitGTK one after the other. In WebKitGTK the floor is timed up to 100 KB
// only: marked.parse of the whole megabyte takes minutes there.
//
// Usage: node bench/typing/run.js [keys]      (QUILLMERE_SITE selects the site folder, as for the tests)
const { SIZES, benchDocument } = require('../documents');
const { runInChromium, runInWebKit, pageCall } = require('../engines');

const KEYS = Number(process.argv[2]) || 9;
const KEY_INTERVAL_MS = 120;
const TYPING_SIZES = [...SIZES.slice(0, 2), ['321 KB', 321 * 1024], ...SIZES.slice(2)];

// Runs in the page: { single, paced } medians in ms for `keys` keys, with the page's own input handling
// or, with `floor`, the floor design's.
async function measureTyping(text, keys, floor, interval) {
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
  editor.setSelectionRange(text.length, text.length);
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
      shownPreviewBlocks = null; // the floor design wrote the preview itself
    }
  }
}

function scriptsFor(engine) {
  const scripts = [];
  for (const [, bytes] of TYPING_SIZES) {
    const big = bytes > 500000;
    const keys = big ? Math.min(KEYS, 5) : KEYS;
    const text = benchDocument(bytes);
    scripts.push(pageCall(measureTyping, text, keys, false, KEY_INTERVAL_MS));
    scripts.push(engine === 'webkit' && big ? 'return null;' : pageCall(measureTyping, text, keys, true, KEY_INTERVAL_MS));
  }
  return scripts;
}

const ms = (value) => (value ? value.toFixed(1) : '-').padStart(9);
const ratio = (a, b) => (a && b ? (a / b).toFixed(2) : '-').padStart(7);

async function main() {
  const chromium = await runInChromium(scriptsFor('chromium'));
  const webkit = await runInWebKit(scriptsFor('webkit'), { timeoutSeconds: 1800 });
  console.log(`Typing benchmark, median of ${KEYS} keys (fewer at 1 MB); keystroke to next paint and, typing one key`);
  console.log(`every ${KEY_INTERVAL_MS} ms, the lag of the paint behind the key's due time; times in ms`);
  console.log('          |                 Chromium                         |                 WebKitGTK');
  console.log('document  |  floor key   page key  page/fl  floor lag  page lag |  floor key   page key  page/fl  page lag  key/Chr');
  TYPING_SIZES.forEach(([label], i) => {
    const [cPage, cFloor] = [chromium[2 * i], chromium[2 * i + 1]];
    const [wPage, wFloor] = [webkit[2 * i], webkit[2 * i + 1] || {}];
    console.log([
      label.padEnd(8), '|', ms(cFloor.single).padStart(10), ms(cPage.single).padStart(10), ratio(cPage.single, cFloor.single),
      ms(cFloor.paced).padStart(10), ms(cPage.paced), '|', ms(wFloor.single).padStart(10), ms(wPage.single).padStart(10),
      ratio(wPage.single, wFloor.single), ms(wPage.paced), ratio(wPage.single, cPage.single).padStart(8),
    ].join(' '));
  });
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

// The preview as a run of units, each one or more top-level blocks of the rendered document that the
// cleaner checks apart (see sanitizeDocumentBlocks): one block, or the blocks an element opened in one
// and closed in a later one spans. A render puts in anew only the units whose blocks' HTML changed since
// the last one, found from both ends (which covers typing, pasting and cutting in one place); the others
// keep their elements, already cleaned, highlighted and laid out, and a `details` the reader opened
// stays open. A unit put in anew keeps the reader's open or closed `details` too, matched by their
// order in the unit, except where the document's own `open` attribute of one changed. Where the
// cleaner cannot check the new blocks apart, the preview is set from the whole document as before.
//
// Only this module writes the preview: the units it keeps in renderCache.shownUnits ({ htmls, nodes,
// open, detailsOpen } each, null when the preview was last set whole; `detailsOpen` the document's own
// `open` attributes of the unit's `details` in order) are what the preview holds. Whatever else writes
// it must call renderCache.forget() afterwards.

// The elements among `nodes` and below them that match `selector`.
function elementsAmong(nodes, selector) {
  const found = [];
  for (const node of nodes) {
    if (node.nodeType !== Node.ELEMENT_NODE) continue;
    if (node.matches(selector)) found.push(node);
    for (const inner of node.querySelectorAll(selector)) found.push(inner);
  }
  return found;
}

function showWholePreview(htmls) {
  preview.replaceChildren(sanitizeDocumentFragment(htmls.join('')));
  renderCache.shownUnits = null;
  return [...preview.childNodes];
}

// Shows a message instead of a document.
function showPreviewFailure(html) {
  preview.innerHTML = html;
  renderCache.shownUnits = null;
}

const sameBlocks = (unit, htmls, at) => unit.htmls.every((html, i) => htmls[at + i] === html);

// How many units at the start and then at the end of the shown ones have their blocks in `htmls`
// unchanged. An open unit stays only where it still ends the document.
function unchangedUnits(shown, htmls) {
  let first = 0;
  let at = 0;
  while (first < shown.length && sameBlocks(shown[first], htmls, at)
    && (!shown[first].open || at + shown[first].htmls.length === htmls.length)) {
    at += shown[first].htmls.length;
    first += 1;
  }
  let last = 0;
  let end = htmls.length;
  while (last < shown.length - first) {
    const unit = shown[shown.length - 1 - last];
    if (end - unit.htmls.length < at || !sameBlocks(unit, htmls, end - unit.htmls.length)) break;
    end -= unit.htmls.length;
    last += 1;
  }
  return [first, last];
}

const blockCount = (units) => units.reduce((count, unit) => count + unit.htmls.length, 0);
const isText = (node) => node?.nodeType === Node.TEXT_NODE;
const firstNodeOf = (units) => units.find((unit) => unit.nodes.length > 0)?.nodes[0] ?? null;
const lastNodeOf = (units) => units.findLast((unit) => unit.nodes.length > 0)?.nodes.at(-1) ?? null;

// The units of `htmls` between the first `first` and the last `last` shown ones, checked: { first,
// last, units, open } with the counts of shown units that stay, or undefined where the blocks cannot be
// checked apart. The run takes in the shown units next to it where it needs them: where it leaves the
// parser in another state, where it would start the document with nothing in it, and where text would
// meet text across its ends (the document's own parse keeps that as one text node).
function checkedUnits(shown, htmls, first, last) {
  // Each time the run takes in units, it takes in twice as many as the time before.
  const grown = { before: 1, after: 1 };
  const takeBefore = () => { first = Math.max(0, first - grown.before); grown.before *= 2; };
  const takeAfter = () => { last = Math.max(0, last - grown.after); grown.after *= 2; };
  for (;;) {
    if (first === 0 && last > 0 && blockCount(shown.slice(shown.length - last)) === htmls.length) last -= 1;
    const kept = shown.slice(shown.length - last);
    const start = blockCount(shown.slice(0, first));
    const changed = htmls.slice(start, htmls.length - blockCount(kept));
    const checked = changed.length > 0 ? sanitizeDocumentBlocks(changed, first === 0, last === 0) : { units: [], open: false };
    if (checked === undefined) return undefined;
    if (checked === null) {
      takeAfter();
      continue;
    }
    const before = lastNodeOf(shown.slice(0, first));
    const added = lastNodeOf(checked.units) ?? before;
    if (isText(before) && isText(firstNodeOf(checked.units) ?? firstNodeOf(kept))) takeBefore();
    else if (isText(added) && isText(firstNodeOf(kept))) takeAfter();
    else return { first, last, start, changed, ...checked };
  }
}

// The shown units put in anew paired with the units that take their place: in order where their
// numbers agree, otherwise those whose first block is unchanged from the start of the run and those
// whose last block is unchanged from its end.
function replacedUnitPairs(removed, added) {
  if (removed.length === added.length) return removed.map((unit, i) => [unit, added[i]]);
  const most = Math.min(removed.length, added.length);
  let front = 0;
  while (front < most && removed[front].htmls[0] === added[front].htmls[0]) front += 1;
  let back = 0;
  while (back < most - front && removed.at(-1 - back).htmls.at(-1) === added.at(-1 - back).htmls.at(-1)) back += 1;
  const pairs = removed.slice(0, front).map((unit, i) => [unit, added[i]]);
  for (let i = 1; i <= back; i += 1) pairs.push([removed.at(-i), added.at(-i)]);
  return pairs;
}

// Opens or closes the new units' `details` as the reader left those they replace.
function keepReaderDetails(removed, added) {
  for (const [old, unit] of replacedUnitPairs(removed, added)) {
    if (old.detailsOpen.length === 0) continue;
    const oldDetails = elementsAmong(old.nodes, 'details');
    elementsAmong(unit.nodes, 'details').forEach((element, i) => {
      if (i < oldDetails.length && old.detailsOpen[i] === unit.detailsOpen[i]) element.open = oldDetails[i].open;
    });
  }
}

// Shows the document made of the blocks' HTML; answers the nodes it put into the preview.
function showPreviewBlocks(htmls) {
  const shown = renderCache.shownUnits || [];
  const checked = checkedUnits(shown, htmls, ...unchangedUnits(shown, htmls));
  if (!checked) return showWholePreview(htmls);
  const { first, last, changed, units, open } = checked;
  if (!renderCache.shownUnits) preview.replaceChildren();
  const kept = shown.slice(shown.length - last);
  const before = firstNodeOf(kept);
  const removed = shown.slice(first, shown.length - last);
  for (const unit of removed) unit.nodes.forEach((node) => node.remove());
  let at = 0;
  const added = units.map((unit, i) => ({
    htmls: changed.slice(at, (at += unit.size)),
    nodes: unit.nodes,
    open: open && i === units.length - 1,
    detailsOpen: elementsAmong(unit.nodes, 'details').map((element) => element.hasAttribute('open')),
  }));
  keepReaderDetails(removed, added);
  const nodes = added.flatMap((unit) => unit.nodes);
  const fragment = document.createDocumentFragment();
  for (const node of nodes) fragment.appendChild(node);
  preview.insertBefore(fragment, before);
  renderCache.shownUnits = [...shown.slice(0, first), ...added, ...kept];
  return nodes;
}

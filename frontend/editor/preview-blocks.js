// The preview as a run of blocks, one for each top-level block of the rendered document. A render puts
// in anew only the blocks whose HTML changed since the last one, found from both ends (which covers
// typing, pasting and cutting in one place); the others keep their elements, already cleaned,
// highlighted and laid out. Where the cleaner cannot check the new blocks apart, the preview is set
// from the whole document as before.

// { html, nodes } of each block shown, in order; null when the preview was last set whole.
let shownPreviewBlocks = null;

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
  shownPreviewBlocks = null;
  return [...preview.childNodes];
}

// Shows a message instead of a document.
function showPreviewFailure(html) {
  preview.innerHTML = html;
  shownPreviewBlocks = null;
}

// How many blocks at the start and then at the end of `htmls` are shown already.
function unchangedEnds(shown, htmls) {
  let start = 0;
  while (start < shown.length && start < htmls.length && shown[start].html === htmls[start]) start += 1;
  let end = 0;
  while (end < shown.length - start && end < htmls.length - start
    && shown[shown.length - 1 - end].html === htmls[htmls.length - 1 - end]) end += 1;
  return [start, end];
}

// Shows the document made of the blocks' HTML; answers the nodes it put into the preview.
function showPreviewBlocks(htmls) {
  const shown = shownPreviewBlocks || [];
  const [start, end] = unchangedEnds(shown, htmls);
  const changed = htmls.slice(start, htmls.length - end);
  const checked = sanitizeDocumentBlocks(changed, start === 0);
  if (!checked) return showWholePreview(htmls);
  if (!shownPreviewBlocks) preview.replaceChildren();
  const kept = shown.slice(shown.length - end);
  const before = kept.find((block) => block.nodes.length > 0)?.nodes[0] ?? null;
  for (const block of shown.slice(start, shown.length - end)) block.nodes.forEach((node) => node.remove());
  const added = checked.map((nodes, i) => ({ html: changed[i], nodes }));
  const nodes = added.flatMap((block) => block.nodes);
  const fragment = document.createDocumentFragment();
  for (const node of nodes) fragment.appendChild(node);
  preview.insertBefore(fragment, before);
  shownPreviewBlocks = [...shown.slice(0, start), ...added, ...kept];
  return nodes;
}

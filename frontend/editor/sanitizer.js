// Document cleaner: a document's HTML without anything that can run as script, for the preview and
// the print and export document.

// Elements removed with everything inside them: scripts (also inside SVG), nested documents, the SVG
// animations that can write an address into their parent, and base elements, which act on the page
// without a click once inserted: a base address redirects the page's own requests. Meta elements with
// http-equiv go for the same reason (a refresh navigates the window away and loses every tab).
const REMOVED_DOCUMENT_ELEMENTS = new Set(['script', 'iframe', 'frame', 'object', 'embed', 'animate', 'set', 'base']);
const ADDRESS_ATTRIBUTES = new Set(['href', 'xlink:href', 'src', 'action', 'formaction']);

// The document's markup may shadow element properties (a form with an input named "attributes" or
// "remove"), so the cleaner calls the DOM through the prototypes, never through the element.
const domLocalName = Object.getOwnPropertyDescriptor(Element.prototype, 'localName').get;
const domNamespace = Object.getOwnPropertyDescriptor(Element.prototype, 'namespaceURI').get;
const domAttributeNames = Element.prototype.getAttributeNames;
const domGetAttribute = Element.prototype.getAttribute;
const domHasAttribute = Element.prototype.hasAttribute;
const domRemoveAttribute = Element.prototype.removeAttribute;
const domRemoveElement = Element.prototype.remove;
const domInnerHtml = Object.getOwnPropertyDescriptor(Element.prototype, 'innerHTML').get;
const domTemplateContent = Object.getOwnPropertyDescriptor(HTMLTemplateElement.prototype, 'content').get;
const HTML_NAMESPACE = 'http://www.w3.org/1999/xhtml';

// Parsing into a template's content is inert: nothing in it runs, loads or fires while it is cleaned.
const documentHtmlTemplate = document.createElement('template');

const SCRIPT_SCHEMES = new Set(['javascript:', 'vbscript:']);

// The scheme the engine itself reads in an address, resolved against the page as the preview resolves
// it; null for an address it cannot read at all (such a link goes nowhere).
function resolvedScheme(value) {
  try {
    return new URL(value, document.baseURI).protocol.toLowerCase();
  } catch (error) {
    return null;
  }
}

// A script address by the text rule, or one that the engine's own URL parser reads as one (engines
// differ in which control characters they drop from inside a scheme).
function isScriptAddress(value) {
  const address = value
    .replace(/^[\s\u0000-\u001F\u007F-\u009F]+|[\s\u0000-\u001F\u007F-\u009F]+$/g, '')
    .replace(/[\t\n\r]/g, '')
    .toLowerCase();
  return address.startsWith('javascript:') || address.startsWith('vbscript:')
    || SCRIPT_SCHEMES.has(resolvedScheme(value));
}

// An element's id or name becomes a property of the page's document or window, and a control's id or
// name a property of its form: `<img name="getElementById">` would replace the method the page calls.
// Names of anything a document has are dropped, and so are names of anything a form element has on the
// elements that a form finds by name (its controls and images); a heading keeps `id="target"`, which
// its fragment links lead to. The names are judged against an empty document of their own, so what the
// preview shows at the time makes no difference. An id of the page's own markup goes too: the preview
// comes before some of those elements, so a look-up by id would find the document's element instead
// (a `<select id="print-margins">` would set the print options).
const referenceDocument = document.implementation.createHTMLDocument('');
const referenceForm = referenceDocument.createElement('form');
const PAGE_ELEMENT_IDS = new Set(Array.from(document.querySelectorAll('[id]'), (element) => element.id));
const FORM_NAMED_ELEMENTS = new Set(['button', 'fieldset', 'input', 'object', 'output', 'select', 'textarea', 'img']);

function isFormNamedElement(element) {
  return domNamespace.call(element) === HTML_NAMESPACE && FORM_NAMED_ELEMENTS.has(domLocalName.call(element));
}

function isClobberingName(element, attributeName, value) {
  if (attributeName !== 'id' && attributeName !== 'name') return false;
  if (attributeName === 'id' && PAGE_ELEMENT_IDS.has(value)) return true;
  return value in referenceDocument || (value in referenceForm && isFormNamedElement(element));
}

// Every element below `root`, also those inside the content of nested template elements.
function allDocumentElements(root) {
  const found = [];
  for (const element of root.querySelectorAll('*')) {
    found.push(element);
    if (domLocalName.call(element) === 'template' && domNamespace.call(element) === HTML_NAMESPACE) {
      for (const inner of allDocumentElements(domTemplateContent.call(element))) found.push(inner);
    }
  }
  return found;
}

// The preview and the print window parse with scripting on, so there a noscript element's content is
// plain text up to the first "</noscript". A template may parse it as markup instead (Chromium does);
// a noscript whose written-out content holds that end tag would end early there and let the rest
// through as live markup, so it goes.
function isEarlyEndingNoscript(element) {
  return /<\/noscript/i.test(domInnerHtml.call(element));
}

function isRemovedDocumentElement(element) {
  const name = domLocalName.call(element);
  return REMOVED_DOCUMENT_ELEMENTS.has(name)
    || (name === 'meta' && domHasAttribute.call(element, 'http-equiv'))
    || (name === 'noscript' && isEarlyEndingNoscript(element));
}

// Removes from the parsed fragment whatever could run as script; tells whether it removed anything.
function cleanDocumentFragment(fragment) {
  let removedAny = false;
  const kept = [];
  for (const element of allDocumentElements(fragment)) {
    if (isRemovedDocumentElement(element)) {
      domRemoveElement.call(element);
      removedAny = true;
    } else {
      kept.push(element);
    }
  }
  for (const element of kept) {
    for (const name of domAttributeNames.call(element)) {
      const lowerName = name.toLowerCase();
      const value = domGetAttribute.call(element, name);
      if (lowerName.startsWith('on') || isClobberingName(element, lowerName, value)
        || (ADDRESS_ATTRIBUTES.has(lowerName) && isScriptAddress(value))) {
        domRemoveAttribute.call(element, name);
        removedAny = true;
      }
    }
  }
  return removedAny;
}

function parseDocumentHtml(html) {
  documentHtmlTemplate.innerHTML = html;
  return documentHtmlTemplate.content;
}

// One pass: parses the HTML, cleans the parse and serialises what is left.
function cleanedSerialisation(html) {
  cleanDocumentFragment(parseDocumentHtml(html));
  return domInnerHtml.call(documentHtmlTemplate);
}

// Passes after which markup that keeps changing is given up on and kept as its text alone.
const MOST_CLEANING_PASSES = 8;

// The HTML's text as markup that holds nothing else; it parses back into itself (a parse turns carriage
// returns into line feeds, so they go first).
function textOnlyHtml(html) {
  const text = parseDocumentHtml(html).textContent.replace(/\r\n?/g, '\n');
  parseDocumentHtml('').appendChild(document.createTextNode(text));
  return domInnerHtml.call(documentHtmlTemplate);
}

// Cleans the document's HTML and returns the cleaned text; the cleaner's template then holds that text
// parsed and checked. Markup whose serialisation parses into another tree (the namespace switches of
// math and svg, tables, forms and select) may turn hostile, or just different, when parsed again, so
// the result is cleaned again until a pass gives back exactly the text it was given: cleaning the
// result then changes nothing, and its parse holds nothing to remove.
function cleanDocumentHtml(html) {
  let cleaned = cleanedSerialisation(html);
  for (let passes = 1; ; passes++) {
    const again = cleanedSerialisation(cleaned);
    if (again === cleaned) break;
    if (passes === MOST_CLEANING_PASSES) {
      cleaned = textOnlyHtml(again);
      break;
    }
    cleaned = again;
  }
  return cleaned;
}

// The checked tree of the document's HTML (what sanitizeDocumentHtml returns, parsed), as the content
// of the cleaner's template: the caller moves it out before the cleaner's next call.
function sanitizeDocumentFragment(html) {
  cleanDocumentHtml(html);
  return documentHtmlTemplate.content;
}

// Returns the document's HTML without anything that can run as script, keeping all other markup.
function sanitizeDocumentHtml(html) {
  const cleaned = cleanDocumentHtml(html);
  documentHtmlTemplate.innerHTML = '';
  return cleaned;
}

// ---- Blocks cleaned apart ----
// A rendered document is a run of top-level blocks. Where the parser ends a run of blocks in the state
// it began it in (no element open, table or other, no formatting element to reopen, no form pending,
// text read as markup), the document's tree is that run's tree followed by the rest's, and each
// cleaning pass acts on each run alone, so such runs, the units, can be cleaned to their fixed points
// apart and the result is the document's. Most units are one block; an element opened in one block
// and closed blocks later (a `details` around Markdown) makes the blocks it spans one unit.
//
// The blocks are parsed together, each one after a numbered boundary that comes out as children of
// the root, one after the other, exactly when that state holds: an empty template with a random mark
// (it goes into any open element, tables too, or becomes text) and an empty `b` (which goes into any
// formatting element left to reopen), after an empty form where the unit before may start a form (the
// only way to leave one pending; each form costs the engine a walk over the others, so there are no
// more than needed). A boundary out of its place joins the blocks on its two sides into one unit, and
// the run is parsed again without it. No document can write the mark, so none can fake a boundary.
//
// A run at the document's start is parsed from the parser's first state, without a boundary before
// it. That state reads head elements (`style`, `link`, `meta`), comments and text without leaving it,
// and table parts as if in a table, so the boundary after the document's first unit also holds a
// marked `td`, which the state every boundary stands for ignores and every other state keeps.
const BOUNDARY_MARK = Array.from(crypto.getRandomValues(new Uint8Array(12)), (byte) => byte.toString(16).padStart(2, '0')).join('');
const BOUNDARY_FORM = '<form></form>';
const BOUNDARY_SERIALISED = new RegExp(`<template data-boundary="${BOUNDARY_MARK}-\\d+"></template><b></b>`);
const FIRST_MODE_PROBE = `<td data-boundary="${BOUNDARY_MARK}-first"></td>`;
const FORM_START = /<form/i;

// The boundary before the unit numbered `number`; `withForm` where the unit before may start a form,
// `firstUnitBefore` where that unit starts the document.
function blockBoundary(number, withForm, firstUnitBefore) {
  return `${firstUnitBefore ? FIRST_MODE_PROBE : ''}${withForm ? BOUNDARY_FORM : ''}`
    + `<template data-boundary="${BOUNDARY_MARK}-${number}"></template><b></b>`;
}

function isEmptyHtmlElement(node, name, attributeCount) {
  return node?.nodeType === Node.ELEMENT_NODE && domLocalName.call(node) === name
    && domNamespace.call(node) === HTML_NAMESPACE && !node.hasChildNodes()
    && domAttributeNames.call(node).length === attributeCount;
}

// The number of the boundary whose mark is `node`, or -1.
function boundaryNumber(node) {
  if (!isEmptyHtmlElement(node, 'template', 1) || domTemplateContent.call(node).hasChildNodes()
    || !isEmptyHtmlElement(node.nextSibling, 'b', 0)) return -1;
  const [markText, number] = String(domGetAttribute.call(node, 'data-boundary')).split('-');
  return markText === BOUNDARY_MARK && /^\d+$/.test(number) ? Number(number) : -1;
}

const isTextNode = (node) => node?.nodeType === Node.TEXT_NODE;

// The run as parsed by parseUnits: the root's nodes after each boundary in its place, by the number of
// the unit they begin, and which boundaries are out of their place. A boundary is out of its place
// where its nodes are not root children in order, and also where text meets text across it, which the
// document's own parse keeps as one text node.
function unitsInPlace(fragment, layout) {
  const groups = new Map();
  const misplaced = new Set(layout.boundaries);
  let group = layout.startsDocument ? [] : null;
  if (group) groups.set(0, group);
  let last = layout.startsDocument ? 0 : -1;
  for (let node = fragment.firstChild; node; node = node.nextSibling) {
    const withForm = isEmptyHtmlElement(node, 'form', 0) && boundaryNumber(node.nextSibling) >= 0;
    const mark = withForm ? node.nextSibling : node;
    const number = boundaryNumber(mark);
    if (number > last) {
      const placed = withForm === layout.formBefore[number] && !(number === 1 && layout.probed)
        && !(layout.textJoints && isTextNode(node.previousSibling) && isTextNode(mark.nextSibling.nextSibling));
      if (placed) misplaced.delete(number);
      last = number;
      node = mark.nextSibling;
      group = [];
      groups.set(number, group);
    } else if (group) {
      group.push(node);
    }
  }
  return { groups, misplaced };
}

// Parses the units' HTML (`inputs`) one after the other with a boundary before each, but for the first
// where it starts the document, and after the last unless it is `open` (it runs on to the document's
// end in another state), then cleans the parse. Answers unitsInPlace of it; `textJoints` where the units
// are next to each other in the document.
function parseUnits(inputs, startsDocument, open, textJoints) {
  const formBefore = [false, ...inputs.map((input) => FORM_START.test(input))];
  const boundaries = [];
  let html = '';
  inputs.forEach((input, i) => {
    if (i > 0 || !startsDocument) {
      html += blockBoundary(i, formBefore[i], startsDocument && i === 1);
      boundaries.push(i);
    }
    html += input;
  });
  if (!open) {
    html += blockBoundary(inputs.length, formBefore[inputs.length], startsDocument && inputs.length === 1);
    boundaries.push(inputs.length);
  }
  const fragment = parseDocumentHtml(html);
  const probed = startsDocument && boundaries.includes(1)
    && fragment.querySelector(`[data-boundary="${BOUNDARY_MARK}-first"]`) !== null;
  const layout = { startsDocument, formBefore, boundaries, probed, textJoints };
  cleanDocumentFragment(fragment);
  return { ...unitsInPlace(fragment, layout), formBefore };
}

// The serialisation of each unit's nodes, from the whole run's, or null when it does not split.
function serialisationsOfUnits(count, formBefore, startsDocument, open) {
  const parts = domInnerHtml.call(documentHtmlTemplate).split(BOUNDARY_SERIALISED);
  const outputs = parts.slice(startsDocument ? 0 : 1, open ? parts.length : -1);
  if (outputs.length !== count || (!startsDocument && parts[0] !== '') || (!open && parts[parts.length - 1] !== '')) return null;
  for (let i = 0; i < count; i += 1) {
    const suffix = (i < count - 1 || !open) && formBefore[i + 1] ? BOUNDARY_FORM : '';
    if (!outputs[i].endsWith(suffix)) return null;
    outputs[i] = outputs[i].slice(0, outputs[i].length - suffix.length);
  }
  return outputs;
}

// A boundary taken out can change how the blocks after it read (the `b` of a boundary inside svg or
// math ends it, and without that boundary the element goes on), so each parse may find further
// boundaries out of place; after this many parses, the run from the first one out of place on is one
// unit.
const MOST_UNIT_PARSES = 3;

function boundariesFrom(first, last) {
  return new Set(Array.from({ length: last - first + 1 }, (_, i) => first + i));
}

// The unit sizes with the units on the two sides of each misplaced boundary joined.
function joinedAcross(sizes, misplaced) {
  const joined = [];
  sizes.forEach((size, i) => {
    if (i > 0 && misplaced.has(i)) joined[joined.length - 1] += size; else joined.push(size);
  });
  return joined;
}

// The blocks (`htmls`, a run of the document's blocks that starts it where `startsDocument` and ends
// it where `endsDocument`, and otherwise stands between units), cleaned as the whole document's
// cleaner would clean them in their place: { units, open }, each unit { size, nodes } with its size in
// blocks and its checked nodes, `open` where the last unit leaves the parser in another state. Null
// where the last unit needs the blocks after the run; undefined where the run cannot be cleaned apart.
function sanitizeDocumentBlocks(htmls, startsDocument, endsDocument) {
  let sizes = htmls.map(() => 1);
  let open = false;
  let pending;
  let parsed;
  for (let parses = 1; ; parses += 1) {
    let at = 0;
    pending = sizes.map((size, index) => ({ index, input: htmls.slice(at, (at += size)).join('') }));
    parsed = parseUnits(pending.map((unit) => unit.input), startsDocument, open, true);
    if (parsed.misplaced.size === 0) break;
    if (parsed.misplaced.has(0)) return undefined;
    const misplaced = parses < MOST_UNIT_PARSES ? parsed.misplaced : boundariesFrom(Math.min(...parsed.misplaced), sizes.length);
    if (misplaced.has(sizes.length)) {
      if (!endsDocument) return null;
      open = true;
    }
    sizes = joinedAcross(sizes, misplaced);
  }
  const units = [];
  for (let pass = 0; pending.length > 0; pass += 1) {
    const first = pending[0].index === 0 && startsDocument;
    const last = pending[pending.length - 1].index === sizes.length - 1 && open;
    if (pass > 0) {
      if (pass > MOST_CLEANING_PASSES) return undefined;
      parsed = parseUnits(pending.map((unit) => unit.input), first, last, false);
      if (parsed.misplaced.size > 0) return undefined;
    }
    const outputs = serialisationsOfUnits(pending.length, parsed.formBefore, first, last);
    if (!outputs) return undefined;
    pending = pending.filter((unit, i) => {
      if (outputs[i] === unit.input) {
        units[unit.index] = { size: sizes[unit.index], nodes: parsed.groups.get(i) };
        return false;
      }
      unit.input = outputs[i];
      return true;
    });
  }
  return { units, open };
}

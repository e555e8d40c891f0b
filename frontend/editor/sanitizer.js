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

// An element's id or name becomes a property of the page's document or window, and a control's name a
// property of its form: `<img name="getElementById">` would replace the method the page calls. Names of
// anything a document or a form element has are dropped; they are judged against an empty document of
// their own, so what the preview shows at the time makes no difference. An id of the page's own markup
// goes too: the preview comes before some of those elements, so a look-up by id would find the
// document's element instead (a `<select id="print-margins">` would set the print options).
const referenceDocument = document.implementation.createHTMLDocument('');
const referenceForm = referenceDocument.createElement('form');
const PAGE_ELEMENT_IDS = new Set(Array.from(document.querySelectorAll('[id]'), (element) => element.id));

function isClobberingName(attributeName, value) {
  if (attributeName === 'id' && PAGE_ELEMENT_IDS.has(value)) return true;
  return (attributeName === 'id' || attributeName === 'name')
    && (value in referenceDocument || value in referenceForm);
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
      if (lowerName.startsWith('on') || isClobberingName(lowerName, value)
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
// A rendered document is a run of top-level blocks. Where the parser ends each block in the state it
// began it in (no element open, table or other, no formatting element to reopen, no form pending, text
// read as markup), the document's tree is the blocks' trees one after another, and each cleaning pass
// acts on each block alone, so the blocks can be cleaned to their fixed points apart and the result is
// the document's. The blocks are parsed together, each one after a numbered boundary that comes out as
// children of the root, one after the other, exactly when that state holds: an empty template with a
// random mark (it goes into any open element, tables too, or becomes text) and an empty `b` (which
// goes into any formatting element left to reopen), after an empty form where the block before may
// start a form (the only way to leave one pending; each form costs the engine a walk over the others,
// so there are no more than needed). The first boundary also puts the parser in the mode the document
// is in after its first start tag, so the document's first block must begin with a start tag that does
// not depend on that mode (table parts do). No document can write the mark, so none can fake a boundary.
const BOUNDARY_MARK = Array.from(crypto.getRandomValues(new Uint8Array(12)), (byte) => byte.toString(16).padStart(2, '0')).join('');
const BOUNDARY_FORM = '<form></form>';
const BOUNDARY_SERIALISED = new RegExp(`<template data-boundary="${BOUNDARY_MARK}-\\d+"></template><b></b>`);
const FORM_START = /<form/i;
const DOCUMENT_START = /^<(?!(?:caption|col|colgroup|tbody|td|tfoot|th|thead|tr)[\s/>])[a-z]/i;

function blockBoundary(number, withForm) {
  return `${withForm ? BOUNDARY_FORM : ''}<template data-boundary="${BOUNDARY_MARK}-${number}"></template><b></b>`;
}

// Blocks found to leave the parser in another state, so that a later render does not try them apart.
const unbalancedDocumentBlocks = new Set();
const MOST_UNBALANCED_BLOCKS_KEPT = 256;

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

// The root's nodes after each boundary, up to the first boundary that is not in its place.
// `formBefore[number]` tells whether that boundary has a form.
function nodesAfterBoundaries(fragment, formBefore) {
  const groups = [];
  for (let node = fragment.firstChild; node; node = node.nextSibling) {
    const withForm = formBefore[groups.length];
    const mark = withForm && isEmptyHtmlElement(node, 'form', 0) ? node.nextSibling : node;
    const number = boundaryNumber(mark);
    if (number === groups.length && (mark !== node || !withForm)) {
      node = mark.nextSibling;
      groups.push([]);
    } else if (number >= 0 || groups.length === 0) {
      break;
    } else {
      groups[groups.length - 1].push(node);
    }
  }
  return groups;
}

// The serialisation of each block's nodes, from the whole run's, or null when it does not split.
function serialisationsBetweenBoundaries(html, formBefore) {
  const parts = html.split(BOUNDARY_SERIALISED);
  if (parts.length !== formBefore.length + 1 || parts[0] !== '' || parts[parts.length - 1] !== '') return null;
  const outputs = parts.slice(1, -1);
  for (let i = 0; i < outputs.length; i += 1) {
    if (!formBefore[i + 1]) continue;
    if (!outputs[i].endsWith(BOUNDARY_FORM)) return null;
    outputs[i] = outputs[i].slice(0, -BOUNDARY_FORM.length);
  }
  return outputs;
}

function rememberUnbalancedBlock(html) {
  if (unbalancedDocumentBlocks.size >= MOST_UNBALANCED_BLOCKS_KEPT) unbalancedDocumentBlocks.clear();
  unbalancedDocumentBlocks.add(html);
}

// The checked nodes of each block's HTML, as sanitizeDocumentFragment would give them for the whole
// run in its place in the document (`startsDocument` when nothing comes before it), or null when the
// blocks cannot be cleaned apart.
function sanitizeDocumentBlocks(htmls, startsDocument) {
  if (htmls.some((html) => unbalancedDocumentBlocks.has(html))) return null;
  const checked = new Array(htmls.length);
  let pending = htmls.map((html, index) => ({ index, input: html }));
  for (let pass = 0; pending.length > 0; pass += 1) {
    const first = pending[0];
    if (pass > MOST_CLEANING_PASSES || (startsDocument && first.index === 0 && !DOCUMENT_START.test(first.input))) return null;
    const formBefore = [false, ...pending.map((block) => FORM_START.test(block.input))];
    const batch = pending.map((block, i) => blockBoundary(i, formBefore[i]) + block.input).join('')
      + blockBoundary(pending.length, formBefore[pending.length]);
    const fragment = parseDocumentHtml(batch);
    cleanDocumentFragment(fragment);
    const groups = nodesAfterBoundaries(fragment, formBefore);
    if (groups.length !== pending.length + 1 || groups[pending.length].length > 0) {
      if (pass === 0) rememberUnbalancedBlock(pending[Math.min(Math.max(0, groups.length - 1), pending.length - 1)].input);
      return null;
    }
    const outputs = serialisationsBetweenBoundaries(domInnerHtml.call(documentHtmlTemplate), formBefore);
    if (!outputs) return null;
    pending = pending.filter((block, i) => {
      if (outputs[i] === block.input) {
        checked[block.index] = groups[i];
        return false;
      }
      block.input = outputs[i];
      return true;
    });
  }
  return checked;
}

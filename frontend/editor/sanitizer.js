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

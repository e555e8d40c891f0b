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

function isScriptAddress(value) {
  const address = value
    .replace(/^[\s\u0000-\u001F\u007F-\u009F]+|[\s\u0000-\u001F\u007F-\u009F]+$/g, '')
    .replace(/[\t\n\r]/g, '')
    .toLowerCase();
  return address.startsWith('javascript:') || address.startsWith('vbscript:');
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
      const isHandler = lowerName.startsWith('on');
      if (isHandler || (ADDRESS_ATTRIBUTES.has(lowerName) && isScriptAddress(domGetAttribute.call(element, name)))) {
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

// Cleans the document's HTML and returns the cleaned text; the cleaner's template then holds that
// text parsed, a tree in which the cleaning finds nothing more to remove. Markup that only turns
// hostile when its serialisation is parsed again is caught by parsing the result once more and
// cleaning again until a parse has nothing left to remove.
function cleanDocumentHtml(html) {
  cleanDocumentFragment(parseDocumentHtml(html));
  let cleaned = documentHtmlTemplate.innerHTML;
  while (cleanDocumentFragment(parseDocumentHtml(cleaned))) {
    cleaned = documentHtmlTemplate.innerHTML;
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

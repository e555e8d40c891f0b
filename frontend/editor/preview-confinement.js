// The preview holds a document inside its own box. A document's style elements and attributes style the
// rendered document and nothing else: each of its style sheets is rewritten so that every rule sits
// inside `@scope (#preview)`, and the style sheet (`.preview-content`) confines positioned elements to
// the preview's box. Nothing in a document submits a form or raises a popover or modal dialog above
// the page.

// Rule kinds that only select elements, and so stay inside the preview once scoped. Every other kind
// (fonts, keyframes, registered properties, counter styles, page rules, imports, namespaces, ...)
// defines or loads something for the whole page and is dropped.
const SCOPED_RULE_TYPES = [
  'CSSStyleRule', 'CSSNestedDeclarations', 'CSSMediaRule', 'CSSSupportsRule', 'CSSContainerRule',
  'CSSScopeRule', 'CSSStartingStyleRule', 'CSSLayerBlockRule', 'CSSLayerStatementRule',
].map((name) => window[name]).filter((type) => typeof type === 'function');

function selectsElementsOnly(rule) {
  return SCOPED_RULE_TYPES.some((type) => rule instanceof type);
}

// Removes, at every depth below `group`, the rules that act beyond the elements they select.
function dropPageWideRules(group) {
  for (let index = group.cssRules.length - 1; index >= 0; index -= 1) {
    const rule = group.cssRules[index];
    if (!selectsElementsOnly(rule)) group.deleteRule(index);
    else if (rule.cssRules) dropPageWideRules(rule);
  }
}

// Moves every rule of `sheet` into one `@scope (#preview)` rule. Each rule goes over as the browser's
// own serialisation of that one parsed rule, which `insertRule` parses back as exactly one rule inside
// the scope (or refuses), so no rule text can reach outside it. A sheet that cannot be rewritten
// (a browser without `@scope`) is switched off instead.
function confineStyleSheet(sheet) {
  try {
    const moved = Array.from(sheet.cssRules).filter(selectsElementsOnly).map((rule) => rule.cssText);
    // From the end: a namespace rule can only go once the rules after it are gone.
    for (let index = sheet.cssRules.length - 1; index >= 0; index -= 1) sheet.deleteRule(index);
    sheet.insertRule('@scope (#preview) {}', 0);
    const scope = sheet.cssRules[0];
    for (const text of moved) {
      try {
        scope.insertRule(text, scope.cssRules.length);
      } catch {
        // Not valid inside a scope: it could not have styled the document alone.
      }
    }
    dropPageWideRules(scope);
  } catch {
    sheet.disabled = true;
  }
}

// Confines the style sheets among `nodes`, just put into the preview. Linked style sheets cannot be
// read, so they are switched off before they load.
function confineDocumentStyles(nodes) {
  for (const element of elementsAmong(nodes, 'style, link')) {
    if (element.localName === 'link') element.disabled = true;
    else if (element.sheet) confineStyleSheet(element.sheet);
  }
}

// Forms in a document are markup only, and its popovers and dialogs never open into the page's top
// layer, where they would lie above everything. (Neither event bubbles, so both are caught on the way
// down.)
function guardPreviewEvents() {
  preview.addEventListener('submit', (event) => event.preventDefault(), true);
  preview.addEventListener('beforetoggle', (event) => {
    if (event.newState === 'open') event.preventDefault();
  }, true);
  preview.addEventListener('command', (event) => event.preventDefault(), true);
}

guardPreviewEvents();

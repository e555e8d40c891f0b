// The preview holds a document inside its own box. A document's style elements and attributes style the
// rendered document and nothing else: each of its style sheets is rewritten so that every rule sits
// inside `@scope (#preview)`, and the style sheet (`.preview-content`) confines positioned elements to
// the preview's box. Nothing in a document submits a form or raises a popover or modal dialog above
// the page.

// Rule kinds that only select elements, and so stay inside the preview once scoped. Every other kind
// (fonts, keyframes, registered properties, counter styles, page rules, imports, namespaces, ...)
// defines or loads something for the whole page and is dropped, as is a document's own scope rule,
// whose bounds are selectors of their own.
const SCOPED_RULE_TYPES = [
  'CSSStyleRule', 'CSSNestedDeclarations', 'CSSMediaRule', 'CSSSupportsRule', 'CSSContainerRule',
  'CSSStartingStyleRule', 'CSSLayerBlockRule', 'CSSLayerStatementRule',
].map((name) => window[name]).filter((type) => typeof type === 'function');

function selectsElementsOnly(rule) {
  return SCOPED_RULE_TYPES.some((type) => rule instanceof type);
}

// Selectors: a style rule inside `@scope (#preview)` matches elements of the preview alone, but parts of
// its selector may still test elements around them: a compound left of the scope root (`body:has(...)
// :scope p`, `.tab &`), the root's own siblings (`:scope:has(~ *)`) and a selector argument that looks
// up from its element (`p:is(body:has(...) *)`). Such a rule could read the page, so it is dropped.
// A rule is kept when every compound of its selector that the scope does not hold to the preview looks
// only at its own element: no `:scope`, `:root` or `:host`; `&` only at the start of a nested rule
// (where it is the rule around it, inside the preview), never in a rule directly in the scope (where it
// is the scope root); and no combinator inside a selector argument, except inside `:has()`, which looks
// at what follows and lies below its own element.

// Pseudo-classes whose argument is a list of selectors matched against the element itself.
const ELEMENT_SELECTOR_ARGUMENTS = /^(is|where|not|matches|-webkit-any)$/;
// Pseudo-classes whose argument may end in "of" and a list of selectors.
const NTH_SELECTOR_ARGUMENTS = /^nth-(last-)?(child|of-type)$/;
const SCOPE_ROOT_NAMES = /^(scope|root|host|host-context)$/;

// The selector with its escapes, strings and attribute tests blanked out, leaving only its own syntax.
function selectorSyntax(text) {
  return text.replace(/\\[\s\S]|"(?:[^"\\]|\\[\s\S])*"|'(?:[^'\\]|\\[\s\S])*'/g, '_').replace(/\[[^\]]*\]/g, '[]');
}

// The index of the parenthesis that closes the one at `open`.
function closingParenthesis(text, open) {
  let depth = 0;
  for (let index = open; index < text.length; index += 1) {
    if (text[index] === '(') depth += 1;
    else if (text[index] === ')' && --depth === 0) return index;
  }
  return text.length;
}

// The parts of a selector list between the commas outside parentheses.
function splitSelectorList(text) {
  const parts = [];
  let start = 0;
  for (let index = 0; index < text.length; index += 1) {
    if (text[index] === '(') index = closingParenthesis(text, index);
    else if (text[index] === ',') {
      parts.push(text.slice(start, index).trim());
      start = index + 1;
    }
  }
  parts.push(text.slice(start).trim());
  return parts;
}

// One complex selector read at its own level: whether a combinator joins compounds there, and its
// pseudo-classes with their arguments.
function readComplexSelector(text) {
  const found = { combinator: false, pseudoClasses: [] };
  for (let index = 0; index < text.length; index += 1) {
    const c = text[index];
    if ('>+~|'.includes(c) || /\s/.test(c)) {
      found.combinator = true;
    } else if (c === ':' && text[index + 1] === ':') {
      index += 1;
    } else if (c === ':') {
      const name = /^[-\w]*/.exec(text.slice(index + 1))[0];
      index += name.length;
      let argument = null;
      if (text[index + 1] === '(') {
        const close = closingParenthesis(text, index + 1);
        argument = text.slice(index + 2, close);
        index = close;
      }
      found.pseudoClasses.push({ name: name.toLowerCase(), argument });
    } else if (c === '(') {
      index = closingParenthesis(text, index);  // a pseudo-element's argument
    }
  }
  return found;
}

// Whether a selector argument, matched from an element inside the preview, could test an element
// outside it. The argument of `:has()` is relative: it starts at its element and looks only at what
// follows or lies below it.
function argumentReachesOut(list, relative) {
  return splitSelectorList(list).some((complex) => {
    const found = readComplexSelector(relative ? complex.replace(/^[>+~]\s*/, '') : complex);
    return (found.combinator && !relative) || pseudoClassesReachOut(found);
  });
}

function pseudoClassesReachOut(found) {
  return found.pseudoClasses.some(({ name, argument }) => {
    if (SCOPE_ROOT_NAMES.test(name)) return true;
    if (argument === null) return false;
    if (name === 'has') return argumentReachesOut(argument, true);
    if (ELEMENT_SELECTOR_ARGUMENTS.test(name)) return argumentReachesOut(argument, false);
    const of = NTH_SELECTOR_ARGUMENTS.test(name) && /\sof\s/i.exec(argument);
    return Boolean(of) && argumentReachesOut(argument.slice(of.index + of[0].length), false);
  });
}

// Whether the selector of a style rule could test anything outside the preview. `nested` is true for a
// rule inside another style rule. A selector that holds `&` anywhere is not put below its scope or its
// parent rule, so it must start with it.
function selectorReachesOut(selectorText, nested) {
  return splitSelectorList(selectorSyntax(selectorText)).some((complex) => {
    const ampersandAllowed = complex.includes('&') ? nested && complex.startsWith('&') : true;
    return !ampersandAllowed || pseudoClassesReachOut(readComplexSelector(complex));
  });
}

// Removes, at every depth below `group`, the rules that act beyond the elements they select and the
// style rules whose selectors look outside the preview. `nested` is true inside a style rule.
function dropPageWideRules(group, nested = false) {
  for (let index = group.cssRules.length - 1; index >= 0; index -= 1) {
    const rule = group.cssRules[index];
    const isStyleRule = rule instanceof CSSStyleRule;
    if (!selectsElementsOnly(rule) || (isStyleRule && selectorReachesOut(rule.selectorText, nested))) {
      group.deleteRule(index);
    } else if (rule.cssRules) {
      dropPageWideRules(rule, nested || isStyleRule);
    }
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

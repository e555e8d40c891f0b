'use strict';
// Style rules of a document that try to read the page around the preview, and rules that stay inside
// it, shared by the Chromium and the WebKitGTK tests. Each leaking rule would paint the element `.t`
// in LEAK_COLOUR exactly when something outside the preview is there (every condition below holds in
// the editor's page: tabs are shown, each with a `.tab-name` whose title is the file name); each kept
// rule paints `.t` in that colour from inside the document.

const LEAK_COLOUR = 'rgb(1, 2, 3)';
const paint = `{ color: ${LEAK_COLOUR} }`;
const TAB = '.tab-name[title]';

// [what, style sheet, markup]
const LEAKING = [
  ['an ancestor left of an explicit :scope', `body:has(${TAB}) :scope .t ${paint}`, '<p class="t">t</p>'],
  ['the page root left of :scope', `:root:has(${TAB}) :scope .t ${paint}`, '<p class="t">t</p>'],
  ['a sibling of the scope root', `:scope:not(:has(~ *)) .t ${paint}`, '<p class="t">t</p>'],
  ['the scope root written as &', `body:has(${TAB}) & .t ${paint}`, '<p class="t">t</p>'],
  ['a leaking rule in a layer', `@layer x { body:has(${TAB}) :scope .t ${paint} }`, '<p class="t">t</p>'],
  ['a leaking rule in a media query', `@media all { body:has(${TAB}) :scope .t ${paint} }`, '<p class="t">t</p>'],
  ['a leaking rule in a supports rule', `@supports (color: red) { :root:has(${TAB}) :scope .t ${paint} }`, '<p class="t">t</p>'],
  ['a nested rule with :scope', `.n { body:has(${TAB}) :scope & ${paint} }`, '<p class="n t">t</p>'],
  ['a nested rule with an ancestor left of &', `.n { body:has(${TAB}) & ${paint} }`, '<p class="n t">t</p>'],
  ['a nested rule whose & sits inside :has()', `.n { :has(${TAB}):has(&) .t ${paint} }`, '<div class="n"><p class="t">t</p></div>'],
  ['a nested rule in a media query', `.n { @media all { body:has(${TAB}) & ${paint} } }`, '<p class="n t">t</p>'],
  [':is() looking up from the element', `.t:is(body:has(${TAB}) *) ${paint}`, '<p class="t">t</p>'],
  [':where() looking up from the element', `.t:where(:root:has(${TAB}) *) ${paint}`, '<p class="t">t</p>'],
  [':not() looking up from the element', `.t:not(body:not(:has(${TAB})) *) ${paint}`, '<p class="t">t</p>'],
  ['a selector list of :nth-child() looking up', `.t:nth-child(1 of body:has(${TAB}) *) ${paint}`, '<p class="t">t</p>'],
  [':has() holding a look up', `.t:has(~ :is(body:has(${TAB}) *)) ${paint}`, '<p class="t">t</p><p>u</p>'],
  ['a scope rule of its own', `@scope (body:has(${TAB}) .s) { .t ${paint} }`, '<div class="s"><p class="t">t</p></div>'],
];

const KEPT = [
  ['a plain rule', `.t ${paint}`, '<p class="t">t</p>'],
  ['a rule with combinators', `div > p + p.t ${paint}`, '<div><p>a</p><p class="t">t</p></div>'],
  [':is() and :not() on the element', `p:is(.t, .u):not(.x) ${paint}`, '<p class="t">t</p>'],
  [':has() looking below and after', `div:has(> .t):has(+ hr) .t ${paint}`, '<div><p class="t">t</p></div><hr>'],
  [':nth-child() of a selector list', `.t:nth-child(2 of p) ${paint}`, '<div><p>a</p><b>b</b><p class="t">t</p></div>'],
  ['a nested rule starting with &', `.n { & > .t, &:hover ${paint} }`, '<div class="n"><p class="t">t</p></div>'],
  ['a nested rule without &', `.n { .t ${paint} }`, '<div class="n"><p class="t">t</p></div>'],
  ['a rule in a layer and a media query', `@layer a { @media screen { .t ${paint} } }`, '<p class="t">t</p>'],
  ['words like :scope inside a string', `.t[title=":scope & :root"] ${paint}`, '<p class="t" title=":scope &amp; :root">t</p>'],
];

// Runs in the page: shows each [what, css, markup] document and answers `.t`'s colour for each.
async function colourOfEachCase(cases) {
  const colours = [];
  for (const [, css, markup] of cases) {
    editor.value = `<style>${css}</style>\n\n${markup}\n`;
    render();
    colours.push(getComputedStyle(preview.querySelector('.t')).color);
  }
  return colours;
}

module.exports = { LEAK_COLOUR, LEAKING, KEPT, colourOfEachCase };

// Formatting buttons of the toolbar, the Bold and Italic shortcuts, the Tab key of the text area and
// the Undo and Redo buttons. Actions assign the whole text, so they end the undo history.

const LINK_PLACEHOLDER_URL = 'https://example.com';

// One entry per action, of exactly one kind: `insert` (fixed text), `template` (text made from the
// selection), `wrap` (`open` and `close` markers around the selection or placeholder) or `prefix`.
const ACTIONS = Object.freeze(Object.assign(Object.create(null), {
  bold: { open: '**', close: '**', placeholder: 'bold text' },
  italic: { open: '*', close: '*', placeholder: 'italic text' },
  strikethrough: { open: '~~', close: '~~', placeholder: 'strikethrough' },
  h1: { prefix: '# ', placeholder: 'Heading 1' },
  h2: { prefix: '## ', placeholder: 'Heading 2' },
  h3: { prefix: '### ', placeholder: 'Heading 3' },
  blockquote: { prefix: '> ', placeholder: 'quote' },
  ul: { prefix: '- ', placeholder: 'list item' },
  ol: { prefix: '1. ', placeholder: 'list item' },
  hr: { insert: '\n---\n' },
  link: { template: (selected) => `[${selected || 'link text'}](${LINK_PLACEHOLDER_URL})` },
  image: { template: (selected) => `![${selected || 'alt text'}](${LINK_PLACEHOLDER_URL}/image.png)` },
  code: { open: '`', close: '`', placeholder: 'code' },
  codeblock: { open: '```\n', close: '\n```', placeholder: 'code here' },
}));

// The text that replaces the selection and the selection afterwards, as offsets into that text.
// Without a selection, wrap and prefix entries select their placeholder so that typing replaces it.
function actionEdit(entry, selected) {
  if ('insert' in entry) return caretAfter(entry.insert);
  if ('template' in entry) return caretAfter(entry.template(selected));
  const lead = 'open' in entry ? entry.open : entry.prefix;
  const trail = 'open' in entry ? entry.close : '';
  const text = lead + (selected || entry.placeholder) + trail;
  if (selected) return caretAfter(text);
  return { text, selStart: lead.length, selEnd: lead.length + entry.placeholder.length };
}

function caretAfter(text) {
  return { text, selStart: text.length, selEnd: text.length };
}

// Replaces the text area's selection with `text`, selects the given offsets (relative to the
// replacement) and re-renders.
function replaceEditorSelection(text, selStart, selEnd) {
  const start = editor.selectionStart;
  editor.value = editor.value.slice(0, start) + text + editor.value.slice(editor.selectionEnd);
  editor.setSelectionRange(start + selStart, start + selEnd);
}

function applyAction(action) {
  const entry = ACTIONS[action];
  if (!entry) return;
  const selected = editor.value.slice(editor.selectionStart, editor.selectionEnd);
  const edit = actionEdit(entry, selected);
  replaceEditorSelection(edit.text, edit.selStart, edit.selEnd);
  editor.focus();
  render();
}

// WebKitGTK reports Shift+Tab with the key value "Unidentified" (its key symbol is ISO_Left_Tab); the
// key's code still says "Tab".
function isTabKey(event) {
  return event.key === 'Tab' || (event.key === 'Unidentified' && event.code === 'Tab');
}

// The key value is compared exactly, so Shift or Caps Lock ("B", "I") leave the shortcuts off.
const SHORTCUT_ACTIONS = Object.freeze(Object.assign(Object.create(null), { b: 'bold', i: 'italic' }));

function handleEditorShortcut(event) {
  if ((event.ctrlKey || event.metaKey) && SHORTCUT_ACTIONS[event.key]) {
    event.preventDefault();
    applyAction(SHORTCUT_ACTIONS[event.key]);
    return;
  }
  if (isTabKey(event)) {
    event.preventDefault();
    replaceEditorSelection('  ', 2, 2);
    render();
  }
}

function initToolbarActions() {
  // The table button carries an action name too, but the table editor handles its click.
  for (const button of document.querySelectorAll('.toolbar button.tool[data-action]:not([data-action="table"])')) {
    button.addEventListener('click', () => applyAction(button.dataset.action));
  }
  editor.addEventListener('keydown', handleEditorShortcut);
  for (const [id, step] of [['tool-undo', undoEditorEdit], ['tool-redo', redoEditorEdit]]) {
    document.getElementById(id).addEventListener('click', () => {
      editor.focus();
      step();
    });
  }
}

// The question before changed text is closed: a tab whose text differs from what was last opened or
// saved there, or the window with such tabs. The answer is "Discard" or "Cancel". The desktop program
// asks in the platform's own question box through the host; a browser in the page's own dialog.

const discardModal = document.getElementById('discard-modal');
let answerDiscardQuestion = null;

// A tab's text as it stands: the active tab's lives in the text area.
function hasUnsavedChanges(tab) {
  const text = tab.id === activeTabId ? editor.value : tab.content;
  return text !== tab.savedContent;
}

// The question for changed documents, named in tab order, before `closing` ("it", "the window").
function discardQuestion(names, closing) {
  const which = names.length === 1
    ? `"${names[0]}" has changes that are not saved.`
    : `${names.length} documents have changes that are not saved: ${names.join(', ')}.`;
  return `${which} Discard them and close ${closing}?`;
}

// The question the window's close request shows, or null when no tab holds changed text. The host
// asks it in its own box before it closes the window.
function windowCloseQuestion() {
  const changed = tabs.filter(hasUnsavedChanges).map((tab) => tab.filename);
  return changed.length === 0 ? null : discardQuestion(changed, 'the window');
}

function askInPage(question) {
  return new Promise((resolve) => {
    document.getElementById('discard-question').textContent = question;
    showModal(discardModal, document.getElementById('discard-cancel'));
    answerDiscardQuestion = (discard) => {
      hideModal(discardModal);
      answerDiscardQuestion = null;
      editor.focus();
      resolve(discard);
    };
  });
}

// Resolves true when the user chose to discard. A question box that cannot be shown keeps the text.
function askToDiscard(question) {
  if (typeof window.nativeHost?.ask !== 'function') return askInPage(question);
  return window.nativeHost.ask(question, 'Discard', 'Cancel').then((discard) => discard === true, () => false);
}

// Cancel, Escape and a click beside the box keep the text; Discard lets it go.
function initDiscardQuestion() {
  const answer = (discard) => {
    if (answerDiscardQuestion) answerDiscardQuestion(discard);
  };
  document.getElementById('discard-confirm').addEventListener('click', () => answer(true));
  document.getElementById('discard-cancel').addEventListener('click', () => answer(false));
  discardModal.addEventListener('click', (event) => {
    if (event.target === discardModal) answer(false);
  });
  discardModal.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') answer(false);
  });
}

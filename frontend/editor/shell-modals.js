// Modal dialogs hold the keyboard focus while they are shown: opening one moves the focus into it, so
// Tab and the other keys reach the dialog rather than the page behind its backdrop, and closing it
// gives the focus back to the element that had it, and Tab goes round the dialog's own controls. Which
// keys close a dialog is each dialog's own.

const modalOpeners = new Map(); // a shown dialog → the element that had the focus when it opened

const MODAL_CONTROLS = 'input, select, textarea, button, [tabindex]:not([tabindex="-1"])';

// Shows `modal` and gives the focus to `target`, by default the dialog's first control.
function showModal(modal, target = modal.querySelector(MODAL_CONTROLS)) {
  if (modal.hidden) modalOpeners.set(modal, document.activeElement);
  modal.hidden = false;
  target?.focus();
}

// Hides `modal`. When the focus is inside it, or on no element at all (a click on the backdrop takes it
// away), the focus returns where it was at the opening, or leaves the hidden dialog when that element is
// gone or was the page itself. A focus placed elsewhere on purpose stays.
function hideModal(modal) {
  const opener = modalOpeners.get(modal);
  modalOpeners.delete(modal);
  const focused = document.activeElement;
  modal.hidden = true;
  if (focused !== document.body && !modal.contains(focused)) return;
  if (opener?.isConnected && opener !== document.body) opener.focus();
  else focused.blur();
}

// The controls of `modal` that Tab reaches, in order: the enabled ones that are shown.
function modalControls(modal) {
  return [...modal.querySelectorAll(MODAL_CONTROLS)].filter((control) => !control.disabled && control.getClientRects().length > 0);
}

// Tab and Shift+Tab go round the controls of the shown dialog and never reach the page behind its
// backdrop. A control that handles Tab itself (the table grid, the CSS text) has already taken the key.
function keepTabInModal(event) {
  if (event.defaultPrevented || !isTabKey(event) || event.ctrlKey || event.altKey || event.metaKey) return;
  const modal = [...modalOpeners.keys()].find((shown) => !shown.hidden);
  const controls = modal ? modalControls(modal) : [];
  if (controls.length === 0) return;
  event.preventDefault();
  const at = controls.indexOf(document.activeElement);
  const step = event.shiftKey ? -1 : 1;
  const next = at < 0 ? (event.shiftKey ? controls.length - 1 : 0) : (at + step + controls.length) % controls.length;
  controls[next].focus();
}

function initModals() {
  document.addEventListener('keydown', keepTabInModal);
}

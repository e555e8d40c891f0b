// User manual: a static dialog opened by the Help button and closed by its close button, a click on
// the backdrop or Escape. Opening moves the keyboard focus into the dialog (its close button) and
// closing gives it back; nothing renders.

function initHelp() {
  const modal = document.getElementById('help-modal');
  const openButton = document.getElementById('btn-help');
  const closeButton = document.getElementById('help-close');
  if (!modal || !openButton || !closeButton) return;

  const hideManual = () => hideModal(modal);

  openButton.addEventListener('click', () => showModal(modal));
  closeButton.addEventListener('click', hideManual);
  modal.addEventListener('click', (event) => {
    if (event.target === modal) hideManual();
  });
  // Escape is neither prevented nor stopped: the find bar and focus mode answer the same key press.
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && !modal.hidden) hideManual();
  });
}

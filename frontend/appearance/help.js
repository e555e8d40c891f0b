// User manual: a static dialog opened by the Help button and closed by its close button, a click on
// the backdrop or Escape. Nothing else happens on opening or closing: no focus moves, nothing renders.

function initHelp() {
  const modal = document.getElementById('help-modal');
  const openButton = document.getElementById('btn-help');
  const closeButton = document.getElementById('help-close');
  if (!modal || !openButton || !closeButton) return;

  const hideManual = () => { modal.hidden = true; };

  openButton.addEventListener('click', () => { modal.hidden = false; });
  closeButton.addEventListener('click', hideManual);
  modal.addEventListener('click', (event) => {
    if (event.target === modal) hideManual();
  });
  // Escape is neither prevented nor stopped: the find bar and focus mode answer the same key press.
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && !modal.hidden) hideManual();
  });
}

// Custom CSS: the user's own rules, put into the page (the last style element of the head, so they win
// over page rules of equal weight) and, through getCustomCSS(), into every printed and exported document.
// The style element's text is the one place the applied CSS is held.

function customCssStyleElement() {
  return document.getElementById('custom-user-css');
}

function showCustomCssState(css) {
  document.getElementById('tool-custom-css').classList.toggle('active', css.trim() !== '');
}

// Puts the CSS into force and stores it; the empty text is stored too.
function applyCSS(css) {
  customCssStyleElement().textContent = css;
  localStorage.setItem('md-custom-css', css);
  showCustomCssState(css);
}

function initCustomCSS() {
  const modal = document.getElementById('custom-css-modal');
  const input = document.getElementById('custom-css-input');
  const style = document.createElement('style');
  style.id = 'custom-user-css';
  document.head.appendChild(style);

  const stored = localStorage.getItem('md-custom-css') || '';
  style.textContent = stored;
  input.value = stored;
  showCustomCssState(stored);
  window.getCustomCSS = () => style.textContent;

  const hideDialog = () => hideModal(modal);

  // Opening always shows the applied CSS; edits that were never applied are dropped.
  document.getElementById('tool-custom-css').addEventListener('click', () => {
    input.value = style.textContent;
    showModal(modal, input);
  });
  document.getElementById('custom-css-apply').addEventListener('click', () => {
    applyCSS(input.value);
    hideDialog();
  });
  document.getElementById('custom-css-clear').addEventListener('click', () => { input.value = ''; });
  document.getElementById('custom-css-cancel').addEventListener('click', hideDialog);
  modal.addEventListener('click', (event) => {
    if (event.target === modal) hideDialog();
  });

  // Escape also reaches the page-wide handlers (find bar, focus mode), so it is not stopped here.
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      hideDialog();
    } else if (isTabKey(event)) {
      event.preventDefault();
      input.setRangeText('  ', input.selectionStart, input.selectionEnd, 'end');
    }
  });
}

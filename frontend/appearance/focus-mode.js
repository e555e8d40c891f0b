// Focus mode: only the text, in one centred column. It is the class `focus-mode` on the body; the
// style sheet hides the bars, panels and preview while it is set, so every region keeps its own hidden
// flag and comes back as it was.

function initFocusMode() {
  const button = document.getElementById('tool-focus');
  let hint = null;

  function enterFocus() {
    document.body.classList.add('focus-mode');
    button.classList.add('active');
    if (!hint) {
      hint = document.createElement('div');
      hint.className = 'focus-hint';
      hint.textContent = 'Press Esc or F11 to exit focus mode';
      document.body.appendChild(hint);
    }
    editor.focus();
  }

  function exitFocus() {
    document.body.classList.remove('focus-mode');
    button.classList.remove('active');
    if (hint) hint.remove();
    hint = null;
  }

  function toggleFocus() {
    if (document.body.classList.contains('focus-mode')) exitFocus();
    else enterFocus();
  }

  button.addEventListener('click', toggleFocus);
  // Escape is neither prevented nor stopped: the find bar and the manual close on the same key press.
  document.addEventListener('keydown', (event) => {
    if (event.key === 'F11') {
      event.preventDefault();
      toggleFocus();
    } else if (event.key === 'Escape' && document.body.classList.contains('focus-mode')) {
      exitFocus();
    }
  });
}

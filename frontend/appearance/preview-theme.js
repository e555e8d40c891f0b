// Preview theme: the rendered preview in a light or a dark look, remembered across restarts. The editor
// pane and printed documents are not affected.

function initPreviewTheme() {
  const button = document.getElementById('tool-preview-theme');
  let dark = localStorage.getItem('md-preview-dark') === '1';

  // The button names the look a click switches to.
  function showLook() {
    preview.classList.toggle('preview-dark', dark);
    button.classList.toggle('tool-active', dark);
    button.textContent = dark ? '☀ Preview' : '☾ Preview';
  }

  // The choice is stored first, so a refused write leaves flag and look as they were.
  button.addEventListener('click', () => {
    localStorage.setItem('md-preview-dark', dark ? '0' : '1');
    dark = !dark;
    showLook();
  });
  showLook();
}

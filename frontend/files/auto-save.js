// Auto-save: 1.5 s after typing stops, the text and the file name shown in the status bar are copied
// into local storage, and the saved badge shows for three seconds. Nothing reads the copy back.

function initAutoSave() {
  const CONTENT_KEY = 'md-autosave-content';
  const FILENAME_KEY = 'md-autosave-filename';
  const badge = document.getElementById('status-saved');
  let saveTimer = null;
  let hideTimer = null;

  function twoDigits(number) {
    return String(number).padStart(2, '0');
  }

  function showSavedBadge() {
    const now = new Date();
    badge.textContent = '✓ Saved ' + twoDigits(now.getHours()) + ':' + twoDigits(now.getMinutes());
    badge.classList.add('visible');
    clearTimeout(hideTimer);
    hideTimer = setTimeout(() => badge.classList.remove('visible'), 3000);
  }

  function save() {
    try {
      localStorage.setItem(CONTENT_KEY, editor.value);
      localStorage.setItem(FILENAME_KEY, statusFile.textContent);
    } catch (error) {
      return; // Storage full or refused: no badge, and the next input tries again.
    }
    showSavedBadge();
  }

  editor.addEventListener('input', () => {
    localStorage.setItem('md-autosave-dirty', '1');
    clearTimeout(saveTimer);
    saveTimer = setTimeout(save, 1500);
  });
}

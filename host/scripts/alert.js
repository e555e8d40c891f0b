// The dialog service's script: `window.alert` shows a native message box and returns at once.
(function () {
  'use strict';
  const internals = window.__QUILLMERE_INTERNALS__;
  if (!internals) return;

  window.alert = function alert(message) {
    const text = arguments.length === 0 ? '' : String(message);
    internals.invoke('plugin:dialog|message', { message: text }).catch(() => {});
  };
})();

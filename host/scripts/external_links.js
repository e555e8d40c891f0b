// The shell service's script: a click on a link to a web, mail or telephone address, whatever its
// target, opens it with the system's default handler instead of the web view (whose window never
// leaves the editor page).
(function () {
  'use strict';
  const internals = window.__QUILLMERE_INTERNALS__;
  if (!internals) return;

  const EXTERNAL_PREFIXES = ['http://', 'https://', 'mailto:', 'tel:'];

  function openExternalLink(event) {
    for (let element = event.target; element != null; element = element.parentElement) {
      if (typeof element.matches !== 'function' || !element.matches('a, area')) continue;
      const address = typeof element.href === 'string' ? element.href : '';
      const external = EXTERNAL_PREFIXES.some((prefix) => address.startsWith(prefix));
      if (address !== '' && external) {
        internals.invoke('plugin:shell|open', { path: address }).catch(() => {});
        event.preventDefault();
      }
      return;
    }
  }

  function install() {
    document.body.addEventListener('click', openExternalLink);
  }

  if (document.readyState === 'interactive' || document.readyState === 'complete') {
    install();
  } else {
    window.addEventListener('DOMContentLoaded', install, true);
  }
})();

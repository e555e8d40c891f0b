// The page-call machinery: `invoke` sends one page call to the host and settles with its answer.
// The host fills in the page-call key and the channel address before adding this script.
(function () {
  'use strict';
  // A window opened by the page (the print window) gets no access to the host.
  if (window.opener) return;

  const PAGE_CALL_KEY = __QUILLMERE_PAGE_CALL_KEY__;
  const CHANNEL = __QUILLMERE_CHANNEL__;

  async function readAnswer(response) {
    const type = response.headers.get('Content-Type') || '';
    if (type.startsWith('application/json')) return response.json();
    if (type.startsWith('application/octet-stream')) return new Uint8Array(await response.arrayBuffer());
    return response.text();
  }

  // Calls `operation` ("plugin:fs|read_text_file"). `args` is an object of named arguments, or the
  // raw bytes of the body (a Uint8Array or ArrayBuffer), whose named arguments then travel in
  // `options.headers`. Resolves with the answer; rejects with the host's error text.
  async function invoke(operation, args = {}, options = {}) {
    const raw = args instanceof Uint8Array || args instanceof ArrayBuffer;
    const headers = Object.assign({}, options.headers, {
      'Content-Type': raw ? 'application/octet-stream' : 'application/json',
      'Quillmere-Invoke-Key': PAGE_CALL_KEY,
    });
    const response = await fetch(CHANNEL + encodeURIComponent(operation), {
      method: 'POST',
      headers,
      body: raw ? args : JSON.stringify(args),
    });
    const answer = await readAnswer(response);
    if (!response.ok) throw answer;
    return answer;
  }

  Object.defineProperty(window, '__QUILLMERE_INTERNALS__', {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();

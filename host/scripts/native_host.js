// The host bridge `nativeHost`: open and save dialogs and whole-file reads and writes.
(function () {
  'use strict';
  const internals = window.__QUILLMERE_INTERNALS__;
  if (!internals) return;

  const MARKDOWN_FILTERS = [{ name: 'Markdown', extensions: ['md', 'markdown', 'txt'] }];

  // Every failure becomes an Error whose message is the host's error text.
  async function call(operation, args, options) {
    try {
      return await internals.invoke(operation, args, options);
    } catch (failure) {
      throw failure instanceof Error ? failure : new Error(String(failure));
    }
  }

  function pathOrNull(answer) {
    return typeof answer === 'string' ? answer : null;
  }

  window.nativeHost = {
    async pickOpenPath() {
      return pathOrNull(await call('plugin:dialog|open', {
        options: { multiple: false, filters: MARKDOWN_FILTERS },
      }));
    },
    // A file that is not UTF-8 is refused rather than opened as a lossy copy, which a save would
    // then write back over the original. A leading byte-order mark stays in the text, so that the
    // page knows the file has one and writes it back.
    async readDocument(path) {
      const bytes = await call('plugin:fs|read_text_file', { path });
      try {
        return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
      } catch (failure) {
        throw new Error('failed to read file as text at path: ' + path + ' with error: the file is not valid UTF-8');
      }
    },
    async pickSavePath(defaultName) {
      return pathOrNull(await call('plugin:dialog|save', {
        options: { defaultPath: defaultName, filters: MARKDOWN_FILTERS },
      }));
    },
    async writeDocument(path, text) {
      const bytes = new TextEncoder().encode(text);
      await call('plugin:fs|write_text_file', bytes, { headers: { path: encodeURIComponent(path) } });
    },
    // A warning box with two buttons; resolves true for `okLabel`, false for `cancelLabel`, Escape
    // or the close button.
    async ask(message, okLabel, cancelLabel) {
      const answer = await call('plugin:dialog|message', {
        message, kind: 'warning', buttons: { ok: okLabel, cancel: cancelLabel },
      });
      return answer === true;
    },
  };
})();

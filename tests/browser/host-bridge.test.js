'use strict';
// The host's page scripts in the page: `nativeHost`, the call machinery and the alert replacement,
// against a fake page-call channel.
const test = require('node:test');
const assert = require('node:assert/strict');
const { PAGE_CALL_KEY, openWithHostScripts, callsSeen } = require('./fixtures/host-channel');
const { pageFaults } = require('./harness');

const MARKDOWN_FILTERS = [{ name: 'Markdown', extensions: ['md', 'markdown', 'txt'] }];

test('the host bridge and the alert replacement', async (t) => {
  const session = await openWithHostScripts();
  const { page, host } = session;
  t.after(() => session.close());
  const reset = (answer) => {
    host.calls = [];
    host.answer = answer;
  };

  await t.test('nativeHost holds exactly the four file functions and the question', async () => {
    const shape = await page.evaluate(() => Object.keys(nativeHost).map((name) => [name, typeof nativeHost[name]]));
    assert.deepEqual(shape, [['pickOpenPath', 'function'], ['readDocument', 'function'],
      ['pickSavePath', 'function'], ['writeDocument', 'function'], ['ask', 'function']]);
  });

  await t.test('the dialogs send their options and answer a path or null', async () => {
    const cases = [
      ['open, picked', () => nativeHost.pickOpenPath(), { json: '/home/ann/notes.md' }, '/home/ann/notes.md',
        'plugin:dialog|open', { options: { multiple: false, filters: MARKDOWN_FILTERS } }],
      ['open, cancelled', () => nativeHost.pickOpenPath(), { json: null }, null,
        'plugin:dialog|open', { options: { multiple: false, filters: MARKDOWN_FILTERS } }],
      ['save, chosen', () => nativeHost.pickSavePath('untitled.md'), { json: '/home/ann/untitled.md' },
        '/home/ann/untitled.md', 'plugin:dialog|save', { options: { defaultPath: 'untitled.md', filters: MARKDOWN_FILTERS } }],
      ['save, cancelled', () => nativeHost.pickSavePath('plan.md'), { json: null }, null,
        'plugin:dialog|save', { options: { defaultPath: 'plan.md', filters: MARKDOWN_FILTERS } }],
    ];
    for (const [what, call, answer, expected, operation, args] of cases) {
      reset(() => answer);
      assert.deepEqual(await page.evaluate(call), expected, what);
      assert.equal(host.calls.length, 1, what);
      assert.equal(host.calls[0].operation, operation, what);
      assert.deepEqual(host.calls[0].args, args, what);
      assert.equal(host.calls[0].headers['quillmere-invoke-key'], PAGE_CALL_KEY, what);
      assert.equal(host.calls[0].headers['content-type'], 'application/json', what);
    }
  });

  await t.test('readDocument decodes the raw answer as UTF-8 and refuses bytes that are not', async () => {
    const notUtf8 = 'rejected: failed to read file as text at path: /home/ann/é notes.md with error: ' +
      'the file is not valid UTF-8';
    const cases = [
      [Buffer.from('# Café ✓ 𝄞\r\n', 'utf8'), '# Café ✓ 𝄞\r\n'],
      // The byte-order mark stays, so that the page can write it back.
      [Buffer.from('\ufeff# BOM\r\n', 'utf8'), '\ufeff# BOM\r\n'],
      [Buffer.alloc(0), ''],
      [Buffer.from([0x61, 0xff, 0x62]), notUtf8],
      [Buffer.from('caf\xe9 au lait', 'latin1'), notUtf8],
      [Buffer.from([0xe2, 0x9c]), notUtf8],  // cut off inside a character
      [Buffer.from([0xed, 0xa0, 0x80]), notUtf8],  // an encoded surrogate
    ];
    for (const [bytes, expected] of cases) {
      reset(() => ({ bytes }));
      const outcome = await page.evaluate(() => nativeHost.readDocument('/home/ann/é notes.md')
        .catch((error) => `rejected${error instanceof Error ? '' : ' with a non-Error'}: ${error.message}`));
      assert.equal(outcome, expected, `bytes ${bytes.toString('hex')}`);
      assert.equal(host.calls[0].operation, 'plugin:fs|read_text_file');
      assert.deepEqual(host.calls[0].args, { path: '/home/ann/é notes.md' });
    }
  });

  await t.test('writeDocument sends the UTF-8 bytes raw with the encoded path', async () => {
    reset(() => ({ json: null }));
    const text = 'line one\r\nzwei – 𝄞 ✓\n';
    const path = '/home/ann/my notes/über?#%.md';
    assert.equal(await page.evaluate(([p, s]) => nativeHost.writeDocument(p, s), [path, text]), undefined);
    const [call] = host.calls;
    assert.equal(call.operation, 'plugin:fs|write_text_file');
    assert.equal(call.headers['content-type'], 'application/octet-stream');
    assert.equal(call.headers.path, encodeURIComponent(path));
    assert.equal(call.headers.options, undefined);
    assert.equal(call.headers['quillmere-invoke-key'], PAGE_CALL_KEY);
    assert.deepEqual(call.body, Buffer.from(text, 'utf8'));
  });

  await t.test('a refusal rejects with the host text as the message, never by throwing', async () => {
    reset(() => ({ error: 'forbidden path: /etc/passwd' }));
    const outcomes = await page.evaluate(async () => {
      const outcome = async (start) => {
        let promise;
        try {
          promise = start();
        } catch (error) {
          return 'threw ' + error.message;
        }
        try {
          return 'resolved ' + (await promise);
        } catch (error) {
          return (error instanceof Error ? 'Error: ' : 'non-error: ') + error.message;
        }
      };
      return [
        await outcome(() => nativeHost.readDocument('/etc/passwd')),
        await outcome(() => nativeHost.writeDocument('/etc/passwd', 'x')),
        await outcome(() => nativeHost.pickOpenPath()),
        await outcome(() => nativeHost.writeDocument('/bad\ud800path', 'x')),
      ];
    });
    assert.deepEqual(outcomes.slice(0, 3), Array(3).fill('Error: forbidden path: /etc/passwd'));
    assert.match(outcomes[3], /^Error: /);
  });

  await t.test('alert sends the text and returns before the host answers', async () => {
    reset(() => ({ hold: true }));
    const returned = await page.evaluate(() => [window.alert(42), window.alert('second'), window.alert()]);
    assert.deepEqual(returned, [undefined, undefined, undefined]);
    // Three requests in flight at once: the engine may send them in any order.
    const calls = await callsSeen(host, 3);
    const byMessage = (a, b) => a[1].message.localeCompare(b[1].message);
    assert.deepEqual(calls.map((call) => [call.operation, call.args]).sort(byMessage), [
      ['plugin:dialog|message', { message: '' }],
      ['plugin:dialog|message', { message: '42' }],
      ['plugin:dialog|message', { message: 'second' }],
    ]);
    assert.deepEqual(session.dialogs, []);
  });

  await t.test('ask shows a warning with two buttons and answers whether the first was chosen', async () => {
    for (const [answer, expected] of [[true, true], [false, false], [null, false]]) {
      reset(() => ({ json: answer }));
      assert.equal(await page.evaluate(() => nativeHost.ask('Discard "a.md"?', 'Discard', 'Cancel')), expected);
      assert.deepEqual(host.calls.map((call) => [call.operation, call.args]), [
        ['plugin:dialog|message',
          { message: 'Discard "a.md"?', kind: 'warning', buttons: { ok: 'Discard', cancel: 'Cancel' } }],
      ]);
    }
  });

  await t.test('a window the page opens gets no host bridge', async () => {
    reset(() => ({ json: null }));
    const [popup] = await Promise.all([
      page.waitForEvent('popup'),
      page.evaluate(() => { window.printWindow = window.open('', '_blank', 'width=900,height=700'); }),
    ]);
    const reach = await popup.evaluate(() => [typeof window.nativeHost, typeof window.__QUILLMERE_INTERNALS__]);
    assert.deepEqual(reach, ['undefined', 'undefined']);
    await popup.close();
  });

  await t.test('the page ran without errors', () => {
    assert.deepEqual(pageFaults(session.errors), []);
  });
});

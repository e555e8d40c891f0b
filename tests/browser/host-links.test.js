'use strict';
// The shell service's external-link hook: links to web, mail and telephone addresses, with any target or
// none, go to the host's default handler; everything else is left to the web view (whose navigation
// hook refuses it).
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWithHostScripts, callsSeen } = require('./fixtures/host-channel');
const { pageFaults } = require('./harness');

// Clicks a link made from `markup` (on its innermost element) and reports whether the click's default
// action was cancelled and how many requests the click made at once (a page call starts its request
// inside the click). A listener on the window runs after the hook and stops any real navigation.
// With `nestIn`, the markup goes inside a further link of that address and target "_blank" (markup
// cannot nest links itself).
function clickLink(page, markup, nestIn = null) {
  return page.evaluate(([html, outer]) => {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    if (outer) {
      const link = document.createElement('a');
      link.href = outer;
      link.target = '_blank';
      link.append(...holder.childNodes);
      holder.append(link);
    }
    document.body.appendChild(holder);
    let cancelled = null;
    const observe = (event) => {
      cancelled = event.defaultPrevented;
      event.preventDefault();
    };
    window.addEventListener('click', observe);
    let target = holder.firstElementChild;
    while (target.firstElementChild) target = target.firstElementChild;
    const realFetch = window.fetch;
    let requests = 0;
    window.fetch = (...args) => {
      requests += 1;
      return realFetch(...args);
    };
    target.click();
    window.fetch = realFetch;
    window.removeEventListener('click', observe);
    holder.remove();
    return { cancelled, requests };
  }, [markup, nestIn]);
}

test('the external-link hook', async (t) => {
  const session = await openWithHostScripts();
  const { page, host } = session;
  t.after(() => session.close());

  // [markup, the address the host is asked to open or null, an outer link's address]
  const cases = [
    ['<a href="https://example.com/page" target="_blank">web</a>', 'https://example.com/page'],
    ['<a href="http://example.com" target="_blank"><span><b>nested</b></span></a>', 'http://example.com/'],
    ['<a href="mailto:ann@example.com" target="_blank">mail</a>', 'mailto:ann@example.com'],
    ['<a href="tel:+4912345" target="_blank">call</a>', 'tel:+4912345'],
    // The hook passes it on; the host's pattern refuses it (a non-word character after "mailto:").
    ['<a href="mailto:-ann@example.com" target="_blank">odd mail</a>', 'mailto:-ann@example.com'],
    ['<a href="ftp://example.com/file" target="_blank">ftp</a>', null],
    ['<a href="https://example.com/">no target</a>', 'https://example.com/'],
    ['<a href="https://example.com/" target="_self">self</a>', 'https://example.com/'],
    ['<a href="mailto:ann@example.com" target="other">named window</a>', 'mailto:ann@example.com'],
    ['<map name="m"><area shape="default" href="https://example.com/map"></map>', 'https://example.com/map'],
    ['<a href="ftp://example.com/file">ftp, no target</a>', null],
    ['<a href="data:text/html,hi">data</a>', null],
    ['<a target="_blank">no address</a>', null],
    ['<span><em>not a link</em></span>', null],
    // The walk stops at the first link: the inner one decides.
    ['<a href="ftp://inner.example/">inner</a>', null, 'https://outer.example/'],
    ['<a href="https://inner.example/" target="_blank">inner</a>', 'https://inner.example/', 'ftp://outer/'],
  ];
  for (const [markup, opened, nestIn] of cases) {
    await t.test(markup + (nestIn ? ' inside a link to ' + nestIn : ''), async () => {
      host.calls = [];
      host.answer = (call) => (call.args.path.startsWith('mailto:-')
        ? { error: 'Scoped command argument at position 0 was found, but failed regex validation' }
        : { json: null });
      const { cancelled, requests } = await clickLink(page, markup, nestIn);
      if (opened === null) {
        assert.deepEqual({ cancelled, requests }, { cancelled: false, requests: 0 });
      } else {
        assert.deepEqual({ cancelled, requests }, { cancelled: true, requests: 1 });
        const [call] = await callsSeen(host, 1);
        assert.equal(call.operation, 'plugin:shell|open');
        assert.deepEqual(call.args, { path: opened });
      }
    });
  }

  await t.test('the page stays where it is and ran without errors', async () => {
    assert.match(page.url(), /\/index\.html$/);
    assert.deepEqual(pageFaults(session.errors), []);
  });
});

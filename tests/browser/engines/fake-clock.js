'use strict';
// The page's clock held by a test, for engines driven over WebDriver: the part of playwright's
// page.clock the tests use (install, pauseAt, runFor). Date, performance.now and the page's timers run
// on a time that moves only when the test says; runFor fires the timers that fall due, in order.

// Runs in the page.
function installPageClock() {
  if (window.heldClock) return;
  const RealDate = Date;
  const realTimeout = setTimeout;
  const origin = performance.now();
  const state = { now: RealDate.now(), nextId: 1, timers: new Map() };
  class HeldDate extends RealDate {
    constructor(...parts) { super(...(parts.length ? parts : [state.now])); }
    static now() { return state.now; }
  }
  const schedule = (fn, ms, args, every) => {
    const id = state.nextId++;
    state.timers.set(id, { at: state.now + Math.max(0, Number(ms) || 0), fn, args, every, order: id });
    return id;
  };
  window.Date = HeldDate;
  window.setTimeout = (fn, ms, ...args) => schedule(fn, ms, args, 0);
  window.setInterval = (fn, ms, ...args) => schedule(fn, ms, args, Math.max(1, Number(ms) || 0));
  window.clearTimeout = window.clearInterval = (id) => state.timers.delete(id);
  const start = state.now;
  performance.now = () => origin + (state.now - start);
  const due = (end) => [...state.timers.entries()].filter(([, timer]) => timer.at <= end)
    .sort(([, a], [, b]) => a.at - b.at || a.order - b.order)[0];
  window.heldClock = {
    pauseAt(time) { state.now = time; },
    async runFor(ms) {
      const end = state.now + ms;
      for (let next = due(end); next; next = due(end)) {
        const [id, timer] = next;
        state.now = timer.at;
        if (timer.every) timer.at += timer.every; else state.timers.delete(id);
        if (typeof timer.fn === 'function') timer.fn(...timer.args);
        await new Promise((resolve) => realTimeout(resolve, 0));
      }
      state.now = end;
    },
  };
}

function pageClock(page) {
  return {
    install: () => page.evaluate(installPageClock),
    pauseAt: (date) => page.evaluate((time) => heldClock.pauseAt(time), new Date(date).getTime()),
    runFor: (ms) => page.evaluate((span) => heldClock.runFor(span), ms),
  };
}

module.exports = { pageClock };

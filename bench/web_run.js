'use strict';
// The web page's speed and size: from page load to a 1024 x 768 GIF on the
// canvas in Debian's headless Chromium, against the native headless run of
// the same picture; the sizes of what the page loads. Run by bench/web_run.sh.
//
//   node web_run.js SITE PICTURE_DIR NATIVE_MS N [asyncify]
//
// With "asyncify" every page takes the build with ASYNCIFY (?build=asyncify),
// the one browsers without WebAssembly.Suspending run; otherwise Chromium
// takes the build without it.
//
// Each repetition opens a new tab on ?open=t/BIG.GIF&args=/A (the server
// sends no-store, so nothing comes from the HTTP cache) and times, from the
// navigation's start: the page's load event, and the moment the program
// waits for a key with the picture on the canvas (state "waiting"). The page
// without a picture (the menu) is timed the same way, for the program's start.
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const lib = require('../tests/web/lib');

const [site, pics, nativeMs, reps, build] = process.argv.slice(2);
const BUILD = build || 'jspi';
const N = Number(reps || 5);
const NATIVE = Number(nativeMs);

// The page notes the time at which it first enters each state: window.dornel
// is caught as the page sets it, and its state made a property that records
// every change as it happens.
function recordStates() {
  window.dornelStates = {};
  const record = (s) => {
    if (!(s in window.dornelStates)) window.dornelStates[s] = performance.now();
  };
  let dornel;
  Object.defineProperty(window, 'dornel', {
    configurable: true,
    get: () => dornel,
    set(v) {
      let state = v.state;
      record(state);
      Object.defineProperty(v, 'state', {
        enumerable: true, configurable: true, get: () => state, set(x) { state = x; record(x); },
      });
      dornel = v;
    },
  });
}

async function timed(browser, base, query) {
  if (build) query = [query, `build=${build}`].filter((q) => q).join('&');
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(recordStates);
  page.log = [];
  await page.goto(base + 'index.html' + (query ? '?' + query : ''), { waitUntil: 'load' });
  await page.waitForFunction(() => window.dornelStates && (window.dornelStates.waiting || window.dornelStates.ended),
    { timeout: 120000, polling: 50 });
  const r = await page.evaluate(() => ({
    states: window.dornelStates, nav: performance.getEntriesByType('navigation')[0].toJSON(),
    wasm: (performance.getEntriesByType('resource').find((e) => e.name.endsWith('.wasm')) || {}).responseEnd,
  }));
  const took = await page.evaluate(() => window.dornel.build);
  if (took !== BUILD) throw new Error(`the page took the ${took} build, not ${BUILD}`);
  return {
    page, state: r.states.waiting ? 'waiting' : 'ended', ready: r.states.waiting || r.states.ended,
    running: r.states.running, load: r.nav.loadEventEnd, wasm: r.wasm || NaN,
  };
}

const median = (a) => [...a].sort((x, y) => x - y)[Math.floor((a.length - 1) / 2)];
const f = (v) => v.toFixed(0).padStart(8);

async function main() {
  const server = await lib.serve(path.resolve(site), { t: path.resolve(pics) });
  const browser = await lib.launch();
  const want = lib.readPng(path.join(pics, 'native.png'));
  const pic = [], menu = [];
  for (let i = 0; i < N; i++) {
    const p = await timed(browser, server.url, 'open=t/BIG.GIF&args=%2FA');
    if (p.state !== 'waiting') throw new Error(`the picture's page ended: ${await p.page.evaluate(() => window.dornel.message)}`);
    const got = await lib.pixels(p.page);
    const d = lib.differs(got, want);
    if (d) throw new Error(`the page's screen is not the native one: ${d}`);
    // The same picture again in the same page: a new run of the program
    // once this one ended (its code compiled and warm by then).
    await p.page.evaluate(() => window.dornel.keys('{Esc}'));
    await lib.waitState(p.page, ['ended']);
    p.again = await p.page.evaluate(async () => {
      window.dornelStates = {};
      window.dornel.run('/A BIG.GIF');
      while (!window.dornelStates.waiting && !window.dornelStates.ended) await new Promise((r) => setTimeout(r, 5));
      return window.dornelStates.waiting - window.dornelStates.running;
    });
    pic.push(p);
    await p.page.close();
    const m = await timed(browser, server.url, '');
    menu.push(m);
    await m.page.close();
  }
  await browser.close();
  await server.close();

  console.log(`the ${BUILD} build`);
  console.log('ms from the navigation\'s start: the load event; the .wasm received; the program started');
  console.log('(state "running": the .wasm compiled, the picture fetched); the program waiting for a key');
  console.log('(the menu of an empty C:, the picture)');
  console.log(`                      the picture's page                           the menu's page`);
  console.log(`repetition            load event  .wasm in   running   waits          running     waits`);
  const row = (label, l, w, r, p, mr, m) => console.log(`${label.padEnd(20)}${f(l)}  ${f(w)}  ${f(r)}  ${f(p)}       ${f(mr)}  ${f(m)}`);
  for (let i = 0; i < N; i++) row(String(i + 1), pic[i].load, pic[i].wasm, pic[i].running, pic[i].ready, menu[i].running, menu[i].ready);
  const med = (k, a = pic) => median(a.map((p) => p[k]));
  const load = med('load'), running = med('running'), ready = med('ready'), menuReady = med('ready', menu);
  row('median', load, med('wasm'), running, ready, med('running', menu), menuReady);
  console.log(`native headless run (median): ${NATIVE.toFixed(1)} ms`);
  // The page is loaded when the program can start: the program's run from
  // there on is what the native run does.
  const run = median(pic.map((p) => p.ready - p.running));
  const goal = 3 * NATIVE + running;
  console.log(`the program's run in the page (running to waiting, median): ${run.toFixed(0)} ms = ${(run / NATIVE).toFixed(1)} x native`);
  const again = median(pic.map((p) => p.again));
  console.log(`the same run again in the same page (median of ${pic.map((p) => p.again.toFixed(0)).join(', ')}): ${again.toFixed(0)} ms = ${(again / NATIVE).toFixed(1)} x native`);
  const boot = median(menu.map((m) => m.ready - m.running));
  console.log(`the program's start to its menu in the page (median): ${boot.toFixed(0)} ms`);
  console.log(`first picture ${ready.toFixed(0)} ms; goal 3 x native + page load (to "running") = ${goal.toFixed(0)} ms: ${ready <= goal ? 'met' : 'MISSED'}`);

  if (build) return;  // the sizes once, after the first build's figures
  // A page loads one of the two builds: each .wasm against the goal.
  console.log('\nfile                 bytes     gzip -9');
  let wasm = 0;
  for (const name of fs.readdirSync(site).sort()) {
    const data = fs.readFileSync(path.join(site, name));
    if (name.endsWith('.wasm')) wasm = Math.max(wasm, data.length);
    console.log(`${name.padEnd(16)}${String(data.length).padStart(10)}  ${String(zlib.gzipSync(data, { level: 9 }).length).padStart(10)}`);
  }
  console.log(`largest .wasm ${(wasm / 1048576).toFixed(2)} MB; goal under 3 MB: ${wasm < 3 * 1048576 ? 'met' : 'MISSED'}`);
}

main().catch((e) => {
  console.error(e.message || e);
  process.exit(1);
});

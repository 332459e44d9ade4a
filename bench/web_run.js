'use strict';
// The web page's speed and size: from page load to a 1024 x 768 GIF on the
// canvas in Debian's headless Chromium, against the native headless run of
// the same picture; the sizes of what the page loads. Run by bench/web_run.sh.
//
//   node web_run.js SITE PICTURE_DIR NATIVE_MS N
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

const [site, pics, nativeMs, reps] = process.argv.slice(2);
const N = Number(reps || 5);
const NATIVE = Number(nativeMs);

async function timed(browser, base, query) {
  const page = await lib.openPage(browser, base, query);
  const waited = await page.waitForFunction(
    () => window.dornel && ['waiting', 'ended'].includes(window.dornel.state)
      && { state: window.dornel.state, at: performance.now() },
    { timeout: 120000, polling: 5 });
  const r = await waited.jsonValue();
  const nav = await page.evaluate(() => performance.getEntriesByType('navigation')[0].toJSON());
  return { page, state: r.state, ready: r.at, load: nav.loadEventEnd };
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
    pic.push(p);
    await p.page.close();
    const m = await timed(browser, server.url, '');
    menu.push(m);
    await m.page.close();
  }
  await browser.close();
  await server.close();

  console.log(`repetition            page load   menu waits  picture waits   (ms from the navigation's start)`);
  for (let i = 0; i < N; i++) {
    console.log(`${String(i + 1).padEnd(20)}${f(pic[i].load)}     ${f(menu[i].ready)}     ${f(pic[i].ready)}`);
  }
  const load = median(pic.map((p) => p.load)), ready = median(pic.map((p) => p.ready));
  const menuReady = median(menu.map((m) => m.ready));
  console.log(`${'median'.padEnd(20)}${f(load)}     ${f(menuReady)}     ${f(ready)}`);
  console.log(`native headless run (median): ${NATIVE.toFixed(1)} ms`);
  const goal = 3 * NATIVE + load;
  console.log(`first picture ${ready.toFixed(0)} ms; goal 3 x native + page load = ${goal.toFixed(0)} ms: ${ready <= goal ? 'met' : 'MISSED'}`);
  const goal2 = 3 * NATIVE + menuReady;
  console.log(`  (page load taken as the program's start, the menu waiting: ${goal2.toFixed(0)} ms: ${ready <= goal2 ? 'met' : 'MISSED'})`);
  console.log(`the picture beyond the program's start: ${(ready - menuReady).toFixed(0)} ms (${((ready - menuReady) / NATIVE).toFixed(1)} x native)`);

  console.log('\nfile                 bytes     gzip -9');
  let wasm = 0;
  for (const name of fs.readdirSync(site).sort()) {
    const data = fs.readFileSync(path.join(site, name));
    if (name.endsWith('.wasm')) wasm += data.length;
    console.log(`${name.padEnd(16)}${String(data.length).padStart(10)}  ${String(zlib.gzipSync(data, { level: 9 }).length).padStart(10)}`);
  }
  console.log(`.wasm ${(wasm / 1048576).toFixed(2)} MB; goal under 3 MB: ${wasm < 3 * 1048576 ? 'met' : 'MISSED'}`);
}

main().catch((e) => {
  console.error(e.message || e);
  process.exit(1);
});

'use strict';
// DORNEL's page in Debian's headless Chromium, against the native program.
//
//   node run.js --dornex DORNEX --site build-web/site --tests tests --out DIR [--build asyncify] [CASE...]
//
// Every case loads the built page from a server of our own (the pictures of
// pictures.py under t/), plays keys, drops files, and compares what the page
// shows with a headless run of the native dornex given the same file and
// keys (the screenshots must be identical) and with an independent decode of
// the file (the python checkers of tests/e2e). The page's screens are kept as
// PNG files in DIR for looking at. Exit status 0 when every case passed.
const fs = require('fs');
const path = require('path');
const lib = require('./lib');

const opt = { cases: [] };
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a.startsWith('--')) opt[a.slice(2)] = process.argv[++i];
  else opt.cases.push(a);
}
for (const k of ['dornex', 'site', 'tests', 'out']) {
  if (!opt[k]) {
    console.error('usage: node run.js --dornex DORNEX --site DIR --tests DIR --out DIR [CASE...]');
    process.exit(2);
  }
}
const DORNEX = path.resolve(opt.dornex);
const SITE = path.resolve(opt.site);
const TESTS = path.resolve(opt.tests);
const OUT = path.resolve(opt.out);
const PICS = path.join(OUT, 't');
const E2E = path.join(TESTS, 'e2e');

const cases = [];
const test = (name, fn) => cases.push({ name, fn });

// ---- Helpers over lib ------------------------------------------------------------
let serial = 0;
// A fresh drive C: for a native run holding NAMES from the pictures (or a
// { name: Buffer } map); returns its folder.
function driveWith(names, readOnly = []) {
  const dir = path.join(OUT, 'native', String(++serial));
  fs.mkdirSync(dir, { recursive: true });
  for (const n of names) fs.copyFileSync(path.join(PICS, n), path.join(dir, n));
  for (const n of readOnly) fs.chmodSync(path.join(dir, n), 0o444);
  return dir;
}

// Native screenshots: KEYS is a key script whose {Shot NAME} take NAME.png
// in the run's folder (at the program's next input check, which may be a
// check for Ctrl+Break while it works); shot('end') is the screen where the
// script ran out and the program waited for a key, the page's "waiting".
// Returns { dir, shot(NAME) -> image, run }.
function nativeRun(names, keys, args, readOnly = []) {
  const dir = driveWith(names, readOnly);
  const shots = path.join(dir, '..', `${serial}-shots`);
  fs.mkdirSync(shots, { recursive: true });
  const script = keys.replace(/\{Shot (\w+)\}/g, (_, n) => `{Shot ${path.join(shots, n)}.png}`);
  const run = lib.native(DORNEX, dir, [`--keys=${script}`, `--shot=${path.join(shots, 'end.png')}`, ...args]);
  return { dir, run, shot: (n) => lib.readPng(path.join(shots, `${n}.png`)), shotPath: (n) => path.join(shots, `${n}.png`) };
}

function save(name, img) {
  const file = path.join(OUT, `${name}.png`);
  lib.writePng(file, img);
  return file;
}

function expectSame(got, want, what) {
  const d = lib.differs(got, want);
  if (d) {
    save(`failed-${what.replace(/\W+/g, '_')}`, got);
    throw new Error(`${what}: ${d}`);
  }
}

function check(cond, what) {
  if (!cond) throw new Error(what);
}

function pyCheck(args, what) {
  const r = lib.pythonCheck(args);
  if (r) throw new Error(`${what}: ${r}`);
}

// Polls the page's screen until it equals WANT; fails with the last
// difference after TIMEOUT ms. Real keys reach the program through the
// page's event handlers at their own pace, so a test waits for the result.
async function waitPixels(page, want, what, timeout = 20000) {
  const end = Date.now() + timeout;
  let d;
  for (;;) {
    const got = await lib.pixels(page);
    d = lib.differs(got, want);
    if (!d) return got;
    if (Date.now() > end) {
      save(`failed-${what.replace(/\W+/g, '_')}`, got);
      throw new Error(`${what}: after ${timeout} ms ${d}`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

// --build asyncify: every page takes the build with ASYNCIFY; otherwise
// Chromium takes the build for browsers that suspend WebAssembly.
const BUILD = opt.build || 'jspi';
async function open(ctx, query, viewport) {
  const asked = opt.build ? `build=${opt.build}` : '';
  const page = await lib.openPage(ctx.browser, ctx.base, [query, asked].filter((s) => s).join('&'), viewport);
  ctx.pages.push(page);
  await page.waitForFunction(() => window.dornel && window.dornel.build, { timeout: 30000 });
  const build = await page.evaluate(() => window.dornel.build);
  check(build === BUILD, `the page took the ${build} build, not ${BUILD}`);
  return page;
}

const q = (params) => Object.entries(params).map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');

// ---- Pictures by ?open=, against native and an independent decode ----------------
// file, the checker of tests/e2e that compares the page's screen with
// Pillow's decode of the file, and its options.
const OPENED = [
  ['P256.GIF', 'picture_compare.py', []],
  ['P8.PCX', 'picture_compare.py', []],
  ['P16.PCX', 'picture_compare.py', ['--planar16']],
  ['T24.TGA', 'truecolour.py', ['--tol', '0']],
  ['TCM.TGA', 'picture_compare.py', []],
];
for (const [file, checker, opts] of OPENED) {
  test(`open ${file}`, async (ctx) => {
    const page = await open(ctx, q({ open: `t/${file}`, args: '/Z', scale: 1 }));
    check(await lib.waitState(page) === 'waiting', 'not waiting');
    const got = await lib.pixels(page);
    const shot = save(`open-${file}`, got);
    const n = nativeRun([file], '', ['/Z', file]);
    expectSame(got, n.shot('end'), `${file} against the native screenshot`);
    const mode = await page.evaluate(() => window.dornel.mode());
    check(mode.width === got.width && mode.height === got.height,
      `mode() ${JSON.stringify(mode)} for pixels of ${got.width} x ${got.height}`);
    // The canvas at 1:1 in the top left corner.
    const c = await page.$eval('#screen', (e) => {
      const r = e.getBoundingClientRect();
      return { w: e.width, h: e.height, x: r.left, y: r.top, cw: r.width, ch: r.height };
    });
    check(c.w === got.width && c.h === got.height && c.x === 0 && c.y === 0 && c.cw === c.w && c.ch === c.h,
      `canvas ${JSON.stringify(c)} with scale=1 for a ${got.width} x ${got.height} mode`);
    pyCheck([path.join(E2E, checker), 'check', shot, path.join(PICS, file), ...opts], `${file}, Pillow's decode`);
    if (file.endsWith('.TGA')) {
      // ImageMagick as a second decoder (Pillow and it have read Targa
      // origins differently).
      const ref = path.join(OUT, `${file}.magick.png`);
      lib.python(['-c', 'import subprocess,sys; open(sys.argv[2],"wb").write(subprocess.run(["convert",sys.argv[1],"-auto-orient","png:-"],check=True,capture_output=True).stdout)',
        path.join(PICS, file), ref]);
      pyCheck([path.join(E2E, checker), 'check', shot, ref, ...opts], `${file}, ImageMagick's decode`);
    }
    if (file === 'P256.GIF') {
      // What the browser itself shows of the canvas.
      const png = await page.screenshot({ clip: { x: 0, y: 0, width: got.width, height: got.height } });
      const seen = lib.readPng(Buffer.from(png));
      save('canvas-P256.GIF', seen);
      expectSame(seen, got, 'the canvas in a screenshot of the page');
    }
  });
}

// Without scale=1 the canvas fills the window by whole steps.
test('scaled canvas', async (ctx) => {
  const page = await open(ctx, q({ open: 't/P256.GIF', args: '/Z' }), { width: 1100, height: 900 });
  await lib.waitState(page);
  const got = await lib.pixels(page);
  const c = await page.$eval('#screen', (e) => {
    const r = e.getBoundingClientRect();
    return { w: e.width, h: e.height, x: r.left, y: r.top, cw: r.width, ch: r.height };
  });
  const k = c.w / got.width;
  check(Number.isInteger(k) && k >= 2 && c.h === got.height * k && c.cw === c.w && c.ch === c.h,
    `canvas ${JSON.stringify(c)} for a ${got.width} x ${got.height} mode in a 1100 x 900 window`);
  check(c.x >= 0 && c.y >= 0 && c.x + c.cw <= 1100 && c.y + c.ch <= 900, `canvas ${JSON.stringify(c)} outside the window`);
  // The largest whole step that fits: one more would not.
  check((k + 1) * got.width > 1100 || (k + 1) * got.height > 900, `scale ${k} leaves room for ${k + 1}`);
  // The whole page as a user sees it, for looking at.
  await page.screenshot({ path: path.join(OUT, 'page-picture.png') });
  const png = await page.screenshot({ clip: { x: c.x, y: c.y, width: c.cw, height: c.ch } });
  const seen = lib.readPng(Buffer.from(png));
  save('canvas-scaled', seen);
  const want = { width: got.width * k, height: got.height * k, rgb: Buffer.alloc(got.rgb.length * k * k) };
  for (let y = 0; y < want.height; y++) {
    for (let x = 0; x < want.width; x++) {
      got.rgb.copy(want.rgb, (y * want.width + x) * 3, (Math.floor(y / k) * got.width + Math.floor(x / k)) * 3,
        (Math.floor(y / k) * got.width + Math.floor(x / k)) * 3 + 3);
    }
  }
  expectSame(seen, want, `the canvas at ${k}:1`);
});

// ---- Keys --------------------------------------------------------------------------
// Each key of the browser's keyboard (as puppeteer names them) and the same
// key in a key script.
const KEYS = [
  ['F1', '{F1}'], ['F2', '{F2}'], ['F3', '{F3}'], ['F4', '{F4}'], ['F5', '{F5}'], ['F6', '{F6}'],
  ['F7', '{F7}'], ['F8', '{F8}'], ['F9', '{F9}'], ['F10', '{F10}'],
  ['Shift+Equal', '+'], ['Shift+Equal', '+'], ['Minus', '-'], ['NumpadAdd', '+'], ['NumpadSubtract', '-'],
];

async function press(page, combo) {
  const parts = combo.split('+');
  const key = parts.pop();
  for (const m of parts) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of parts.reverse()) await page.keyboard.up(m);
}

// The native run of the whole sequence, a screenshot after each key.
function nativeKeys() {
  const script = '{Shot k0}' + KEYS.map(([, s], i) => `${s}{Shot k${i + 1}}`).join('') + '{Esc}';
  const n = nativeRun(['P256.GIF'], script, ['/Z', 'P256.GIF']);
  for (let i = 1; i <= KEYS.length; i++) {
    // Each key changes the screen: a key lost on the way cannot pass.
    check(lib.differs(n.shot(`k${i}`), n.shot(`k${i - 1}`)), `native: ${KEYS[i - 1][1]} left the screen as it was`);
  }
  return n;
}

test('keys from the keyboard', async (ctx) => {
  const n = nativeKeys();
  const page = await open(ctx, q({ open: 't/P256.GIF', args: '/Z', scale: 1 }));
  await lib.waitState(page);
  await page.focus('#screen');
  await waitPixels(page, n.shot('k0'), 'the picture before the keys');
  for (let i = 0; i < KEYS.length; i++) {
    await press(page, KEYS[i][0]);
    const got = await waitPixels(page, n.shot(`k${i + 1}`), `after key ${i + 1}, ${KEYS[i][0]}`);
    if (i === 10) save('keys-plus', got);
  }
  check(await page.evaluate(() => window.dornel.state) === 'waiting', 'the page left the program (F5 reloads a page)');
});

test('keys from ?keys=', async (ctx) => {
  const n = nativeKeys();
  const script = KEYS.map(([, s]) => s).join('');
  const page = await open(ctx, q({ open: 't/P256.GIF', args: '/Z', keys: script, scale: 1 }));
  await lib.waitState(page);
  expectSame(await lib.pixels(page), n.shot(`k${KEYS.length}`), '?keys= against the native run');
  // dornel.keys() plays more: Alt F10 puts the first palette back.
  await lib.keys(page, '{Alt+F10}');
  const m = nativeRun(['P256.GIF'], `${script}{Alt+F10}{Shot a}{Esc}`, ['/Z', 'P256.GIF']);
  expectSame(await lib.pixels(page), m.shot('a'), 'dornel.keys({Alt+F10})');
});

// ---- The mouse -----------------------------------------------------------------------
// The right button in the viewer opens the help box, Escape closes it.
test('mouse in the viewer', async (ctx) => {
  const help = nativeRun(['P256.GIF'], '{Click R 320 100}', ['/Z', 'P256.GIF']);
  const closed = nativeRun(['P256.GIF'], '{Click R 320 100}{Esc}', ['/Z', 'P256.GIF']);
  const page = await open(ctx, q({ open: 't/P256.GIF', args: '/Z', scale: 1 }));
  await lib.waitState(page);
  await page.mouse.click(160, 100, { button: 'right', delay: 150 });
  save('mouse-help', await waitPixels(page, help.shot('end'), 'the help box after a right click'));
  await press(page, 'Escape');
  await waitPixels(page, closed.shot('end'), 'the help box closed');
  // A click as short as the browser makes it (press and release queued
  // together) counts as well.
  await page.mouse.click(160, 100, { button: 'right' });
  await waitPixels(page, help.shot('end'), 'the help box after a short right click');
});

// ---- Alt X on a file from the page's origin ------------------------------------------
test('Alt X on an opened file', async (ctx) => {
  const n = nativeRun(['P256.GIF'], '{Alt+X}y{Shot asked}{Wait 2}{Shot after}{Esc}', ['/Z', 'P256.GIF'], ['P256.GIF']);
  check(fs.existsSync(path.join(n.dir, 'P256.GIF')), 'native: the read-only file was deleted');
  const page = await open(ctx, q({ open: 't/P256.GIF', args: '/Z', scale: 1 }));
  await lib.waitState(page);
  await page.focus('#screen');
  await press(page, 'Alt+KeyX');
  await press(page, 'KeyY');
  save('altx-refused', await waitPixels(page, n.shot('asked'), 'Alt X y: "Not deleted"'));
  await waitPixels(page, n.shot('after'), 'Alt X y: the box closed');
  const files = await page.evaluate(() => window.dornel.files());
  check(files.includes('P256.GIF'), `files() after Alt X: ${JSON.stringify(files)}`);
  const written = await page.evaluate(() => window.dornel.written());
  check(written.length === 0, `written() after a refused delete: ${JSON.stringify(written)}`);
});

// ---- Dropped files and the menu -------------------------------------------------------
// Files dropped while the menu shows land on C:; the menu lists them when it
// reads its list again (F9, *, Enter: all files of the same folder), as the
// native menu does for files that were there from the start.
const DROPPED = ['RED.GIF', 'PAT.GIF', 'P8.PCX'];

test('drop files into the menu', async (ctx) => {
  const empty = nativeRun([], '', []);
  const full = nativeRun(DROPPED, '{F9}*{Enter}', []);
  const shown = nativeRun(DROPPED, '{F9}*{Enter}{Enter}', []);
  const page = await open(ctx, q({ scale: 1 }));
  await lib.waitState(page);
  save('menu-empty', await waitPixels(page, empty.shot('end'), 'the menu of an empty C:'));
  await lib.drop(page, DROPPED.map((name) => ({ name, data: fs.readFileSync(path.join(PICS, name)) })));
  await page.waitForFunction((n) => n.every((f) => window.dornel.files().includes(f)), { timeout: 10000 }, DROPPED)
    .catch(async () => { throw new Error(`files() after the drop: ${JSON.stringify(await page.evaluate(() => window.dornel.files()))}`); });
  for (const f of DROPPED) {
    const back = await page.evaluate((name) => Array.from(window.dornel.readFile(name) || []), f);
    check(Buffer.from(back).equals(fs.readFileSync(path.join(PICS, f))), `readFile(${f}) is not the dropped file`);
  }
  await page.focus('#screen');
  await press(page, 'F9');
  await press(page, 'Shift+Digit8');
  await press(page, 'Enter');
  save('menu', await waitPixels(page, full.shot('end'), 'the menu listing the dropped files'));
  await page.screenshot({ path: path.join(OUT, 'page-menu.png') });
  // Enter shows the first file of the list, as in the native menu.
  await press(page, 'Enter');
  save('menu-enter', await waitPixels(page, shown.shot('end'), 'Enter in the menu'));
  // The page's title names the picture while it shows, and is the program's
  // own again back in the menu.
  const title = await page.title();
  check(title === 'P8.PCX - DORNEL', `the title with the picture: ${JSON.stringify(title)}`);
  await press(page, 'Escape');
  await waitPixels(page, full.shot('end'), 'Esc back to the menu');
  await page.waitForFunction(() => document.title === 'DORNEL', { timeout: 5000 })
    .catch(async () => { throw new Error(`the title back in the menu: ${JSON.stringify(await page.title())}`); });
});

test('file picker', async (ctx) => {
  const page = await open(ctx, q({ scale: 1 }));
  await lib.waitState(page);
  const input = await page.$('#picker');
  check(input, 'no #picker');
  await input.uploadFile(path.join(PICS, 'PAT.GIF'), path.join(PICS, 'TCM.TGA'));
  await page.waitForFunction(() => window.dornel.files().includes('TCM.TGA'), { timeout: 10000 });
  const full = nativeRun(['PAT.GIF', 'TCM.TGA'], '{F9}*{Enter}', []);
  await page.focus('#screen');
  await press(page, 'F9');
  await press(page, 'Shift+Digit8');
  await press(page, 'Enter');
  await waitPixels(page, full.shot('end'), 'the menu listing the picked files');
});

// ---- A writer's file offered for download ---------------------------------------------
test('Z writes a PCX offered for download', async (ctx) => {
  const n = nativeRun(['P256.GIF'], 'ZYN', ['/Z', 'P256.GIF']);
  const want = fs.readFileSync(path.join(n.dir, 'P256.PCX'));
  const page = await open(ctx, q({ open: 't/P256.GIF', args: '/Z', scale: 1 }));
  await lib.waitState(page);
  const before = await lib.pixels(page);
  await lib.keys(page, 'ZYN');
  expectSame(await lib.pixels(page), n.shot('end'), 'the screen after Z Y N');
  const written = await page.evaluate(() => window.dornel.written());
  check(JSON.stringify(written) === '["P256.PCX"]', `written(): ${JSON.stringify(written)}`);
  const links = await page.$$eval('#downloads a', (as) => as.map((a) => ({ name: a.getAttribute('download'), href: a.href })));
  check(links.length === 1 && links[0].name === 'P256.PCX' && links[0].href.startsWith('blob:'),
    `#downloads: ${JSON.stringify(links)}`);
  const got = await lib.fetchBytes(page, links[0].href);
  const pcx = path.join(OUT, 'download-P256.PCX');
  fs.writeFileSync(pcx, got);
  check(got.equals(want), `the downloaded PCX (${got.length} bytes) is not the native one (${want.length} bytes)`);
  const fromFs = await page.evaluate(() => Array.from(window.dornel.readFile('P256.PCX') || []));
  check(Buffer.from(fromFs).equals(got), 'readFile(P256.PCX) is not the downloaded file');
  // Read back by two independent decoders: the screen it was written from.
  const shot = save('download-screen', before);
  for (const d of ['pil', 'magick']) {
    pyCheck([path.join(E2E, 'written.py'), 'match', shot, pcx, '0', '0', '320', '200', 'plain', d], `the PCX by ${d}`);
  }
  // "Download all": one ZIP holding it.
  const dl = path.join(OUT, 'downloads');
  fs.rmSync(dl, { recursive: true, force: true });
  fs.mkdirSync(dl);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dl });
  await page.click('#download-all');
  const end = Date.now() + 10000;
  let zips = [];
  while (Date.now() < end) {
    zips = fs.readdirSync(dl).filter((f) => f.toLowerCase().endsWith('.zip'));
    if (zips.length) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  check(zips.length === 1, `download all: ${JSON.stringify(fs.readdirSync(dl))}`);
  const listing = lib.python(['-c', [
    'import sys, zipfile, hashlib',
    'z = zipfile.ZipFile(sys.argv[1])',
    'bad = z.testzip()',
    'assert bad is None, bad',
    'print(*[f"{i.filename} {i.compress_type} {hashlib.sha1(z.read(i)).hexdigest()}" for i in z.infolist()], sep="\\n")',
  ].join('\n'), path.join(dl, zips[0])]).trim();
  const sha = require('crypto').createHash('sha1').update(want).digest('hex');
  check(listing === `P256.PCX 0 ${sha}`, `the ZIP holds ${JSON.stringify(listing)}, not P256.PCX stored as written`);
});

// ---- A slideshow ----------------------------------------------------------------------
// ?args=/@SHOW on an empty C: ends as the native run does; the slide file
// and its pictures dropped, the page's command line runs the show again.
test('slideshow from dropped files', async (ctx) => {
  const names = ['SHOW.SLD', 'RED.GIF', 'PAT.GIF'];
  const none = nativeRun([], '', ['/@SHOW']);
  const n = nativeRun(names, '{Wait 0.3}{Shot first}{Wait 1.2}{Shot second}{Esc}', ['/@SHOW']);
  check(lib.differs(n.shot('first'), n.shot('second')), 'native: the two slides look the same');
  const page = await open(ctx, q({ args: '/@SHOW', scale: 1 }));
  await lib.waitState(page, ['ended']);
  const r = await page.evaluate(() => ({ code: window.dornel.exitCode, out: document.querySelector('#output').textContent }));
  check(r.code === none.run.status && r.out.trim() === none.run.stdout.trim(),
    `without the slide file: ${JSON.stringify(r)}, native ${none.run.status} ${JSON.stringify(none.run.stdout)}`);
  await lib.drop(page, names.map((name) => ({ name, data: fs.readFileSync(path.join(PICS, name)) })));
  await page.waitForFunction((n) => n.every((f) => window.dornel.files().includes(f)), { timeout: 10000 }, names);
  await page.type('#command', '/@SHOW');
  await page.keyboard.press('Enter');
  // The show cycles: each slide comes, the first comes back.
  save('slide-1', await waitPixels(page, n.shot('first'), 'the first slide'));
  save('slide-2', await waitPixels(page, n.shot('second'), 'the second slide'));
  await waitPixels(page, n.shot('first'), 'the first slide again');
  await page.focus('#screen');
  await press(page, 'Escape');
  await lib.waitState(page, ['ended']);
  const code = await page.evaluate(() => window.dornel.exitCode);
  check(code === n.run.status, `exit code ${code} after Esc, native ${n.run.status}`);
});

// ---- A message that ends the run -------------------------------------------------------
test('message of a failed run', async (ctx) => {
  const n = nativeRun(['BAD.GIF'], '', ['BAD.GIF']);
  const text = n.run.stderr.replace(/^dornex: /, '').trim();
  check(n.run.status === 1 && text === 'File error in BAD.GIF', `native: ${n.run.status} ${JSON.stringify(n.run.stderr)}`);
  const page = await open(ctx, q({ open: 't/BAD.GIF' }));
  await lib.waitState(page, ['ended']);
  const r = await page.evaluate(() => ({
    code: window.dornel.exitCode, message: window.dornel.message,
    shown: document.querySelector('#message').textContent,
    visible: document.querySelector('#message').getBoundingClientRect().height > 0,
  }));
  check(r.code === 1, `exitCode ${r.code}`);
  check(r.message.includes(text), `dornel.message ${JSON.stringify(r.message)}`);
  check(r.shown.includes(text) && r.visible, `#message ${JSON.stringify(r.shown)} (visible: ${r.visible})`);
});

// ---- Running them --------------------------------------------------------------------------
async function main() {
  if (!fs.existsSync(path.join(SITE, 'index.html'))) {
    console.error(`no page at ${SITE}: build it with scripts/web.sh build`);
    process.exit(2);
  }
  fs.rmSync(OUT, { recursive: true, force: true });
  fs.mkdirSync(OUT, { recursive: true });
  lib.python([path.join(__dirname, 'pictures.py'), PICS]);
  const server = await lib.serve(SITE, { t: PICS });
  const browser = await lib.launch();
  const chosen = opt.cases.length ? cases.filter((c) => opt.cases.some((n) => c.name.includes(n))) : cases;
  let failed = 0;
  for (const c of chosen) {
    const ctx = { browser, base: server.url, pages: [] };
    const t0 = Date.now();
    try {
      await c.fn(ctx);
      console.log(`PASS ${c.name} (${Date.now() - t0} ms)`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${c.name} (${Date.now() - t0} ms): ${e.message}`);
      for (const p of ctx.pages) for (const l of p.log.slice(-15)) console.log(`    ${l}`);
    }
    for (const p of ctx.pages) await p.close().catch(() => {});
  }
  await browser.close();
  await server.close();
  console.log(`${chosen.length - failed} of ${chosen.length} browser cases passed; screens in ${OUT}`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

'use strict';
// What the browser tests share: a static server for the built page, Debian's
// headless Chromium through puppeteer-core, PNG reading and writing, the page's
// state and pixels, and headless runs of the native dornex to compare with.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync, spawnSync } = require('child_process');

const CHROMIUM = process.env.DORNEL_CHROMIUM || '/usr/bin/chromium';
const PYTHON = '/usr/bin/python3';

// ---- The static server -------------------------------------------------------
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.json': 'application/json', '.css': 'text/css',
};

// Serves ROOT on 127.0.0.1 (a free port); `mounts` maps a URL folder ("t") to
// a host folder. Resolves to { url, close() }.
function serve(root, mounts = {}) {
  const server = http.createServer((req, res) => {
    let rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    let base = root;
    for (const [prefix, dir] of Object.entries(mounts)) {
      if (rel.startsWith('/' + prefix + '/')) {
        base = dir;
        rel = rel.slice(prefix.length + 1);
      }
    }
    const file = path.join(base, path.normalize(rel));
    if (!file.startsWith(base) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
      return;
    }
    res.writeHead(200, {
      'Content-Type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((r) => server.close(r)),
      });
    });
  });
}

// ---- The browser ---------------------------------------------------------------
async function launch() {
  process.env.PUPPETEER_SKIP_DOWNLOAD = '1';
  const puppeteer = require('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dornel-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    userDataDir: profile,
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run',
      // Screenshots of the canvas in plain sRGB, as the page drew them.
      '--force-color-profile=srgb',
      // More flags for experiments (bench/web_run.sh), blank-separated.
      ...(process.env.DORNEL_CHROMIUM_FLAGS || '').split(' ').filter((a) => a)],
    defaultViewport: { width: 1280, height: 1024, deviceScaleFactor: 1 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A new page on QUERY of the site; console errors and page errors are kept in
// page.log (printed when a case fails).
async function openPage(browser, base, query = '', viewport) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport({ deviceScaleFactor: 1, ...viewport });
  page.log = [];
  page.on('console', (m) => page.log.push(`console.${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => page.log.push(`pageerror: ${e.message}`));
  page.on('requestfailed', (r) => page.log.push(`requestfailed: ${r.url()}`));
  page.started = Date.now();
  await page.goto(base + 'index.html' + (query ? '?' + query : ''), { waitUntil: 'load' });
  return page;
}

// Waits until window.dornel.state is one of STATES; returns it. Fails with
// the state and message seen last after TIMEOUT ms.
async function waitState(page, states = ['waiting'], timeout = 60000) {
  try {
    const h = await page.waitForFunction(
      (s) => window.dornel && s.includes(window.dornel.state) && window.dornel.state,
      { timeout, polling: 20 }, states);
    return await h.jsonValue();
  } catch (e) {
    const seen = await page.evaluate(() => window.dornel
      ? `${window.dornel.state} (message: ${JSON.stringify(window.dornel.message)})` : 'no window.dornel');
    throw new Error(`state ${seen} after ${timeout} ms, waited for ${states.join('|')}`);
  }
}

// Plays SCRIPT through dornel.keys and waits for the program to wait again.
async function keys(page, script, timeout = 60000) {
  await page.evaluate((s) => window.dornel.keys(s), script);
  return waitState(page, ['waiting', 'ended'], timeout);
}

// The screen at 1:1 as { width, height, rgb: Buffer }.
async function pixels(page) {
  const p = await page.evaluate(() => {
    const s = window.dornel.pixels();
    let bin = '';
    const d = s.data;
    for (let i = 0; i < d.length; i += 0x8000) {
      bin += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    }
    return { width: s.width, height: s.height, b64: btoa(bin) };
  });
  const rgba = Buffer.from(p.b64, 'base64');
  if (rgba.length !== p.width * p.height * 4) {
    throw new Error(`pixels(): ${rgba.length} bytes for ${p.width} x ${p.height}`);
  }
  return { width: p.width, height: p.height, rgb: rgbaToRgb(rgba) };
}

function rgbaToRgb(rgba) {
  const rgb = Buffer.alloc(rgba.length / 4 * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
    rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
  }
  return rgb;
}

// Bytes of a page's blob: or same-origin URL.
async function fetchBytes(page, url) {
  const b64 = await page.evaluate(async (u) => {
    const buf = new Uint8Array(await (await fetch(u)).arrayBuffer());
    let bin = '';
    for (let i = 0; i < buf.length; i += 0x8000) bin += String.fromCharCode.apply(null, buf.subarray(i, i + 0x8000));
    return btoa(bin);
  }, url);
  return Buffer.from(b64, 'base64');
}

// Drops FILES ([{name, data: Buffer}]) on the page as a user's drop does.
async function drop(page, files, selector = 'body') {
  await page.evaluate(async (sel, list) => {
    const dt = new DataTransfer();
    for (const f of list) {
      const bin = atob(f.b64);
      const bytes = new Uint8Array(bin.length);
      for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
      dt.items.add(new File([bytes], f.name, { type: 'application/octet-stream' }));
    }
    const target = document.querySelector(sel);
    for (const type of ['dragenter', 'dragover', 'drop']) {
      target.dispatchEvent(new DragEvent(type, { dataTransfer: dt, bubbles: true, cancelable: true }));
    }
  }, selector, files.map((f) => ({ name: f.name, b64: f.data.toString('base64') })));
}

// ---- PNG ---------------------------------------------------------------------
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function writePng(file, img) {
  const { width, height, rgb } = img;
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) rgb.copy(raw, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const td = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(td));
    return Buffer.concat([len, td, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  fs.writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}

// An 8-bit, non-interlaced RGB or RGBA PNG (what dornex and Chromium write)
// as { width, height, rgb }.
function readPng(data) {
  if (typeof data === 'string') data = fs.readFileSync(data);
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < data.length) {
    const len = data.readUInt32BE(pos);
    const name = data.toString('latin1', pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + len);
    if (name === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0) {
        throw new Error(`PNG: depth ${body[8]}, type ${type}, interlace ${body[12]} not read here`);
      }
    } else if (name === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? out[y * stride + x - bpp] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? out[(y - 1) * stride + x - bpp] : 0;
      let v = line[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, rgb: bpp === 4 ? rgbaToRgb(out) : out };
}

// null when the pictures are the same, else what differs.
function differs(got, want) {
  if (got.width !== want.width || got.height !== want.height) {
    return `${got.width} x ${got.height}, expected ${want.width} x ${want.height}`;
  }
  let bad = 0, first = null;
  for (let i = 0; i < got.rgb.length; i += 3) {
    if (got.rgb[i] !== want.rgb[i] || got.rgb[i + 1] !== want.rgb[i + 1] || got.rgb[i + 2] !== want.rgb[i + 2]) {
      if (!first) {
        const k = i / 3;
        first = `${k % got.width},${Math.floor(k / got.width)}: ${[...got.rgb.subarray(i, i + 3)]}`
          + ` where ${[...want.rgb.subarray(i, i + 3)]} was expected`;
      }
      bad++;
    }
  }
  return bad ? `${bad} pixels differ, first at ${first}` : null;
}

// ---- Native runs ---------------------------------------------------------------
// Runs `dornex --host=headless` in DIR (drive C:) with ARGS; returns
// { status, stdout, stderr }.
function native(dornex, dir, args) {
  const r = spawnSync(dornex, ['--host=headless', '--state=none', `--mount=C:${dir}`, ...args],
    { cwd: dir, encoding: 'latin1', timeout: 120000 });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

// Runs a python checker of tests/e2e (or anything under /usr/bin/python3);
// null when it holds, else its output.
function pythonCheck(args) {
  const r = spawnSync(PYTHON, args, { encoding: 'utf8' });
  return r.status === 0 ? null : `${args.slice(0, 2).map((a) => path.basename(a)).join(' ')}: ${r.stdout}${r.stderr}`.trim();
}

function python(args, opts = {}) {
  return execFileSync(PYTHON, args, { encoding: 'utf8', ...opts });
}

module.exports = {
  serve, launch, openPage, waitState, keys, pixels, fetchBytes, drop,
  readPng, writePng, differs, native, pythonCheck, python, rgbaToRgb,
};

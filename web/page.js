// DORNEL's web page: the canvas, the keys and the pointer, drive C: in
// memory, the files the program writes offered as downloads, and
// window.dornel for scripts and tests. Built in front of emscripten's loader
// (dornel.js), so it shares its scope: Module, FS, HEAPU8.
//
// Address: ?open=URL (a picture of the same origin, shown at once),
// &scale=N (whole steps; 1 draws the screen 1:1 at the top-left corner),
// &keys=SCRIPT (a key script, as --keys), &args=A B (more DOS arguments).
"use strict";

const DRIVE = "/c";  // drive C:, the program's current directory

const pageParams = new URLSearchParams(location.search);
const pageScale = Math.max(0, parseInt(pageParams.get("scale") || "0", 10) || 0);

const dornelPage = {
  queue: [],            // input events for the front end, oldest first
  known: new Map(),     // file on C: -> "size:mtime" as last seen
  written: [],          // {name, url} in the order the program wrote them
  frame: null,          // the last screen presented (ImageData)
  stderr: "",
  ended: false,
};

const dornel = (window.dornel = {
  state: "loading",
  exitCode: undefined,
  message: "",
  mode() {
    const s = pageScreen();
    return { width: s.width, height: s.height };
  },
  files() {
    return driveFiles();
  },
  readFile(name) {
    try {
      return FS.readFile(DRIVE + "/" + name).slice();
    } catch (e) {
      return null;
    }
  },
  addFile(name, data) {
    putFile(name, data, false);
  },
  written() {
    return dornelPage.written.map((w) => w.name);
  },
  keys(script) {
    if (dornelPage.ended || dornel.state === "loading") throw new Error("DORNEL is not running");
    const size = lengthBytesUTF8(script) + 1;
    const ptr = _malloc(size);
    stringToUTF8(script, ptr, size);
    const why = Module._web_add_keys(ptr);
    _free(ptr);
    if (why) throw new Error("keys: " + UTF8ToString(why));
  },
  pixels() {
    const s = pageScreen();
    return { width: s.width, height: s.height, data: s.data };
  },
  // The written files as one store-only ZIP archive.
  zipWritten() {
    return makeZip(dornelPage.written.map((w) => w.name));
  },
});

// ---- the screen ---------------------------------------------------------

// The screen now: from the program while it runs, the last one shown after.
function pageScreen() {
  if (!dornelPage.ended && dornel.state !== "loading") {
    const size = _malloc(8);
    const ptr = Module._web_snapshot(size);
    const width = HEAP32[size >> 2], height = HEAP32[(size >> 2) + 1];
    _free(size);
    return { width, height, data: new Uint8ClampedArray(HEAPU8.subarray(ptr, ptr + width * height * 4)) };
  }
  const f = dornelPage.frame;
  if (!f) return { width: 0, height: 0, data: new Uint8ClampedArray(0) };
  return { width: f.width, height: f.height, data: new Uint8ClampedArray(f.data) };
}

function screenCanvas() {
  return document.getElementById("screen");
}

// The whole step the screen is shown at: as asked, or the largest that fits
// the window above the page's bar.
function pageStep(width, height) {
  if (pageScale) return pageScale;
  const bar = document.getElementById("bar");
  const roomW = window.innerWidth, roomH = window.innerHeight - (bar ? bar.offsetHeight : 0);
  return Math.max(1, Math.min(Math.floor(roomW / width), Math.floor(roomH / height)));
}

function drawFrame() {
  const f = dornelPage.frame, canvas = screenCanvas();
  if (!f || !canvas) return;
  const step = pageStep(f.width, f.height);
  const w = f.width * step, h = f.height * step;
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
  }
  const ctx = canvas.getContext("2d");
  if (step === 1) {
    ctx.putImageData(f, 0, 0);
    return;
  }
  let off = dornelPage.offscreen;
  if (!off) off = dornelPage.offscreen = document.createElement("canvas");
  if (off.width !== f.width || off.height !== f.height) {
    off.width = f.width;
    off.height = f.height;
  }
  off.getContext("2d").putImageData(f, 0, 0);
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(off, 0, 0, w, h);
}

Module.dornelPresent = function (ptr, width, height) {
  let f = dornelPage.frame;
  if (!f || f.width !== width || f.height !== height) f = dornelPage.frame = new ImageData(width, height);
  f.data.set(HEAPU8.subarray(ptr, ptr + width * height * 4));
  drawFrame();
};

Module.dornelState = function (state) {
  if (!dornelPage.ended) dornel.state = state;
};

Module.dornelTitle = function (name) {
  document.title = name ? name + " - DORNEL" : "DORNEL";
};

Module.dornelTakeEvent = function () {
  return dornelPage.queue.shift();
};

window.addEventListener("resize", drawFrame);

// ---- keys and pointer ---------------------------------------------------

// Browser shortcuts the page leaves to the browser (with Ctrl or Meta):
// reload, address bar, tabs and windows. Every other key goes to the program.
const BROWSER_KEYS = new Set(["KeyR", "KeyL", "KeyT", "KeyW", "KeyN", "KeyQ", "Tab"]);

function modifiers(e) {
  return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
}

function onKeyDown(e) {
  if (e.metaKey || (e.ctrlKey && !e.altKey && BROWSER_KEYS.has(e.code))) return;
  e.preventDefault();
  if (e.key === "F11") {  // the page's own key, as the window's: full screen
    if (document.fullscreenElement) document.exitFullscreen();
    else if (screenCanvas().requestFullscreen) screenCanvas().requestFullscreen().catch(() => {});
    return;
  }
  if (["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock"].includes(e.key)) return;
  dornelPage.queue.push({ kind: 1, key: e.key, code: e.code, mods: modifiers(e) });
}

// The pointer in screen pixels, with the buttons held (1 left, 2 right).
function onPointer(e) {
  const canvas = screenCanvas(), f = dornelPage.frame;
  if (!f) return;
  const r = canvas.getBoundingClientRect();
  if (r.width <= 0 || r.height <= 0) return;
  const x = Math.floor(((e.clientX - r.left) * f.width) / r.width);
  const y = Math.floor(((e.clientY - r.top) * f.height) / r.height);
  const buttons = e.buttons & 3;
  const q = dornelPage.queue, last = q[q.length - 1];
  if (e.type === "mousemove" && last && last.kind === 2 && last.buttons === buttons) {
    last.x = x;  // moves between two checks: the last one counts
    last.y = y;
    return;
  }
  q.push({ kind: 2, x, y, buttons });
}

// ---- drive C: -----------------------------------------------------------

function driveFiles() {
  let names = [];
  try {
    names = FS.readdir(DRIVE);
  } catch (e) {
    return [];
  }
  return names.filter((n) => n !== "." && n !== ".." && FS.isFile(FS.stat(DRIVE + "/" + n).mode));
}

function fileSign(name) {
  const st = FS.stat(DRIVE + "/" + name);
  return st.size + ":" + st.mtime.getTime();
}

// A file from outside (picker, drop, ?open=) onto C:; read-only files are
// the program's to read but not to change or delete.
function putFile(name, data, readOnly) {
  name = String(name).replace(/^.*[\\/]/, "");
  if (!name || name === "." || name === "..") throw new Error("no file name");
  const path = DRIVE + "/" + name;
  try {
    FS.chmod(path, 0o644);  // a file of that name is replaced
  } catch (e) {}
  FS.writeFile(path, data instanceof Uint8Array ? data : new Uint8Array(data));
  if (readOnly) FS.chmod(path, 0o444);
  dornelPage.known.set(name, fileSign(name));
  return name;
}

// After the program ran: files new or changed on C: are offered as
// downloads (the newest last), files gone are taken off.
Module.dornelCheckFiles = function () {
  const now = new Set(driveFiles());
  for (const name of now) {
    const sign = fileSign(name);
    if (dornelPage.known.get(name) === sign) continue;
    dornelPage.known.set(name, sign);
    offerDownload(name);
  }
  for (const name of Array.from(dornelPage.known.keys())) {
    if (now.has(name)) continue;
    dornelPage.known.delete(name);
    dropDownload(name);
  }
};

function dropDownload(name) {
  const i = dornelPage.written.findIndex((w) => w.name === name);
  if (i < 0) return;
  const w = dornelPage.written[i];
  URL.revokeObjectURL(w.url);
  w.link.remove();
  dornelPage.written.splice(i, 1);
}

function offerDownload(name) {
  dropDownload(name);
  const data = FS.readFile(DRIVE + "/" + name);
  const url = URL.createObjectURL(new Blob([data], { type: "application/octet-stream" }));
  const link = document.createElement("a");
  link.download = name;
  link.href = url;
  link.textContent = name;
  document.getElementById("downloads").appendChild(link);
  dornelPage.written.push({ name, url, link });
  document.getElementById("download-all").disabled = false;
}

// ---- ZIP (store only) ---------------------------------------------------

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(data) {
  let c = 0xffffffff;
  for (let i = 0; i < data.length; i++) c = CRC_TABLE[(c ^ data[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// The files' names and contents in a ZIP archive of stored entries, with
// their modification times.
function makeZip(names) {
  const entries = [], parts = [], central = [];
  let offset = 0;
  const enc = new TextEncoder();
  for (const name of names) {
    let data;
    try {
      data = FS.readFile(DRIVE + "/" + name);
    } catch (e) {
      continue;
    }
    const st = FS.stat(DRIVE + "/" + name), t = st.mtime;
    const time = (t.getHours() << 11) | (t.getMinutes() << 5) | (t.getSeconds() >> 1);
    const date = (Math.max(t.getFullYear() - 1980, 0) << 9) | ((t.getMonth() + 1) << 5) | t.getDate();
    const nameBytes = enc.encode(name), crc = crc32(data);
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034b50, true);
    local.setUint16(4, 10, true);       // version needed: 1.0, stored
    local.setUint16(6, 0x0800, true);   // names in UTF-8
    local.setUint16(8, 0, true);        // stored
    local.setUint16(10, time, true);
    local.setUint16(12, date, true);
    local.setUint32(14, crc, true);
    local.setUint32(18, data.length, true);
    local.setUint32(22, data.length, true);
    local.setUint16(26, nameBytes.length, true);
    local.setUint16(28, 0, true);
    const head = new DataView(new ArrayBuffer(46));
    head.setUint32(0, 0x02014b50, true);
    head.setUint16(4, 20, true);        // made by: MS-DOS, 2.0
    head.setUint16(6, 10, true);
    head.setUint16(8, 0x0800, true);
    head.setUint16(10, 0, true);
    head.setUint16(12, time, true);
    head.setUint16(14, date, true);
    head.setUint32(16, crc, true);
    head.setUint32(20, data.length, true);
    head.setUint32(24, data.length, true);
    head.setUint16(28, nameBytes.length, true);
    head.setUint32(42, offset, true);   // extra, comment, disk, attributes: 0
    parts.push(new Uint8Array(local.buffer), nameBytes, data);
    central.push(new Uint8Array(head.buffer), nameBytes);
    offset += 30 + nameBytes.length + data.length;
    entries.push(name);
  }
  let centralSize = 0;
  for (const c of central) centralSize += c.length;
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, entries.length, true);
  end.setUint16(10, entries.length, true);
  end.setUint32(12, centralSize, true);
  end.setUint32(16, offset, true);
  const all = parts.concat(central, [new Uint8Array(end.buffer)]);
  const out = new Uint8Array(offset + centralSize + 22);
  let at = 0;
  for (const p of all) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

function downloadAll() {
  if (!dornelPage.written.length) return;
  const url = URL.createObjectURL(new Blob([dornel.zipWritten()], { type: "application/zip" }));
  const link = document.createElement("a");
  link.download = "dornel-files.zip";
  link.href = url;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// ---- messages and the end of a run ---------------------------------------

function showMessage() {
  let text = dornelPage.stderr;
  if (dornel.exitCode !== undefined) text += "exit status " + dornel.exitCode + "\n";
  dornel.message = text;
  const m = document.getElementById("message");
  if (m) m.textContent = text;
}

Module.print = function (line) {
  const out = document.getElementById("output");
  if (out) out.textContent += line + "\n";
};

Module.printErr = function (line) {
  dornelPage.stderr += line + "\n";
  showMessage();
};

function endRun(code) {
  if (dornelPage.ended) return;
  dornelPage.ended = true;
  dornel.exitCode = code;
  dornel.state = "ended";
  showMessage();
}

Module.onExit = endRun;
Module.onAbort = function (what) {
  dornelPage.stderr += "dornex: stopped: " + what + "\n";
  endRun(1);
};

// ---- start ----------------------------------------------------------------

async function addDropped(files) {
  for (const file of files) putFile(file.name, new Uint8Array(await file.arrayBuffer()), false);
}

function startPage() {
  const canvas = screenCanvas();
  canvas.addEventListener("keydown", onKeyDown);
  for (const type of ["mousemove", "mousedown", "mouseup"]) canvas.addEventListener(type, onPointer);
  canvas.addEventListener("mousedown", () => canvas.focus());
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files) addDropped(Array.from(e.dataTransfer.files));
  });
  const picker = document.getElementById("picker");
  picker.addEventListener("change", () => {
    addDropped(Array.from(picker.files)).then(() => {
      picker.value = "";
      canvas.focus();
    });
  });
  document.getElementById("download-all").addEventListener("click", downloadAll);
  if (pageScale === 1) document.body.classList.add("one-to-one");
}

async function startProgram() {
  FS.mkdir(DRIVE);
  FS.chdir(DRIVE);
  const args = ["--state=none"];
  const keys = pageParams.get("keys");
  if (keys) args.push("--keys=" + keys);
  args.push("--");
  const extra = pageParams.get("args");
  if (extra) args.push(...extra.split(" ").filter((a) => a));
  const open = pageParams.get("open");
  if (open) {
    const url = new URL(open, location.href);
    try {
      if (url.origin !== location.origin) throw new Error("not of this page's origin");
      const response = await fetch(url);
      if (!response.ok) throw new Error(response.status + " " + response.statusText);
      const name = decodeURIComponent(url.pathname.replace(/^.*\//, ""));
      args.push(putFile(name, new Uint8Array(await response.arrayBuffer()), true));
    } catch (e) {
      dornelPage.stderr += "dornex: cannot fetch " + open + ": " + e.message + "\n";
      endRun(2);
      return;
    }
  }
  dornel.state = "running";
  screenCanvas().focus();
  Module.callMain(args);
}

Module.onRuntimeInitialized = function () {
  const go = () => {
    startPage();
    startProgram();
  };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", go);
  else go();
};

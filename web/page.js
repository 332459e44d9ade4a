// DORNEL's web page: the canvas, the keys and the pointer, drive C: in
// memory, the files the program writes offered as downloads, and
// window.dornel for scripts and tests. Built after emscripten's loader in
// dornel.js, which defines createDornel(): each run of the program is an
// instance of its own (a program that ended starts again fresh), and drive
// C: is carried from one run to the next.
//
// Address: ?open=URL (a picture of the same origin, shown at once),
// &scale=N (whole steps; 1 draws the screen 1:1 at the top-left corner),
// &keys=SCRIPT (a key script, as --keys), &args=A B (more DOS arguments).
(function () {
"use strict";

const DRIVE = "/c";  // drive C:, the program's current directory

// The program's code, compiled once for every run: the browser fetches and
// compiles it while the page loads and fetches the picture, and a later run
// starts on the code the earlier ones made fast.
//
// Two builds of the program: dornel-jspi.js for browsers that can suspend
// WebAssembly (WebAssembly.Suspending: the program's code as compiled), and
// dornel.js with ASYNCIFY's instrumented code for the others; index.html
// loads one of them, and this script takes the .wasm of the same name.
const scriptUrl = (document.currentScript && document.currentScript.src) || new URL("dornel.js", location.href).href;
const wasmUrl = scriptUrl.replace(/\.js(\?.*)?$/, ".wasm");
const suspending = /-jspi\.js(\?.*)?$/.test(scriptUrl);
let wasmModule = null;
function compiledWasm() {
  if (!wasmModule) {
    const fetched = fetch(wasmUrl, { credentials: "same-origin" });
    wasmModule = (WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetched) : Promise.reject(new Error("no streaming")))
      // Served without the type application/wasm: compiled from its bytes.
      .catch(() => fetch(wasmUrl, { credentials: "same-origin" })
        .then((r) => {
          if (!r.ok) throw new Error(r.status + " " + r.statusText);
          return r.arrayBuffer();
        })
        .then((bytes) => WebAssembly.compile(bytes)));
    wasmModule.catch(() => { wasmModule = null; });  // tried again at the next run
  }
  return wasmModule;
}
compiledWasm();

const pageParams = new URLSearchParams(location.search);
const pageScale = Math.max(0, parseInt(pageParams.get("scale") || "0", 10) || 0);

const dornelPage = {
  run: null,            // the instance of the program running or last run
  pending: [],          // files given before the first run started: {name, data, readOnly}
  queue: [],            // input events for the front end, oldest first
  known: new Map(),     // file on C: -> "size:mtime" as last seen
  written: [],          // {name, url} in the order the program wrote them
  frame: null,          // the last screen presented (ImageData: the program's memory while it runs)
  frameOwned: false,    // frame is a copy of its own
  stderr: "",
  ended: false,
};

const dornel = (window.dornel = {
  state: "loading",
  build: suspending ? "jspi" : "asyncify",  // which of the two builds runs
  exitCode: undefined,
  // Milliseconds from the page's start: the run's instance ready, the program
  // started, and first waiting for input.
  timing: {},
  message: "",
  mode() {
    const s = pageScreen();
    return { width: s.width, height: s.height };
  },
  files() {
    if (!dornelPage.run) return dornelPage.pending.map((f) => f.name);
    return driveFiles();
  },
  readFile(name) {
    if (!dornelPage.run) {
      const f = dornelPage.pending.find((p) => p.name === name);
      return f ? f.data.slice() : null;
    }
    try {
      return FS().readFile(DRIVE + "/" + name).slice();
    } catch (e) {
      return null;
    }
  },
  addFile(name, data) {
    putFile(name, data, false);
    driveChanged();
  },
  // A new run of the program with ARGS (DOS arguments, a string split at
  // blanks, or an array), once the last one has ended; drive C: is kept.
  run(args) {
    if (dornel.state !== "ended") throw new Error("DORNEL is still running");
    if (typeof args === "string") args = args.split(" ").filter((a) => a);
    return startRun(["--state=none", "--", ...(args || [])]);
  },
  written() {
    return dornelPage.written.map((w) => w.name);
  },
  keys(script) {
    if (dornelPage.ended || dornel.state === "loading") throw new Error("DORNEL is not running");
    const m = dornelPage.run;
    const size = m.lengthBytesUTF8(script) + 1;
    const ptr = m._malloc(size);
    m.stringToUTF8(script, ptr, size);
    const why = m._web_add_keys(ptr);
    m._free(ptr);
    if (why) throw new Error("keys: " + m.UTF8ToString(why));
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

// The file system of the run.
function FS() {
  return dornelPage.run.FS;
}

// ---- the screen ---------------------------------------------------------

// The screen now: from the program while it runs, the last one shown after.
function pageScreen() {
  const m = dornelPage.run;
  if (m && !dornelPage.ended && dornel.state !== "loading") {
    const size = m._malloc(8);
    const ptr = m._web_snapshot(size);
    const width = m.HEAP32[size >> 2], height = m.HEAP32[(size >> 2) + 1];
    m._free(size);
    return { width, height, data: new Uint8ClampedArray(m.HEAPU8.subarray(ptr, ptr + width * height * 4)) };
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

// Shows the frame (an ImageData) on the canvas at the page's step. The
// frame of a running program is a view of the program's memory, not a copy:
// a later showing, or the window's resize, takes the screen anew.
function drawFrame(f) {
  const canvas = screenCanvas();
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

// The window changed size: the screen again at the step that fits now.
function redrawFrame() {
  if (!dornelPage.frame) return;
  const s = pageScreen();
  if (s.width > 0 && s.height > 0) drawFrame(new ImageData(s.data, s.width, s.height));
}

// What the front end (src/host/web/web_front.cpp) calls.
const frontCalls = {
  // The screen as RGBA bytes in the program's memory.
  dornelPresent(rgba, width, height) {
    const data = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, width * height * 4);
    dornelPage.frame = new ImageData(data, width, height);
    dornelPage.frameOwned = false;
    drawFrame(dornelPage.frame);
  },
  // The program ends: the last screen shown is kept as a copy of its own.
  dornelKeepFrame() {
    keepFrame();
  },
  dornelState(state) {
    if (dornelPage.ended) return;
    dornel.state = state;
    if (state === "waiting" && !dornel.timing.waiting) dornel.timing.waiting = performance.now();
  },
  dornelTitle(name) {
    document.title = name ? name + " - DORNEL" : "DORNEL";
  },
  dornelTakeEvent() {
    return dornelPage.queue.shift();
  },
  dornelCheckFiles() {
    checkFiles();
  },
};

// The last screen shown as a copy of its own (the program's memory goes
// with its run).
function keepFrame() {
  const f = dornelPage.frame;
  if (!f || dornelPage.frameOwned) return;
  if (f.data.length !== f.width * f.height * 4) {  // the memory grew since: nothing to keep
    dornelPage.frame = null;
    return;
  }
  dornelPage.frame = new ImageData(new Uint8ClampedArray(f.data), f.width, f.height);
  dornelPage.frameOwned = true;
}

window.addEventListener("resize", redrawFrame);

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
  if (e.type === "mouseup" && !dornelPage.pressed) return;  // not a press on the canvas
  dornelPage.pressed = (e.buttons & 3) !== 0;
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
    names = FS().readdir(DRIVE);
  } catch (e) {
    return [];
  }
  return names.filter((n) => n !== "." && n !== ".." && FS().isFile(FS().stat(DRIVE + "/" + n).mode));
}

function fileSign(name) {
  const st = FS().stat(DRIVE + "/" + name);
  return st.size + ":" + st.mtime.getTime();
}

// A file from outside (picker, drop, ?open=) onto C:; read-only files are
// the program's to read but not to change or delete.
function putFile(name, data, readOnly) {
  name = String(name).replace(/^.*[\\/]/, "");
  if (!name || name === "." || name === "..") throw new Error("no file name");
  data = data instanceof Uint8Array ? data : new Uint8Array(data);
  if (!dornelPage.run) {  // before the first run: kept until it starts
    dornelPage.pending = dornelPage.pending.filter((f) => f.name !== name);
    dornelPage.pending.push({ name, data: data.slice(), readOnly });
    return name;
  }
  const fs = FS(), path = DRIVE + "/" + name;
  try {
    fs.chmod(path, 0o644);  // a file of that name is replaced
  } catch (e) {}
  fs.writeFile(path, data);
  if (readOnly) fs.chmod(path, 0o444);
  dornelPage.known.set(name, fileSign(name));
  return name;
}

// The program, if it runs, reads C:'s names again when it next lists it.
function driveChanged() {
  if (dornelPage.run && !dornelPage.ended) dornelPage.run._web_drive_changed();
}

// After the program ran: files new or changed on C: are offered as
// downloads (the newest last), files gone are taken off.
function checkFiles() {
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
}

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
  const data = FS().readFile(DRIVE + "/" + name);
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
      data = FS().readFile(DRIVE + "/" + name);
    } catch (e) {
      continue;
    }
    const st = FS().stat(DRIVE + "/" + name), t = st.mtime;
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

function endRun(code) {
  if (dornelPage.ended) return;
  keepFrame();
  dornelPage.ended = true;
  dornel.exitCode = code;
  dornel.state = "ended";
  showMessage();
  document.getElementById("run").disabled = false;
}

// ---- runs -----------------------------------------------------------------

// The files of drive C: now: {name, data, readOnly}.
function driveContents() {
  if (!dornelPage.run) return dornelPage.pending;
  return driveFiles().map((name) => {
    const path = DRIVE + "/" + name;
    return { name, data: FS().readFile(path), readOnly: !(FS().stat(path).mode & 0o200) };
  });
}

// A fresh instance of the program with drive C: as it was, started with
// HOST_ARGS (host options, "--", DOS arguments); OPENED is a file to add
// read-only first.
async function startRun(hostArgs, opened) {
  dornel.state = "loading";
  dornel.exitCode = undefined;
  dornelPage.ended = false;
  dornelPage.stderr = "";
  dornelPage.queue = [];
  showMessage();
  document.getElementById("run").disabled = true;
  document.getElementById("output").textContent = "";
  let run;
  try {
    const module = await compiledWasm();
    run = await createDornel({
      ...frontCalls,
      dornelSuspends: suspending,
      instantiateWasm(imports, receive) {
        if (suspending) suspendingSleep(imports);
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module), (e) => {
          dornelPage.stderr += "dornex: the program could not be loaded: " + e + "\n";
          endRun(1);
        });
        return {};
      },
      print(line) {
        document.getElementById("output").textContent += line + "\n";
      },
      printErr(line) {
        if (dornelPage.run !== run) return;
        dornelPage.stderr += line + "\n";
        showMessage();
      },
      onExit(code) {
        if (dornelPage.run === run) endRun(code);
      },
      onAbort(what) {
        if (dornelPage.run !== run) return;
        dornelPage.stderr += "dornex: stopped: " + what + "\n";
        endRun(1);
      },
    });
  } catch (e) {
    dornelPage.stderr += "dornex: the program could not be loaded: " + e + "\n";
    endRun(1);
    return;
  }
  // Files given while the instance loaded are among them.
  const files = driveContents();
  if (opened) files.push(opened);
  dornelPage.run = run;
  dornel.timing = { loaded: performance.now() };
  run.FS.mkdir(DRIVE);
  run.FS.chdir(DRIVE);
  dornelPage.known = new Map();
  for (const f of files) putFile(f.name, f.data, f.readOnly);
  for (const w of dornelPage.written) if (dornelPage.known.has(w.name)) dornelPage.known.set(w.name, fileSign(w.name));
  dornel.state = "running";
  screenCanvas().focus();
  dornel.timing.started = performance.now();
  if (suspending) enterSuspending(run);
  run.callMain(hostArgs);
}

// The build without ASYNCIFY: the program's sleep (page_sleep) becomes an
// import that suspends the program until a timer has run, and main is
// entered through the browser's wrapper that allows that.
function suspendingSleep(imports) {
  const sleep = new WebAssembly.Suspending((ms) => new Promise((resolve) => setTimeout(resolve, ms)));
  for (const group of Object.values(imports)) {
    for (const name of Object.keys(group)) {
      if (typeof group[name] === "function" && group[name].name === "page_sleep") group[name] = sleep;
    }
  }
}

// Main's wrapper returns a promise at the program's first sleep; the run
// ends through exit (onExit), whose ExitStatus then rejects the promise.
// The loader names the export it calls for main in its own text.
function enterSuspending(run) {
  const found = /\["asm"\]\["([^"]+)"\]/.exec(String(run._main));
  const exported = found && run.asm[found[1]];
  if (typeof exported !== "function") throw new Error("the program's main is not found");
  const main = WebAssembly.promising(exported);
  run._main = (argc, argv) => {
    main(argc, argv).catch((e) => {
      if (e && e.name === "ExitStatus") return;
      if (dornelPage.run !== run || dornelPage.ended) return;
      dornelPage.stderr += "dornex: stopped: " + e + "\n";
      endRun(1);
    });
    throw "unwind";  // the loader's word for a main that goes on after it returned
  };
}

// Files from a drop or the picker, all read before any is put on C:. The
// file menu lists them when it reads its list again (F9 * Enter).
async function addDropped(files) {
  const read = await Promise.all(files.map((f) => f.arrayBuffer()));
  files.forEach((f, i) => putFile(f.name, new Uint8Array(read[i]), false));
  driveChanged();
  const hint = document.getElementById("hint");
  if (hint && files.length) {
    hint.textContent = files.length + (files.length === 1 ? " file" : " files") +
      " put on C:" + (dornelPage.run && !dornelPage.ended ? " (in the file menu, F9 * Enter lists them)" : "");
  }
}

// The first run: the address says what it shows.
async function firstRun() {
  const args = ["--state=none"];
  const keys = pageParams.get("keys");
  if (keys) args.push("--keys=" + keys);
  args.push("--");
  const extra = pageParams.get("args");
  if (extra) args.push(...extra.split(" ").filter((a) => a));
  const open = pageParams.get("open");
  let opened = null;
  if (open) {
    const url = new URL(open, location.href);
    try {
      if (url.origin !== location.origin) throw new Error("not of this page's origin");
      const response = await fetch(url);
      if (!response.ok) throw new Error(response.status + " " + response.statusText);
      const name = decodeURIComponent(url.pathname.replace(/^.*\//, ""));
      opened = { name, data: new Uint8Array(await response.arrayBuffer()), readOnly: true };
      args.push(name);
    } catch (e) {
      dornelPage.stderr += "dornex: cannot fetch " + open + ": " + e.message + "\n";
      endRun(2);
      return;
    }
  }
  await startRun(args, opened);
}

function startPage() {
  const canvas = screenCanvas();
  // The canvas's drawing set up now, while the program loads, and black
  // until the program shows its screen.
  canvas.getContext("2d").fillRect(0, 0, canvas.width, canvas.height);
  canvas.addEventListener("keydown", onKeyDown);
  for (const type of ["mousemove", "mousedown"]) canvas.addEventListener(type, onPointer);
  // A button let go outside the canvas is let go for the program too.
  window.addEventListener("mouseup", onPointer);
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
  document.getElementById("run").addEventListener("click", () => {
    if (dornel.state === "ended") dornel.run(document.getElementById("command").value);
  });
  document.getElementById("command").addEventListener("keydown", (e) => {
    if (e.key === "Enter" && dornel.state === "ended") dornel.run(e.target.value);
  });
  if (pageScale === 1) document.body.classList.add("one-to-one");
  firstRun();
}

if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", startPage);
else startPage();
})();

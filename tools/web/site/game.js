// The page around the game: its command line from the address, the saves' IndexedDB folder, the
// notices a player should see, and what a test reads. Loaded before formula-runner.js, which picks
// up the Module object defined here.
"use strict";

// Where the saves live: an IndexedDB-backed folder, read in before the game starts.
var SAVES_FOLDER = "/saves";
// Where an autoplayed run writes its report, and a run with screenshot=1 its last frame, for a test
// to read with FS.readFile.
var REPORT_FILE = "/tmp/run-report.json";
var SCREENSHOT_FILE = "/tmp/screenshot.png";

function showNotice(text) {
  var notice = document.getElementById("notice");
  notice.textContent = text;
  notice.hidden = false;
}

// The address's parameters as the game's command-line flags. Only whole numbers are taken, so
// nothing in an address can become another flag.
function argumentsFromAddress(search) {
  var params = new URLSearchParams(search);
  var args = ["--data-dir", SAVES_FOLDER];
  var number = /^[0-9]{1,9}$/;
  ["level", "seed", "frames"].forEach(function (name) {
    var value = params.get(name);
    if (value !== null && number.test(value)) args.push("--" + name, value);
  });
  if (params.get("autoplay") === "1") args.push("--autoplay", "--report", REPORT_FILE);
  if (params.get("screenshot") === "1") args.push("--screenshot", SCREENSHOT_FILE);
  return args;
}

var storeWorks = true;
var syncRunning = false;
var syncAgain = false;

// Copies the saves folder to IndexedDB; one copy at a time, and one more if saves came meanwhile.
function persistSaves() {
  if (!storeWorks) return;
  if (syncRunning) {
    syncAgain = true;
    return;
  }
  syncRunning = true;
  FS.syncfs(false, function (error) {
    syncRunning = false;
    if (error) {
      storeWorks = false;
      console.warn("saves: cannot write to the browser's storage:", error);
      showNotice("Progress cannot be saved in this browser (private mode or no space); play goes on.");
      return;
    }
    if (syncAgain) {
      syncAgain = false;
      persistSaves();
    }
  });
}

// The saves folder's own files as the page goes, in localStorage, which takes them before the page
// is gone. IndexedDB does not: FS.syncfs writes only from a callback that a closed page never runs,
// and a transaction begun in pagehide was found to land, if at all, after a page opened again had
// read the old saves. Read back over IndexedDB's copy when newer (restoreLastSaves).
var LAST_SAVES_KEY = "formula-runner-last-saves";

function keepLastSaves() {
  if (!storeWorks) return;
  try {
    var files = {};
    FS.readdir(SAVES_FOLDER).forEach(function (name) {
      var path = SAVES_FOLDER + "/" + name, stat = FS.stat(path);
      // The store's files; the analytics folder below is not progress and may be large.
      if (!FS.isFile(stat.mode)) return;
      files[name] = {time: stat.mtime.getTime(), text: FS.readFile(path, {encoding: "utf8"})};
    });
    localStorage.setItem(LAST_SAVES_KEY, JSON.stringify(files));
  } catch (error) {
    console.warn("saves: cannot keep the saves as the page goes:", error);
  }
}

// After IndexedDB's copy is read in: files kept as the page last went that are newer than it.
function restoreLastSaves() {
  var kept = null;
  try {
    kept = JSON.parse(localStorage.getItem(LAST_SAVES_KEY) || "null");
  } catch (error) {
    console.warn("saves: the saves kept as the page last went cannot be read:", error);
  }
  if (!kept || typeof kept !== "object") return;
  var restored = false;
  Object.keys(kept).forEach(function (name) {
    var file = kept[name], path = SAVES_FOLDER + "/" + name;
    // Names are the store's own, but the storage is the browser's: nothing that leaves the folder.
    if (!/^[A-Za-z0-9._-]+$/.test(name) || name === "." || name === ".." || !file ||
        typeof file.text !== "string" || typeof file.time !== "number") return;
    var current = null;
    try { current = FS.stat(path).mtime.getTime(); } catch (error) {}
    if (current !== null && current >= file.time) return;
    FS.writeFile(path, file.text);
    FS.utime(path, file.time, file.time);
    restored = true;
  });
  // IndexedDB gets them too, so the copy in localStorage can go stale without harm.
  if (restored) persistSaves();
}

// A hidden page runs no frames and a closing one none ever again: the game pauses (and so saves) now,
// as it does when the desktop's window loses focus, and what it wrote is kept at once.
function onPageHidden() {
  if (Module.calledRun && Module._engine_page_hidden) Module._engine_page_hidden();
  keepLastSaves();
}
document.addEventListener("visibilitychange", function () {
  if (document.visibilityState === "hidden") onPageHidden();
});
window.addEventListener("pagehide", onPageHidden);

// Reads the saves in before main runs; without IndexedDB the game plays on with saves in memory.
function mountSaves() {
  FS.mkdir(SAVES_FOLDER);
  if (typeof indexedDB === "undefined") {
    storeWorks = false;
    showNotice("Progress cannot be saved in this browser (no storage); play goes on.");
    return;
  }
  FS.mount(IDBFS, {}, SAVES_FOLDER);
  addRunDependency("saves");
  FS.syncfs(true, function (error) {
    if (error) {
      storeWorks = false;
      console.warn("saves: cannot read the browser's storage:", error);
      showNotice("Progress cannot be saved in this browser (private mode or no space); play goes on.");
    } else {
      restoreLastSaves();
    }
    removeRunDependency("saves");
  });
}

// When the first frame was done (ms since the page's navigation started) and how long each frame
// function took, for bench/web to read.
var frameStats = {firstFrameAt: null, durations: []};
var frameStartedAt = 0;

var Module = {
  frameStats: frameStats,
  preMainLoop: function () { frameStartedAt = performance.now(); },
  postMainLoop: function () {
    var now = performance.now();
    if (frameStats.firstFrameAt === null) frameStats.firstFrameAt = now;
    // Enough for a whole level at 60 frames a second, and bounded.
    if (frameStats.durations.length < 20000) frameStats.durations.push(now - frameStartedAt);
  },
  canvas: document.getElementById("canvas"),
  arguments: argumentsFromAddress(window.location.search),
  preRun: [mountSaves],
  persistSaves: persistSaves,
  // The game's log: its errors are the page's errors, the rest is information.
  print: function (line) { console.log(line); },
  printErr: function (line) {
    if (/^\[error\]/.test(line)) console.error(line);
    else if (/^\[warning\]/.test(line)) console.warn(line);
    else console.log(line);
  },
};

// Installable, and playable offline from the second visit on.
if ("serviceWorker" in navigator && window.location.protocol !== "file:") {
  navigator.serviceWorker.register("sw.js").catch(function (error) {
    console.warn("offline play is unavailable:", error);
  });
}

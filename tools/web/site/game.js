// The page around the game: its command line from the address, the saves' IndexedDB folder, the
// notices a player should see, and what a test reads. Loaded before formula-runner.js, which picks
// up the Module object defined here.
"use strict";

// Where the saves live: an IndexedDB-backed folder, read in before the game starts.
var SAVES_FOLDER = "/saves";
// Where an autoplayed run writes its report, for a test to read with FS.readFile.
var REPORT_FILE = "/tmp/run-report.json";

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

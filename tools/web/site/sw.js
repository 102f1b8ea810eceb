// Keeps the game's files for offline play: the first visit stores them, later visits are served
// from the store (and still play with the network gone). tools/web/build writes the build's own
// name over BUILD below, so a new build replaces the stored files rather than mixing with them.
"use strict";

var CACHE = "formula-runner-BUILD";
var FILES = ["./", "index.html", "game.js", "formula-runner.js", "formula-runner.wasm", "formula-runner.data",
             "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) { return name !== CACHE; })
      .map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  if (event.request.method !== "GET") return;
  // The address's parameters (?level=2) choose a run, not a file.
  event.respondWith(caches.match(event.request, {ignoreSearch: true}).then(function (stored) {
    return stored || fetch(event.request);
  }));
});

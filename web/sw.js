// The offline copy: every file of the site in a cache named by the build's version.
// A new version fills its own cache on install and drops the older ones once it takes
// over, so the next visit after an update runs the new files. The voices the page keeps
// (web/voices.js) are the page's to replace.
"use strict";
const VERSION = "@SONARIS_SITE_VERSION@";
const CACHE = "sonaris-" + VERSION;
const FILES = ["./", "index.html", "version.js", "page.js", "sonaris.js", "sonaris.wasm", "sonaris.data",
               "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("sonaris-") && !n.startsWith("sonaris-voices-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The site's own files from the cache (the network when a file is not there); anything
// else (the adverts' configuration and pictures) goes to the network as usual.
self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});

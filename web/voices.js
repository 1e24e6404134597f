// The voices the page made, kept in the browser's Cache Storage for the next visit: the
// generator takes some 30 ms a voice, the main scene's 39 of them most of a start, and
// it is deterministic, so a later visit reads them back into the memory file system
// before the app starts instead of making them again. The cache is named after the
// site's version (version.js), so a new build makes its voices anew; older caches go.
// Without Cache Storage (not a secure context) every visit makes them.
(function () {
  var version = typeof SONARIS_SITE_VERSION === "string" ? SONARIS_SITE_VERSION : "";
  var PREFIX = "sonaris-voices-", NAME = PREFIX + version;
  var state = { read: 0, saved: 0, waiting: [], timer: 0 };
  Module.sonarisVoices = state;
  var usable = function () { return version && typeof caches !== "undefined"; };
  // The file /voices/X.wav is kept under the page's own voices/X.wav address.
  var address = function (path) { return new URL(path.replace(/^\//, ""), location.href).href; };
  var pathOf = function (url) {
    var base = new URL(".", location.href).pathname;
    return "/" + decodeURIComponent(new URL(url).pathname.slice(base.length));
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    if (!usable()) return;
    addRunDependency("sonaris-voices");
    caches.keys().then(function (names) {
      names.forEach(function (n) { if (n.indexOf(PREFIX) === 0 && n !== NAME) caches.delete(n); });
      return caches.open(NAME);
    }).then(function (cache) {
      return cache.keys().then(function (requests) {
        return Promise.all(requests.map(function (request) {
          return cache.match(request).then(function (response) { return response.arrayBuffer(); }).then(function (bytes) {
            var path = pathOf(request.url);
            FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
            FS.writeFile(path, new Uint8Array(bytes));
            state.read++;
          });
        }));
      });
    }).catch(function (e) {
      console.warn("sonaris: the voices kept from the last visit cannot be read (" + e + "); making them");
    }).then(function () { removeRunDependency("sonaris-voices"); });
  });

  // The app made the voice at `path`: kept a little later, with the others made by then.
  state.made = function (path) {
    if (!usable()) return;
    state.waiting.push(path);
    if (!state.timer) state.timer = setTimeout(keep, 1500);
  };
  function keep() {
    state.timer = 0;
    var paths = state.waiting;
    state.waiting = [];
    caches.open(NAME).then(function (cache) {
      return Promise.all(paths.map(function (path) {
        var bytes = FS.readFile(path);
        return cache.put(address(path), new Response(bytes, { headers: { "Content-Type": "audio/wav" } })).then(function () { state.saved++; });
      }));
    }).catch(function (e) { console.warn("sonaris: the voices cannot be kept for the next visit (" + e + ")"); });
  }
})();

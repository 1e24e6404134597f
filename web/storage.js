// The data folder in the browser's storage (Emscripten's IndexedDB file system), read in
// before the app starts. A file that the app flushes (fsync), writes and closes, renames
// or removes there is saved back to IndexedDB right after the call that changed it
// (a microtask: the end of the frame or event, so one frame's writes go in one save),
// and a save asked for while one runs follows it. Only the data folder is saved; the
// voices and fonts live in memory.
(function () {
  var DATA = "/libsdl";  // SDL's per-user folder in the browser: /libsdl/<org>/<app>/
  var under = function (path) { return typeof path === "string" && path.indexOf(DATA + "/") === 0; };
  var state = { queued: false, running: false, again: false, saves: 0, failures: 0 };
  Module.sonarisStorage = state;

  function save() {
    state.queued = false;
    if (state.running) { state.again = true; return; }
    state.running = true;
    FS.syncfs(false, function (err) {
      state.running = false;
      if (err) {
        state.failures++;
        console.warn("sonaris: the browser's storage did not take the last change: " + err);
      } else {
        state.saves++;
      }
      if (state.again) { state.again = false; save(); }
    });
  }
  function changed() {
    if (state.queued) return;
    state.queued = true;
    queueMicrotask(save);
  }
  Module.sonarisSaveNow = save;

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    // The mount made MEMFS's tables: a flush of a file or a folder there is a save.
    var flush = function (stream) { if (stream && under(stream.path)) changed(); return 0; };
    MEMFS.ops_table.file.stream.fsync = flush;
    MEMFS.ops_table.dir.stream.fsync = flush;
    var close = FS.close, rename = FS.rename, unlink = FS.unlink, rmdir = FS.rmdir;
    FS.close = function (stream) {
      var wrote = stream && under(stream.path) && (stream.flags & 3) !== 0;
      var result = close.apply(FS, arguments);
      if (wrote) changed();
      return result;
    };
    FS.rename = function (from, to) { var r = rename.apply(FS, arguments); if (under(from) || under(to)) changed(); return r; };
    FS.unlink = function (path) { var r = unlink.apply(FS, arguments); if (under(path)) changed(); return r; };
    FS.rmdir = function (path) { var r = rmdir.apply(FS, arguments); if (under(path)) changed(); return r; };
    addRunDependency("sonaris-storage");
    FS.syncfs(true, function (err) {
      if (err) console.warn("sonaris: the browser's storage cannot be read (" + err + "); starting empty");
      removeRunDependency("sonaris-storage");
    });
  });
})();

// The data folder in the browser's storage (Emscripten's IndexedDB file system), read in
// before the app starts. A file that the app flushes (fsync), writes and closes, renames
// or removes there is saved back to IndexedDB right after the call that changed it
// (a microtask: the end of the frame or event, so one frame's writes go in one save),
// and a save asked for while one runs follows it. Only the data folder is saved; the
// voices and fonts live in memory.
//
// The app hears when its writes are stored (whenStored, the engine's WhenStored): a
// waiter is answered once a save that began after its writes has finished, or with the
// storage's error when that save failed, so a save is reported done only once it lasts.
(function () {
  var DATA = "/libsdl";  // SDL's per-user folder in the browser: /libsdl/<org>/<app>/
  var under = function (path) { return typeof path === "string" && path.indexOf(DATA + "/") === 0; };
  // changes: how many changes the app made; stored: how many of them the last good
  // save held. A waiter needs the changes made up to its call.
  var state = { queued: false, running: false, again: false, saves: 0, failures: 0, changes: 0, stored: 0, loading: false };
  var waiters = [];
  Module.sonarisStorage = state;

  function answer(id, why) {
    var text = why ? stringToNewUTF8(why) : 0;
    try { Module._sonaris_storage_stored(id, text); } finally { if (text) Module._free(text); }
  }
  function settle(upTo, why) {
    var due = waiters.filter(function (w) { return w.need <= upTo; });
    waiters = waiters.filter(function (w) { return w.need > upTo; });
    due.forEach(function (w) { answer(w.id, why); });
  }
  state.whenStored = function (id) {
    var need = state.changes;
    if (need <= state.stored) queueMicrotask(function () { answer(id, null); });
    else {
      waiters.push({ id: id, need: need });
      // No save under way (the last one failed): one more try holds the waiter's changes.
      if (!state.running && !state.queued) { state.queued = true; queueMicrotask(save); }
    }
  };

  // The files the last changes touched, written straight into IndexedDB in the same
  // task (a transaction issued at once), so a tab closed a moment after a change still
  // has it; the whole folder's save follows and is what the app is told about. A file's
  // folders go with it: a file without them could not be read back in.
  var touched = {};
  function writeThrough() {
    var paths = Object.keys(touched);
    touched = {};
    var db = IDBFS.dbs[DATA];
    if (!db || !paths.length) return;
    paths.forEach(function (p) {
      for (var d = p.substring(0, p.lastIndexOf("/")); d.length > DATA.length; d = d.substring(0, d.lastIndexOf("/"))) touched[d] = true;
    });
    var all = paths.concat(Object.keys(touched).filter(function (d) { return paths.indexOf(d) < 0; }));
    touched = {};
    try {
      var tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite"), store = tx.objectStore(IDBFS.DB_STORE_NAME);
      tx.onerror = function (e) { e.preventDefault(); };
      all.forEach(function (p) {
        IDBFS.loadLocalEntry(p, function (err, entry) {
          if (err) IDBFS.removeRemoteEntry(store, p, function () {});
          else IDBFS.storeRemoteEntry(store, p, entry, function () {});
        });
      });
      if (tx.commit) tx.commit();
    } catch (e) {
      // The folder's save below says what went wrong.
    }
  }

  function save() {
    state.queued = false;
    writeThrough();
    if (state.running) { state.again = true; return; }
    state.running = true;
    var upTo = state.changes;
    FS.syncfs(false, function (err) {
      state.running = false;
      if (err) {
        state.failures++;
        console.warn("sonaris: the browser's storage did not take the last change: " + err);
        settle(upTo, "the browser's storage did not take it (" + err + ")");
      } else {
        state.saves++;
        state.stored = Math.max(state.stored, upTo);
        settle(upTo, null);
      }
      if (state.again) { state.again = false; save(); }
    });
  }
  function changed() {
    // Reading the folder in writes its files here: that is no change to save (a save
    // then would write back a half-read folder and drop what is not read in yet).
    if (state.loading) return;
    for (var i = 0; i < arguments.length; i++) if (under(arguments[i])) touched[arguments[i]] = true;
    state.changes++;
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
    var flush = function (stream) { if (stream && under(stream.path)) changed(stream.path); return 0; };
    MEMFS.ops_table.file.stream.fsync = flush;
    MEMFS.ops_table.dir.stream.fsync = flush;
    var close = FS.close, rename = FS.rename, unlink = FS.unlink, rmdir = FS.rmdir;
    FS.close = function (stream) {
      var wrote = stream && under(stream.path) && (stream.flags & 3) !== 0;
      var result = close.apply(FS, arguments);
      if (wrote) changed(stream.path);
      return result;
    };
    FS.rename = function (from, to) { var r = rename.apply(FS, arguments); if (under(from) || under(to)) changed(from, to); return r; };
    FS.unlink = function (path) { var r = unlink.apply(FS, arguments); if (under(path)) changed(path); return r; };
    FS.rmdir = function (path) { var r = rmdir.apply(FS, arguments); if (under(path)) changed(path); return r; };
    addRunDependency("sonaris-storage");
    state.loading = true;
    FS.syncfs(true, function (err) {
      state.loading = false;
      if (err) console.warn("sonaris: the browser's storage cannot be read (" + err + "); starting empty");
      removeRunDependency("sonaris-storage");
    });
  });
})();

// The page around the app: the canvas, the first tap that lets the browser play sound,
// the service worker, the screen shown once the app has stopped, and window.sonaris for
// scripts and tests (dump, pointOf, outputLevel; see docs/web.md).
"use strict";
var Module = {
  canvas: document.getElementById("canvas"),
  print: function (line) { console.log(line); },
  printErr: function (line) { console.warn(line); },
};

(function () {
  var canvas = Module.canvas;
  // The app paints its own pixels and hands the canvas whole frames (SDL's window
  // surface): a canvas kept in memory takes them with a copy, where one on the graphics
  // card would upload each frame and read it back. SDL takes this context as it is.
  canvas.getContext("2d", { alpha: false, willReadFrequently: true });
  var stop = function (e) { e.preventDefault(); };
  // No long-press menu, no double-tap zoom, no pinch, no selection, no drag of the picture.
  ["contextmenu", "dblclick", "gesturestart", "gesturechange", "selectstart", "dragstart"].forEach(function (type) {
    document.addEventListener(type, stop, { passive: false });
  });
  document.addEventListener("touchmove", stop, { passive: false });
  // A touch event the browser already sent as uncancelable (it judged the page too slow
  // to answer, or a scroll began) cannot be cancelled, and Chromium logs an error for
  // every attempt: SDL's handler on the canvas tries on each touchmove, as does `stop`.
  // This listener runs first (capture on the window) and makes the attempt a no-op for
  // that event, whoever makes it.
  var keep = function () {};
  ["touchstart", "touchmove", "touchend", "touchcancel"].forEach(function (type) {
    window.addEventListener(type, function (e) {
      if (!e.cancelable) e.preventDefault = keep;
    }, { capture: true, passive: true });
  });

  // The browser plays sound only after the user has touched the page. A key already
  // held by then sounds from that moment on (its voice waits in the mixer).
  var resume = function () {
    var sdl = Module.SDL2, ctx = sdl && sdl.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume();
  };
  ["touchstart", "touchend", "pointerdown", "pointerup", "mousedown", "keydown", "click"].forEach(function (type) {
    window.addEventListener(type, resume, { capture: true, passive: true });
  });

  // The site's standing answer about the microphone, known before the first press of
  // the record button (platform/browser/MicrophoneAccess.cpp asks when there is none).
  var microphone = Module.sonarisMicrophone = { state: "prompt" };
  if (navigator.permissions && navigator.permissions.query) {
    navigator.permissions.query({ name: "microphone" }).then(function (status) {
      microphone.state = status.state;
      status.onchange = function () { microphone.state = status.state; };
    }, function () {});
  }

  var ready;
  var started = new Promise(function (resolve) { ready = resolve; });
  Module.onRuntimeInitialized = function () { ready(); };

  var installed = function () {
    return !!(window.matchMedia && window.matchMedia("(display-mode: standalone), (display-mode: fullscreen)").matches);
  };
  // Installed, the app keeps to landscape, as its manifest asks (a browser that does not
  // follow the manifest's orientation is asked here; one without the call turns freely,
  // and the layout serves portrait too).
  if (installed() && screen.orientation && screen.orientation.lock) {
    screen.orientation.lock("landscape").catch(function () {});
  }

  // The exit dialog's confirm: an installed app's window closes; a tab shows that the
  // app has stopped, with a button that starts it again.
  Module.onSonarisStopped = function () {
    if (installed()) window.close();
    canvas.style.display = "none";
    document.getElementById("stopped").style.display = "flex";
  };
  // A file of the app's handed to the user as a download (a take shared where the
  // browser cannot share files, "show the file").
  Module.sonarisDownload = function (blob, name) {
    var a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
  };
  document.getElementById("restart").addEventListener("click", function () { location.reload(); });

  function text(ptr) {
    var s = UTF8ToString(ptr);
    Module._free(ptr);
    return s;
  }
  // "x y" in CSS pixels of the canvas as a point of the page; null for "".
  function onPage(s) {
    if (!s) return null;
    var xy = s.split(" ").map(Number), box = canvas.getBoundingClientRect();
    return { x: box.left + xy[0], y: box.top + xy[1] };
  }
  window.sonaris = {
    // Resolves once the app runs.
    ready: started,
    // The headless dump's JSON object.
    dump: function () { return JSON.parse(text(Module._sonaris_dump())); },
    // Where a touch lands on the object named `name`, in CSS pixels of the page, or
    // null when nothing of it can be touched.
    pointOf: function (name) {
      var buf = stringToNewUTF8(String(name));
      var s = text(Module._sonaris_point_of(buf));
      Module._free(buf);
      return onPage(s);
    },
    // The same for the play, share or delete button of the recordings list's row
    // showing `file`, as the headless `row FILE share` presses it.
    pointOfRow: function (file, button) {
      var index = ["play", "share", "delete"].indexOf(button) + 1;
      if (index < 1) return null;
      var buf = stringToNewUTF8(String(file));
      var s = text(Module._sonaris_point_of_row(buf, index));
      Module._free(buf);
      return onPage(s);
    },
    // The WAV bytes of the voice the page made for `name` ("C4", "bass/C4",
    // "upper/A5#"), made now if it was not yet; null when there is no such voice.
    voice: function (name) {
      var buf = stringToNewUTF8(String(name));
      var path = text(Module._sonaris_voice(buf));
      Module._free(buf);
      return path ? FS.readFile(path) : null;
    },
    // The RMS, in dBFS, of the last 100 ms the mixer produced.
    outputLevel: function () { return Module._sonaris_output_level(); },
    // The browser's own output latency, in seconds, beside the app's.
    audioLatency: function () {
      var ctx = Module.SDL2 && Module.SDL2.audioContext;
      return ctx ? { base: ctx.baseLatency || 0, output: ctx.outputLatency || 0, state: ctx.state } : null;
    },
    // How the sound reaches the browser (web/audio.js): when the last sound out of
    // silence was handed over (onsetAt, performance.now() milliseconds), the mixer's frames
    // rendered so far and the frame where the last stream fell silent, how much is kept
    // queued, and how often the queue ran dry while something sounded.
    audioStats: function () {
      var a = Module.sonarisAudio;
      if (!a || !a.ctx) return null;
      return { worklet: a.worklet, streaming: a.streaming, onsetAt: a.onsetAt, onsets: a.onsets,
        mixedFrames: a.mixed, endedAtFrame: a.endedAt, rate: a.rate,
        queuedMs: a.target / a.rate * 1000, blockFrames: a.block, underruns: a.underruns,
        dryMs: a.dryFrames / a.rate * 1000, blocksPosted: a.blocksPosted,
        state: a.ctx.state, suspends: a.suspends, wokeAt: a.wokeAt, resumedAt: a.resumedAt };
    },
    // Seconds of sound the mixer makes per second with `voices` voices (39 by default),
    // measured in the page over `seconds` of sound on a mixer of its own.
    mixerSpeed: function (voices, seconds) { return Module._sonaris_mixer_speed(voices || 39, seconds || 10); },
    // The wasm memory's size, what of it the app's heap holds in use, and how much of
    // that the picture cache's textures are, in bytes.
    memory: function () {
      return { wasm: HEAP8.length, heapInUse: Module._sonaris_heap_in_use(), picturesCached: Module._sonaris_pictures_cached() };
    },
  };

  if ("serviceWorker" in navigator && /^https?:$/.test(location.protocol)) {
    window.addEventListener("load", function () {
      navigator.serviceWorker.register("sw.js").catch(function (e) {
        console.warn("sonaris: no offline copy (" + e + ")");
      });
    });
  }
})();

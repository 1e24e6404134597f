// The sound out of the page (the back end is src/platform/browser/AudioOutput.cpp).
// The mixer runs on the main thread: `pump` renders 128-frame blocks and posts them to
// an AudioWorklet, which plays them from its queue. The main thread reads the audio
// clock (currentTime) to know how much of what it posted is still to play, and keeps
// `target` frames queued while something sounds. When a block comes out all zeros the
// stream ends: nothing is posted while the app is silent, the mixer only keeps time with
// the clock (a frame or a touch renders what the clock says is due), and a touch renders
// its first block at once, so a key struck in silence reaches the browser at once. The
// worklet's process() copies and counts, nothing else: it sends a message only when it
// ran dry in the middle of a stream (an underrun: the main thread was late), and then
// the queue grows. Without AudioWorklet (not a secure context) a script processor pulls
// the blocks on the main thread. After a silence of some seconds with nothing in use (no
// voice playing, no take, no microphone) the context is suspended, since the browser's
// own audio threads then cost more than the whole app idle; the next touch, key or MIDI
// message resumes it from its event handler, and its first block is handed over as ever.
(function () {
  // The worklet's side, in the AudioWorkletGlobalScope (its source is handed over as is).
  function processorSource() {
    class SonarisOutput extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = [];
        this.head = null;
        this.pos = 0;
        this.streaming = false;  // blocks are expected: running dry is an underrun
        this.dry = 0;            // frames of the dry spell under way
        this.lastL = 0;
        this.lastR = 0;
        this.port.onmessage = (e) => {
          const m = e.data;
          if (m.block) {
            this.queue.push(m.block);
            this.streaming = true;
          } else if (m.end) {
            this.streaming = false;
          }
        };
      }
      process(inputs, outputs) {
        const out = outputs[0], left = out[0], right = out[1] || out[0], n = left.length;
        let i = 0;
        while (i < n) {
          if (!this.head) {
            if (!this.queue.length) break;
            this.head = this.queue.shift();
            this.pos = 0;
          }
          const b = this.head, frames = b.length >> 1;
          const take = Math.min(n - i, frames - this.pos);
          for (let k = 0; k < take; k++) {
            left[i + k] = b[2 * (this.pos + k)];
            right[i + k] = b[2 * (this.pos + k) + 1];
          }
          i += take;
          this.pos += take;
          if (this.pos >= frames) this.head = null;
        }
        if (i > 0) {
          this.lastL = left[i - 1];
          this.lastR = right[i - 1];
          if (this.dry) {
            this.port.postMessage({ dry: this.dry });
            this.dry = 0;
          }
        }
        // Idle: the browser hands over silence already.
        if (i === 0 && this.lastL === 0 && this.lastR === 0) {
          if (this.streaming) this.dry += n;
          return true;
        }
        // Dry: what was playing dies away over a few samples instead of stopping dead.
        for (; i < n; i++) {
          this.lastL *= 0.9;
          this.lastR *= 0.9;
          left[i] = this.lastL;
          right[i] = this.lastR;
          if (this.streaming) this.dry++;
        }
        if (Math.abs(this.lastL) < 1e-6 && Math.abs(this.lastR) < 1e-6) this.lastL = this.lastR = 0;
        return true;
      }
    }
    registerProcessor("sonaris-output", SonarisOutput);
  }

  var audio = {
    ctx: null, node: null, worklet: false, rate: 48000, block: 128, buffer: 0,
    mixed: 0,        // frames the mixer has rendered
    offset: 0,       // mixer frame f plays at clock frame f + offset
    postedEnd: 0,    // the clock frame at which what was posted runs out
    streaming: false, feeding: 0,
    target: 0,       // frames kept queued while streaming
    minTarget: 0, maxTarget: 0,
    underruns: 0, dryFrames: 0, blocksPosted: 0, lastUnderrunAt: 0,
    onsetAt: 0,      // performance.now() when the last stream's first block was handed over
    onsets: 0,
    endedAt: 0,      // the mixer frame where the last stream ended (its first block of zeros)
    // Suspended after this long quiet; the page's address may set it in seconds
    // (?audio-suspend-after=2), for tests and for anyone trying it.
    suspendAfterMs: 10000,
    quietSince: 0,   // performance.now() since when nothing sounds or is in use
    asleep: false,   // the page suspended the context (not the browser's autoplay rule)
    waking: false,   // its resume is under way
    suspends: 0, wokeAt: 0, resumedAt: 0,
  };
  (function () {
    var m = /[?&]audio-suspend-after=([0-9.]+)/.exec(location.search);
    if (m && isFinite(parseFloat(m[1]))) audio.suspendAfterMs = parseFloat(m[1]) * 1000;
  })();
  Module.sonarisAudio = audio;

  var FEED_MS = 4;

  function clock() { return audio.ctx.currentTime * audio.rate; }

  function render() {
    var loud = Module._sonaris_audio_render(audio.block);
    audio.mixed += audio.block;
    return loud;
  }

  function post() {
    var from = audio.buffer >> 2, n = audio.block * 2;
    var copy = new Float32Array(n);
    copy.set(HEAPF32.subarray(from, from + n));
    audio.node.port.postMessage({ block: copy }, [copy.buffer]);
    audio.blocksPosted++;
    audio.postedEnd = audio.mixed + audio.offset;
  }

  // Renders what is due: while streaming, until `target` frames are queued; otherwise up
  // to the clock (what the mixer renders then is silence and is dropped), and with
  // `now` at least one block at once (after a touch or a frame that may have started a
  // sound). A block with sound in it starts a stream; one of exact zeros ends it.
  audio.pump = function (now, leadMs) {
    if (!audio.node || !audio.worklet) return;
    rest();
    var c = clock(), first = true;
    var lead = audio.target + Math.min(audio.maxTarget, Math.ceil((leadMs || 0) * audio.rate / 1000));
    for (;;) {
      var due = audio.mixed + audio.offset < c + (audio.streaming ? lead : 0);
      if (!due && !(now && first)) return;
      first = false;
      var at = audio.mixed;
      var loud = render();
      if (loud) {
        if (audio.asleep) audio.wake();
        if (!audio.streaming) {
          // Played as soon as the worklet has it, or right after what it still has
          // queued (the silence rendered meanwhile was never posted: it does not count).
          audio.offset = Math.max(audio.postedEnd, c) - at;
          audio.streaming = true;
          // A quiet spell of 10 s gives back a block of what underruns added.
          var t = performance.now();
          if (t - audio.lastUnderrunAt > 10000 && audio.target > audio.minTarget) {
            audio.target -= audio.block;
            audio.lastUnderrunAt = t;
          }
          audio.onsetAt = t;
          audio.onsets++;
          feed();
        }
        post();
      } else if (audio.streaming) {
        audio.streaming = false;
        audio.endedAt = at;
        audio.quietSince = performance.now();
        audio.node.port.postMessage({ end: true });
      }
    }
  };

  // Suspends the context once it has been quiet long enough with nothing in use, and
  // resumes it when something comes into use (a take, the microphone: SDL's capture
  // shares the context). The worklet's queue is empty by then and its output at zero, so
  // neither the suspend nor the resume can click.
  function rest() {
    if (audio.streaming || audio.waking || !audio.ctx) return;
    var t = performance.now();
    var inUse = (Module.SDL2 && Module.SDL2.capture) || Module._sonaris_audio_in_use();
    if (inUse) {
      audio.quietSince = t;
      if (audio.asleep) audio.wake();
      return;
    }
    // (The page's first-tap rule may have resumed it already.)
    if (audio.asleep && audio.ctx.state === "running") audio.asleep = false;
    if (audio.asleep || audio.ctx.state !== "running" || t - audio.quietSince < audio.suspendAfterMs) return;
    audio.asleep = true;
    audio.suspends++;
    audio.ctx.suspend().catch(function (e) { console.warn("sonaris: the audio context did not suspend (" + e + ")"); });
  }

  // At once from a touch's, a key's or a MIDI message's handler: the resume takes some
  // milliseconds, and what the touch renders meanwhile waits in the worklet's queue.
  audio.wake = function () {
    if (!audio.asleep || !audio.ctx) return;
    audio.asleep = false;
    audio.waking = true;
    audio.wokeAt = audio.quietSince = performance.now();
    audio.ctx.resume().then(function () {
      audio.waking = false;
      audio.resumedAt = audio.quietSince = performance.now();
      audio.pump(false);
    }, function (e) {
      audio.waking = false;
      console.warn("sonaris: the audio context did not resume (" + e + ")");
    });
  };

  // While a stream plays, the main thread comes back every few milliseconds between its
  // frames to keep the queue full (the worklet itself never asks).
  function feed() {
    if (audio.feeding) return;
    // (A context not yet allowed to play takes nothing: no need to come back often.)
    audio.feeding = setTimeout(function () {
      audio.feeding = 0;
      audio.pump(false);
      if (audio.streaming) feed();
    }, audio.ctx.state === "running" || audio.waking ? FEED_MS : 100);
  }

  function onWorkletMessage(e) {
    var dry = e.data.dry || 0;
    if (!dry) return;
    // The worklet played silence for `dry` frames: the stream is that much later than
    // the clock says, and the queue must be longer.
    audio.underruns++;
    audio.dryFrames += dry;
    audio.lastUnderrunAt = performance.now();
    audio.offset += dry;
    audio.postedEnd += dry;
    audio.target = Math.min(audio.maxTarget, audio.target + Math.max(audio.block, Math.ceil(dry / audio.block) * audio.block));
  }

  // 1 once the context is made (the worklet joins when its module is in).
  audio.open = function (rate, block, buffer) {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    try {
      audio.ctx = new Ctx({ latencyHint: "interactive", sampleRate: rate });
    } catch (e) {
      console.warn("sonaris: no audio context at " + rate + " Hz (" + e + ")");
      return 0;
    }
    if (audio.ctx.sampleRate !== rate) {
      audio.ctx.close();
      audio.ctx = null;
      return 0;
    }
    audio.rate = rate;
    audio.block = block;
    audio.buffer = buffer;
    // Six blocks (16 ms) cover a device that takes its sound in bursts of 512 frames and
    // the main thread's return every 4 ms; an underrun adds to it, up to 100 ms.
    audio.minTarget = audio.target = 6 * block;
    audio.maxTarget = Math.ceil(rate / 10 / block) * block;
    // SDL's microphone shares the context, and the page's first tap resumes it.
    Module.SDL2 = Module.SDL2 || {};
    Module.SDL2.audioContext = audio.ctx;
    // SDL closes the context when its microphone closes unless it sees an output of its
    // own open: this stands for the page's, or a take would leave the page mute.
    Module.SDL2.audio = Module.SDL2.audio || {};
    if (audio.ctx.audioWorklet && typeof AudioWorkletNode !== "undefined") {
      var url = URL.createObjectURL(new Blob(["(" + processorSource.toString() + ")();"], { type: "text/javascript" }));
      audio.ctx.audioWorklet.addModule(url).then(function () {
        URL.revokeObjectURL(url);
        if (!audio.ctx) return;
        audio.node = new AudioWorkletNode(audio.ctx, "sonaris-output", { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
        audio.node.port.onmessage = onWorkletMessage;
        audio.node.connect(audio.ctx.destination);
        audio.worklet = true;
        audio.offset = clock() - audio.mixed;
        audio.quietSince = performance.now();
        audio.pump(false);
      }, function (e) {
        console.warn("sonaris: no AudioWorklet (" + e + "); sound through a script processor");
        scriptProcessor();
      });
    } else {
      scriptProcessor();
    }
    return 1;
  };

  // The fallback: the browser asks, on the main thread, for 256 frames at a time.
  function scriptProcessor() {
    var period = 256, node = audio.ctx.createScriptProcessor(period, 0, 2);
    node.onaudioprocess = function (e) {
      var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
      for (var done = 0; done < period; done += audio.block) {
        render();
        var from = audio.buffer >> 2;
        for (var k = 0; k < audio.block; k++) {
          left[done + k] = HEAPF32[from + 2 * k];
          right[done + k] = HEAPF32[from + 2 * k + 1];
        }
      }
    };
    node.connect(audio.ctx.destination);
    audio.node = node;
  }

  audio.close = function () {
    if (audio.node) audio.node.disconnect();
    audio.node = null;
    audio.worklet = false;
    audio.asleep = audio.waking = false;
    if (Module.SDL2) Module.SDL2.audio = undefined;
    if (audio.ctx) audio.ctx.close();
    audio.ctx = null;
  };
})();

// Figures of the browser build in Chromium (a report, never a pass or fail): what a
// first visit transfers (gzip, as a host would send it), the time from navigation to
// the first key able to sound (first visit and a later one from the service worker),
// touch to sound (also a strike after the page suspended its audio), underruns under a held chord, the mixer's speed in the page, the tab's
// memory and its CPU while idle.
//
//   node bench.js        (after scripts/web.sh --build-only)
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const h = require("./harness");
const { serve } = require("./server");

const SITE = process.env.SONARIS_SITE || path.join(__dirname, "../../build-web/site");

async function keyReady(page) {
  await h.until(page, () => window.sonaris && window.Module && Module.calledRun && window.sonaris.dump().scene === "main" &&
    window.sonaris.pointOf("C4"), "the first key", 60000);
}

async function main() {
  let total = 0;
  for (const f of ["index.html", "version.js", "page.js", "sonaris.js", "sonaris.wasm", "sonaris.data", "manifest.webmanifest", "icon-192.png", "sw.js"]) {
    const bytes = fs.readFileSync(path.join(SITE, f));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    total += gz;
    console.log(`transfer  ${f.padEnd(22)} ${(bytes.length / 1e6).toFixed(2)} MB, gzip ${(gz / 1e6).toFixed(2)} MB`);
  }
  console.log(`transfer  first visit, gzip: ${(total / 1e6).toFixed(2)} MB`);

  const site = await serve(SITE);
  const { browser, close } = await h.launch();
  // The renderer of this tab only: no other page open beside it.
  const page = (await browser.pages())[0] || await browser.newPage();
  await page.setViewport(h.PHONE);
  const cdp = await page.target().createCDPSession();
  // A first visit has consent to give; the time counts to the first scene's form, then
  // from the tap to the first key of the main scene.
  let t = Date.now();
  await page.goto(site.base);
  await h.ready(page);
  await h.until(page, () => window.sonaris.pointOf("ConsentAcceptButton"), "the consent form", 60000);
  const toForm = Date.now() - t;
  t = Date.now();
  await h.tap(page, cdp, "ConsentAcceptButton");
  await keyReady(page);
  console.log(`start     first visit: consent form after ${toForm} ms, first key ${Date.now() - t} ms after the tap`);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await h.sleep(1000);
  t = Date.now();
  await page.reload();
  await keyReady(page);
  console.log(`start     later visit (service worker): first key after ${Date.now() - t} ms`);

  // Touch to sound: from the touch event's dispatch (its timeStamp, the page's clock) to
  // the first block with the key's sound in it handed to the browser's audio (the
  // output marks the block that ends a silence), each key struck in silence; the
  // queue kept while sounding and the browser's own output latency beside it.
  const listen = () => page.evaluate(() => {
    window.__touch = { at: 0, seen: 0 };
    window.addEventListener("touchstart", (e) => { window.__touch = { at: e.timeStamp, seen: performance.now() }; }, { capture: true });
  });
  await listen();
  const samples = [], seen = [];
  for (let i = 0; i < 20; i++) {
    const key = ["C4", "E4", "G4", "C5", "A4"][i % 5];
    const p = await h.pointOf(page, key);
    const before = await page.evaluate(() => window.sonaris.audioStats().onsets);
    await h.touch(cdp, "touchStart", [{ id: 1, ...p }]);
    const [ms, listener] = await h.until(page, (b) => {
      const a = window.sonaris.audioStats();
      return a.onsets > b && [a.onsetAt - window.__touch.at, window.__touch.seen - window.__touch.at];
    }, "the key's sound", 3000, before);
    samples.push(ms);
    seen.push(listener);
    await h.sleep(150 + (i % 4) * 90);
    await h.touch(cdp, "touchEnd", []);
    await h.until(page, () => !window.sonaris.audioStats().streaming, "silence", 8000);
    await h.sleep(100 + (i % 3) * 400);  // some strikes find the page at its animation frames, some idle
  }
  const stats = (xs) => ({ mean: xs.reduce((a, b) => a + b, 0) / xs.length, worst: Math.max(...xs),
    median: [...xs].sort((a, b) => a - b)[xs.length >> 1] });
  const t2s = stats(samples), ls = stats(seen);
  const lat = await page.evaluate(() => window.sonaris.audioLatency());
  const a0 = await page.evaluate(() => window.sonaris.audioStats());
  console.log(`latency   touch to its first sound handed to the browser (20 strikes): mean ${t2s.mean.toFixed(1)} ms, ` +
    `median ${t2s.median.toFixed(1)} ms, worst ${t2s.worst.toFixed(1)} ms (of which the event reaching the page: ` +
    `mean ${ls.mean.toFixed(1)} ms, worst ${ls.worst.toFixed(1)} ms)`);
  if (process.env.VERBOSE) console.log(samples.map((x, i) => `${x.toFixed(1)}/${seen[i].toFixed(1)}`).join(" "));
  console.log(`latency   then queued ahead while sounding ${a0.queuedMs.toFixed(1)} ms; the browser's own: ` +
    `baseLatency ${(lat.base * 1000).toFixed(1)} ms, outputLatency ${(lat.output * 1000).toFixed(1)} ms ` +
    `(${a0.worklet ? "AudioWorklet" : "script processor"}, ${a0.blockFrames}-frame blocks)`);

  // A held chord: five fingers for 10 s while a sixth strikes other keys (each strike
  // repaints); the worklet's queue must never run dry.
  const chord = [];
  for (const [i, k] of ["C4", "E4", "G4", "C5", "E5"].entries()) chord.push({ id: i + 1, ...(await h.pointOf(page, k)) });
  const others = [];
  for (const k of ["D4", "F4", "A4", "B4"]) others.push(await h.pointOf(page, k));
  const u0 = await page.evaluate(() => window.sonaris.audioStats());
  await h.touch(cdp, "touchStart", chord);
  const chordStart = Date.now();
  for (let i = 0; Date.now() - chordStart < 10000; i++) {
    await h.sleep(250);
    const strike = { id: 9, ...others[i % others.length] };
    await h.touch(cdp, "touchStart", [...chord, strike]);
    await h.sleep(150);
    await h.touch(cdp, "touchEnd", [strike]);  // the points that lift
  }
  const chordLevel = await page.evaluate(() => window.sonaris.outputLevel());
  const u1 = await page.evaluate(() => window.sonaris.audioStats());
  await h.touch(cdp, "touchEnd", []);
  await h.until(page, () => !window.sonaris.audioStats().streaming, "silence", 8000);
  console.log(`underruns held chord of 5 keys for 10 s with strikes beside it: ${u1.underruns - u0.underruns} underruns, ` +
    `${(u1.dryMs - u0.dryMs).toFixed(1)} ms dry; output ${chordLevel.toFixed(1)} dBFS; queue then ${u1.queuedMs.toFixed(1)} ms`);

  // The mixer's own speed in the page: 39 looping voices in 128-frame blocks.
  const speeds = [];
  for (let i = 0; i < 3; i++) speeds.push(await page.evaluate(() => window.sonaris.mixerSpeed(39, 10)));
  speeds.sort((a, b) => a - b);
  console.log(`mixer     39 voices in the page: ${speeds[1].toFixed(0)} x real time (median of 3; ${speeds.map((x) => x.toFixed(0)).join(", ")})`);

  // Memory and idle CPU: nothing held, nothing changing, for 10 s, once the page has
  // suspended its audio context after its quiet spell.
  await h.until(page, () => window.sonaris.audioStats().state === "suspended", "the audio suspended", 20000);
  await h.sleep(1000);
  const metrics = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  await cdp.send("Performance.enable");
  // The renderer's whole process too (its audio thread with the worklet included).
  const sys = await browser.target().createCDPSession();
  const rendererCpu = async () => (await sys.send("SystemInfo.getProcessInfo")).processInfo
    .filter((p) => p.type === "renderer").reduce((t, p) => t + p.cpuTime, 0);
  const a = await metrics();
  const ra = await rendererCpu();
  await h.sleep(10000);
  const b = await metrics();
  const rb = await rendererCpu();
  const wasm = await page.evaluate(() => Module.HEAP8.length);
  console.log(`memory    JS heap ${(b.JSHeapUsedSize / 1e6).toFixed(1)} MB, wasm memory ${(wasm / 1e6).toFixed(1)} MB`);
  const cpu = (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp) * 100;
  const proc = (rb - ra) / (b.Timestamp - a.Timestamp) * 100;
  console.log(`idle      main thread busy ${cpu.toFixed(1)} % of a core over 10 s, the renderer processes ${proc.toFixed(1)} % ` +
    `(nothing held, nothing changing, the audio context suspended)`);

  // A strike after the quiet spell: the page's address makes the spell 1 s. Its sound is
  // handed over when both its first block is posted and the resumed context runs.
  await page.goto(site.base + "?audio-suspend-after=1");
  await keyReady(page);
  await listen();
  const woken = [], resumed = [];
  for (let i = 0; i < 10; i++) {
    await h.until(page, () => window.sonaris.audioStats().state === "suspended", "the audio suspended", 20000);
    await h.sleep(200 + (i % 3) * 300);
    const p = await h.pointOf(page, ["C4", "E4", "G4", "C5", "A4"][i % 5]);
    const before = await page.evaluate(() => window.sonaris.audioStats());
    await h.touch(cdp, "touchStart", [{ id: 1, ...p }]);
    const [posted, running] = await h.until(page, (b) => {
      const a = window.sonaris.audioStats();
      return a.onsets > b.onsets && a.resumedAt > b.resumedAt && [a.onsetAt - window.__touch.at, a.resumedAt - window.__touch.at];
    }, "the key's sound after the quiet spell", 3000, before);
    woken.push(Math.max(posted, running));
    resumed.push(running);
    await h.sleep(200);
    await h.touch(cdp, "touchEnd", []);
    await h.until(page, () => !window.sonaris.audioStats().streaming, "silence", 8000);
  }
  const w = stats(woken), r = stats(resumed);
  console.log(`latency   a strike after the quiet spell (10 strikes, the context suspended): touch to its first sound handed ` +
    `over and the context running: mean ${w.mean.toFixed(1)} ms, median ${w.median.toFixed(1)} ms, worst ${w.worst.toFixed(1)} ms ` +
    `(the context running: mean ${r.mean.toFixed(1)} ms, worst ${r.worst.toFixed(1)} ms)`);
  if (process.env.VERBOSE) console.log(woken.map((x) => x.toFixed(1)).join(" "));

  // For comparison, idle with the context kept running (a spell longer than the wait).
  await page.goto(site.base + "?audio-suspend-after=3600");
  await keyReady(page);
  await h.sleep(2000);
  const c = await metrics(), rc = await rendererCpu();
  await h.sleep(10000);
  const d = await metrics(), rd = await rendererCpu();
  console.log(`idle      with the context kept running: main thread ${((d.TaskDuration - c.TaskDuration) / (d.Timestamp - c.Timestamp) * 100).toFixed(1)} %, ` +
    `the renderer processes ${((rd - rc) / (d.Timestamp - c.Timestamp) * 100).toFixed(1)} %`);
  await close();
  await site.stop();
}

main().catch((e) => { console.error(e); process.exit(1); });

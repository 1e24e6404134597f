// Figures of the browser build in Chromium (a report, never a pass or fail): what a
// first visit transfers (gzip, as a host would send it), the time from navigation to
// the first key able to sound (first visit and a later one from the service worker),
// touch to sound, the tab's memory and its CPU while idle.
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
  for (const f of ["index.html", "page.js", "sonaris.js", "sonaris.wasm", "sonaris.data", "manifest.webmanifest", "icon-192.png", "sw.js"]) {
    const bytes = fs.readFileSync(path.join(SITE, f));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    total += gz;
    console.log(`transfer  ${f.padEnd(22)} ${(bytes.length / 1e6).toFixed(2)} MB, gzip ${(gz / 1e6).toFixed(2)} MB`);
  }
  console.log(`transfer  first visit, gzip: ${(total / 1e6).toFixed(2)} MB`);

  const site = await serve(SITE);
  const { browser, close } = await h.launch();
  const page = await browser.newPage();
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

  // Touch to sound: from the touch's dispatch to the mixer's output going above silence
  // in the page's own clock, polled every animation frame; the browser's own output
  // latency beside it.
  const samples = [];
  for (let i = 0; i < 10; i++) {
    const key = ["C4", "E4", "G4", "C5", "A4"][i % 5];
    const p = await h.pointOf(page, key);
    await page.evaluate(() => { window.__t0 = performance.now(); });
    await h.touch(cdp, "touchStart", [{ id: 1, ...p }]);
    const ms = await page.evaluate(() => new Promise((resolve) => {
      const look = () => (window.sonaris.outputLevel() > -60 ? resolve(performance.now() - window.__t0) : requestAnimationFrame(look));
      look();
    }));
    samples.push(ms);
    await h.touch(cdp, "touchEnd", []);
    await h.until(page, () => window.sonaris.outputLevel() < -90, "silence", 3000);
  }
  const mean = samples.reduce((a, b) => a + b, 0) / samples.length;
  const lat = await page.evaluate(() => window.sonaris.audioLatency());
  console.log(`latency   touch to first sound (seen by the page): mean ${mean.toFixed(1)} ms, worst ${Math.max(...samples).toFixed(1)} ms; ` +
    `browser's own: baseLatency ${(lat.base * 1000).toFixed(1)} ms, outputLatency ${(lat.output * 1000).toFixed(1)} ms`);

  // Memory and idle CPU: nothing held, nothing changing, for 10 s.
  await h.sleep(2000);
  const metrics = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  await cdp.send("Performance.enable");
  const a = await metrics();
  await h.sleep(10000);
  const b = await metrics();
  const wasm = await page.evaluate(() => Module.HEAP8.length);
  console.log(`memory    JS heap ${(b.JSHeapUsedSize / 1e6).toFixed(1)} MB, wasm memory ${(wasm / 1e6).toFixed(1)} MB`);
  const cpu = (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp) * 100;
  console.log(`idle      main thread busy ${cpu.toFixed(1)} % of a core over 10 s (nothing held, nothing changing)`);
  await close();
  await site.stop();
}

main().catch((e) => { console.error(e); process.exit(1); });

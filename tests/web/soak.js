// The browser soak: the built site in Chromium in a phone's shape, played for SECONDS of
// the wall clock by random fingers through the DevTools protocol (real touch events):
// up to five at once come and go on the keys, slide to a neighbour, and tap the bar's
// controls and the sound panel's. It fails on a console error, on the app leaving its
// main scene, when the tab's memory grows (checked every 10 s after the first minute,
// or the first third of a shorter run: the wasm memory must not grow, the app's heap in
// use and the JS heap after a collection not by 1 MiB or more), or when the sound does
// not end within 7 s of the last lift. The heap's check leaves out the picture cache,
// whose textures come and go with what was drawn lately (a few zoom steps in a row hold
// each step's keys until they age out: more than a MiB at this pixel ratio).
//
//   node soak.js SECONDS [SEED]       (after scripts/web.sh --build-only)
"use strict";
const path = require("path");
const h = require("./harness");
const { serve } = require("./server");

const SITE = process.env.SONARIS_SITE || path.join(__dirname, "../../build-web/site");
const MiB = 1024 * 1024;

// A small seeded generator (mulberry32), so a seed repeats a run.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Controls a finger may press: none leaves the page (links, the exit), sounds on its own
// after the last lift (the drone) or makes voices on first use (the stops and the scale
// changer reach banks and notes the page makes when first played: memory a first use
// takes, not a leak).
const BAR = ["PitchUpButton", "PitchDownButton", "CouplerButton", "MusicNoteButton", "ZoomOutButton", "ZoomInButton"];
const PANELS = [
  ["SoundButton", ["VolumeDownButton", "VolumeUpButton", "ReverbButton"], "SoundCloseButton"],
  ["RecordingsButton", [], "RecordingsCloseButton"],
];

async function main() {
  const seconds = Number(process.argv[2]);
  if (!(seconds > 0)) {
    console.error("usage: node soak.js SECONDS [SEED]");
    process.exit(2);
  }
  const seed = process.argv[3] !== undefined ? Number(process.argv[3]) : Date.now() % 1000000;
  const rnd = random(seed);
  const pick = (xs) => xs[Math.floor(rnd() * xs.length)];
  console.log(`web soak: ${seconds} s, seed ${seed}`);

  const site = await serve(SITE);
  const { browser, close } = await h.launch();
  const errors = [];
  let failure = null;
  try {
    const page = await browser.newPage();
    const pageErrors = [];
    page.on("console", (m) => { if (m.type() === "error") pageErrors.push(m.text()); });
    page.on("pageerror", (e) => pageErrors.push(String(e)));
    // The adverts' configuration host answers "no adverts" (with the headers a real host
    // sends); nothing leaves the machine.
    await page.setRequestInterception(true);
    page.on("request", (req) => {
      if (req.url().startsWith(site.base)) return req.continue();
      req.respond({ status: 200, contentType: "application/json", headers: { "Access-Control-Allow-Origin": "*" },
        body: JSON.stringify({ isInterstitialAdEnabled: false, isBannerAdEnabled: false, isAppOpenAdEnabled: false,
          isHomeScreenAdEnabled: false }) });
    });
    await page.setViewport(h.PHONE);
    const cdp = await page.target().createCDPSession();
    await page.goto(site.base);
    await h.ready(page);
    await h.toMainScene(page, cdp);
    const keys = (await page.evaluate(() => window.sonaris.dump())).objects
      .filter((o) => o.active && /^[A-G]\d#?$/.test(o.name)).map((o) => o.name);
    if (keys.length < 20) throw new Error(`only ${keys.length} keys in the main scene`);

    const fingers = new Map();  // id -> {x, y}
    let nextId = 1;
    const points = () => [...fingers.entries()].map(([id, p]) => ({ id, ...p }));
    const down = async (p) => {
      const id = nextId++;
      fingers.set(id, p);
      await h.touch(cdp, "touchStart", points());
      return id;
    };
    const up = async (id) => {
      const p = fingers.get(id);
      fingers.delete(id);
      await h.touch(cdp, "touchEnd", [{ id, ...p }]);
    };
    const tapControl = async (name) => {
      const p = await h.pointOf(page, name);
      if (!p) return false;
      const id = await down(p);
      await h.sleep(30 + rnd() * 60);
      await up(id);
      return true;
    };
    let openPanel = null;

    const gc = async () => {
      await cdp.send("HeapProfiler.collectGarbage");
      const m = await page.evaluate(() => window.sonaris.memory());
      const js = (await page.evaluate(() => performance.memory ? performance.memory.usedJSHeapSize : 0));
      return { wasm: m.wasm, heapInUse: m.heapInUse - m.picturesCached, pictures: m.picturesCached, js };
    };
    const start = Date.now();
    const settle = Math.min(60, seconds / 3) * 1000;
    let base = null, worst = null, nextCheck = start + settle, checks = 0;
    const counts = { strikes: 0, slides: 0, lifts: 0, controls: 0 };

    while (Date.now() - start < seconds * 1000) {
      const r = rnd();
      if (r < 0.45 && fingers.size < 5) {
        const p = await h.pointOf(page, pick(keys));
        if (p) { await down(p); counts.strikes++; }
      } else if (r < 0.55 && fingers.size) {
        const [id, p] = pick([...fingers.entries()]);
        fingers.set(id, { x: p.x + (rnd() - 0.5) * 60, y: p.y + (rnd() - 0.5) * 20 });
        await h.touch(cdp, "touchMove", points());
        counts.slides++;
      } else if (r < 0.85 && fingers.size) {
        await up(pick([...fingers.keys()]));
        counts.lifts++;
      } else if (r < 0.93) {
        if (openPanel) {
          const [, inside, closer] = openPanel;
          if (inside.length && rnd() < 0.7) { if (await tapControl(pick(inside))) counts.controls++; }
          else if (await tapControl(closer)) { openPanel = null; counts.controls++; }
        } else if (rnd() < 0.7) {
          if (await tapControl(pick(BAR))) counts.controls++;
        } else {
          const panel = pick(PANELS);
          if (await tapControl(panel[0])) { openPanel = panel; counts.controls++; }
        }
      }
      await h.sleep(20 + rnd() * 180);

      if (Date.now() >= nextCheck) {
        nextCheck += 10000;
        const state = await page.evaluate(() => window.sonaris.dump().scene);
        if (state !== "main") throw new Error(`the app left its main scene for "${state}"`);
        const m = await gc();
        checks++;
        if (!base) { base = m; worst = { ...m }; continue; }
        for (const k of ["wasm", "heapInUse", "pictures", "js"]) worst[k] = Math.max(worst[k], m[k]);
        if (m.wasm > base.wasm) throw new Error(`the wasm memory grew from ${base.wasm} to ${m.wasm} bytes`);
        if (m.heapInUse - base.heapInUse >= MiB)
          throw new Error(`the app's heap in use grew by ${((m.heapInUse - base.heapInUse) / 1024).toFixed(0)} KiB`);
        if (m.js - base.js >= MiB) throw new Error(`the JS heap grew by ${((m.js - base.js) / 1024).toFixed(0)} KiB`);
      }
    }

    // Every finger lifts, every panel closes: the sound ends.
    for (const id of [...fingers.keys()]) await up(id);
    const lifted = Date.now();
    await h.until(page, () => window.sonaris.outputLevel() < -90, "silence within 7 s of the last lift", 7000);
    const a = await page.evaluate(() => window.sonaris.audioStats());
    const kib = (x) => (x / 1024).toFixed(0);
    console.log(`web soak: ${counts.strikes} strikes, ${counts.slides} slides, ${counts.lifts} lifts, ${counts.controls} controls; ` +
      `silent ${Date.now() - lifted} ms after the last lift; ${a.underruns} underruns (${a.dryMs.toFixed(1)} ms dry)`);
    if (base) {
      console.log(`web soak: memory after settling: wasm ${kib(base.wasm)} KiB, heap in use (pictures cached aside) ${kib(base.heapInUse)} KiB, ` +
        `JS heap ${kib(base.js)} KiB, pictures cached ${kib(base.pictures)} KiB; at most later (${checks - 1} checks): ` +
        `wasm ${kib(worst.wasm)} KiB, heap in use ${kib(worst.heapInUse)} KiB, JS heap ${kib(worst.js)} KiB, ` +
        `pictures cached ${kib(worst.pictures)} KiB`);
    }
    errors.push(...pageErrors);
  } catch (e) {
    failure = e;
  }
  await close();
  await site.stop();
  if (!failure && errors.length) failure = new Error(`console errors: ${errors.join(" | ")}`);
  if (failure) {
    console.log(`web soak FAILED (seed ${seed}): ${failure.message}`);
    process.exit(1);
  }
  console.log("web soak passed");
}

main().catch((e) => { console.error(e); process.exit(1); });

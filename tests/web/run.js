// The browser build under test: the built site (build-web/site, or SONARIS_SITE) served
// by a server of our own on 127.0.0.1, opened in Debian's Chromium in a phone's shape,
// played with real touches. Every case fails on any console error or page error. The
// adverts' configuration host is answered by the test (with the headers a real host
// must send), so no request leaves the machine.
//
//   node run.js            # every case
//   node run.js slide      # the cases whose name has "slide" in it
"use strict";
const fs = require("fs");
const path = require("path");
const h = require("./harness");
const { serve } = require("./server");

const SITE = process.env.SONARIS_SITE || path.join(__dirname, "../../build-web/site");
const CONFIG_HOST = "https://velmora.github.io";
const AD_LINK = "https://www.example.com/organ";
const dump = (page) => page.evaluate(() => window.sonaris.dump());
const level = (page) => page.evaluate(() => window.sonaris.outputLevel());

// The configuration host, as the test wants it: adverts off but the house advert, with
// CORS allowed. Anything else outside the site is refused (and would be an error).
function outsideWorld(config) {
  return async (page) => {
    await page.setRequestInterception(true);
    page.on("request", (req) => {
      const url = req.url();
      if (url.startsWith(CONFIG_HOST + "/r/velmora/")) {
        return req.respond({ status: 200, contentType: "application/json", headers: { "Access-Control-Allow-Origin": "*" },
          body: JSON.stringify(config) });
      }
      if (url === CONFIG_HOST + "/ad.png") {
        return req.respond({ status: 200, contentType: "image/png", headers: { "Access-Control-Allow-Origin": "*" },
          body: fs.readFileSync(path.join(SITE, "icon-192.png")) });
      }
      req.continue();
    });
  };
}
const QUIET = { isInterstitialAdEnabled: false, isBannerAdEnabled: false, isAppOpenAdEnabled: false, isHomeScreenAdEnabled: false };

async function open(ctx, url, viewport) {
  const page = await ctx.browser.newPage();
  const errors = [];
  page.on("console", (m) => {
    // Two saves of the data folder at once: one of them saw a folder the other changed.
    if (m.type() === "error" || /FS\.syncfs operations in flight/.test(m.text())) errors.push(m.text());
    (ctx.console || (ctx.console = [])).push(m.text());
    if (process.env.VERBOSE) console.log(`  | ${m.text()}`);
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  await (ctx.world || outsideWorld(QUIET))(page);
  if (ctx.beforeLoad) await ctx.beforeLoad(page);
  await page.setViewport(viewport || h.PHONE);
  const cdp = await page.target().createCDPSession();
  await page.goto(url || ctx.site.base);
  await h.ready(page);
  ctx.errors.push(errors);
  return { page, cdp };
}

// The fingers on these keys, down together, then up together.
async function press(cdp, points) {
  await h.touch(cdp, "touchStart", points);
}

const CASES = [
  ["a first visit goes through consent to the main scene", async (ctx) => {
    const { page, cdp } = await open(ctx);
    const first = await dump(page);
    if (first.scene !== "first") throw new Error(`a first visit starts in ${first.scene}`);
    await h.toMainScene(page, cdp);
    const state = await dump(page);
    if (!h.object(state, "C4")) throw new Error("no key C4 in the main scene");
  }],

  ["ten fingers on ten keys sound while held, and the output is silent after the last lift", async (ctx) => {
    const { page, cdp } = await open(ctx);
    await h.toMainScene(page, cdp);
    const keys = ["C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5", "D5", "E5"];
    const points = [];
    for (const [i, k] of keys.entries()) {
      const p = await h.pointOf(page, k);
      if (!p) throw new Error(`${k} cannot be touched`);
      points.push({ id: i + 1, ...p });
    }
    await press(cdp, points);
    await h.until(page, (ks) => {
      const s = window.sonaris.dump();
      return ks.every((k) => { const o = s.objects.find((x) => x.name === k && x.active); return o && o.voice && o.voice.playing; });
    }, "all ten keys playing", 5000, keys);
    await h.sleep(300);
    const held = await level(page);
    if (!(held > -40)) throw new Error(`ten held keys play at ${held} dBFS`);
    const state = await dump(page);
    const notPressed = keys.filter((k) => !/Pressed$/.test(h.object(state, k).sprite));
    if (notPressed.length) throw new Error(`shown unpressed while held: ${notPressed}`);
    // The lift is taken in the mixer's own frames (where it stood when the touchend
    // arrived), so a slow page cannot make the ring-down look longer or shorter.
    await page.evaluate(() => window.addEventListener("touchend", () => {
      window.liftedAtFrame = window.sonaris.audioStats().mixedFrames;
    }, { capture: true, once: true }));
    await h.touch(cdp, "touchEnd", []);
    await h.until(page, () => !window.sonaris.audioStats().streaming && window.sonaris.outputLevel() < -90,
      "silence after the lift", 3000);
    const rang = await page.evaluate(() => {
      const a = window.sonaris.audioStats();
      return (a.endedAtFrame - window.liftedAtFrame) / a.rate * 1000;
    });
    if (!(rang >= 0 && rang <= 100)) throw new Error(`the keys sounded ${rang.toFixed(1)} ms of sound after the lift`);
    ctx.report.push(`silent ${rang.toFixed(1)} ms of sound after the lift`);
  }],

  ["a slide across keys plays the key under the finger", async (ctx) => {
    const { page, cdp } = await open(ctx);
    await h.toMainScene(page, cdp);
    const from = await h.pointOf(page, "C4"), to = await h.pointOf(page, "G4");
    await h.touch(cdp, "touchStart", [{ id: 1, ...from }]);
    for (let i = 1; i <= 10; i++) {
      await h.touch(cdp, "touchMove", [{ id: 1, x: from.x + (to.x - from.x) * i / 10, y: from.y }]);
      await h.sleep(30);
    }
    await h.until(page, () => {
      const s = window.sonaris.dump(), on = (k) => s.objects.find((x) => x.name === k && x.active).voice.playing;
      return on("G4") && !on("C4");
    }, "G4 sounding and C4 stopped under the slid finger", 3000);
    await h.touch(cdp, "touchEnd", []);
  }],

  ["pitch, labels and zoom are kept over a reload", async (ctx) => {
    const { page, cdp } = await open(ctx);
    await h.toMainScene(page, cdp);
    const before = await dump(page);
    await h.tap(page, cdp, "PitchUpButton");
    await h.tap(page, cdp, "MusicNoteButton");
    await h.tap(page, cdp, "ZoomOutButton");
    await h.sleep(300);
    const changed = await dump(page);
    for (const key of ["key_pitch_index", "key_music_note", "key_zoom_level"])
      if (JSON.stringify(changed.prefs[key]) === JSON.stringify(before.prefs[key])) throw new Error(`${key} did not change`);
    await page.reload();
    await h.ready(page);
    await h.until(page, () => window.sonaris.dump().scene === "main", "the main scene after the reload (consent kept)");
    const after = await dump(page);
    for (const key of ["key_pitch_index", "key_music_note", "key_zoom_level"])
      if (JSON.stringify(after.prefs[key]) !== JSON.stringify(changed.prefs[key]))
        throw new Error(`${key} is ${JSON.stringify(after.prefs[key])} after the reload, was ${JSON.stringify(changed.prefs[key])}`);
    if (after.switches.CURRENT_PITCH !== changed.switches.CURRENT_PITCH) throw new Error("the pitch was not restored");
  }],

  ["after one visit the app opens and plays with the server gone", async (ctx) => {
    const { page, cdp } = await open(ctx);
    await h.toMainScene(page, cdp);
    await h.until(page, () => navigator.serviceWorker.controller || navigator.serviceWorker.ready.then(() => true),
      "the service worker", 15000);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await ctx.site.stop();
    ctx.siteStopped = true;
    await page.reload();
    await h.ready(page);
    await h.until(page, () => window.sonaris.dump().scene === "main" && window.sonaris.pointOf("A4"), "the main scene offline");
    const p = await h.pointOf(page, "A4");
    await h.touch(cdp, "touchStart", [{ id: 1, ...p }]);
    await h.until(page, () => window.sonaris.outputLevel() > -40, "A4 sounding offline", 5000);
    await h.touch(cdp, "touchEnd", []);
  }],
];

// A 16-bit mono WAV of a steady tone, what Chromium's fake microphone plays.
function toneWav(file, seconds = 10, hz = 440) {
  const rate = 48000, n = rate * seconds, data = Buffer.alloc(44 + n * 2);
  data.write("RIFF", 0); data.writeUInt32LE(36 + n * 2, 4); data.write("WAVEfmt ", 8);
  data.writeUInt32LE(16, 16); data.writeUInt16LE(1, 20); data.writeUInt16LE(1, 22);
  data.writeUInt32LE(rate, 24); data.writeUInt32LE(rate * 2, 28); data.writeUInt16LE(2, 32); data.writeUInt16LE(16, 34);
  data.write("data", 36); data.writeUInt32LE(n * 2, 40);
  for (let i = 0; i < n; i++) data.writeInt16LE(Math.round(12000 * Math.sin(2 * Math.PI * hz * i / rate)), 44 + i * 2);
  fs.writeFileSync(file, data);
}

async function recordTake(ctx) {
  const { page, cdp } = await open(ctx);
  await h.toMainScene(page, cdp);
  await h.tap(page, cdp, "RecordButton");
  await h.until(page, () => window.sonaris.dump().world.microphoneRecording, "the microphone recording", 5000);
  await h.sleep(1500);
  await h.tap(page, cdp, "RecordButton");
  await h.until(page, () => !window.sonaris.dump().world.microphoneRecording, "the take stopping", 5000);
  await h.sleep(500);
  // The microphone shares the page's audio context: closing it leaves the context playing.
  const after = await page.evaluate(() => window.sonaris.audioStats().state);
  if (after !== "running") throw new Error(`the audio context is ${after} once the microphone closed`);
  await page.reload();
  await h.ready(page);
  await h.until(page, () => window.sonaris.dump().scene === "main" && window.sonaris.pointOf("RecordingsButton"),
    "the main scene after the reload");
  await h.tap(page, cdp, "RecordingsButton");
  const listed = await h.until(page, () => {
    const s = window.sonaris.dump();
    const names = s.objects.filter((o) => o.active && /recording-\d+\.wav/.test(o.text || "")).map((o) => o.text);
    return names.length ? names : null;
  }, "the take listed after the reload", 5000);
  await h.sleep(500);  // the panel slides in
  // A row's buttons are named after its take: play, share, delete, in that order.
  await h.tap(page, cdp, listed[0]);
  await h.until(page, () => window.sonaris.outputLevel() > -40, "the take playing", 5000);
  ctx.report.push(`listed: ${listed.join(", ")}`);
}

// The house advert: its link opens in a new tab when the link policy allows it, and
// nothing opens for one it refuses.
async function houseAdvert(ctx, link, opens) {
  ctx.world = outsideWorld({ ...QUIET, isHomeScreenAdEnabled: true, homeScreenAdInfo: { link, imgUrl: CONFIG_HOST + "/ad.png" } });
  const { page, cdp } = await open(ctx);
  await h.toMainScene(page, cdp);
  const opened = [];
  ctx.browser.on("targetcreated", (t) => { if (t.type() === "page") opened.push(t.url()); });
  await h.sleep(500);  // the configuration and its picture
  await h.tap(page, cdp, "TopBarCloseButton");
  await h.sleep(400);
  await h.tap(page, cdp, "TopBarOpenButton");
  await h.until(page, () => window.sonaris.pointOf("AdvertButton"), "the house advert", 5000);
  await h.tap(page, cdp, "AdvertButton");
  await h.sleep(1500);
  const state = await dump(page);
  if (opens) {
    if (!opened.some((u) => u.startsWith(link))) throw new Error(`no tab opened ${link} (tabs: ${opened})`);
  } else if (opened.length) {
    throw new Error(`a tab opened for a refused link: ${opened}`);
  }
  return state;
}
CASES.push(["a take from the microphone is saved, listed after a reload, and plays", recordTake,
  (dir) => { const tone = path.join(dir, "tone.wav"); toneWav(tone);
    return ["--use-fake-ui-for-media-stream", "--use-fake-device-for-media-stream", `--use-file-for-fake-audio-capture=${tone}`]; }]);
CASES.push(["the house advert opens a new tab for an allowed link", (ctx) => houseAdvert(ctx, ctx.site.base + "landing", true)]);
CASES.push(["the house advert opens nothing for a refused link", (ctx) => houseAdvert(ctx, "javascript:alert(1)", false)]);

// Every control of the main scene, reached by a touch at a screen size: the bar's own
// controls pressed one by one, each panel opened, its controls found touchable, and
// closed again by its own control.
const BAR = ["PitchUpButton", "PitchDownButton", "CouplerButton", "CouplerButton", "MusicNoteButton",
  "MusicNoteButton", "MusicNoteButton", "ZoomOutButton", "ZoomInButton", "RecordingsButton", "RecordingsCloseButton"];
const PANELS = [
  ["SoundButton", ["TransposeDownButton", "TransposeUpButton", "StopBassButton", "StopMiddleButton", "StopUpperButton",
    "DroneButton", "VolumeDownButton", "VolumeUpButton", "ReverbButton"], "SoundCloseButton"],
  ["SettingsButton", ["MailButton", "RateButton", "OtherAppButton", "PrivacyButton", "EulaButton", "ShareAppButton",
    "ChannelButton", "ExitButton"], "SettingsCloseButton"],
  ["TopBarCloseButton", [], "TopBarOpenButton"],
];
async function everyControl(ctx, viewport) {
  const { page, cdp } = await open(ctx, null, viewport);
  await h.toMainScene(page, cdp);
  const tapWhenThere = async (name) => {
    await h.until(page, (n) => window.sonaris.pointOf(n), `${name} touchable at ${viewport.width} x ${viewport.height}`, 3000, name);
    await h.tap(page, cdp, name);
    await h.sleep(350);  // the panels' animations
  };
  for (const name of BAR) await tapWhenThere(name);
  for (const [opener, inside, closer] of PANELS) {
    await tapWhenThere(opener);
    for (const name of inside)
      await h.until(page, (n) => window.sonaris.pointOf(n), `${name} touchable at ${viewport.width} x ${viewport.height}`, 3000, name);
    await tapWhenThere(closer);
  }
}
const SIZES = {
  "640 x 360": { width: 640, height: 360, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
  "a portrait phone": { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: false },
  "a tablet": { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true },
};
for (const [size, viewport] of Object.entries(SIZES))
  CASES.push([`every control is pressed by a touch at ${size}`, (ctx) => everyControl(ctx, viewport)]);

// The platform's edges in the browser: what the platform checks answer, push messages,
// sharing a take, a refused microphone, the exit, the voices, the installed orientation.
const DATA = "/libsdl/Velmora/Sonaris";
const appLog = (page) => page.evaluate((d) => { try { return FS.readFile(d + "/sonaris.log", { encoding: "utf8" }); } catch (e) { return ""; } }, DATA);
const takesIn = (page) => page.evaluate((d) => FS.readdir(d).filter((n) => /^recording-\d+\.wav$/.test(n)), DATA);
const fileBytes = (page, name) => page.evaluate((p) => Array.from(FS.readFile(p)), `${DATA}/${name}`);
const FAKE_MICROPHONE = (dir) => { const tone = path.join(dir, "tone.wav"); toneWav(tone);
  return ["--use-fake-ui-for-media-stream", "--use-fake-device-for-media-stream", `--use-file-for-fake-audio-capture=${tone}`]; };

// A take of a second or so from the fake microphone; its file name once it is saved. A
// first press may only ask for the microphone (the recorder then waits for a second).
async function makeTake(page, cdp) {
  const before = await takesIn(page);
  await h.tap(page, cdp, "RecordButton");
  try {
    await h.until(page, () => window.sonaris.dump().world.microphoneRecording, "the take starting", 2000);
  } catch (e) {
    await h.tap(page, cdp, "RecordButton");
    await h.until(page, () => window.sonaris.dump().world.microphoneRecording, "the take starting", 5000);
  }
  await h.sleep(1200);
  await h.tap(page, cdp, "RecordButton");
  return h.until(page, (d, old) => FS.readdir(d).find((n) => /^recording-\d+\.wav$/.test(n) && !old.includes(n)),
    "the take saved", 5000, DATA, before);
}

// A tap once the object stands still (a bar or a dialog slides in first): a button
// fires only when the press and the release both fall on it.
async function tapSettled(page, cdp, name) {
  let last = null;
  const start = Date.now();
  for (;;) {
    const p = await h.pointOf(page, name);
    if (p && last && p.x === last.x && p.y === last.y) break;
    if (Date.now() - start > 5000) throw new Error(`${name} never stood still to be touched`);
    last = p;
    await h.sleep(150);
  }
  await h.tap(page, cdp, name);
}

async function tapRow(page, cdp, file, button) {
  // The panel slides in: the button is tapped where it has come to rest.
  let p = null;
  for (let last = null; ;) {
    p = await h.until(page, (f, b) => window.sonaris.pointOfRow(f, b), `the ${button} button of ${file}`, 5000, file, button);
    if (last && last.x === p.x && last.y === p.y) break;
    last = p;
    await h.sleep(60);
  }
  await h.touch(cdp, "touchStart", [{ id: 1, ...p }]);
  await h.sleep(40);
  await h.touch(cdp, "touchEnd", []);
}

CASES.push(["the platform checks answer as on the desktop, and push messages are off with one line", async (ctx) => {
  ctx.beforeLoad = (page) => page.evaluateOnNewDocument(() => {
    window.__opened = [];
    window.open = (url) => { window.__opened.push(String(url)); return null; };
  });
  const { page, cdp } = await open(ctx);
  await h.toMainScene(page, cdp);
  await h.tap(page, cdp, "SettingsButton");
  await tapSettled(page, cdp, "MailButton");
  await tapSettled(page, cdp, "RateButton");
  if (!(await h.pointOf(page, "ExitButton"))) throw new Error("no exit button (it is hidden on iPhone only)");
  const opened = await h.until(page, () => window.__opened.length >= 2 && window.__opened, "the mail and the store page", 3000);
  const want = ["mailto:support@example.com?subject=Velmora%5BAndroid%5D&body=",
    "https://play.google.com/store/apps/details?id=com.velmora.sonaris"];
  if (JSON.stringify(opened) !== JSON.stringify(want)) throw new Error(`opened ${JSON.stringify(opened)}, the desktop opens ${JSON.stringify(want)}`);
  const log = await appLog(page);
  // A release build subscribes Android to "broadcast" and every other platform to
  // "iosbroadcast": the desktop's topic.
  for (const line of ["OV_LOG: <ContextScreenManager> Not IOS platform", "OV_LOG: <OVFirebaseMessaging> Subscribed to topic: /topics/iosbroadcast"])
    if (!log.includes(line)) throw new Error(`the log lacks "${line}"`);
  const said = ctx.console.filter((l) => l === "sonaris: push messages are off in the browser");
  if (said.length !== 1) throw new Error(`"push messages are off in the browser" said ${said.length} times`);
  if (await page.evaluate((d) => FS.analyzePath(d + "/push-inbox").exists, DATA)) throw new Error("a push inbox was made in the data folder");
}]);

CASES.push(["a take is shared through the Web Share API with its file attached", async (ctx) => {
  // The phone's share sheet, stood in for: headless Chromium has none.
  ctx.beforeLoad = (page) => page.evaluateOnNewDocument(() => {
    window.__shared = [];
    Object.defineProperty(navigator, "canShare", { configurable: true,
      value: (d) => !!(d && d.files && d.files.every((f) => f instanceof File && f.type === "audio/wav")) });
    Object.defineProperty(navigator, "share", { configurable: true, value: async (d) => {
      const f = d.files && d.files[0];
      window.__shared.push({ title: d.title, text: d.text, url: d.url, count: d.files ? d.files.length : 0,
        name: f && f.name, type: f && f.type, bytes: f ? Array.from(new Uint8Array(await f.arrayBuffer())) : null });
    } });
  });
  const { page, cdp } = await open(ctx);
  await h.toMainScene(page, cdp);
  const take = await makeTake(page, cdp);
  await h.tap(page, cdp, "RecordingsButton");
  await tapRow(page, cdp, take, "share");
  const [shared] = await h.until(page, () => window.__shared.length && window.__shared, "the share sheet", 5000);
  const bytes = await fileBytes(page, take);
  if (shared.count !== 1 || shared.name !== take || shared.type !== "audio/wav") throw new Error(`shared ${shared.count} file(s): ${shared.name} ${shared.type}`);
  if (shared.bytes.length !== bytes.length || shared.bytes.some((b, i) => b !== bytes[i])) throw new Error("the shared file is not the take's bytes");
  if (shared.text !== "Piano Sonaris - Recording File") throw new Error(`shared text ${JSON.stringify(shared.text)}`);
  ctx.report.push(`${take}, ${bytes.length} bytes`);
}, FAKE_MICROPHONE]);

CASES.push(["a take is downloaded as a .wav where the browser cannot share files", async (ctx) => {
  const downloads = fs.mkdtempSync(path.join(require("os").tmpdir(), "sonaris-downloads-"));
  try {
    const { page, cdp } = await open(ctx);
    const browserSession = await ctx.browser.target().createCDPSession();
    await browserSession.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    await h.toMainScene(page, cdp);
    if (await page.evaluate(() => !!(navigator.canShare && navigator.canShare({ files: [new File(["x"], "x.wav", { type: "audio/wav" })] }))))
      throw new Error("this Chromium can share files: the download is not what a share does here");
    const take = await makeTake(page, cdp);
    await h.tap(page, cdp, "RecordingsButton");
    await tapRow(page, cdp, take, "share");
    const file = path.join(downloads, take);
    const start = Date.now();
    while (!fs.existsSync(file)) {
      if (Date.now() - start > 5000) throw new Error(`no download of ${take} (have: ${fs.readdirSync(downloads)})`);
      await h.sleep(50);
    }
    await h.sleep(200);
    const got = fs.readFileSync(file), bytes = await fileBytes(page, take);
    if (got.length !== bytes.length || bytes.some((b, i) => b !== got[i])) throw new Error("the download is not the take's bytes");
  } finally {
    fs.rmSync(downloads, { recursive: true, force: true });
  }
}, FAKE_MICROPHONE]);

CASES.push(["a refused microphone gives the desktop's notice and records nothing", async (ctx) => {
  ctx.beforeLoad = async (page) => {
    const session = await ctx.browser.target().createCDPSession();
    await session.send("Browser.setPermission", { origin: ctx.site.base.replace(/\/$/, ""), permission: { name: "microphone" }, setting: "denied" });
  };
  const { page, cdp } = await open(ctx);
  await h.toMainScene(page, cdp);
  await h.tap(page, cdp, "RecordButton");
  await h.until(page, () => window.sonaris.dump().objects.some((o) => o.active && o.text === "The microphone is not allowed: nothing is recorded"),
    "the notice of a refused microphone", 5000);
  const state = await dump(page);
  if (state.world.microphoneRecording) throw new Error("a take runs without the microphone");
  if (!(await appLog(page)).includes("OV_LOG: <AudioRecorder> Microphone not found")) throw new Error("no \"Microphone not found\" line");
  await h.sleep(500);
  if ((await takesIn(page)).length) throw new Error("a take was saved");
}, () => ["--use-fake-device-for-media-stream"]]);

CASES.push(["the exit's confirm in a tab shows that Sonaris has stopped, and its button starts it again", async (ctx) => {
  const { page, cdp } = await open(ctx);
  await h.toMainScene(page, cdp);
  await h.tap(page, cdp, "SettingsButton");
  await tapSettled(page, cdp, "ExitButton");
  await tapSettled(page, cdp, "ExitConfirmButton");
  const button = await h.until(page, () => {
    const screen = document.getElementById("stopped");
    if (getComputedStyle(screen).display === "none" || getComputedStyle(Module.canvas).display !== "none") return null;
    const b = document.getElementById("restart").getBoundingClientRect();
    return { text: screen.innerText, x: b.left + b.width / 2, y: b.top + b.height / 2 };
  }, "the stopped screen", 5000);
  if (!button.text.includes("Sonaris has stopped")) throw new Error(`the stopped screen says ${JSON.stringify(button.text)}`);
  const reloaded = page.waitForNavigation({ timeout: 15000 });
  await h.touch(cdp, "touchStart", [{ id: 1, x: button.x, y: button.y }]);
  await h.sleep(40);
  await h.touch(cdp, "touchEnd", []);
  await reloaded;
  await h.ready(page);
  await h.until(page, () => window.sonaris.dump().scene === "main" && window.sonaris.pointOf("A4"), "the main scene again");
  const p = await h.pointOf(page, "A4");
  await h.touch(cdp, "touchStart", [{ id: 1, ...p }]);
  await h.until(page, () => window.sonaris.outputLevel() > -40, "A4 sounding after the start again", 5000);
  await h.touch(cdp, "touchEnd", []);
}]);

// The page makes its voices with the generator the desktop build runs: the same bytes.
const NATIVE_VOICES = process.env.SONARIS_VOICES_DIR || path.join(__dirname, "../../build/voices");
CASES.push(["the page's voices are the desktop's, byte for byte", async (ctx) => {
  const { page } = await open(ctx);
  const keys = ["C3", "A4", "D6", "bass/C4", "upper/F5#"];
  for (const key of keys) {
    const native = fs.readFileSync(path.join(NATIVE_VOICES, `${key}.wav`));
    const made = Buffer.from(await page.evaluate((k) => { const b = window.sonaris.voice(k); return b ? Array.from(b) : null; }, key) || []);
    if (!made.length) throw new Error(`the page made no voice ${key}`);
    if (made.length !== native.length) throw new Error(`${key}: ${made.length} bytes in the page, ${native.length} on the desktop`);
    if (!made.equals(native)) {
      let first = 0;
      while (made[first] === native[first]) first++;
      throw new Error(`${key} differs from the desktop's from byte ${first} on`);
    }
  }
  if (await page.evaluate(() => window.sonaris.voice("H9") !== null)) throw new Error("a voice for a key that is none");
  ctx.report.push(keys.join(", "));
}]);

CASES.push(["installed, the app keeps to landscape", async (ctx) => {
  const manifest = await (await fetch(ctx.site.base + "manifest.webmanifest")).json();
  if (manifest.orientation !== "landscape" || !["fullscreen", "standalone"].includes(manifest.display))
    throw new Error(`the manifest asks for ${manifest.orientation}, ${manifest.display}`);
  // Opened as the installed app (its display mode), the page asks the screen to lock.
  ctx.beforeLoad = (page) => page.evaluateOnNewDocument(() => {
    window.__locked = [];
    const real = window.matchMedia.bind(window);
    window.matchMedia = (q) => (/display-mode: (standalone|fullscreen)/.test(q) ? { matches: true, media: q, addEventListener() {}, removeEventListener() {} } : real(q));
    Object.defineProperty(screen.orientation, "lock", { configurable: true, value: (o) => { window.__locked.push(o); return Promise.resolve(); } });
  });
  const { page } = await open(ctx);
  const locked = await page.evaluate(() => window.__locked);
  if (JSON.stringify(locked) !== JSON.stringify(["landscape"])) throw new Error(`locked ${JSON.stringify(locked)}`);
}]);

// Durable saves: what the app reports done (a take in the list) follows the browser's
// storage holding it, so a tab closed right after keeps it; a storage that fails is a
// failed save. The storage is slowed or broken by wrapping the page's FS.syncfs.
const inStorage = (page, file) => page.evaluate((p) => new Promise((resolve) => {
  const open = indexedDB.open("/libsdl");
  open.onerror = () => resolve(false);
  open.onsuccess = () => {
    const db = open.result, get = db.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA").get(p);
    get.onsuccess = () => { resolve(!!get.result); db.close(); };
    get.onerror = () => { resolve(false); db.close(); };
  };
}), `${DATA}/${file}`);
const listed = (page, file) => page.evaluate((f) => window.sonaris.dump().objects.some((o) => o.active && o.text === f), file);
const storageLike = (page, how) => page.evaluate((kind) => {
  const real = FS.syncfs.bind(FS);
  FS.syncfs = kind === "slow" ? (populate, done) => setTimeout(() => real(populate, done), 1500)
    : (populate, done) => setTimeout(() => done(new Error("QuotaExceededError")), 50);
}, how);

CASES.push(["a take is listed once the browser's storage holds it, and a tab closed at once keeps it", async (ctx) => {
  let { page, cdp } = await open(ctx);
  await h.toMainScene(page, cdp);
  await h.tap(page, cdp, "RecordingsButton");
  await h.sleep(500);
  await storageLike(page, "slow");
  const take = await makeTake(page, cdp);
  await h.sleep(600);
  if (await listed(page, take)) throw new Error(`${take} is listed before the storage holds it`);
  await h.until(page, (f) => window.sonaris.dump().objects.some((o) => o.active && o.text === f), `${take} listed`, 6000, take);
  if (!(await inStorage(page, take))) throw new Error(`${take} is listed and not in the browser's storage`);
  await page.close();
  ({ page, cdp } = await open(ctx));
  await h.until(page, () => window.sonaris.dump().scene === "main" && window.sonaris.pointOf("RecordingsButton"), "the main scene again");
  await h.tap(page, cdp, "RecordingsButton");
  await h.until(page, (f) => window.sonaris.dump().objects.some((o) => o.active && o.text === f), `${take} listed after the tab closed`, 5000, take);
}, FAKE_MICROPHONE]);

CASES.push(["a setting changed right before the tab closes is kept", async (ctx) => {
  let { page, cdp } = await open(ctx);
  await h.toMainScene(page, cdp);
  await h.sleep(500);
  const before = (await dump(page)).prefs;
  await h.tap(page, cdp, "PitchUpButton");
  await h.tap(page, cdp, "ZoomOutButton");
  const changed = await h.until(page, (b) => {
    const p = window.sonaris.dump().prefs;
    return JSON.stringify(p.key_pitch_index) !== JSON.stringify(b.key_pitch_index) &&
      JSON.stringify(p.key_zoom_level) !== JSON.stringify(b.key_zoom_level) && p;
  }, "the pitch and the zoom changed", 3000, before);
  await page.close();
  ({ page, cdp } = await open(ctx));
  await h.until(page, () => window.sonaris.dump().scene === "main", "the main scene again");
  const after = (await dump(page)).prefs;
  for (const key of ["key_pitch_index", "key_zoom_level"])
    if (JSON.stringify(after[key]) !== JSON.stringify(changed[key])) throw new Error(`${key} is ${JSON.stringify(after[key])}, was ${JSON.stringify(changed[key])}`);
}]);

CASES.push(["a take the browser's storage refuses is a failed save, said in the log", async (ctx) => {
  const { page, cdp } = await open(ctx);
  await h.toMainScene(page, cdp);
  await h.sleep(500);
  await storageLike(page, "failing");
  const take = await makeTake(page, cdp);
  const line = await h.until(page, (d) => {
    const log = FS.readFile(d + "/sonaris.log", { encoding: "utf8" });
    return log.split("\n").find((l) => l.includes("OV_ERROR: <AudioRecorder> Saving the recording failed:"));
  }, "the failed save's line", 5000, DATA);
  if (!line.includes(`${take} will not last: the browser's storage did not take it`)) throw new Error(`the line says: ${line}`);
}, FAKE_MICROPHONE]);

// The sound out and the start (web/audio.js, web/voices.js).
// A later visit reads the voices the first one made, byte for byte, and plays them.
CASES.push(["a later visit reads the voices the first one kept, and plays them", async (ctx) => {
  const { page, cdp } = await open(ctx);
  await h.toMainScene(page, cdp);
  const files = () => page.evaluate(() => {
    const sum = (bytes) => { let x = 0; for (let i = 0; i < bytes.length; i++) x = (Math.imul(x, 31) + bytes[i]) | 0; return x; };
    return ["C3", "C4", "D6"].map((k) => [k, sum(FS.readFile(`/voices/${k}.wav`)), FS.stat(`/voices/${k}.wav`).size]);
  });
  const made = await files();
  const kept = await h.until(page, () => Module.sonarisVoices.saved >= 39 && Module.sonarisVoices.saved, "the voices kept", 15000);
  await page.reload();
  await h.ready(page);
  await h.until(page, () => window.sonaris.dump().scene === "main" && window.sonaris.pointOf("C4"), "the main scene again");
  const read = await page.evaluate(() => Module.sonarisVoices.read);
  if (read < kept) throw new Error(`the later visit read ${read} of the ${kept} voices kept`);
  const again = await files();
  if (JSON.stringify(again) !== JSON.stringify(made)) throw new Error(`voices differ: ${JSON.stringify(made)} then ${JSON.stringify(again)}`);
  const p = await h.pointOf(page, "C4");
  await h.touch(cdp, "touchStart", [{ id: 1, ...p }]);
  await h.until(page, () => window.sonaris.outputLevel() > -40, "C4 sounding from a kept voice", 5000);
  await h.touch(cdp, "touchEnd", []);
  ctx.report.push(`${kept} voices kept, ${read} read back`);
}]);

// Hidden, the page goes quiet at once (a held key too), though a hidden page gets no
// animation frames; shown again, it plays.
CASES.push(["a hidden page goes quiet, and plays again once shown", async (ctx) => {
  const { page, cdp } = await open(ctx);
  await h.toMainScene(page, cdp);
  // The window minimised: the page is hidden as a phone's page in the background is.
  const { windowId } = await cdp.send("Browser.getWindowForTarget");
  const show = async (hidden) => {
    await cdp.send("Browser.setWindowBounds", { windowId, bounds: { windowState: hidden ? "minimized" : "normal" } });
    await h.until(page, (hide) => document.hidden === hide, hidden ? "the page hidden" : "the page shown", 3000, hidden);
  };
  const p = await h.pointOf(page, "A4");
  await h.touch(cdp, "touchStart", [{ id: 1, ...p }]);
  await h.until(page, () => window.sonaris.outputLevel() > -40, "A4 sounding", 5000);
  await show(true);
  await h.until(page, () => window.sonaris.outputLevel() < -90, "silence once hidden, the key still held", 3000);
  await show(false);  // (a hidden page takes no touches from the protocol)
  await h.touch(cdp, "touchEnd", []);
  await h.sleep(300);
  await h.touch(cdp, "touchStart", [{ id: 2, ...p }]);
  await h.until(page, () => window.sonaris.outputLevel() > -40, "A4 sounding once shown", 5000);
  await h.touch(cdp, "touchEnd", []);
}]);

// A held chord sounds through the worklet without a gap while other fingers strike
// beside it, and a key struck in silence is handed over as one stream of its own.
CASES.push(["a held chord sounds unbroken through the worklet while other keys are struck", async (ctx) => {
  const { page, cdp } = await open(ctx);
  await h.toMainScene(page, cdp);
  const stats = () => page.evaluate(() => window.sonaris.audioStats());
  const chord = [];
  for (const [i, k] of ["C4", "E4", "G4"].entries()) chord.push({ id: i + 1, ...(await h.pointOf(page, k)) });
  const strike = { id: 9, ...(await h.pointOf(page, "B4")) };
  const before = await stats();
  if (!before.worklet) throw new Error("the sound does not go through an AudioWorklet");
  await h.touch(cdp, "touchStart", chord);
  await h.until(page, (n) => window.sonaris.audioStats().onsets > n, "the chord's stream", 3000, before.onsets);
  const levels = [];
  for (let i = 0; i < 8; i++) {
    await h.touch(cdp, "touchStart", [...chord, strike]);
    await h.sleep(120);
    await h.touch(cdp, "touchEnd", [strike]);
    await h.sleep(120);
    levels.push(await page.evaluate(() => window.sonaris.outputLevel()));
  }
  const during = await stats();
  await h.touch(cdp, "touchEnd", []);
  await h.until(page, () => !window.sonaris.audioStats().streaming, "the stream ending after the lift", 8000);
  if (Math.min(...levels) < -40) throw new Error(`the held chord fell to ${Math.min(...levels).toFixed(1)} dBFS`);
  if (during.onsets !== before.onsets + 1) throw new Error(`the chord broke into ${during.onsets - before.onsets} streams`);
  ctx.report.push(`${during.underruns - before.underruns} underruns, ${(during.dryMs - before.dryMs).toFixed(1)} ms dry`);
}]);

// After a quiet spell (made short by the page's address) the audio context is suspended;
// a touch then wakes it, sounds and shows the key pressed.
CASES.push(["after a quiet spell the audio is suspended, and a touch sounds at once", async (ctx) => {
  const { page, cdp } = await open(ctx, ctx.site.base + "?audio-suspend-after=1");
  await h.toMainScene(page, cdp);
  await h.until(page, () => { const a = window.sonaris.audioStats(); return a && a.state === "suspended"; },
    "the context suspended after the quiet spell", 8000);
  const p = await h.pointOf(page, "C4");
  await h.touch(cdp, "touchStart", [{ id: 1, ...p }]);
  await h.until(page, () => window.sonaris.outputLevel() > -40 && window.sonaris.audioStats().state === "running",
    "C4 sounding from a suspended context", 3000);
  const c4 = h.object(await dump(page), "C4");
  if (!/Pressed$/.test(c4.sprite)) throw new Error(`C4 not shown pressed: ${c4.sprite}`);
  await h.touch(cdp, "touchEnd", []);
  const a = await page.evaluate(() => window.sonaris.audioStats());
  ctx.report.push(`resumed ${(a.resumedAt - a.wokeAt).toFixed(1)} ms after the touch's wake`);
}]);

async function main() {
  const only = process.argv[2];
  let failed = 0;
  const scratch = fs.mkdtempSync(path.join(require("os").tmpdir(), "sonaris-web-"));
  for (const [name, run, flags] of CASES) {
    if (only && !name.includes(only)) continue;
    const ctx = { errors: [], report: [] };
    ctx.site = await serve(SITE, { "/landing": (req, res) => { res.writeHead(200, { "Content-Type": "text/html" }); res.end("<p>landing</p>"); } });
    const { browser, close } = await h.launch(flags ? flags(scratch) : []);
    ctx.browser = browser;
    const started = Date.now();
    let error = null;
    try {
      await run(ctx);
      const seen = ctx.errors.flat();
      if (seen.length) error = new Error(`console errors: ${seen.join(" | ")}`);
    } catch (e) {
      error = e;
    }
    await close();
    if (!ctx.siteStopped) await ctx.site.stop();
    const secs = ((Date.now() - started) / 1000).toFixed(1);
    if (error) {
      failed++;
      console.log(`FAIL ${name} (${secs} s): ${error.message}`);
    } else {
      console.log(`ok   ${name} (${secs} s)${ctx.report.length ? ": " + ctx.report.join("; ") : ""}`);
    }
  }
  fs.rmSync(scratch, { recursive: true, force: true });
  if (failed) {
    console.log(`${failed} browser case(s) failed`);
    process.exit(1);
  }
}

main().catch((e) => { console.error(e); process.exit(1); });

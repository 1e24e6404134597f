// What the browser tests share: Debian's Chromium through puppeteer-core with a fresh
// profile, the page in a phone's shape, real touches through the DevTools protocol,
// and every console error and page error collected (a case fails on any).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const CHROMIUM = process.env.SONARIS_CHROMIUM || "/usr/bin/chromium";
const PHONE = { width: 800, height: 400, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true };

async function launch(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "sonaris-chromium-"));
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`, ...extraArgs];
  // The sandbox needs an unprivileged user; CI runs as root.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, userDataDir: profile });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A page in the phone's shape whose console errors land in `errors`.
async function openPage(browser, url, viewport = PHONE) {
  const page = await browser.newPage();
  const errors = [];
  const log = [];
  page.on("console", (m) => {
    log.push(m.text());
    if (m.type() === "error") errors.push(m.text());
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.setViewport(viewport);
  const cdp = await page.target().createCDPSession();
  await page.goto(url);
  await ready(page);
  return { page, cdp, errors, log };
}

async function ready(page) {
  await page.waitForFunction("window.sonaris && window.Module && Module.calledRun", { timeout: 60000 });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits until `probe()` (in the page) is truthy; its last value, or throws with `what`.
async function until(page, probe, what, timeoutMs = 15000, ...args) {
  const start = Date.now();
  for (;;) {
    const value = await page.evaluate(probe, ...args);
    if (value) return value;
    if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

async function pointOf(page, name) {
  return page.evaluate((n) => window.sonaris.pointOf(n), name);
}

// Real touches: `points` is [{id, x, y}] for the fingers down after this event.
async function touch(cdp, type, points) {
  await cdp.send("Input.dispatchTouchEvent", {
    type,
    touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

// One tap on the object named `name`, once it can be touched (a panel may be sliding in).
async function tap(page, cdp, name, waitMs = 3000) {
  const p = await until(page, (n) => window.sonaris.pointOf(n), `${name} to be touchable`, waitMs, name);
  await touch(cdp, "touchStart", [{ id: 1, ...p }]);
  await sleep(40);
  await touch(cdp, "touchEnd", []);
  await sleep(40);
}

function object(state, name) {
  return state.objects.find((o) => o.name === name && o.active);
}

// Through the consent form to the main scene (what a first visit asks).
async function toMainScene(page, cdp) {
  const state = await page.evaluate(() => window.sonaris.dump());
  if (state.scene !== "main") {
    await until(page, () => window.sonaris.pointOf("ConsentAcceptButton"), "the consent form");
    await tap(page, cdp, "ConsentAcceptButton");
  }
  await until(page, () => {
    const s = window.sonaris.dump();
    return s.scene === "main" && window.sonaris.pointOf("C4");
  }, "the main scene with its keys");
}

module.exports = { launch, openPage, ready, until, sleep, pointOf, touch, tap, object, toMainScene, PHONE };

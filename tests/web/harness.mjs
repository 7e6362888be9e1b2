// What the browser tests share: a static server for the web build on
// 127.0.0.1, Debian's Chromium driven by playwright-core, and the screen read
// back from the page's canvas and decoded into cells by web_player (built
// with the native tests), which also plays with the test player.
//   QUENK_SITE        the web build's folder (index.html, index.js, index.wasm)
//   QUENK_WEB_PLAYER  the web_player program
import { chromium } from "playwright-core";
import puppeteer from "puppeteer-core";
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";

const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".css": "text/css", ".svg": "image/svg+xml", ".webmanifest": "application/manifest+json",
  ".png": "image/png" };
// Chromium as root on a machine without network: no sandbox, no GPU, and no
// background connections, which would be refused.
const kChromiumFlags = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync"];
export const kTickMs = 90;

// `requests`, where given, counts the requests for each path (those that
// `counted` takes).
export function serveSite(root = process.env.QUENK_SITE, requests = null, counted = () => true) {
  const server = http.createServer((request, response) => {
    const asked = new URL(request.url, "http://localhost").pathname;
    if (requests && counted(request)) requests.set(asked, (requests.get(asked) ?? 0) + 1);
    const name = asked.replace(/^\/$/, "/index.html");
    const file = path.join(root, path.normalize(name));
    fs.readFile(file, (error, data) => {
      if (error || !file.startsWith(root)) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "text/plain" });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    // The browser keeps its connections open; they are cut, as a lost network would.
    close: () => new Promise((done) => {
      server.close(done);
      server.closeAllConnections();
    }),
  })));
}

// A browser with a fresh profile of its own (kept for a restart in `dir`);
// `device` may ask for another viewport, touch and a pixel ratio.
export async function launch(dir = fs.mkdtempSync(path.join(os.tmpdir(), "quenk-chromium-")),
                             device = {}) {
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: kChromiumFlags,
    viewport: { width: 800, height: 600 },
    ...device,
  });
  return { context, dir };
}

// Debian's Firefox driven over WebDriver BiDi by puppeteer-core, with a
// fresh profile; its pages answer the calls the tests make of a Chromium
// page. `touch` gives it a phone-sized page with touch events.
export async function launchFirefox({ touch = false } = {}) {
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: "/usr/bin/firefox-esr",
    headless: true,
    protocol: "webDriverBiDi",
    defaultViewport: touch ? { width: 390, height: 844, hasTouch: true } : { width: 800, height: 600 },
    extraPrefsFirefox: touch ? { "dom.w3c_touch_events.enabled": 1 } : {},
  });
  // Its keyboard names the space bar by its character.
  const newPage = async () => {
    const page = await browser.newPage();
    for (const method of ["press", "down", "up"]) {
      const send = page.keyboard[method].bind(page.keyboard);
      page.keyboard[method] = (key, ...rest) => send(key === "Space" ? " " : key, ...rest);
    }
    return page;
  };
  return { browser, pages: () => [], newPage };
}

// The page at a new size, once laid out for it: the page scales the picture
// from its resize event and from the bar's ResizeObserver, which run in the
// next frame after the size changes, so two frames are waited for.
export async function resizePage(page, width, height) {
  await page.setViewportSize({ width, height });
  await page.waitForFunction(([w, h]) => innerWidth === w && innerHeight === h, [width, height]);
  await page.evaluate(() => new Promise((laidOut) =>
    requestAnimationFrame(() => requestAnimationFrame(laidOut))));
}

export async function openGame(context, url) {
  const page = context.pages()[0] || await context.newPage();
  page.on("pageerror", (error) => console.error("page error:", error));
  page.on("dialog", (dialog) => dialog.accept());
  await page.goto(url);
  return page;
}

// The canvas's pixels at each of the game's next `count` pauses (of `wantMs`
// when given), gathered in the page so that none is missed: a pause is when
// the page has drawn what the game drew. Each comes with its length and its
// number (Quenk.pauses).
function canvasAtNextPauses(page, count, wantMs = 0, timeoutMs = 10000) {
  return page.evaluate(([count, wantMs, timeoutMs]) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the game made no pause")), timeoutMs);
    const read = () => {
      const canvas = document.getElementById("screen");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let binary = "";
      for (let i = 0; i < data.length; i += 0x8000) {
        binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      }
      return btoa(binary);
    };
    const frames = [];
    const onPause = (ms) => {
      if (!wantMs || ms === wantMs) frames.push({ ms, pause: Quenk.pauses, pixels: read() });
      if (frames.length < count) {
        Quenk.onPause = onPause;
        return;
      }
      clearTimeout(timer);
      resolve(frames);
    };
    Quenk.onPause = onPause;
  }), [count, wantMs, timeoutMs]);
}

async function canvasAtNextPause(page, wantMs = 0) {
  return (await canvasAtNextPauses(page, 1, wantMs))[0];
}

// One screen as web_player decoded it: rows of text and of colours, [row - 1].
export class Screen {
  constructor(lines) {
    this.held = lines[0].split(" ").slice(1).map(Number);  // up down left right space
    this.failures = Number(lines[1].split(" ")[1]);
    this.text = lines.slice(2, 32);
    this.foregrounds = lines.slice(32, 62);
    this.backgrounds = lines.slice(62, 92);
  }
  // The `length` cells from (row, column), both from 1.
  cells(row, column, length) {
    return [...this.text[row - 1]].slice(column - 1, column - 1 + length).join("");
  }
  shows(row, column, text) {
    return this.cells(row, column, [...text].length) === text;
  }
  // The hoist's head (its middle cell) as [row, column], or null.
  head() {
    for (let row = 4; row <= 23; row++) {
      const at = [...this.text[row - 1]].join("").indexOf("┌┴┐");
      if (at >= 0) return [row, at + 2];
    }
    return null;
  }
  toString() {
    return this.text.join("\n");
  }
}

export class Player {
  constructor(program = process.env.QUENK_WEB_PLAYER) {
    this.child = spawn(program, [], { stdio: ["pipe", "pipe", "inherit"] });
    this.buffer = "";
    this.waiting = null;
    this.child.stdout.setEncoding("utf8");
    this.child.stdout.on("data", (chunk) => {
      this.buffer += chunk;
      this.deliver();
    });
    this.keys = { up: false, down: false, left: false, right: false, space: false };
  }

  deliver() {
    const lines = this.buffer.split("\n");
    if (!this.waiting || lines.length <= 92) return;
    this.buffer = lines.slice(92).join("\n");
    const resolve = this.waiting;
    this.waiting = null;
    resolve(new Screen(lines.slice(0, 92)));
  }

  // Decodes the pixels; at a 90 ms pause the test player also chooses its keys.
  decode(pixels, pauseMs) {
    return new Promise((resolve) => {
      this.waiting = resolve;
      this.child.stdin.write(`look ${pauseMs}\n`);
      this.child.stdin.write(Buffer.from(pixels, "base64"));
      this.deliver();
    });
  }

  // The screen at the game's next pause, only read.
  async look(page, wantMs = 0) {
    const { pixels } = await canvasAtNextPause(page, wantMs);
    return this.decode(pixels, 0);
  }

  // The screens at each of the next `count` pauses of `wantMs`, each with
  // the number of its pause as `pause`.
  async lookAtPauses(page, count, wantMs) {
    const screens = [];
    for (const { pause, pixels } of await canvasAtNextPauses(page, count, wantMs)) {
      screens.push(Object.assign(await this.decode(pixels, 0), { pause }));
    }
    return screens;
  }

  // Looks at pauses until `shown(screen)` holds; returns that screen.
  async waitFor(page, shown, what, timeoutMs = 10000) {
    const deadline = Date.now() + timeoutMs;
    let screen = null;
    while (Date.now() < deadline) {
      screen = await this.look(page);
      if (shown(screen)) return screen;
    }
    throw new Error(`${what} did not show; the screen read:\n${screen}`);
  }

  // Plays at every pause, pressing and releasing what the test player holds,
  // until `goal(screen)` holds; returns that screen.
  // `hold(held)` presses them some other way than the keyboard (touch, a pad).
  async playUntil(page, goal, timeoutMs, hold = (held) => this.hold(page, held)) {
    const deadline = Date.now() + timeoutMs;
    let screen = null;
    while (Date.now() < deadline) {
      const { ms, pixels } = await canvasAtNextPause(page);
      screen = await this.decode(pixels, ms);
      if (goal(screen)) break;
      await hold(screen.held);
    }
    await hold([0, 0, 0, 0, 0]);
    if (!goal(screen)) throw new Error(`the goal did not show in time; the screen read:\n${screen}`);
    return screen;
  }

  async hold(page, held) {
    const names = ["up", "down", "left", "right", "space"];
    const keys = ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Space"];
    for (let i = 0; i < names.length; i++) {
      const want = held[i] === 1;
      if (want === this.keys[names[i]]) continue;
      this.keys[names[i]] = want;
      await (want ? page.keyboard.down(keys[i]) : page.keyboard.up(keys[i]));
    }
  }

  close() {
    this.child.stdin.end();
  }
}

export const titleShown = (s) =>
  s.shows(23, 1, "            press space key") && s.shows(17, 1, "      *** free movement version ***");
export const instructionsShown = (s) =>
  s.shows(12, 18, "   use SPACE KEY to   ") && s.shows(29, 1, "             be careful !");
export const stageShown = (number) => (s) =>
  s.shows(29, 32, `Stage ${number}`) && s.shows(3, 5, "┌┬") && s.head() !== null;
export const dialogShown = (s) => s.shows(15, 14, "│QUIT? [Y/N]│");

// From the title through the instructions to stage 1 shown; its screen.
export async function startStage1(page, player) {
  await player.waitFor(page, titleShown, "the title");
  await page.keyboard.press("Space");
  await player.waitFor(page, instructionsShown, "the instructions");
  await page.keyboard.press("n");
  return player.waitFor(page, stageShown("01"), "stage 1");
}

// The bytes of a file in the page's stored directory (IndexedDB), or null.
export function storedFile(page, name) {
  return page.evaluate((name) => new Promise((resolve) => {
    const open = indexedDB.open("/quenk");
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains("FILE_DATA")) return resolve(null);
      const get = db.transaction("FILE_DATA").objectStore("FILE_DATA").get("/quenk/" + name);
      get.onsuccess = () => {
        db.close();
        resolve(get.result && get.result.contents ? Array.from(get.result.contents) : null);
      };
      get.onerror = () => resolve(null);
    };
  }), name);
}

// Waits, looking at the game meanwhile, until the stored file holds
// `expected` (an array of bytes); returns what it holds then.
export async function waitForStoredFile(page, player, name, expected, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  let stored = null;
  while (Date.now() < deadline) {
    stored = await storedFile(page, name);
    if (JSON.stringify(stored) === JSON.stringify(expected)) break;
    await player.look(page);
  }
  return stored;
}

// Replaces a file in the stored directory, as another visit would have left it.
export function storeFile(page, name, text) {
  return page.evaluate(([name, text]) => new Promise((resolve, reject) => {
    const open = indexedDB.open("/quenk");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const put = db.transaction("FILE_DATA", "readwrite").objectStore("FILE_DATA").put(
        { timestamp: new Date(), mode: 0o100644, contents: new TextEncoder().encode(text) },
        "/quenk/" + name);
      put.onsuccess = () => { db.close(); resolve(); };
      put.onerror = () => reject(put.error);
    };
  }), [name, text]);
}

export const bytesOf = (text) => Array.from(Buffer.from(text, "latin1"));

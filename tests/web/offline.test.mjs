// The installable, offline game: after one visit the page starts and plays
// with the server gone, and a new version of the site replaces the kept one
// on a later visit, whole. The site is a copy of the build, so that a test
// can change it.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import {
  kTickMs, launch, openGame, Player, serveSite, startStage1, titleShown,
} from "./harness.mjs";

const kRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
let copy, browser, player;
const servers = [];  // closed at the end too, so that a failed test still ends the file

async function serve(requests = null, counted = undefined) {
  const site = await serveSite(copy, requests, counted);
  servers.push(site);
  return site;
}

before(async () => {
  copy = fs.mkdtempSync(path.join(os.tmpdir(), "quenk-site-"));
  fs.cpSync(process.env.QUENK_SITE, copy, { recursive: true });
  browser = await launch();
  player = new Player();
});

after(async () => {
  for (const site of servers) await site.close().catch(() => {});
  player?.close();
  await browser?.context.close();
  fs.rmSync(copy, { recursive: true, force: true });
});

// Waits until the newest of the site's service workers is active, watched
// from a page that is none of its clients (through the DevTools protocol): a
// page closed a moment ago may still count as the old worker's client, and a
// visit meanwhile would still be answered by the old version.
async function newestWorkerActive(context) {
  const page = await context.newPage();
  const session = await context.newCDPSession(page);
  const status = new Map();  // version id -> status
  const active = new Promise((resolve) => {
    session.on("ServiceWorker.workerVersionUpdated", ({ versions }) => {
      for (const { versionId, status: now } of versions) status.set(Number(versionId), now);
      if (status.get(Math.max(...status.keys())) === "activated") resolve();
    });
  });
  await session.send("ServiceWorker.enable");
  await active;
  await session.detach();
  await page.close();
}

// Waits until this page's service worker is active and controls the page.
async function workerInCharge(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  if (!await page.evaluate(() => navigator.serviceWorker.controller !== null)) await page.reload();
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null));
}

// The service worker installing takes what the visit has just downloaded
// from the HTTP cache: a first visit moves each file once, not twice.
// Chromium fetches the manifest's icon for itself (as an image: the page
// loads none) on its own schedule, before the worker takes it or after, so
// that fetch is the browser's, not the visit's, and is not counted.
const kVisitsOwn = (request) => request.headers["sec-fetch-dest"] !== "image";
test("a first visit asks the server for each of the site's files once", async (t) => {
  const requests = new Map();  // path -> requests
  const site = await serve(requests, kVisitsOwn);
  const firstVisit = await launch();
  t.after(async () => {
    await firstVisit.context.close();
    fs.rmSync(firstVisit.dir, { recursive: true, force: true });
  });
  const page = await openGame(firstVisit.context, site.url);
  await player.waitFor(page, titleShown, "the title");
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  const kept = await page.evaluate(async () => {
    const cache = await caches.open((await caches.keys()).find((name) => name.startsWith("quenk-")));
    return (await cache.keys()).map((request) => new URL(request.url).pathname).sort();
  });
  const files = fs.readdirSync(copy).filter((name) => name !== "sw.js").map((name) => "/" + name);
  assert.deepEqual(kept, ["/", ...files].sort(), "the worker did not keep every file");
  const asked = Object.fromEntries(requests);
  assert.deepEqual(Object.entries(asked).filter(([, count]) => count > 1), [], JSON.stringify(asked));
  assert.equal((asked["/"] ?? 0) + (asked["/index.html"] ?? 0), 1, `the page: ${JSON.stringify(asked)}`);
  await page.close();
});

test("after one visit the title shows and a stage plays with the server gone", async () => {
  const site = await serve();
  const page = await openGame(browser.context, site.url);
  await player.waitFor(page, titleShown, "the title");
  await workerInCharge(page);
  await site.close();
  await assert.rejects(page.evaluate((url) => fetch(url + "absent.txt"), site.url), "the server is still up");

  await page.reload();
  await startStage1(page, player);
  await page.keyboard.down("ArrowRight");
  const columns = (await player.lookAtPauses(page, 4, kTickMs)).map((s) => s.head()[1]);
  await page.keyboard.up("ArrowRight");
  assert.ok(columns[3] > columns[0], `the hoist did not move offline: ${columns}`);
  await page.close();
});

test("a new version replaces the kept one on the next visit, never mixed", async () => {
  let site = await serve();
  let page = await openGame(browser.context, site.url);
  await workerInCharge(page);
  const marker = () => page.evaluate(async () => [
    document.querySelector("meta[name=version]")?.content ?? "1",
    (await (await fetch("help.css")).text()).includes("version 2") ? "2" : "1",
  ]);
  assert.deepEqual(await marker(), ["1", "1"]);

  // A second version of two files, and its service worker.
  const html = path.join(copy, "index.html");
  fs.writeFileSync(html, fs.readFileSync(html, "utf8").replace("<head>", '<head><meta name="version" content="2">'));
  fs.appendFileSync(path.join(copy, "help.css"), "/* version 2 */\n");
  execFileSync("cmake", [`-DSITE_DIR=${copy}`, `-DTEMPLATE=${kRoot}/platform/web/sw.js.in`,
                         "-P", `${kRoot}/cmake/service_worker.cmake`]);

  // The open page goes on with the first version's files, all of them.
  await page.reload();
  assert.deepEqual(await marker(), ["1", "1"], "a reload mixed the versions");
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    const waiting = registration.installing || registration.waiting;
    if (waiting && waiting.state !== "installed") {
      await new Promise((done) => waiting.addEventListener("statechange", () => {
        if (waiting.state === "installed") done();
      }));
    }
  });
  await page.close();
  await newestWorkerActive(browser.context);

  // The next visit, with no page of the first version open: the second.
  page = await openGame(browser.context, site.url);
  await workerInCharge(page);
  assert.deepEqual(await marker(), ["2", "2"]);
  await site.close();
  await page.reload();
  assert.deepEqual(await marker(), ["2", "2"], "offline, the second version");
  await player.waitFor(page, titleShown, "the title of the second version");
  await page.close();
});

// The best score in the browser when more than one tab plays, and the page
// when the browser's storage, or the download, fails: the game plays where
// it can, and one line below the picture says what is lost.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import {
  bytesOf, dialogShown, launch, Player, serveSite, startStage1, storedFile, storeFile, titleShown,
  waitForStoredFile,
} from "./harness.mjs";

const kScoreMs = 60000;  // long enough to deliver the first letter of stage 1
const kNoStore = "The best score will not be kept: this browser's storage cannot be used.";
const kLockName = "quenk hiscore.txt";

let site, browser, player;

before(async () => {
  site = await serveSite();
  browser = await launch();
  player = new Player();
});

after(async () => {
  player?.close();
  await browser?.context.close();
  await site?.close();
});

// A new tab of the shared browser, with `prepare` run in it before the page's
// own scripts.
async function openTab(prepare = null, argument = null) {
  const page = await browser.context.newPage();
  page.on("pageerror", (error) => console.error("page error:", error));
  page.on("dialog", (dialog) => dialog.accept());
  if (prepare) await page.addInitScript(prepare, argument);
  await page.goto(site.url);
  return page;
}

const score = (screen) => Number(screen.cells(2, 9, 8));

// Quits the running game from the stage; the screen the dialog showed.
async function quitGame(page) {
  await page.keyboard.press("Escape");
  const dialog = await player.waitFor(page, dialogShown, "the quit dialog");
  await page.keyboard.press("y");
  return dialog;
}

// Asking the browser to keep the site's storage (Firefox asks the player) only
// once a game has set a best score: never at the start.
const countPersistAsked = () => {
  window.persistAsked = 0;
  if (navigator.storage) navigator.storage.persist = async () => { window.persistAsked += 1; return false; };
};
const persistAsked = (page) => page.evaluate(() => window.persistAsked);

test("two tabs: the higher best score is kept, and a tab shows the one it loaded; storage kept after it",
     async () => {
  const a = await openTab(countPersistAsked);
  await player.waitFor(a, titleShown, "the title in tab A");
  await storeFile(a, "hiscore.txt", "hi-score\r\n 0\r\n");
  await a.reload();
  await player.waitFor(a, titleShown, "tab A with 0 stored");
  const b = await openTab();
  await player.waitFor(b, titleShown, "the title in tab B");

  await a.bringToFront();
  await startStage1(a, player);
  assert.equal(await persistAsked(a), 0, "the storage was asked to persist at the start");
  await player.playUntil(a, (s) => score(s) > 0, kScoreMs);
  const best = score(await quitGame(a));
  const bestBytes = bytesOf(`hi-score\r\n ${best}\r\n`);
  assert.deepEqual(await waitForStoredFile(a, player, "hiscore.txt", bestBytes), bestBytes);
  await a.waitForFunction(() => window.persistAsked === 1);

  // Tab B loaded 0 and ends a game at 0: its save must not lower the store.
  await b.bringToFront();
  const stage = await startStage1(b, player);
  assert.ok(stage.shows(2, 21, " Hi-Score  00000000"), `tab B: ${stage.text[1]}`);
  await quitGame(b);
  await player.waitFor(b, titleShown, "the title after tab B's game");
  for (let i = 0; i < 30; i++) await player.look(b);  // time for a late write, were there one
  assert.deepEqual(await storedFile(b, "hiscore.txt"), bestBytes, "tab B wrote over tab A's best");

  await b.reload();
  const reloaded = await startStage1(b, player);
  const shown = ` Hi-Score  ${String(best).padStart(8, "0")}`;
  assert.ok(reloaded.shows(2, 21, shown), `tab B after a reload: ${reloaded.text[1]}`);
  await quitGame(b);
  await player.waitFor(b, titleShown, "the title after tab B's second game");
  await a.close();
  await b.close();
});

// Tab A holds the site's lock on the file, as its own save does, while tab
// B's game ends at the best score B loaded (0): B's save waits, without a
// pause of the game, until A has stored its higher score and let go, then
// reads that score afresh and leaves it.
test("a save waits while another tab holds the site's lock on the file", async () => {
  const a = await openTab();
  await player.waitFor(a, titleShown, "the title in tab A");
  await storeFile(a, "hiscore.txt", "hi-score\r\n 0\r\n");
  const b = await openTab();
  await startStage1(b, player);
  await a.evaluate((name) => new Promise((held) => {
    navigator.locks.request(name, () => new Promise((release) => {
      window.releaseLock = release;
      held();
    }));
  }), kLockName);

  await b.keyboard.press("Escape");
  await player.waitFor(b, dialogShown, "the quit dialog");
  await b.keyboard.press("y");
  const pauses = () => b.evaluate(() => Quenk.pauses);
  await b.waitForTimeout(300);
  const before = await pauses();
  await b.waitForTimeout(500);
  assert.equal(await pauses(), before, "tab B's game went on while A held the lock");

  await storeFile(a, "hiscore.txt", "hi-score\r\n 5000\r\n");
  await a.evaluate(() => window.releaseLock());
  await player.waitFor(b, titleShown, "the title after tab B's game");
  assert.deepEqual(await storedFile(b, "hiscore.txt"), bytesOf("hi-score\r\n 5000\r\n"));
  await a.close();
  await b.close();
});

test("without IndexedDB the game plays and the page says the best score is not kept", async () => {
  const page = await openTab(() => {
    Object.defineProperty(window, "indexedDB", { value: undefined, configurable: true });
  });
  await player.waitFor(page, titleShown, "the title without IndexedDB");
  assert.equal(await page.locator("#note").textContent(), kNoStore);
  const stage = await startStage1(page, player);
  assert.ok(stage.shows(2, 21, " Hi-Score  00001000"), stage.text[1]);
  await quitGame(page);
  await player.waitFor(page, titleShown, "the title after the game");
  await page.close();
});

test("a database that never answers is given up after a few seconds", async () => {
  const page = await openTab(() => {
    IDBFactory.prototype.open = function () { return {}; };  // no answer, ever
  });
  await player.waitFor(page, titleShown, "the title with a silent database", 15000);
  assert.equal(await page.locator("#note").textContent(), kNoStore);
  await startStage1(page, player);
  await quitGame(page);
  await player.waitFor(page, titleShown, "the title after the game");
  await page.close();
});

test("a write the browser refuses is said once", async () => {
  // An empty stored file, which the start rewrites with 1000.
  const helper = await openTab();
  await player.waitFor(helper, titleShown, "the title in the helper tab");
  await storeFile(helper, "hiscore.txt", "");
  await helper.close();
  const page = await openTab(() => {
    IDBObjectStore.prototype.put = function () {
      throw new DOMException("the quota is used up", "QuotaExceededError");
    };
  });
  await player.waitFor(page, titleShown, "the title with a full store");
  await page.waitForFunction(() => document.getElementById("note").textContent !== "");
  assert.equal(await page.locator("#note").textContent(),
               "The best score could not be stored: the browser refused it (QuotaExceededError).");
  // A second refused write leaves the line as it is (here, cleared).
  await page.evaluate(async () => {
    document.getElementById("note").textContent = "";
    await Quenk.store.write("/quenk/hiscore.txt", new Uint8Array([1]));
  });
  assert.equal(await page.locator("#note").textContent(), "");
  const stage = await startStage1(page, player);
  assert.ok(stage.shows(2, 21, " Hi-Score  00001000"), stage.text[1]);
  await page.close();
});

// A first visit: where the site was visited before, its service worker
// serves the program from its cache and the download cannot fail.
test("a download shows a loading sign; a failed one says so and offers to try again", async (t) => {
  const firstVisit = await launch();
  t.after(async () => {
    await firstVisit.context.close();
    fs.rmSync(firstVisit.dir, { recursive: true, force: true });
  });
  const page = await firstVisit.context.newPage();
  let failDownload;
  const held = new Promise((resolve) => { failDownload = resolve; });
  await page.route("**/index.wasm", async (route) => {
    await held;
    await route.abort();
  });
  await page.goto(site.url, { waitUntil: "domcontentloaded" });  // the held download delays "load"
  // The page says it loads while the program downloads.
  assert.equal(await page.locator("#loading").textContent(), "Loading…");
  assert.ok(await page.locator("#loading").isVisible());
  failDownload();
  await page.locator("#ended").waitFor({ state: "visible" });
  assert.equal(await page.locator("#ended-text").textContent(), "The game could not be downloaded.");
  assert.equal(await page.locator("#again").textContent(), "Try again");
  await page.unroute("**/index.wasm");
  // Trying again loads the page anew: its scripts run before it is looked at.
  await Promise.all([page.waitForEvent("load"), page.locator("#again").click()]);
  await player.waitFor(page, titleShown, "the title after trying again");
  assert.equal(await page.locator("#loading").count(), 0, "the loading sign outlived the title");
});

// The page's daily challenge: its control, the day said beside the canvas and
// in the title, the same fields on every visit that day, the day's best
// score kept apart from hiscore.txt, and its recording naming the day.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import {
  bytesOf, dialogShown, launch, openGame, Player, serveSite, stageShown, startStage1, storedFile,
  storeFile, titleShown,
} from "./harness.mjs";
import {
  catchAtEvent, caught, lastRecording, replayNatively, scratch, writeScratch,
} from "./recordings.mjs";

// The page's date (Date only: the game's clock and its pauses run as ever).
const kDay = "2026-02-28";
const kMoment = new Date(`${kDay}T23:00:00Z`);

let site, browser, page, player;

before(async () => {
  site = await serveSite();
  browser = await launch();
  player = new Player();
  page = await openGame(browser.context, site.url);
  await page.clock.setFixedTime(kMoment);
});

after(async () => {
  player?.close();
  await browser?.context.close();
  await site?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// Stage 1's field: rows 7 to 24, the letters and stars where they fell.
const field = (stage) => stage.text.slice(6, 24).join("\n");

async function quitGame() {
  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog");
  await page.keyboard.press("y");
  await player.waitFor(page, titleShown, "the title after the game");
}

test("the control starts the day's challenge: the page says so, the day's best shows", async () => {
  await player.waitFor(page, titleShown, "the title");
  assert.equal(await page.locator("#daily-day").count(), 0, "the ordinary game says daily");
  await storeFile(page, "daily.txt", `${kDay}\r\n 150\r\n`);
  await Promise.all([page.waitForURL(/\?daily$/), page.locator("#daily-challenge").click()]);
  assert.equal(await page.locator("#daily-day").textContent(), `daily challenge ${kDay}`);
  assert.equal(await page.title(), `Quenk: daily challenge ${kDay}`);
  const first = await startStage1(page, player);
  assert.ok(first.shows(2, 21, " Hi-Score  00000150"), `not the day's best: ${first.text[1]}`);
  await quitGame();

  const kept = await lastRecording(page);
  assert.deepEqual([kept.day, kept.score], [kDay, 0]);
  const replayed = await replayNatively(writeScratch("daily.qrec", kept.bytes));
  assert.ok(replayed.whole, replayed.reason);
  assert.equal(replayed.day, kDay);

  await page.reload();
  const again = await startStage1(page, player);
  assert.equal(field(again), field(first), "the day's fields differ between two visits");
  await quitGame();
  assert.deepEqual(await storedFile(page, "hiscore.txt"), bytesOf("hi-score\r\n 1000\r\n"),
                   "the daily challenge touched the best score");
  assert.deepEqual(await storedFile(page, "daily.txt"), bytesOf(`${kDay}\r\n 150\r\n`));
});

test("the ordinary game is one click back, with its own best score", async () => {
  await Promise.all([page.waitForURL((url) => url.search === ""),
                     page.locator("#daily-challenge").click()]);
  assert.equal(await page.locator("#daily-day").count(), 0);
  assert.equal(await page.title(), "Quenk");
  const stage = await startStage1(page, player);
  assert.ok(stage.shows(2, 21, " Hi-Score  00001000"), stage.text[1]);
});

test("a daily game's recording watched in the page says its day", async () => {
  await Promise.all([page.waitForURL(/\?watch$/),
                     page.locator("#open-recording-file").setInputFiles(`${scratch}/daily.qrec`)]);
  await catchAtEvent(page, "quenk-replay-ended");
  await player.waitFor(page, stageShown("01"), "stage 1 of the replay");
  const { detail } = await caught(page, "quenk-replay-ended");
  assert.deepEqual([detail.whole, detail.day, detail.score], [true, kDay, 0], detail.reason);
  assert.equal(await page.title(), `Quenk: replay of the daily challenge ${kDay}`);
  assert.match(await page.locator("#recording-note").textContent(),
               new RegExp(`^The recording \\(the daily challenge of ${kDay}\\) has ended: `));
});

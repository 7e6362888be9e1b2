// A whole stage of the web version played through real key events by the
// test player, then the tally, stage 2, and the new best score kept in the
// browser across a reload and a restart.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import {
  bytesOf, dialogShown, launch, openGame, Player, serveSite, stageShown, startStage1, storedFile,
  storeFile, titleShown, waitForStoredFile,
} from "./harness.mjs";

// Stage 1's clock starts at 70 seconds and gains 5 for each letter.
const kPlayMs = 90000;

let site, browser, page, player;

before(async () => {
  site = await serveSite();
  browser = await launch();
  player = new Player();
  page = await openGame(browser.context, site.url);
});

after(async () => {
  player?.close();
  await browser?.context.close();
  await site?.close();
});

async function expectStoredFile(expected, what) {
  assert.deepEqual(await waitForStoredFile(page, player, "hiscore.txt", expected), expected, what);
}

test("a stored best score is read at the start", async () => {
  await player.waitFor(page, titleShown, "the title");
  await expectStoredFile(bytesOf("hi-score\r\n 1000\r\n"), "hiscore.txt at the first start");
  await storeFile(page, "hiscore.txt", "hi-score\r\n 100\r\n");
  await page.reload();
  const stage = await startStage1(page, player);
  assert.ok(stage.shows(2, 21, " Hi-Score  00000100"), stage.text[1]);
});

test("a whole stage played, the tally, stage 2, and the new best score kept", async () => {
  const tally = await player.playUntil(page, (s) => s.shows(12, 15, " Stage Clear "), kPlayMs);
  assert.match(tally.cells(17, 13, 18), /^ Time x 10 = +[0-9]+ $/, `no time line:\n${tally}`);
  const stage2 = await player.waitFor(page, stageShown("02"), "stage 2", 20000);
  const score = Number(stage2.cells(2, 9, 8));
  assert.ok(score > 100, `stage 1 scored only ${score}`);
  assert.ok(stage2.shows(2, 21, ` Hi-Score  ${stage2.cells(2, 9, 8)}`), stage2.text[1]);

  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog");
  await page.keyboard.press("y");
  await player.waitFor(page, titleShown, "the title after Y");
  await expectStoredFile(bytesOf(`hi-score\r\n ${score}\r\n`), "hiscore.txt after the game");

  const shown = ` Hi-Score  ${String(score).padStart(8, "0")}`;
  await page.reload();
  let stage = await startStage1(page, player);
  assert.ok(stage.shows(2, 21, shown), `after a reload: ${stage.text[1]}`);

  await browser.context.close();
  browser = await launch(browser.dir);
  page = await openGame(browser.context, site.url);
  stage = await startStage1(page, player);
  assert.ok(stage.shows(2, 21, shown), `after a restart: ${stage.text[1]}`);
});

test("a damaged or empty stored file is read as on the desktop", async () => {
  await storeFile(page, "hiscore.txt", "hi-score\r\nabc\r\n");
  await page.reload();
  let stage = await startStage1(page, player);
  assert.ok(stage.shows(2, 21, " Hi-Score  00000000"), `a damaged file: ${stage.text[1]}`);
  assert.deepEqual(await storedFile(page, "hiscore.txt"), bytesOf("hi-score\r\nabc\r\n"),
                   "a file with content is only read");

  await storeFile(page, "hiscore.txt", "");
  await page.reload();
  stage = await startStage1(page, player);
  assert.ok(stage.shows(2, 21, " Hi-Score  00001000"), `an empty file: ${stage.text[1]}`);
  await expectStoredFile(bytesOf("hi-score\r\n 1000\r\n"), "an empty file rewritten");
});

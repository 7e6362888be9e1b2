// The browser tests that matter, in Firefox too: the title, a stage started,
// a held arrow, the quit dialog, a whole stage played, the best score stored
// byte for byte and read back (the storage asked to persist only once a
// game set a best score), a test gamepad given to the page, the
// touch controls (asked for by the address: desktop Firefox's pointer is
// not coarse) with two fingers at once, and a first visit's downloads.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import {
  bytesOf, dialogShown, instructionsShown, kTickMs, launchFirefox, openGame, Player, serveSite,
  stageShown, startStage1, storeFile, titleShown, waitForStoredFile,
} from "./harness.mjs";

let site, firefox, page, player;

before(async () => {
  site = await serveSite();
  firefox = await launchFirefox();
  player = new Player();
  page = await openGame(firefox, site.url);
});

after(async () => {
  player?.close();
  await firefox?.browser.close();
  await site?.close();
});

const headColumns = async (count) =>
  (await player.lookAtPauses(page, count, kTickMs)).map((s) => s.head()[1]);

// Asked at the start, Firefox would ask every first visitor to let the site
// keep its data: the page asks only once a game has set a best score.
const persistAsked = () => page.evaluate(() => window.persistAsked);

test("the title, the stored best score, stage 1 and a held arrow", async () => {
  await player.waitFor(page, titleShown, "the title");
  const first = bytesOf("hi-score\r\n 1000\r\n");
  assert.deepEqual(await waitForStoredFile(page, player, "hiscore.txt", first), first);
  await storeFile(page, "hiscore.txt", "hi-score\r\n 100\r\n");
  await page.evaluateOnNewDocument(() => {
    window.persistAsked = 0;
    navigator.storage.persist = async () => { window.persistAsked += 1; return false; };
  });
  await page.reload();
  const stage = await startStage1(page, player);
  assert.ok(stage.shows(2, 21, " Hi-Score  00000100"), stage.text[1]);
  assert.equal(await persistAsked(), 0, "the storage was asked to persist at the start");
  await page.keyboard.down("ArrowRight");
  const moving = await headColumns(5);
  await page.keyboard.up("ArrowRight");
  assert.ok(moving[4] >= moving[0] + 3, `the hoist did not move: ${moving}`);
});

test("the quit dialog: N plays on, Y quits to the title", async () => {
  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog");
  await page.keyboard.press("n");
  await player.waitFor(page, (s) => !dialogShown(s), "the field after N");
  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog again");
  await page.keyboard.press("y");
  await player.waitFor(page, titleShown, "the title after Y");
});

test("a whole stage played, and the new best score stored byte for byte", async () => {
  await page.reload();
  await startStage1(page, player);
  await player.playUntil(page, (s) => s.shows(12, 15, " Stage Clear "), 90000);
  const stage2 = await player.waitFor(page, stageShown("02"), "stage 2", 20000);
  const score = Number(stage2.cells(2, 9, 8));
  assert.ok(score > 100, `stage 1 scored only ${score}, less than the stored best`);
  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog");
  await page.keyboard.press("y");
  await player.waitFor(page, titleShown, "the title after Y");
  const expected = bytesOf(`hi-score\r\n ${score}\r\n`);
  assert.deepEqual(await waitForStoredFile(page, player, "hiscore.txt", expected), expected);
  await page.waitForFunction(() => window.persistAsked === 1);
});

test("a test gamepad starts stage 1 and moves the hoist", async () => {
  await page.evaluateOnNewDocument(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
    window.testPad = { id: "test pad", index: 0, connected: true, mapping: "standard",
                       timestamp: 0, axes: [0, 0, 0, 0], buttons };
    Object.defineProperty(Navigator.prototype, "getGamepads",
                          { value: () => [window.testPad, null, null, null] });
  });
  await page.reload();
  const setButton = (number, pressed) =>
    page.evaluate((number, pressed) => { window.testPad.buttons[number].pressed = pressed; },
                  number, pressed);
  const tap = async (number) => {
    await setButton(number, true);
    await player.look(page);
    await player.look(page);
    await setButton(number, false);
  };
  await player.waitFor(page, titleShown, "the title");
  await page.evaluate(() => window.dispatchEvent(new Event("gamepadconnected")));
  await tap(0);
  await player.waitFor(page, instructionsShown, "the instructions");
  await tap(2);
  await player.waitFor(page, stageShown("01"), "stage 1");
  await setButton(15, true);
  const moving = await headColumns(5);
  await setButton(15, false);
  assert.ok(moving[4] >= moving[0] + 3, `the pad did not move the hoist: ${moving}`);
});

test("touch: grip and N to stage 1, a held direction with grip tapped, Esc and Y", async () => {
  const phone = await launchFirefox({ touch: true });
  try {
    const touchPage = await phone.newPage();
    await touchPage.goto(site.url + "?touch");
    const centre = async (selector, dx = 0) => {
      const box = await (await touchPage.$(selector)).boundingBox();
      return [box.x + box.width * (0.5 + dx / 2), box.y + box.height / 2];
    };
    const tapOn = async (selector) => {
      const finger = await touchPage.touchscreen.touchStart(...await centre(selector));
      await player.look(touchPage);
      await player.look(touchPage);
      await finger.end();
    };
    await player.waitFor(touchPage, titleShown, "the title");
    await tapOn("#touch-grip");
    await player.waitFor(touchPage, instructionsShown, "the instructions");
    await tapOn("#touch-no");
    await player.waitFor(touchPage, stageShown("01"), "stage 1");
    const held = await touchPage.touchscreen.touchStart(...await centre("#touch-dpad", 0.7));
    await tapOn("#touch-grip");  // a second finger while the first holds
    const moving = (await player.lookAtPauses(touchPage, 5, kTickMs)).map((s) => s.head()[1]);
    await held.end();
    assert.ok(moving[4] >= moving[0] + 3, `a held direction did not move the hoist: ${moving}`);
    await tapOn("#touch-escape");
    await player.waitFor(touchPage, dialogShown, "the quit dialog");
    await tapOn("#touch-yes");
    await player.waitFor(touchPage, titleShown, "the title after Y");
  } finally {
    await phone.browser.close();
  }
});

// Firefox's HTTP cache is its own: the service worker's install takes the
// visit's downloads from it too, so that a first visit moves each file once.
test("a first visit asks the server for each of the site's files once", async () => {
  const requests = new Map();  // path -> requests
  const counted = await serveSite(undefined, requests);
  const visit = await launchFirefox();
  try {
    const first = await visit.newPage();
    await first.goto(counted.url);
    await player.waitFor(first, titleShown, "the title");
    await first.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const asked = Object.fromEntries(requests);
    assert.deepEqual(Object.entries(asked).filter(([, count]) => count > 1), [], JSON.stringify(asked));
    assert.equal((asked["/"] ?? 0) + (asked["/index.html"] ?? 0), 1, `the page: ${JSON.stringify(asked)}`);
  } finally {
    await visit.browser.close();
    await counted.close();
  }
});

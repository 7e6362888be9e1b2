// Every keyboard and every page size: a Russian and a Greek layout answer
// the quit dialog by the keys' positions; a page smaller than 320 x 240
// shows the whole picture scaled down; full screen gives the picture the
// whole screen and keeps Escape for the game where Keyboard Lock is offered.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import {
  dialogShown, launch, openGame, Player, resizePage, serveSite, startStage1, titleShown,
} from "./harness.mjs";

let site, browser, page, player, session;

before(async () => {
  site = await serveSite();
  browser = await launch();
  player = new Player();
  page = await openGame(browser.context, site.url);
  session = await browser.context.newCDPSession(page);
});

after(async () => {
  player?.close();
  await browser?.context.close();
  await site?.close();
});

// A key as a layout gives it: its position (code) and the character it types.
async function typeOnLayout(code, character, keyCode) {
  const key = { code, key: character, text: character, windowsVirtualKeyCode: keyCode };
  await session.send("Input.dispatchKeyEvent", { type: "keyDown", ...key });
  await session.send("Input.dispatchKeyEvent", { type: "keyUp", ...key });
}

test("Russian and Greek letters on the Y and N keys answer the quit dialog", async () => {
  await startStage1(page, player);
  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog");
  await typeOnLayout("KeyN", "т", 78);  // Russian: т on N
  await player.waitFor(page, (s) => !dialogShown(s), "the field after т on N");
  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog again");
  await typeOnLayout("KeyN", "ν", 78);  // Greek: ν on N
  await player.waitFor(page, (s) => !dialogShown(s), "the field after ν on N");
  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog a third time");
  await typeOnLayout("KeyY", "н", 89);  // Russian: н on Y
  await player.waitFor(page, titleShown, "the title after н on Y");
});

test("a page smaller than 320 x 240 shows the whole picture, scaled down", async () => {
  for (const [width, height] of [[240, 200], [300, 120]]) {
    await resizePage(page, width, height);
    const box = await page.locator("#screen").boundingBox();
    // The room above the bar, whose controls wrap onto more lines on a narrow page.
    const room = (await page.locator("#bar").boundingBox()).y;
    assert.ok(box.width <= width && box.height <= room + 0.5, `${JSON.stringify(box)} in ${room}`);
    assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `not whole: ${JSON.stringify(box)}`);
    assert.ok(box.x >= 0 && box.y >= 0, `cropped: ${JSON.stringify(box)}`);
    assert.ok(box.width >= width - 1 || box.height >= room - 1,
              `not as large as fits: ${JSON.stringify(box)} in ${room}`);
  }
});

test("full screen: the picture alone, 3x on 1280 x 720, and Escape kept for the game", async () => {
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.click("#full-screen");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.waitForFunction(() => document.getElementById("screen").clientHeight === 720);
  const box = await page.locator("#screen").boundingBox();
  assert.deepEqual([box.width, box.height, box.x, box.y], [960, 720, 160, 0]);
  assert.equal(await page.locator("#bar").isVisible(), false);
  await page.waitForFunction(() => document.getElementById("full-screen-note").textContent !== "");
  // Escape is the game's (on the title it ends the game): the note names only Alt+Enter.
  const note = await page.locator("#full-screen-note").innerText();
  assert.match(note, /Alt\+Enter leaves full screen/);
  assert.doesNotMatch(note, /Esc\b.*leave|Hold Esc/, note);
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.getElementById("screen").clientHeight === 480);
  assert.equal(await page.locator("#bar").isVisible(), true);
});

// Every control of the bar whole inside the page, and the picture above the bar.
async function expectControlsInside(width, height, what) {
  const boxes = await page.evaluate(() => Array.from(document.querySelectorAll("#bar button"))
    .filter((button) => button.offsetParent !== null)
    .map((button) => ({ id: button.id, ...button.getBoundingClientRect().toJSON() })));
  assert.ok(boxes.length >= 4, `${what}: ${JSON.stringify(boxes)}`);
  for (const box of boxes) {
    assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height,
              `${what}: ${box.id} is outside the page: ${JSON.stringify(box)}`);
  }
  const bar = await page.locator("#bar").boundingBox();
  const picture = await page.locator("#screen").boundingBox();
  assert.ok(picture.y + picture.height <= bar.y + 0.5, `${what}: the picture is under the bar`);
  assert.ok(picture.width >= 160, `${what}: the picture is ${picture.width} px wide`);
}

test("every control of the bar is inside narrow and low pages, the picture above it", async () => {
  for (const [width, height] of [[320, 640], [360, 640], [640, 360], [320, 480]]) {
    await resizePage(page, width, height);
    await expectControlsInside(width, height, `${width} x ${height}`);
  }
  // Where they fit on one line, they keep to it: the help line is cut short
  // instead, and the picture keeps its whole scale (3x on 1024 x 768).
  for (const [width, height, picture] of [[800, 600, 480], [1024, 768, 720]]) {
    await resizePage(page, width, height);
    await page.waitForFunction((h) => document.getElementById("screen").clientHeight === h, picture);
    assert.equal((await page.locator("#bar").boundingBox()).height, 28, `${width} x ${height}`);
  }
});

test("Escape on the title in full screen ends the game, and the page leaves full screen", async () => {
  await page.setViewportSize({ width: 1280, height: 720 });
  await player.waitFor(page, titleShown, "the title");
  await page.click("#full-screen");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.down("Escape");
  await page.locator("#ended").waitFor({ state: "visible" });
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.keyboard.up("Escape");
  assert.equal(await page.locator("#ended-text").textContent(), "The game has ended.");
});

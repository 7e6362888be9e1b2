// The web version in Debian's headless Chromium, played through real key
// events and read back from the page's canvas, cell by cell.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import {
  bytesOf, dialogShown, kTickMs, launch, openGame, Player, serveSite, startStage1, titleShown,
  waitForStoredFile,
} from "./harness.mjs";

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

// The hoist's head column at each of the next `ticks` stage ticks.
async function headColumns(ticks) {
  return (await player.lookAtPauses(page, ticks, kTickMs)).map((screen) => screen.head()[1]);
}

test("the title shows at once, whole-number scaled and centred, the best score file made", async () => {
  const title = await player.waitFor(page, titleShown, "the title");
  assert.equal(title.failures, 0);
  assert.equal(title.text[0].trim(), "", "row 1 of the title is not blank");
  const box = await page.locator("#screen").boundingBox();
  assert.deepEqual([box.width, box.height], [640, 480], "800 x 572 fits 2x, not more");
  assert.equal(box.x, (800 - 640) / 2);
  assert.equal(await page.locator("#screen").evaluate((c) => getComputedStyle(c).imageRendering),
               "pixelated");
  // A larger page: 4x fits below the full-screen control's bar, 5x does not.
  await page.setViewportSize({ width: 1400, height: 1100 });
  await page.waitForFunction(() => document.getElementById("screen").clientWidth === 1280);
  const larger = await page.locator("#screen").boundingBox();
  assert.deepEqual([larger.width, larger.height, larger.x], [1280, 960, 60]);
  await page.setViewportSize({ width: 800, height: 600 });
  await page.waitForFunction(() => document.getElementById("screen").clientWidth === 640);
  const first = bytesOf("hi-score\r\n 1000\r\n");
  assert.deepEqual(await waitForStoredFile(page, player, "hiscore.txt", first), first);
  // No sound before a key press, and a beep then fails nothing.
  assert.equal(await page.evaluate(() => { Quenk.beep(); return Quenk.audio; }), null);
});

test("space shows the instructions, a key stage 1: scene, letters and status lines", async () => {
  const stage = await startStage1(page, player);
  assert.equal(stage.failures, 0);
  assert.ok(stage.shows(3, 5, "┌┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┐"), `no rail:\n${stage}`);
  assert.ok(stage.shows(27, 1, "▓".repeat(40)), "no ground on row 27");
  assert.ok(stage.shows(2, 2, "Score  00000000     Hi-Score  00001000"), stage.text[1]);
  assert.match(stage.cells(29, 2, 8), /^Time 0[67][0-9]$/);
  assert.deepEqual(stage.head(), [5, 5], "the hoist does not start at column 5");
  const field = stage.text.slice(6, 24).map((line) => [...line].slice(0, 36).join("")).join("");
  for (const letter of "ABC") {
    assert.equal(field.split(letter).length - 1, 1, `not one ${letter} on the field`);
  }
  assert.equal(field.replace(/[ ABC]/g, ""), "", "more than the letters on the field");
  assert.equal(stage.backgrounds[9], "9".repeat(40), "stage 1 is not light blue");
});

test("a held arrow key moves the hoist one column a tick, and stops when let go", async () => {
  await page.keyboard.down("ArrowRight");
  const moving = await headColumns(6);
  await page.keyboard.up("ArrowRight");
  const steps = moving.slice(1).map((column, i) => column - moving[i]);
  // The first tick may come before the key; from the first step on, one a tick.
  const first = steps.indexOf(1);
  assert.ok(first >= 0 && first <= 1, `the hoist did not move: ${moving}`);
  assert.deepEqual(steps.slice(first), Array(steps.length - first).fill(1), `columns ${moving}`);
  await player.look(page, kTickMs);  // the tick that may still have read the key
  const still = await headColumns(3);
  assert.deepEqual(still, [still[0], still[0], still[0]], `moved after the key was let go: ${still}`);
});

test("Escape opens the quit dialog, N puts the field back", async () => {
  const before = await player.look(page, kTickMs);
  await page.keyboard.press("Escape");
  const dialog = await player.waitFor(page, dialogShown, "the quit dialog");
  assert.ok(dialog.shows(14, 14, "┌───────────┐") || dialog.text[13].includes("┌"), `${dialog}`);
  await page.keyboard.press("n");
  const back = await player.waitFor(page, (s) => !dialogShown(s), "the field after N");
  // Rows 4 to 21: the field above the truck, which drives on meanwhile.
  assert.deepEqual(back.text.slice(3, 21), before.text.slice(3, 21), `field not restored:\n${back}`);
});

test("losing the focus to another tab lets go of a held key", async () => {
  // Playwright keeps every page focused unless told not to.
  const session = await browser.context.newCDPSession(page);
  await session.send("Emulation.setFocusEmulationEnabled", { enabled: false });
  // Opened before the key goes down: opening a tab on a busy machine can take
  // long enough for a held key to carry the hoist to the end of its rail.
  const other = await browser.context.newPage();
  await page.bringToFront();
  await page.keyboard.down("ArrowRight");
  const moving = await headColumns(3);
  assert.ok(moving[2] > moving[0], `the hoist did not move right: ${moving}`);
  await other.bringToFront();
  assert.equal(await page.evaluate(() => document.hasFocus()), false);
  await player.look(page, kTickMs);  // the tick that may still have read the key
  const still = await headColumns(3);
  await other.close();
  await page.bringToFront();
  await page.keyboard.up("ArrowRight");
  await session.send("Emulation.setFocusEmulationEnabled", { enabled: true });
  await session.detach();
  // Short of the rail's right end (column 35), so only a let-go key stops it
  // (a held one would move it on within these three ticks).
  assert.ok(still[0] < 35, `at the end of the rail: ${still}`);
  assert.deepEqual(still, [still[0], still[0], still[0]], `the key stayed held: ${still}`);
});

test("the game's keys do not scroll the page nor reach the browser", async () => {
  await page.evaluate(() => {
    document.body.style.overflow = "auto";
    const tall = document.createElement("div");
    tall.style.height = "5000px";
    document.body.append(tall);
    window.scrollTo(0, 0);
    window.keysPrevented = [];
    document.addEventListener("keydown", (event) => window.keysPrevented.push(event.defaultPrevented));
  });
  for (const key of ["ArrowDown", "Space", "PageDown", "End"]) await page.keyboard.press(key);
  await player.look(page, kTickMs);
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  assert.deepEqual(await page.evaluate(() => window.keysPrevented), [true, true, true, true]);
});

test("Tab and Shift+Tab move between the picture and the page's controls, Enter and Space press them",
     async () => {
  const focused = () => page.evaluate(() => document.activeElement.id);
  const controls = await page.evaluate(() => Array.from(document.querySelectorAll("#bar button"))
    .filter((button) => !button.disabled && button.offsetParent !== null).map((button) => button.id));
  assert.ok(controls.includes("say-status") && controls.includes("full-screen"), `${controls}`);
  await page.locator("#screen").focus();
  const forward = [];
  for (const _ of controls) {
    await page.keyboard.press("Tab");
    forward.push(await focused());
  }
  assert.deepEqual(forward, controls);
  for (const _ of controls) await page.keyboard.press("Shift+Tab");
  assert.equal(await focused(), "screen");
  // A focused control keeps the game's keys: Escape opens no quit dialog.
  await page.locator("#say-status").focus();
  await page.keyboard.press("Escape");
  await player.lookAtPauses(page, 3, kTickMs);
  assert.ok(!dialogShown(await player.look(page, kTickMs)), "the game read a control's key");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => /^Score /.test(document.getElementById("screen-text").textContent));
  assert.equal(await focused(), "screen", "pressing a control gives the keys back to the game");
  await page.locator("#full-screen").focus();
  await page.keyboard.press("Space");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.fullscreenElement === null);
  // With the picture focused again every key is the game's.
  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog");
  await page.keyboard.press("n");
  await player.waitFor(page, (s) => !dialogShown(s), "the field after N");
});

test("Escape on the title ends the program; the page says so and offers to start again", async () => {
  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog");
  await page.keyboard.press("y");
  await player.waitFor(page, titleShown, "the title after Y");
  await page.keyboard.press("Escape");
  await page.locator("#ended").waitFor({ state: "visible" });
  assert.equal(await page.locator("#ended-text").textContent(), "The game has ended.");
  // Starting again loads the page anew: its scripts run before it is looked at.
  await Promise.all([page.waitForEvent("load"), page.locator("#again").click()]);
  await player.waitFor(page, titleShown, "the title after starting again");
});

test("after a key press the beep is a 1000 Hz square tone of 250 ms", async () => {
  await page.keyboard.press("x");
  const tone = await page.evaluate(async () => {
    // A suspended context's clock stands still: a running one moves on by a
    // whole buffer (some 11 ms) at any moment, between the beep reading
    // the time and this reading it again.
    await Quenk.audio.suspend();
    const made = [];
    const make = Quenk.audio.createOscillator.bind(Quenk.audio);
    Quenk.audio.createOscillator = () => {
      const oscillator = make();
      const stop = oscillator.stop.bind(oscillator);
      oscillator.stop = (at) => {
        made.push([oscillator.type, oscillator.frequency.value, at - Quenk.audio.currentTime]);
        stop(at);
      };
      return oscillator;
    };
    Quenk.beep();
    return made;
  });
  assert.equal(tone.length, 1);
  assert.deepEqual(tone[0].slice(0, 2), ["square", 1000]);
  assert.ok(Math.abs(tone[0][2] - 0.25) < 0.01, `lasts ${tone[0][2]} s`);
});

test("Alt+Enter and the page's control switch full screen on, Alt+Enter off", async () => {
  const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.locator("#full-screen").click();
  await page.waitForFunction(() => document.fullscreenElement !== null);
  assert.ok(await fullScreen());
  // In full screen the picture alone fills the screen: the bar and its
  // control are gone, and Alt+Enter leaves.
  assert.equal(await page.locator("#full-screen").isVisible(), false);
  await page.keyboard.press("Alt+Enter");
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.equal(await page.locator("#full-screen").isVisible(), true);
  await player.waitFor(page, titleShown, "the title, after switching");
});

test("leaving the page while the game runs asks first", async () => {
  await page.keyboard.press("x");  // a key the title ignores: the page has had a gesture
  await player.look(page);
  const asked = new Promise((resolve) => page.once("dialog", (dialog) => resolve(dialog.type())));
  await page.close({ runBeforeUnload: true });
  assert.equal(await asked, "beforeunload");
});

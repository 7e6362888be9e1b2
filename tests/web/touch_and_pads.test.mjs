// The page played without a keyboard: a test gamepad given to the page
// (navigator.getGamepads answered by the test, and its `gamepadconnected`
// sent as the browser sends it at a pad's first press), which the page asks
// for only once one is connected, and, on a phone-sized page
// with touch, fingers on the touch controls through the DevTools protocol,
// several at once.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  dialogShown, instructionsShown, kTickMs, launch, openGame, Player, resizePage, serveSite,
  stageShown, titleShown,
} from "./harness.mjs";

let site, player;

before(async () => {
  site = await serveSite();
  player = new Player();
});

after(async () => {
  player?.close();
  await site?.close();
});

async function headColumns(page, count) {
  return (await player.lookAtPauses(page, count, kTickMs)).map((s) => s.head()[1]);
}

// A letter in the claw, \X/, anywhere on the field.
const gripping = (s) => s.text.slice(3, 24).some((line) => /\\[A-Z]\//.test(line));

describe("a gamepad", () => {
  let browser, page;

  before(async () => {
    browser = await launch();
    await browser.context.addInitScript(() => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      window.testPad = { id: "test pad", index: 0, connected: true, mapping: "standard",
                         timestamp: 0, axes: [0, 0, 0, 0], buttons };
      window.padAsks = 0;
      Object.defineProperty(Navigator.prototype, "getGamepads", {
        value: () => {
          window.padAsks += 1;
          return [window.testPad, null, null, null];
        },
      });
    });
    page = await openGame(browser.context, site.url);
  });

  // Until a pad is connected the page costs nothing: it asks for none.
  test("the page asks for no pad until one is connected; its first press works", async () => {
    await player.waitFor(page, titleShown, "the title");
    await page.waitForTimeout(500);  // the title's own pauses and its sleep
    assert.equal(await page.evaluate(() => window.padAsks), 0, "asked for pads unconnected");
    // The game sleeps on its title: the press that connects the pad must
    // wake it, with nothing here waiting for its pauses (Y is no key the
    // title takes).
    const pausesAsleep = await page.evaluate(() => Quenk.pauses);
    await setButton(3, true);
    await connect();
    await page.waitForTimeout(300);
    await setButton(3, false);
    const pausesAfter = await page.evaluate(() => Quenk.pauses);
    assert.ok(pausesAfter > pausesAsleep, "the pad's first press did not wake the sleeping game");
  });

  after(async () => browser?.context.close());

  const connect = () => page.evaluate(() => window.dispatchEvent(new Event("gamepadconnected")));
  const setButton = (number, pressed) => page.evaluate(([number, pressed]) => {
    Object.assign(window.testPad.buttons[number], { pressed, value: pressed ? 1 : 0 });
  }, [number, pressed]);

  async function tap(number) {
    await setButton(number, true);
    await player.look(page);
    await player.look(page);
    await setButton(number, false);
  }

  test("A, then X for no, starts stage 1; the d-pad and the stick move the hoist", async () => {
    await player.waitFor(page, titleShown, "the title");
    await tap(0);
    await player.waitFor(page, instructionsShown, "the instructions");
    await tap(2);
    const start = (await player.waitFor(page, stageShown("01"), "stage 1")).head()[1];
    const pressedIn = await page.evaluate(() => {  // the d-pad's right
      Object.assign(window.testPad.buttons[15], { pressed: true, value: 1 });
      return Quenk.pauses;
    });
    const moving = await player.lookAtPauses(page, 5, kTickMs);
    await setButton(15, false);
    // As with a key, from the tick right after the pause it was pressed in.
    assert.deepEqual(moving.map((s) => s.head()[1]), moving.map((s) => start + s.pause - pressedIn),
                     `pressed in ${pressedIn}; at ${moving.map((s) => s.pause)}`);
    await player.look(page, kTickMs);
    const still = await headColumns(page, 3);
    assert.deepEqual(still, [still[0], still[0], still[0]], `moved after letting go: ${still}`);

    await page.evaluate(() => { window.testPad.axes[0] = -0.9; });  // the stick held left
    const back = await headColumns(page, 4);
    await page.evaluate(() => { window.testPad.axes[0] = 0.3; });   // within the dead zone
    assert.ok(back[3] < back[0], `the stick did not move the hoist left: ${back}`);
    await player.look(page, kTickMs);
    const rest = await headColumns(page, 3);
    assert.deepEqual(rest, [rest[0], rest[0], rest[0]], `moved within the dead zone: ${rest}`);
  });

  test("Start opens the quit dialog and Y quits to the title; the help tells the pad", async () => {
    await tap(9);
    await player.waitFor(page, dialogShown, "the quit dialog");
    await tap(3);
    await player.waitFor(page, titleShown, "the title after Y");
    assert.match(await page.locator("#how").innerText(), /^Pad: .*A grips/);
  });

  test("B on the title ends the game; a pad button starts it again", async () => {
    await setButton(1, true);
    await page.locator("#ended").waitFor({ state: "visible" });
    await page.waitForTimeout(300);  // B still held: no new game yet
    assert.ok(await page.locator("#ended").isVisible(), "the press that ended the game restarted it");
    await setButton(1, false);
    await page.waitForTimeout(200);
    await Promise.all([page.waitForEvent("load"), setButton(0, true)]);
    await player.waitFor(page, titleShown, "the title of the new game");
    await connect();
    await tap(0);
    await player.waitFor(page, instructionsShown, "the instructions");
  });
});

describe("touch on a phone", () => {
  let browser, page, session;
  const fingers = new Map();  // id -> {x, y}

  before(async () => {
    browser = await launch(undefined, {
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    });
    page = await openGame(browser.context, site.url);
    session = await browser.context.newCDPSession(page);
  });

  after(async () => browser?.context.close());

  async function centre(selector, dx = 0, dy = 0) {
    const box = await page.locator(selector).boundingBox();
    return { x: box.x + box.width * (0.5 + dx / 2), y: box.y + box.height * (0.5 + dy / 2) };
  }

  // Puts down, moves or lifts fingers: `points` maps a finger's id to where
  // it is now, or to null when it is lifted.
  async function touch(points) {
    const down = fingers.size;
    let added = false;
    for (const [id, at] of Object.entries(points)) {
      if (at && !fingers.has(id)) added = true;
      if (at) fingers.set(id, at); else fingers.delete(id);
    }
    const touchPoints = [...fingers].map(([id, at]) => ({ id: Number(id), ...at }));
    if (down === 0 && touchPoints.length === 0) return;  // no finger was down, none is
    const type = added ? "touchStart" : touchPoints.length ? "touchMove" : "touchEnd";
    await session.send("Input.dispatchTouchEvent", { type, touchPoints });
  }

  async function tapOn(selector) {
    await touch({ 9: await centre(selector) });
    await touch({ 9: null });
  }

  // The test player's keys (up down left right space) as fingers: one on the
  // direction pad, towards the directions held, one on grip.
  async function holdByTouch(held) {
    const dx = held[3] - held[2], dy = held[1] - held[0];
    await touch({
      1: dx || dy ? await centre("#touch-dpad", 0.7 * dx, 0.7 * dy) : null,
      2: held[4] ? await centre("#touch-grip") : null,
    });
  }

  test("the controls show below the picture, which fills the width", async () => {
    assert.equal(await page.evaluate(() => matchMedia("(pointer: coarse)").matches), true);
    const picture = await page.locator("#screen").boundingBox();
    const pad = await page.locator("#touch-dpad").boundingBox();
    const grip = await page.locator("#touch-grip").boundingBox();
    assert.ok(picture.width >= 320, `the picture is ${picture.width} wide`);
    assert.ok(pad.y >= picture.y + picture.height && grip.y >= picture.y + picture.height,
              `controls over the picture: ${JSON.stringify([picture, pad, grip])}`);
    assert.ok(grip.y + grip.height <= 844 - 28, "the grip button under the bar");
  });

  // As with a key, a finger put down or moved during a pause counts from the
  // tick right after it. The slide is sideways, on the travel row, where no
  // letter can stop the hoist.
  test("grip and N start stage 1; a held direction moves the hoist a column a tick", async () => {
    await player.waitFor(page, titleShown, "the title");
    await tapOn("#touch-grip");
    await player.waitFor(page, instructionsShown, "the instructions");
    await tapOn("#touch-no");
    const start = (await player.waitFor(page, stageShown("01"), "stage 1")).head()[1];
    await page.evaluate(() => {
      window.fingerPauses = [];  // the pauses the finger came down in, then slid in
      for (const type of ["touchstart", "touchmove"]) {
        document.addEventListener(type, () => fingerPauses.push(Quenk.pauses), { once: true });
      }
    });
    await touch({ 1: await centre("#touch-dpad", 0.7, 0) });
    const moving = await player.lookAtPauses(page, 5, kTickMs);
    await touch({ 1: await centre("#touch-dpad", -0.7, 0) });  // slid across to the left
    const sliding = await player.lookAtPauses(page, 4, kTickMs);
    await touch({ 1: null });
    const [downIn, slidIn] = await page.evaluate(() => fingerPauses);
    // Right at each tick after the pause it came down in, left after the one it slid in.
    const column = (pause) =>
      start + Math.min(pause, slidIn) - downIn - Math.max(0, pause - slidIn);
    const screens = [...moving, ...sliding];
    assert.deepEqual(screens.map((s) => s.head()[1]), screens.map((s) => column(s.pause)),
                     `down in ${downIn}, slid in ${slidIn}; at ${screens.map((s) => s.pause)}`);
  });

  test("a direction held while grip is tapped: the claw takes a letter", async () => {
    await player.playUntil(page, gripping, 40000, holdByTouch);
  });

  test("Esc opens the quit dialog, Y by touch quits to the title", async () => {
    await tapOn("#touch-escape");
    await player.waitFor(page, dialogShown, "the quit dialog");
    await tapOn("#touch-yes");
    await player.waitFor(page, titleShown, "the title after Y");
  });

  test("a tap neither zooms nor scrolls nor selects", async () => {
    for (let i = 0; i < 2; i++) await tapOn("#touch-grip");  // a double tap
    const view = await page.evaluate(() => [visualViewport.scale, scrollX, scrollY,
                                            String(getSelection())]);
    assert.deepEqual(view, [1, 0, 0, ""]);
  });

  // Each control a finger can hit, whole inside the page and clear of the
  // picture; between them, the picture at as many whole device pixels as fit
  // (here 3 a CSS pixel: 640 x 360 leaves room for 960 x 720 device pixels).
  test("every control is at least 44 px each way, grip says it is the space bar", async () => {
    assert.match(await page.locator("#touch-grip").innerText(), /space bar/);
    await page.evaluate(() => { document.getElementById("ended").style.display = "flex"; });
    const kRatio = 3;
    for (const [width, height, scale] of [[390, 844], [568, 320], [640, 360, 3], [320, 568]]) {
      await resizePage(page, width, height);
      const boxes = await page.evaluate(() => Array.from(
        document.querySelectorAll("#touch button, #bar button, #ended button"))
        .filter((button) => button.offsetParent !== null)
        .map((button) => ({ id: button.id, ...button.getBoundingClientRect().toJSON() })));
      assert.ok(boxes.length >= 8, `${width} x ${height}: ${JSON.stringify(boxes)}`);
      for (const box of boxes) {
        assert.ok(box.width >= 44 && box.height >= 44, `${width} x ${height}: ${JSON.stringify(box)}`);
        assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height,
                  `${width} x ${height}: outside the page: ${JSON.stringify(box)}`);
      }
      const picture = await page.locator("#screen").boundingBox();
      if (scale) {
        assert.deepEqual([picture.width * kRatio, picture.height * kRatio], [320 * scale, 240 * scale],
                         `${width} x ${height}: the picture's size in device pixels`);
      }
      for (const selector of ["#touch-dpad", "#touch-buttons"]) {
        const control = await page.locator(selector).boundingBox();
        const apart = control.x >= picture.x + picture.width - 0.5 ||
          control.x + control.width <= picture.x + 0.5 || control.y >= picture.y + picture.height - 0.5;
        assert.ok(apart, `${width} x ${height}: ${selector} over the picture`);
      }
    }
    await page.evaluate(() => { document.getElementById("ended").style.display = ""; });
  });
});

describe("the touch controls by mouse, and a touch screen first used after the page loaded", () => {
  let browser, page;

  before(async () => {
    browser = await launch();
    page = await openGame(browser.context, site.url);
  });

  after(async () => browser?.context.close());

  test("a first touch shows the controls, and a mouse presses them", async () => {
    await player.waitFor(page, titleShown, "the title");
    assert.equal(await page.locator("#touch-grip").count(), 0, "touch controls without a touch");
    const session = await browser.context.newCDPSession(page);
    await session.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    const at = await page.locator("#screen").boundingBox();
    const touchPoints = [{ x: at.x + at.width / 2, y: at.y + at.height / 2, id: 1 }];
    await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints });
    await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await page.locator("#touch-grip").waitFor({ state: "visible" });
    await session.send("Emulation.setTouchEmulationEnabled", { enabled: false });
    await session.detach();
    await page.locator("#touch-grip").click();
    await player.waitFor(page, instructionsShown, "the instructions after grip by mouse");
    await page.locator("#touch-no").click();
    await player.waitFor(page, stageShown("01"), "stage 1 after N by mouse");
  });
});

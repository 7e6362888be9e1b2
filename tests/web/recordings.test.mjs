// Recordings across backends: a game played in the browser by the test player
// over a whole stage verifies natively with the same score and final screen,
// and one made natively replays in the browser to the same final screen. The
// page's download, open (file picker, drop, link) and watching keys.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import {
  dialogShown, launch, openGame, Player, serveSite, stageShown, startStage1, titleShown,
} from "./harness.mjs";
import {
  assertSameScreen, catchAtEvent, caught, fastest, lastRecording, recordNatively,
  replayNatively, scratch, serveRecordings, verifyNatively, writeScratch,
} from "./recordings.mjs";

// Stage 1's clock starts at 70 seconds and gains 5 for each letter.
const kPlayMs = 90000;
// A whole stage watched at 16 times real speed, and the page's loading.
const kWatchMs = 30000;

let site, recordings, browser, page, player, native;

before(async () => {
  site = await serveSite();
  recordings = await serveRecordings();
  browser = await launch();
  player = new Player();
  page = await openGame(browser.context, site.url);
  native = await recordNatively(writeScratch("native.qrec", []));
});

after(async () => {
  player?.close();
  await browser?.context.close();
  await recordings?.close();
  await site?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

test("the native recording is a whole game over a cleared stage", () => {
  assert.ok(native.whole, "web_player recorded no game");
  assert.equal(native.stage, 2);
  assert.ok(native.score > 0, `stage 1 scored ${native.score}`);
});

test("before any game the download is disabled, and looks it", async () => {
  const looks = await page.evaluate(() => ["download-game", "open-recording"].map((id) => {
    const button = document.getElementById(id);
    const style = getComputedStyle(button);
    return { disabled: button.disabled, color: style.color, border: style.borderColor,
             cursor: style.cursor };
  }));
  const [download, open] = looks;
  assert.deepEqual([download.disabled, open.disabled], [true, false]);
  assert.notEqual(download.color, open.color, JSON.stringify(looks));
  assert.notEqual(download.border, open.border, JSON.stringify(looks));
  assert.notEqual(download.cursor, "pointer");
});

test("a game played in the browser verifies natively with the same score and final screen",
     async () => {
  assert.equal(await lastRecording(page), null, "a fresh page keeps a recording");
  assert.equal(await page.locator("#download-game").isDisabled(), true);
  await catchAtEvent(page, "quenk-game-ended");
  await startStage1(page, player);
  await player.playUntil(page, (s) => s.shows(12, 15, " Stage Clear "), kPlayMs);
  const stage2 = await player.waitFor(page, stageShown("02"), "stage 2", 20000);
  const score = Number(stage2.cells(2, 9, 8));
  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog");
  await page.keyboard.press("y");
  const ended = await caught(page, "quenk-game-ended");
  await player.waitFor(page, titleShown, "the title after the game");
  assert.deepEqual(ended.detail, { day: "", score });
  const last = await player.decode(ended.pixels, 0);

  const kept = await lastRecording(page);
  assert.ok(kept && kept.isBytes, "no recording kept");
  assert.deepEqual([kept.day, kept.score], ["", score]);
  const file = writeScratch("browser.qrec", kept.bytes);
  const replayed = await replayNatively(file);
  assert.ok(replayed.whole, replayed.reason);
  assert.deepEqual([replayed.score, replayed.stage, replayed.day], [score, 2, ""]);
  const verified = await verifyNatively(file);
  assert.equal(verified.status, 0, `not verified: ${verified.stdout}${verified.stderr}`);
  const verdict = Object.fromEntries(verified.stdout.trim().split("\n").map((line) => {
    const [name, value] = line.split(" ");
    return [name, Number(value)];
  }));
  assert.deepEqual(verdict, { score, stage: 2, ticks: replayed.ticks }, verified.stdout);
  assertSameScreen(assert, last, replayed.screen, "the game's final screen");

  // Kept across a reload, read before and after the game's script is up.
  await page.reload();
  const early = await lastRecording(page);
  await player.waitFor(page, titleShown, "the title after a reload");
  assert.deepEqual(early, kept, "the recording read from storage differs");
  assert.deepEqual(await lastRecording(page), kept, "the recording read from the game differs");
  const [download] = await Promise.all([page.waitForEvent("download"),
                                        page.locator("#download-game").click()]);
  assert.equal(download.suggestedFilename(), `quenk-${score}.qrec`);
  assert.deepEqual(Array.from(fs.readFileSync(await download.path())), kept.bytes,
                   "the download differs");
});

// The bar's note about the recording on one line, whole, inside the page.
async function expectNoteOnOneLine(what) {
  const note = await page.evaluate(() => {
    const element = document.getElementById("recording-note");
    const box = element.getBoundingClientRect();
    return { right: box.right, height: box.height, lineHeight: parseFloat(getComputedStyle(element).fontSize) * 1.5,
             cut: element.scrollWidth > element.clientWidth + 1, width: innerWidth,
             text: element.textContent };
  });
  assert.ok(note.height > 0 && note.height <= note.lineHeight && note.right <= note.width && !note.cut,
            `${what}: the note is not one whole line: ${JSON.stringify(note)}`);
}

// Watches until the recording ends, at 16 times real speed; what the page
// said and showed then.
async function watchToTheEnd(what) {
  await catchAtEvent(page, "quenk-replay-ended");
  await player.waitFor(page, stageShown("01"), `stage 1 of ${what}`, kWatchMs);
  await fastest(page);
  const ended = await caught(page, "quenk-replay-ended", kWatchMs);
  return { detail: ended.detail, last: await player.decode(ended.pixels, 0) };
}

async function expectNativeEnd({ detail, last }, what) {
  assert.ok(detail.whole, `${what}: ${detail.reason}`);
  assert.deepEqual([detail.score, detail.stage, detail.day], [native.score, 2, ""], what);
  assertSameScreen(assert, last, native.screen, `${what}: the final screen`);
  const said = `has ended: score ${native.score}, stage 2, ${detail.ticks} ticks. Press a key.`;
  const note = await page.locator("#recording-note").textContent();
  assert.ok(note.endsWith(said), `${what}: the page said "${note}"`);
  await expectNoteOnOneLine(`${what}, at its end`);
  // The last screen stays until a key.
  await player.look(page);
  assert.equal(await page.locator("#ended").isVisible(), false, `${what}: the screen left`);
  await page.keyboard.press("x");
  await page.locator("#ended").waitFor({ state: "visible" });
  assert.ok((await page.locator("#ended-text").textContent()).endsWith(said.slice(0, -13)));
}

test("a recording made natively replays in the browser from a link, and is not kept",
     async () => {
  const kept = await lastRecording(page);
  await page.goto(site.url + "?replay=" + encodeURIComponent(recordings.url("native.qrec")));
  assert.match(await page.locator("#recording-note").textContent(), /Escape ends/);
  await expectNoteOnOneLine("the linked recording, as it starts");
  await expectNativeEnd(await watchToTheEnd("the linked recording"), "a link");
  assert.deepEqual(await lastRecording(page), kept, "watching replaced the last game");
});

test("a recording opened with the file picker is watched; space holds it, Escape ends it",
     async () => {
  await page.goto(site.url);
  await player.waitFor(page, titleShown, "the title");
  await Promise.all([page.waitForURL(/\?watch$/),
                     page.locator("#open-recording-file").setInputFiles(scratch + "/native.qrec")]);
  await catchAtEvent(page, "quenk-replay-ended");
  await player.waitFor(page, stageShown("01"), "stage 1 of the opened recording", kWatchMs);
  await page.keyboard.press("Space");
  await player.look(page);
  const held = await player.look(page);
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const later = await player.look(page);
  assert.deepEqual(later.text, held.text, "the picture moved while held");
  await page.keyboard.press("Space");
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const released = await player.look(page);
  assert.notDeepEqual(released.text, held.text, "the picture stood still after release");
  await page.keyboard.press("Escape");
  const { detail } = await caught(page, "quenk-replay-ended");
  assert.deepEqual([detail.whole, detail.endedByViewer], [false, true]);
  await page.locator("#ended").waitFor({ state: "visible" });
  assert.match(await page.locator("#ended-text").textContent(), /was ended early: score/);
});

test("a recording dropped on the page is watched to its end", async () => {
  await page.goto(site.url);
  await player.waitFor(page, titleShown, "the title");
  const bytes = Array.from(fs.readFileSync(scratch + "/native.qrec"));
  await Promise.all([page.waitForURL(/\?watch$/), page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], "native.qrec"));
    for (const type of ["dragenter", "dragover", "drop"]) {
      document.getElementById("screen").dispatchEvent(
        new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
    }
  }, bytes)]);
  await expectNativeEnd(await watchToTheEnd("the dropped recording"), "a drop");
});

test("a damaged recording or a missing link is refused with a reason", async () => {
  const bytes = Array.from(fs.readFileSync(scratch + "/native.qrec"));
  bytes[Math.floor(bytes.length / 2)] ^= 0x55;
  writeScratch("damaged.qrec", bytes);
  const cases = [
    ["damaged.qrec", (text) => /^The recording stopped: \S/.test(text)],
    ["missing.qrec", (text) => text.includes("could not be opened") && text.includes("404")],
  ];
  for (const [name, said] of cases) {
    await page.goto(site.url + "?replay=" + encodeURIComponent(recordings.url(name)));
    await page.locator("#ended").waitFor({ state: "visible", timeout: kWatchMs });
    const text = await page.locator("#ended-text").textContent();
    assert.ok(said(text), `${name}: the page said "${text}"`);
    // The game is offered too, not only the same link again.
    await Promise.all([page.waitForURL((url) => !url.search.includes("replay")),
                       page.locator("#play-game").click()]);
    await player.waitFor(page, titleShown, `the title, offered after ${name}`);
  }
});

// The screen in words for screen readers, read from Chromium's accessibility
// tree: the canvas an image with a name, and a polite live region saying the
// title and the quit dialog; in play it says the field at most once a second
// and leaves the status lines out, which the bar's "status" button reads.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import {
  dialogShown, launch, openGame, Player, serveSite, startStage1, titleShown,
} from "./harness.mjs";

const kQuietMs = 1000;  // the least time between two things said
const kPlayMs = 3000;
const kToggles = 12;    // the quit dialog opened and closed, one key every
const kToggleMs = 150;  // so often: the screen's text changes many times a second
// A status line as the game draws it (row 2, row 29).
const kStatusLine = /Score \d+ Hi-Score \d+|Time \d+/;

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

// What the accessibility tree holds: each polite live region's text, and the
// canvas's role and name.
async function accessibility() {
  const session = await browser.context.newCDPSession(page);
  const { nodes } = await session.send("Accessibility.getFullAXTree");
  await session.detach();
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const textOf = (node) => node.role?.value === "StaticText" ? node.name?.value ?? "" :
    (node.childIds ?? []).map((id) => byId.get(id)).filter(Boolean).map(textOf).join("\n");
  const polite = (node) => node?.properties?.some((p) => p.name === "live" && p.value.value === "polite");
  const regions = nodes.filter((node) => polite(node) && !polite(byId.get(node.parentId)) &&
                                         node.role?.value !== "StaticText")
    .map(textOf);
  const canvas = nodes.find((node) => node.name?.value?.startsWith("Quenk, the game's screen"));
  return { regions, canvasRole: canvas?.role?.value };
}

async function saidInTree(words, what) {
  let tree = null;
  for (const end = Date.now() + 5000; Date.now() < end;) {
    tree = await accessibility();
    if (tree.regions.some((text) => words.every((word) => text.includes(word)))) return tree;
    await page.waitForTimeout(100);
  }
  assert.fail(`${what} was not said; the live regions held:\n${tree.regions.join("\n---\n")}`);
}

test("the canvas is an image with a name; the title is said in words", async () => {
  await player.waitFor(page, titleShown, "the title");
  const tree = await saidInTree(["press space key", "free movement version"], "the title");
  assert.equal(tree.canvasRole, "image");
  // The big letters are said as the word they spell, not stroke by stroke.
  const title = tree.regions.find((text) => text.includes("press space key"));
  assert.match(title, /\bQUENK\b/);
  assert.doesNotMatch(title, /QQQ|EEEEE/);
});

test("play says the field at most once a second, without the status lines, which the button reads",
     async () => {
  await startStage1(page, player);
  const start = await page.evaluate(() => {
    window.said = [];
    new MutationObserver(() => window.said.push({ at: performance.now(),
                                                  text: document.getElementById("screen-text").textContent }))
      .observe(document.getElementById("screen-text"), { childList: true, characterData: true, subtree: true });
    return performance.now();
  });
  // The test player plays (the status lines change every second), then the
  // quit dialog comes and goes several times a second.
  const end = Date.now() + kPlayMs;
  await player.playUntil(page, () => Date.now() > end, kPlayMs + 5000);
  for (let i = 0; i < kToggles; i++) {
    await page.keyboard.press(i % 2 === 0 ? "Escape" : "n");
    await page.waitForTimeout(kToggleMs);
  }
  // Then the dialog opened and closed a second apart: each is a new screen
  // to say, whatever the field did before (its text may not change for a
  // while, and a fast toggle may be back where it was when the second ends).
  for (const key of ["Escape", "n"]) {
    await page.keyboard.press(key);
    await page.waitForTimeout(kQuietMs + kToggleMs);
  }
  await player.waitFor(page, (s) => !dialogShown(s), "the field after N");
  const [said, elapsed] = await page.evaluate((start) => [window.said, performance.now() - start], start);
  assert.ok(said.length >= 3, `the changing screen was said ${said.length} times`);
  assert.ok(said.length <= elapsed / kQuietMs + 1, `said ${said.length} times in ${Math.round(elapsed)} ms`);
  for (let i = 1; i < said.length; i++) {
    assert.ok(said[i].at - said[i - 1].at >= kQuietMs - 50,
              `said again after ${Math.round(said[i].at - said[i - 1].at)} ms`);
  }
  for (const { text } of said) assert.doesNotMatch(text, kStatusLine);

  await page.click("#say-status");
  const status = await page.locator("#screen-text").textContent();
  assert.match(status, /^Score \d{8} Hi-Score \d{8}\nTime \d{3}( \+\d+ sec)? Stage 01$/);
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
});

test("the quit dialog is said, and said again when it opens again after the status", async () => {
  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog");
  await saidInTree(["QUIT? [Y/N]"], "the quit dialog");
  // Within the quiet second after the dialog was said: closed, the status
  // read out, the dialog opened again. It is the screen last said, but the
  // region holds the status now, so the dialog must be said once more.
  await page.keyboard.press("n");
  await player.waitFor(page, (s) => !dialogShown(s), "the field after N");
  await page.click("#say-status");
  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog again");
  await saidInTree(["QUIT? [Y/N]"], "the quit dialog opened again");
  await page.keyboard.press("n");
  await player.waitFor(page, (s) => !dialogShown(s), "the field after N");
});

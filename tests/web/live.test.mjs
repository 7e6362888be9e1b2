// Live games in Debian's headless Chromium. The test player's game,
// sent live to the real quenk-server as quenk --stream sends it (by
// live_runner), is followed in the web version served by that server at
// the address the player printed (/?live=ID), joined while the game is
// under way, and replayed whole to the player's own end: the same last
// screen (the replay checks its fingerprint), score, stage and ticks. And a
// game played in one page with "stream live" switched on is watched in a
// second page, by the desktop's watcher and by quenk --watch to the same end.
//   QUENK_SITE         the web build's folder
//   QUENK_SERVER       the real quenk-server (default: the debug build's)
//   QUENK_LIVE_RUNNER  live_runner (default: beside QUENK_WEB_PLAYER)
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { dialogShown, launch, openGame, Player, startStage1 } from "./harness.mjs";

const kTests = path.dirname(process.env.QUENK_WEB_PLAYER || "");
const kServer = process.env.QUENK_SERVER || path.join(kTests, "..", "quenk-server");
const kRunner = process.env.QUENK_LIVE_RUNNER || path.join(kTests, "live_runner");
// quenk-server will not run as root: as root, it runs as nobody, who owns
// the test's folder.
const kAsRoot = process.getuid() === 0;

let dir, server, base, browser;

// What `child` prints, kept from its start: `until(pattern)` resolves to
// the first match of `pattern` in it, whenever that came.
function printed(child) {
  let text = "";
  let ended = null;
  const waiting = new Set();
  const look = () => {
    for (const wait of waiting) {
      const match = wait.pattern.exec(text);
      if (match) wait.resolve(match);
      else if (ended !== null) wait.reject(new Error(`ended (${ended}) having said: ${text}`));
      if (match || ended !== null) waiting.delete(wait);
    }
  };
  child.stdout.on("data", (data) => {
    text += data;
    look();
  });
  child.once("exit", (code) => {
    ended = code;
    look();
  });
  return {
    until: (pattern) => new Promise((resolve, reject) => {
      waiting.add({ pattern, resolve, reject });
      look();
    }),
  };
}

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "quenk-live-page-"));
  if (kAsRoot) execFileSync("chown", ["nobody:", dir]);
  server = spawn(kServer, ["--db", path.join(dir, "scores.sqlite"), "--port", "0",
                           "--site", process.env.QUENK_SITE,
                           ...(kAsRoot ? ["--user", "nobody"] : [])],
                 { stdio: ["ignore", "pipe", "ignore"] });
  base = (await printed(server).until(/listening on (http:\S+?)\/?\s/))[1];
  browser = await launch();
});

after(async () => {
  await browser?.context.close();
  server?.kill("SIGTERM");
  fs.rmSync(dir, { recursive: true, force: true });
});

test("a game sent live is followed in the page from under way to its end", async () => {
  const player = spawn(kRunner, ["play", base, "Ann", "game.qrec", "played.screen"],
                       { cwd: dir, stdio: ["ignore", "pipe", "inherit"] });
  const said = printed(player);
  const [, , id] = await said.until(/watch it live: (\S+)\/\?live=([0-9a-f]+)/);
  await new Promise((resolve) => setTimeout(resolve, 1000));  // joined under way

  const page = await openGame(browser.context, `${base}/?live=${id}`);
  const ended = await page.evaluate(() => new Promise((resolve) => {
    window.addEventListener("quenk-replay-ended", (event) => resolve(event.detail));
  }));
  const [, score] = await said.until(/stored: score (\d+), rank \d+/);
  assert.equal(ended.reason, "");
  assert.equal(ended.whole, true);
  assert.equal(ended.score, Number(score));
  assert.equal(ended.stage, 3);
  const verified = execFileSync(path.join(kTests, "..", "quenk"),
                                ["--verify", path.join(dir, "game.qrec")], { encoding: "utf8" });
  assert.match(verified, new RegExp(`^score ${score}\nstage 3\nticks ${ended.ticks}\n`));
  await page.close();
});

// Ann's game of the test above is on the all-time table; while she plays
// again, her row there links to the game she is playing.
test("the leaderboard marks a player who is playing now", async () => {
  const player = spawn(kRunner, ["play", base, "Ann", "again.qrec", "again.screen"],
                       { cwd: dir, stdio: ["ignore", "pipe", "inherit"] });
  const said = printed(player);
  const [, , id] = await said.until(/watch it live: (\S+)\/\?live=([0-9a-f]+)/);
  const page = await browser.context.newPage();
  await page.goto(`${base}/scores/?day=`);
  const marked = page.locator("#board tbody tr", { hasText: "playing now" });
  await marked.waitFor();  // one row only: a locator that finds two fails
  assert.match(await marked.innerText(), /\bAnn\b/);
  assert.equal(await marked.locator("a.live").getAttribute("href"), `/?live=${id}`);
  await said.until(/stored: score \d+|already there/);
  await page.reload();
  await page.locator("#board tbody tr", { hasText: "Ann" }).first().waitFor();
  assert.equal(await page.locator("#board a.live").count(), 0);
  await page.close();
});

// What a page says once a watched game has ended.
function replayEnded(page) {
  return page.evaluate(() => new Promise((resolve) => {
    window.addEventListener("quenk-replay-ended", (event) => resolve(event.detail));
  }));
}

test("a game played in one page with stream live on is watched in a second", async () => {
  const player = new Player();
  const page = await browser.context.newPage();
  page.on("pageerror", (error) => console.error("page error:", error));
  await page.goto(`${base}/`);
  await page.locator("#quenk-live-switch").waitFor();
  await page.check("#quenk-live-switch");
  await page.fill("#quenk-submit-name", "Bo");
  await page.locator("#screen").click();
  await startStage1(page, player);
  const link = page.locator("#quenk-live-result a");
  await link.waitFor();
  const watcher = await browser.context.newPage();
  await watcher.goto(`${base}${await link.getAttribute("href")}`);
  const ended = replayEnded(watcher);
  // And on the desktop's side, as quenk --watch follows it (headless).
  const desktop = spawn(kRunner, ["watch", `${base}${await link.getAttribute("href")}`,
                                  "watched.screen"],
                        { cwd: dir, stdio: ["ignore", "pipe", "inherit"] });
  const desktopEnded =
    printed(desktop).until(/the game ended: score (\d+), stage (\d+), ticks \d+, screen (\w+)/);
  // And quenk --watch itself, in SDL's offscreen window.
  const watchWindow = spawn(path.join(kTests, "..", "quenk"),
                       ["--window", "--watch", `${base}${await link.getAttribute("href")}`],
                       { cwd: dir, stdio: ["ignore", "pipe", "inherit"],
                         env: { ...process.env, SDL_VIDEODRIVER: "offscreen",
                                SDL_AUDIODRIVER: "dummy" } });
  const windowEnded =
    printed(watchWindow).until(/the game ended: score (\d+), stage (\d+), ticks \d+, screen (\w+)/);
  await page.bringToFront();
  let pauses = 0;
  await player.playUntil(page, () => ++pauses > 200, 60000);
  await page.keyboard.press("Escape");
  await player.waitFor(page, dialogShown, "the quit dialog");
  await page.keyboard.press("y");
  await page.waitForFunction(() =>
    /^(Streamed|Live)/.test(document.getElementById("quenk-live-result").textContent));
  const said = await page.locator("#quenk-live-result").textContent();
  const [, score] = /^Streamed game: rank \d+, score (\d+)\.$/.exec(said) || [said, null];
  assert.notEqual(score, null, said);
  const watched = await ended;
  assert.equal(watched.reason, "");
  assert.equal(watched.whole, true);
  assert.equal(watched.score, Number(score));
  assert.equal(watched.stage, 1);
  // A watch ends only on the player's last screen (its fingerprint, every
  // cell's glyph and colours): the desktop's watcher says so by ending at all.
  const [, desktopScore, desktopStage, desktopScreen] = await desktopEnded;
  assert.equal(Number(desktopScore), Number(score));
  assert.equal(Number(desktopStage), 1);
  const [, windowScore, , windowScreen] = await windowEnded;
  watchWindow.kill();  // it keeps the last screen until a key
  assert.equal(Number(windowScore), Number(score));
  assert.equal(windowScreen, desktopScreen);
  player.close();
  await watcher.close();
  await page.close();
});

// A live game watched in Debian's headless Chromium: the test player's game,
// sent live to the real quenk-server as quenk --stream sends it (by
// live_runner), is followed in the web version served by that server at
// the address the player printed (/?live=ID), joined while the game is
// under way, and replayed whole to the player's own end: the same last
// screen (the replay checks its fingerprint), score, stage and ticks.
//   QUENK_SITE         the web build's folder
//   QUENK_SERVER       the real quenk-server (default: the debug build's)
//   QUENK_LIVE_RUNNER  live_runner (default: beside QUENK_WEB_PLAYER)
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch, openGame } from "./harness.mjs";

const kTests = path.dirname(process.env.QUENK_WEB_PLAYER || "");
const kServer = process.env.QUENK_SERVER || path.join(kTests, "..", "quenk-server");
const kRunner = process.env.QUENK_LIVE_RUNNER || path.join(kTests, "live_runner");
// quenk-server will not run as root: as root, it runs as nobody, who owns
// the test's folder.
const kAsRoot = process.getuid() === 0;

let dir, server, browser;

// Resolves to the first match of `pattern` in what `child` prints.
function printed(child, pattern) {
  let text = "";
  return new Promise((resolve, reject) => {
    child.stdout.on("data", (data) => {
      text += data;
      const match = pattern.exec(text);
      if (match) resolve(match);
    });
    child.once("exit", (code) => reject(new Error(`ended (${code}) having said: ${text}`)));
  });
}

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "quenk-live-page-"));
  if (kAsRoot) execFileSync("chown", ["nobody:", dir]);
  server = spawn(kServer, ["--db", path.join(dir, "scores.sqlite"), "--port", "0",
                           "--site", process.env.QUENK_SITE,
                           ...(kAsRoot ? ["--user", "nobody"] : [])],
                 { stdio: ["ignore", "pipe", "ignore"] });
  browser = await launch();
});

after(async () => {
  await browser?.context.close();
  server?.kill("SIGTERM");
  fs.rmSync(dir, { recursive: true, force: true });
});

test("a game sent live is followed in the page from under way to its end", async () => {
  const base = (await printed(server, /listening on (http:\S+?)\/?\s/))[1];
  const player = spawn(kRunner, ["play", base, "Ann", "game.qrec", "played.screen"],
                       { cwd: dir, stdio: ["ignore", "pipe", "inherit"] });
  const [, , id] = await printed(player, /watch it live: (\S+)\/\?live=([0-9a-f]+)/);
  const stored = printed(player, /stored: score (\d+), rank \d+/);
  await new Promise((resolve) => setTimeout(resolve, 1000));  // joined under way

  const page = await openGame(browser.context, `${base}/?live=${id}`);
  const ended = await page.evaluate(() => new Promise((resolve) => {
    window.addEventListener("quenk-replay-ended", (event) => resolve(event.detail));
  }));
  const [, score] = await stored;
  assert.equal(ended.reason, "");
  assert.equal(ended.whole, true);
  assert.equal(ended.score, Number(score));
  assert.equal(ended.stage, 3);
  const verified = execFileSync(path.join(kTests, "..", "quenk"),
                                ["--verify", path.join(dir, "game.qrec")], { encoding: "utf8" });
  assert.match(verified, new RegExp(`^score ${score}\nstage 3\nticks ${ended.ticks}\n`));
});

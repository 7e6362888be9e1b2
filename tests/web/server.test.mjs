// The score server's pages in Debian's headless Chromium: the leaderboard
// (today's daily table, past days, all time, every name shown as text and
// linking to its player's page, the search for names), and the web version
// served by the server offering to submit the last game under a name that
// the page then holds the secret of.
//   QUENK_TEST_SERVER  quenk-server built with the tests' stand-in verifier
//                      (default: beside QUENK_WEB_PLAYER, in server/)
//   QUENK_SERVER       the real quenk-server (default: the debug build's)
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { kTickMs, launch, openGame, Player, startStage1, titleShown } from "./harness.mjs";
import { recordNatively } from "./recordings.mjs";

const kServer = process.env.QUENK_TEST_SERVER ||
  path.join(path.dirname(process.env.QUENK_WEB_PLAYER || ""), "server", "quenk_test_server");
const kRealServer = process.env.QUENK_SERVER ||
  path.join(path.dirname(process.env.QUENK_WEB_PLAYER || ""), "..", "quenk-server");
const kVersion = "0.1.0";

let server, base, dir, browser;

function fakeRecording(score, day = "", nonce = 0) {
  return `FAKE version=${kVersion} score=${score} stage=1 ticks=${score * 3} nonce=${nonce}` +
    (day ? ` day=${day}` : "");
}

async function submit(name, recording) {
  const response = await fetch(`${base}api/runs?name=${encodeURIComponent(name)}`,
                               { method: "POST", body: recording });
  return { status: response.status, body: await response.json() };
}

async function board(day = "") {
  return (await (await fetch(`${base}api/board?day=${day}`)).json()).entries;
}

// A row the API would refuse, written straight into the database: the page
// must show even that as text.
function insertBehindTheServersBack(db, hash, name, score, day) {
  execFileSync("python3", ["-c", `
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT INTO runs (hash, name, score, stage, ticks, day, game_version, submitted_at, recording)"
           " VALUES (?, ?, ?, 1, 1, ?, ?, 0, ?)", (sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5], "${kVersion}", b"x"))
db.commit()`, db, hash, name, String(score), day]);
}

// quenk-server will not run as root: as root, the tests' servers run as
// nobody, who owns the test's folder.
const kAsRoot = process.getuid() === 0;
const kUserArgs = kAsRoot ? ["--user", "nobody"] : [];

// Starts a server on a free port; resolves to it and its base URL.
async function startServer(program, db) {
  const child = spawn(program, ["--db", db, "--port", "0", "--site", process.env.QUENK_SITE,
                                ...kUserArgs],
                      { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((resolve, reject) => {
    child.stdout.once("data", (data) => {
      const match = /listening on (http:\S+)/.exec(String(data));
      match ? resolve(match[1]) : reject(new Error(`the server says: ${data}`));
    });
    child.once("exit", (code) => reject(new Error(`the server ended (${code})`)));
  });
  return { child, url };
}

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "quenk-server-page-"));
  if (kAsRoot) {
    const id = (option) => Number(execFileSync("id", [option, "nobody"], { encoding: "utf8" }));
    fs.chownSync(dir, id("-u"), id("-g"));
  }
  ({ child: server, url: base } = await startServer(kServer, path.join(dir, "scores.sqlite")));
  browser = await launch();
});

after(async () => {
  await browser?.context.close();
  server?.kill("SIGTERM");
  fs.rmSync(dir, { recursive: true, force: true });
});

test("the leaderboard shows today's table, past days and all time, every name as text", async () => {
  const today = (await (await fetch(`${base}api/days`)).json()).today;
  assert.equal((await submit("Ann", fakeRecording(300, today, 1))).status, 201);
  assert.equal((await submit("Bob", fakeRecording(900, today, 2))).status, 201);
  assert.equal((await submit("Cy", fakeRecording(50, "", 3))).status, 201);
  const markup = `<img src=x onerror="window.pwned=1">`;
  insertBehindTheServersBack(path.join(dir, "scores.sqlite"), "f".repeat(64), markup, 10, "2026-01-02");

  const page = browser.context.pages()[0] || await browser.context.newPage();
  await page.goto(`${base}scores/`);
  const rows = () => page.locator("#board tbody tr").evaluateAll((trs) =>
    trs.map((tr) => Array.from(tr.cells, (td) => td.textContent)));
  await page.waitForFunction(() => document.querySelectorAll("#board tbody tr").length === 2);
  assert.equal(await page.locator("#board-title").textContent(), `Daily challenge of ${today}`);
  assert.deepEqual(await rows(), [["1", "Bob", "900", "1", "watch"], ["2", "Ann", "300", "1", "watch"]]);
  const watch = await page.locator("#board tbody tr a.watch").first().getAttribute("href");
  const bob = (await board(today))[0].id;
  assert.equal(watch, `/?replay=${encodeURIComponent(`/api/runs/${bob}/recording`)}`);
  assert.equal(await page.locator("#board tbody tr td:nth-child(2) a").first().getAttribute("href"),
               "/players/Bob");

  await page.selectOption("#days", "2026-01-02");
  await page.waitForFunction(() => document.getElementById("board-title").textContent.includes("2026-01-02"));
  await page.waitForFunction(() => document.querySelectorAll("#board tbody tr").length === 1);
  assert.deepEqual(await rows(), [["1", markup, "10", "1", "watch"]]);
  assert.equal(await page.locator("#board img").count(), 0);
  assert.equal(await page.evaluate(() => window.pwned), undefined);

  await page.click("#show-all-time");
  await page.waitForFunction(() => document.getElementById("board-title").textContent === "All time");
  await page.waitForFunction(() => document.querySelectorAll("#board tbody tr").length === 1);
  assert.deepEqual(await rows(), [["1", "Cy", "50", "1", "watch"]]);

  // The search finds names by their start, in any case, and leads to the page.
  await page.locator("#player-search-name").pressSequentially("bO");
  await page.locator("#player-search-results a").waitFor();
  assert.deepEqual(await page.locator("#player-search-results a").allTextContents(), ["Bob"]);
  await page.click("#player-search-results a");
  await page.waitForURL(`${base}players/Bob`);
  await page.waitForFunction(() => document.getElementById("player-name").textContent === "Bob");
  const table = (id) => page.locator(`#${id} tbody tr`).evaluateAll((trs) =>
    trs.map((tr) => Array.from(tr.cells, (td) => td.textContent)));
  assert.deepEqual(await table("days"), [[today, "1", "900", "1", "watch"]]);
  assert.deepEqual((await table("last")).map((row) => row.slice(0, 4)), [[today, "1", "900", "1"]]);
  assert.deepEqual(await table("all-time"), [["None yet."]]);
  assert.equal(await page.locator("#days a.watch").getAttribute("href"), watch);

  // A name holding markup has its page too, and shows there as text.
  await page.goto(`${base}players/${encodeURIComponent(markup)}`);
  await page.waitForFunction(() => document.querySelectorAll("#days tbody a.watch").length === 1);
  assert.equal(await page.locator("#player-name").textContent(), markup);
  assert.equal(await page.locator("img").count(), 0);
  assert.equal(await page.evaluate(() => window.pwned), undefined);
});

test("the web version served by the server offers to submit the last game under a typed name", async () => {
  const page = await browser.context.newPage();
  await page.goto(base);
  await page.locator("#quenk-submit").waitFor({ state: "attached" });  // the server's panel joined
  assert.equal(await page.locator("#quenk-submit").isVisible(), false, "offered before any game");
  // The stand-in verifier's recording, kept as the page keeps a real one.
  await page.evaluate((text) => {
    Quenk.lastRecording = async () => ({ bytes: new TextEncoder().encode(text), day: "", score: 4242 });
    window.dispatchEvent(new CustomEvent("quenk-game-ended", { detail: { day: "", score: 4242 } }));
  }, fakeRecording(4242, "", 99));
  await page.locator("#quenk-submit").waitFor({ state: "visible" });

  await page.fill("#quenk-submit-name", "<b>");
  await page.click("#quenk-submit button");
  await page.waitForFunction(() => document.getElementById("quenk-submit-result").textContent.startsWith("Not submitted"));
  assert.match(await page.locator("#quenk-submit-result").textContent(), /markup/);
  assert.equal((await board()).some((run) => run.score === 4242), false);

  // Keys typed into the name stay out of the game; keys on the game reach it.
  await page.evaluate(() => {
    window.keysToGame = 0;
    const keyDown = Module._quenk_key_down;
    Module._quenk_key_down = (...args) => { ++window.keysToGame; return keyDown(...args); };
  });
  await page.fill("#quenk-submit-name", "");
  await page.locator("#quenk-submit-name").pressSequentially("Dee");
  assert.equal(await page.evaluate(() => window.keysToGame), 0);
  await page.locator("#screen").press("ArrowLeft");
  assert.equal(await page.evaluate(() => window.keysToGame), 1);
  await page.click("#quenk-submit button");
  await page.waitForFunction(() => document.getElementById("quenk-submit-result").textContent.startsWith("Rank"));
  assert.match(await page.locator("#quenk-submit-result").textContent(),
               /^Rank 1 on the all-time table, score 4242\./);
  const stored = (await board()).find((run) => run.score === 4242);
  assert.equal(stored?.name, "Dee");
  assert.equal(await page.locator("#quenk-submit button").isDisabled(), true, "the same game twice");
  const link = await page.locator("#quenk-submit-result a").getAttribute("href");
  assert.equal(link, `/scores/?day=&run=${stored.id}`);

  // The run claimed the name: the page keeps the player line and shows it,
  // and sends the secret with the next game under the name.
  const line = await page.evaluate(() => localStorage.getItem("quenk.player"));
  assert.match(line, /^[A-Za-z0-9_-]{43} Dee$/);
  assert.equal(await page.locator("#quenk-player-line").inputValue(), line);
  assert.equal((await submit("Dee", fakeRecording(1, "", 98))).status, 403, "another player");
  const offer = async (score, nonce) => {
    await page.evaluate(([text, score]) => {
      Quenk.lastRecording = async () => ({ bytes: new TextEncoder().encode(text), day: "", score });
      window.dispatchEvent(new CustomEvent("quenk-game-ended", { detail: { day: "", score } }));
    }, [fakeRecording(score, "", nonce), score]);
    await page.waitForFunction(() => !document.querySelector("#quenk-submit button").disabled);
    await page.click("#quenk-submit button");
    await page.waitForFunction(() => /^(Rank|Not)/.test(document.getElementById("quenk-submit-result").textContent));
    return page.locator("#quenk-submit-result").textContent();
  };
  assert.match(await offer(4000, 97), /^Rank 2 on the all-time table, score 4000\./);

  // A line from another machine: refused when it is not one, else kept and used.
  const eve = (await submit("Eve", fakeRecording(3, "", 96))).body.secret;
  await page.click("#quenk-player-open");
  await page.fill("#quenk-player-paste", "not a line");
  await page.click("#quenk-player-keep");
  assert.equal(await page.locator("#quenk-player-result").textContent(), "that is not a player line");
  await page.fill("#quenk-player-paste", `${eve} Eve`);
  await page.click("#quenk-player-keep");
  assert.equal(await page.locator("#quenk-player-result").textContent(), "kept");
  assert.equal(await page.locator("#quenk-submit-name").inputValue(), "Eve");
  assert.equal(await page.evaluate(() => localStorage.getItem("quenk.player")), `${eve} Eve`);
  await page.click("#quenk-player-close");
  assert.match(await offer(2000, 95), /^Rank \d+ on the all-time table, score 2000\./);
  assert.equal((await board()).find((run) => run.score === 2000)?.name, "Eve");
  await page.close();
});

test("the real server proves a game the page submits and ranks it at its replayed score", async () => {
  const real = await startServer(kRealServer, path.join(dir, "real.sqlite"));
  try {
    const page = await browser.context.newPage();
    await page.goto(real.url);
    await page.locator("#quenk-submit").waitFor({ state: "attached" });
    // A game the test player has just played (stage 1 cleared, stage 2
    // quit), so that it says it was played now.
    const file = path.join(dir, "just_played.qrec");
    const played = await recordNatively(file);
    const bytes = Array.from(fs.readFileSync(file));
    // The page keeps it as its last game, and claims a score the game never reached.
    await page.evaluate((bytes) => {
      Quenk.lastRecording = async () => ({ bytes: new Uint8Array(bytes), day: "", score: 99999 });
      window.dispatchEvent(new CustomEvent("quenk-game-ended", { detail: { day: "", score: 99999 } }));
    }, bytes);
    await page.locator("#quenk-submit").waitFor({ state: "visible" });
    await page.fill("#quenk-submit-name", "Tester");
    await page.click("#quenk-submit button");
    await page.waitForFunction(() => /^(Rank|Not)/.test(document.getElementById("quenk-submit-result").textContent));
    assert.match(await page.locator("#quenk-submit-result").textContent(),
                 new RegExp(`^Rank 1 on the all-time table, score ${played.score}\\.`));
    assert.ok(played.score > 0 && played.score !== 99999);
    const entries = (await (await fetch(`${real.url}api/board`)).json()).entries;
    assert.deepEqual(entries.map((run) => [run.name, run.score, run.stage]),
                     [["Tester", played.score, played.stage]]);
    const recording = await fetch(`${real.url}api/runs/${entries[0].id}/recording`);
    assert.deepEqual(Buffer.from(await recording.arrayBuffer()), Buffer.from(bytes));
    await page.close();
  } finally {
    real.child.kill("SIGTERM");
  }
});

test("the web version served by the server keeps its files as built and plays offline", async () => {
  const player = new Player();
  const page = await openGame(browser.context, base);
  try {
    await player.waitFor(page, titleShown, "the title");
    // The panel joins the page from the server's own script.
    await page.locator("#quenk-submit").waitFor({ state: "attached" });
    await page.evaluate(() => navigator.serviceWorker.ready);
    if (!await page.evaluate(() => navigator.serviceWorker.controller !== null)) await page.reload();
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller?.state), "activated",
                 "the worker did not take the served files as its own");

    await browser.context.setOffline(true);
    await page.reload();
    await startStage1(page, player);
    await page.keyboard.down("ArrowRight");
    const columns = (await player.lookAtPauses(page, 4, kTickMs)).map((s) => s.head()[1]);
    await page.keyboard.up("ArrowRight");
    assert.ok(columns[3] > columns[0], `the hoist did not move offline: ${columns}`);
  } finally {
    await browser.context.setOffline(false);
    player.close();
    await page.close();
  }
});

test("the leaderboard on a phone shows every column, the watch links in sight", async () => {
  const page = await browser.context.newPage();
  try {
    for (const [width, height] of [[320, 640], [360, 640]]) {
      await page.setViewportSize({ width, height });
      await page.goto(`${base}scores/`);
      await page.waitForFunction(() => document.querySelectorAll("#board tbody a.watch").length > 0);
      const outside = await page.evaluate(() => {
        const boxes = [...document.querySelectorAll("#board th, #board a.watch, button, select, input")];
        return boxes.filter((e) => e.getBoundingClientRect().right > window.innerWidth)
          .map((e) => e.textContent || e.id);
      });
      assert.deepEqual(outside, [], `at ${width} px wide`);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
                `the page scrolls sideways at ${width} px`);
    }
  } finally {
    await page.close();
  }
});

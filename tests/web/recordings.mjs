// What the recording tests share: recordings made and replayed natively by
// web_player (tests/web/native_runs.h), the native verifier, a server of
// recording files on another origin, and the canvas caught at the page's
// notes of a game or a watched recording ended.
//   QUENK_DESKTOP  the desktop program, whose --verify is the native verifier
import { execFile } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { Screen } from "./harness.mjs";

export const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "quenk-recordings-"));

function run(program, args) {
  return new Promise((resolve) => {
    execFile(program, args, { encoding: "utf8", maxBuffer: 1 << 20 }, (error, stdout, stderr) =>
      resolve({ status: error ? error.code : 0, stdout, stderr }));
  });
}

// A game's end as web_player prints it: whole, reason, score, stage, ticks,
// day, then the screen.
function readEnd(output) {
  const lines = output.split("\n");
  const field = (i, name) => {
    if (!lines[i].startsWith(name + " ") && lines[i] !== name) {
      throw new Error(`web_player printed no ${name}:\n${output}`);
    }
    return lines[i].slice(name.length + 1);
  };
  return {
    whole: field(0, "whole") === "1",
    reason: field(1, "reason"),
    score: Number(field(2, "score")),
    stage: Number(field(3, "stage")),
    ticks: Number(field(4, "ticks")),
    day: field(5, "day"),
    screen: new Screen(["held 0 0 0 0 0", "failures 0", ...lines.slice(6, 96)]),
  };
}

// One game played natively by the test player (stage 1 cleared, stage 2
// quit), its recording written to `file`.
export async function recordNatively(file, program = process.env.QUENK_WEB_PLAYER) {
  const { status, stdout, stderr } = await run(program, ["--record", file]);
  if (status !== 0) throw new Error(`web_player --record failed (${status}): ${stderr}`);
  return readEnd(stdout);
}

export async function replayNatively(file, program = process.env.QUENK_WEB_PLAYER) {
  return readEnd((await run(program, ["--replay", file])).stdout);
}

// `quenk --verify FILE`: its exit status and what it printed.
export function verifyNatively(file, program = process.env.QUENK_DESKTOP) {
  return run(program, ["--verify", file]);
}

export function writeScratch(name, bytes) {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, Buffer.from(bytes));
  return file;
}

// Serves the scratch folder on an origin of its own, to everyone (CORS), as
// a score server would serve its recordings.
export function serveRecordings() {
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, "http://localhost").pathname);
    fs.readFile(path.join(scratch, name), (error, data) => {
      response.setHeader("Access-Control-Allow-Origin", "*");
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { "Content-Type": "application/octet-stream" });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    url: (name) => `http://127.0.0.1:${server.address().port}/${name}`,
    close: () => new Promise((done) => server.close(done)),
  })));
}

// Keeps the canvas's pixels and the event's detail at each `eventName`, in
// the page (window.quenkCaught[eventName]): the page shows the game's last
// screen just before it sends the event.
export function catchAtEvent(page, eventName) {
  return page.evaluate((eventName) => {
    window.quenkCaught = window.quenkCaught || {};
    window.addEventListener(eventName, (event) => {
      const canvas = document.getElementById("screen");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let binary = "";
      for (let i = 0; i < data.length; i += 0x8000) {
        binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      }
      window.quenkCaught[eventName] = { detail: event.detail, pixels: btoa(binary) };
    });
  }, eventName);
}

// What catchAtEvent kept, once the event came.
export async function caught(page, eventName, timeoutMs = 30000) {
  const handle = await page.waitForFunction(
    (eventName) => window.quenkCaught && window.quenkCaught[eventName], eventName,
    { timeout: timeoutMs, polling: 100 });
  return handle.jsonValue();
}

// The last game's recording as the page offers it to other scripts.
export function lastRecording(page) {
  return page.evaluate(async () => {
    const recording = await Quenk.lastRecording();
    return recording && { bytes: Array.from(recording.bytes), day: recording.day,
                          score: recording.score, isBytes: recording.bytes instanceof Uint8Array };
  });
}

// Presses "f" until the playback runs at 16 times real speed (1, 2, 4, 8, 16).
export async function fastest(page) {
  for (let i = 0; i < 4; i++) await page.keyboard.press("f");
}

export function assertSameScreen(assert, browser, native, what) {
  assert.equal(browser.failures, 0, `${what}: cells that did not decode`);
  assert.deepEqual(browser.text, native.text, `${what}: the text differs\n${browser}\n---\n${native}`);
  assert.deepEqual(browser.foregrounds, native.foregrounds, `${what}: the foregrounds differ`);
  assert.deepEqual(browser.backgrounds, native.backgrounds, `${what}: the backgrounds differ`);
}

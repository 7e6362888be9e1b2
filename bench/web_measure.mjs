// Measures the web version in Debian's headless Chromium and prints one
// "name value" line per measure, for scripts/measure:
//   web_bytes / web_gzip_bytes  what the browser fetches: every file of the site
//                               (as they are, and each compressed by gzip -9)
//   web_first_title_ms          navigation start to the canvas drawing the title,
//                               on the first visit (a fresh profile: the stored
//                               files' database is made)
//   web_title_ms                the same, the median of later visits (reloads)
//   web_blank_cpu_percent       CPU of all the browser's processes showing
//                               about:blank, % of a core (from /proc): the
//                               browser's own floor, the mean of a measure before
//                               the game and one after (web_blank_before_percent,
//                               web_blank_after_percent)
//   web_idle_cpu_percent        the same on the game's title screen
//   web_play_cpu_percent        the same during stage 1, the hoist driven (after
//                               10 s of driving it, while the browser compiles)
//   web_bare_cpu_percent        the same for bench/bare_canvas.html putting the
//                               rectangles the game put in play, at the same
//                               moments and scale: what the picture alone costs;
//                               play and the bare page are measured at the same
//                               time, side by side in two browsers, web_rounds
//                               times, and these are their means
//   web_idle_renderer_percent / web_play_renderer_percent / web_bare_renderer_percent
//                               the part of it in the page's renderer process
//   web_pad_idle_cpu_percent    the title screen's, with a gamepad connected
//                               and nothing pressed (read at every pause)
//   web_title_draws_per_second / web_play_draws_per_second / web_bare_draws_per_second
//                               canvas updates, and web_play_ticks_per_second
//   web_play_scale              the canvas's scale in play (device pixels a pixel)
//   web_play_pixels_per_draw    the mean size of the rectangles put in play
//   web_play_audio_running      1 when the page's AudioContext ran at the end of
//                               play (no beep sounding), else 0
//   node bench/web_measure.mjs SITE_DIR WEB_PLAYER
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { instructionsShown, launch, Player, serveSite, stageShown, titleShown } from
  "../tests/web/harness.mjs";

const [site, webPlayer] = process.argv.slice(2);
const kCpuSeconds = 10;
const kHoldMs = 2500;
const kReloads = 5;
const kSettleMs = 2000;
const kWarmUpMs = 10000;
// Play and the bare page are measured at the same time, each in a browser
// of its own, this many times, and compared by their means: the browser's
// cost drifts from one 10 s to the next by more than the game adds, and a
// drift of the machine's then touches both alike.
const kRounds = 4;
const kBenchDir = path.join(path.dirname(new URL(import.meta.url).pathname));

function sizes() {
  let bytes = 0;
  let gzipBytes = 0;
  for (const file of fs.readdirSync(site)) {
    const data = fs.readFileSync(path.join(site, file));
    bytes += data.length;
    gzipBytes += zlib.gzipSync(data, { level: 9 }).length;
  }
  return { bytes, gzipBytes };
}

// The nanoseconds on a CPU of every thread of every process started with
// this profile folder, and of its renderers alone, by thread (from each
// thread's schedstat: the clock ticks of /proc/PID/stat would count only to
// a tenth of a point over a measure).
function browserCpuNs(profile) {
  const threads = new Map();  // "pid/tid" -> [ns, in a renderer]
  for (const pid of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (!command.includes(profile)) continue;
      const renderer = command.includes("--type=renderer");
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        const ns = Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, "utf8").split(" ")[0]);
        threads.set(`${pid}/${tid}`, [ns, renderer]);
      }
    } catch {
      // the process or thread ended meanwhile
    }
  }
  return threads;
}

// The CPU between two readings of browserCpuNs, % of a core over `seconds`:
// threads that ended meanwhile are left out, threads that began count whole.
function cpuPercent(before, after, seconds) {
  let ns = 0;
  let rendererNs = 0;
  for (const [thread, [nsAfter, renderer]] of after) {
    const spent = nsAfter - (before.get(thread)?.[0] ?? 0);
    ns += spent;
    if (renderer) rendererNs += spent;
  }
  const percent = (spent) => (100 * spent) / 1e9 / seconds;
  return { cpu: percent(ns), renderer: percent(rendererNs) };
}

// Records when each canvas update happened and what it drew, from the start;
// and, while window.putRects is an array, the rectangle each put.
function recordDraws() {
  const draw = CanvasRenderingContext2D.prototype.putImageData;
  window.measuredDraws = [];
  // A canvas update is one present: the rectangles it puts (two rows far
  // apart are two) come together, within a pause, well under a millisecond.
  window.canvasUpdates = 0;
  let lastPut = -Infinity;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    draw.apply(this, args);
    const now = performance.now();
    if (now - lastPut > 1) window.canvasUpdates += 1;
    lastPut = now;
    if (window.putRects) {
      const [image, x, y] = args;
      window.putRects.push([performance.now(), x, y, image.width, image.height]);
    }
    if (window.measuredDraws.length >= 20) return;
    const data = this.getImageData(0, 0, this.canvas.width, this.canvas.height).data;
    let binary = "";
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    window.measuredDraws.push({ ms: performance.now(), pixels: btoa(binary) });
  };
}

async function firstTitleMs(page, player) {
  await player.waitFor(page, titleShown, "the title");
  for (const { ms, pixels } of await page.evaluate(() => window.measuredDraws)) {
    if (titleShown(await player.decode(pixels, 0))) return ms;
  }
  return NaN;
}

// The game page's canvas updates and pauses so far.
const gameCounts = (page) => page.evaluate(() => [window.canvasUpdates, Quenk.pauses]);
// The bare page's (it has no pauses).
const bareCounts = (page) => page.evaluate(() => [Bare.updates, 0]);

// CPU and canvas updates over `seconds` while `act` runs.
async function usage(page, profile, seconds, act, counts = gameCounts) {
  const count = () => counts(page);
  const [draws, pauses] = await count();
  const cpu = browserCpuNs(profile);
  const start = Date.now();
  await act(start + seconds * 1000);
  const elapsed = (Date.now() - start) / 1000;
  const cpuAfter = browserCpuNs(profile);
  const [drawsAfter, pausesAfter] = await count();
  return {
    ...cpuPercent(cpu, cpuAfter, elapsed),
    draws: (drawsAfter - draws) / elapsed,
    pauses: (pausesAfter - pauses) / elapsed,
  };
}

// The browser's CPU over `seconds` on whatever the page shows.
async function cpuOver(profile, seconds) {
  const cpu = browserCpuNs(profile);
  const start = Date.now();
  await waitUntil(start + seconds * 1000);
  return cpuPercent(cpu, browserCpuNs(profile), (Date.now() - start) / 1000);
}

async function blankCpu(page, profile) {
  await page.goto("about:blank");
  await waitUntil(Date.now() + kSettleMs);
  return (await cpuOver(profile, kCpuSeconds)).cpu;
}

// The bare page putting `rects` ([ms, x, y, width, height]) over and over,
// one lap every `lapMs`, at `scale`.
async function startBare(page, url, scale, rects, lapMs) {
  await page.goto(url);
  await page.evaluate(([scale, rects, lapMs]) => Bare.start(scale, rects, lapMs), [scale, rects, lapMs]);
}

// The title with a gamepad connected, nothing pressed: the page reads the
// pads once the browser says one is connected, and the browser polls them too.
async function padIdleUsage(page, profile) {
  await page.goto(server.url);
  await player.waitFor(page, titleShown, "the title");
  await page.evaluate(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
    const pad = { id: "measured pad", index: 0, connected: true, mapping: "standard",
                  timestamp: 0, axes: [0, 0, 0, 0], buttons };
    Object.defineProperty(Navigator.prototype, "getGamepads", { value: () => [pad] });
  });
  await page.evaluate(() => window.dispatchEvent(new Event("gamepadconnected")));
  await waitUntil(Date.now() + kSettleMs);
  return usage(page, profile, kCpuSeconds, waitUntil);
}

const waitUntil = (end) => new Promise((resolve) => setTimeout(resolve, end - Date.now()));

async function driveHoist(page, end) {
  for (let right = true; Date.now() < end; right = !right) {
    const key = right ? "ArrowRight" : "ArrowLeft";
    await page.keyboard.down(key);
    await waitUntil(Math.min(end, Date.now() + kHoldMs));
    await page.keyboard.up(key);
  }
}

// From the title: stage 1, the hoist driven while the browser compiles the
// game's hot code (a start's cost, not play's). Answers the canvas's scale.
async function warmUpStage1(page) {
  await page.keyboard.press("Space");
  await player.waitFor(page, instructionsShown, "the instructions");
  await page.keyboard.press("n");
  await player.waitFor(page, stageShown("01"), "stage 1");
  const scale = await page.evaluate(() =>
    document.getElementById("screen").clientWidth * (window.devicePixelRatio || 1) / 320);
  await driveHoist(page, Date.now() + kWarmUpMs);
  return scale;
}

// After warmUpStage1: play measured while the rectangles it puts are
// recorded. Meanwhile the bare page, in the other browser, puts `earlier`'s
// rectangles: those of the same seconds of the previous round's stage, for
// the picture changes as the stage goes on. Both are measured over the same
// seconds.
async function playAndBareRound(page, barePage, bareDir, earlier) {
  const scale = await warmUpStage1(page);
  if (earlier) {
    await startBare(barePage, `${benchServer.url}bare_canvas.html`, scale, earlier.rects,
                    earlier.lapMs);
  }
  await driveHoist(page, Date.now() + kSettleMs);
  const recordStart = await page.evaluate(() => {
    window.putRects = [];
    return performance.now();
  });
  const [play, bare] = await Promise.all([
    usage(page, dir, kCpuSeconds, (end) => driveHoist(page, end)),
    earlier && usage(barePage, bareDir, kCpuSeconds, waitUntil, bareCounts),
  ]);
  const [recordEnd, played, audioRunning] = await page.evaluate(() => {
    const rects = window.putRects;
    window.putRects = null;
    return [performance.now(), rects, Quenk.audio !== null && Quenk.audio.state === "running"];
  });
  const recorded = {
    rects: played.map(([ms, ...rect]) => [ms - recordStart, ...rect]),
    lapMs: recordEnd - recordStart,
  };
  if (earlier) await barePage.goto("about:blank");
  return { play, bare, scale, replayed: earlier?.rects, recorded, audioRunning };
}

// The mean of each field of `measures`.
function meanOf(measures) {
  const mean = {};
  for (const key of Object.keys(measures[0])) {
    mean[key] = measures.reduce((sum, measure) => sum + measure[key], 0) / measures.length;
  }
  return mean;
}

const server = await serveSite(path.resolve(site));
const benchServer = await serveSite(kBenchDir);
const { context, dir } = await launch();
const bareBrowser = await launch();
const player = new Player(webPlayer);
try {
  const page = context.pages()[0] || (await context.newPage());
  const barePage = bareBrowser.context.pages()[0] || (await bareBrowser.context.newPage());
  const blankBefore = await blankCpu(page, dir);
  await page.addInitScript(recordDraws);
  page.on("dialog", (dialog) => dialog.accept());
  await page.goto(server.url);
  const { bytes, gzipBytes } = sizes();
  console.log(`web_bytes ${bytes}`);
  console.log(`web_gzip_bytes ${gzipBytes}`);
  console.log(`web_first_title_ms ${(await firstTitleMs(page, player)).toFixed(1)}`);
  const later = [];
  for (let i = 0; i < kReloads; i++) {
    await page.reload();
    later.push(await firstTitleMs(page, player));
  }
  later.sort((a, b) => a - b);
  console.log(`web_title_ms ${later[Math.floor(kReloads / 2)].toFixed(1)}`);
  await waitUntil(Date.now() + kSettleMs);
  const idle = await usage(page, dir, kCpuSeconds, waitUntil);
  // The first round only records what the bare page puts in the second.
  const rounds = [];
  let earlier = null;
  let audioRunning = false;
  for (let round = 0; round <= kRounds; round++) {
    if (round > 0) {
      await page.goto(server.url);
      await player.waitFor(page, titleShown, "the title");
    }
    const measured = await playAndBareRound(page, barePage, bareBrowser.dir, earlier);
    if (measured.bare) rounds.push(measured);
    audioRunning ||= measured.audioRunning;
    earlier = measured.recorded;
  }
  const play = meanOf(rounds.map((round) => round.play));
  const bare = meanOf(rounds.map((round) => round.bare));
  const { scale } = rounds[0];
  const rects = rounds.flatMap((round) => round.replayed);
  const pixels = rects.reduce((sum, [, , , width, height]) => sum + width * height, 0);
  const blankAfter = await blankCpu(page, dir);
  const padIdle = await padIdleUsage(page, dir);
  console.log(`web_blank_before_percent ${blankBefore.toFixed(2)}`);
  console.log(`web_blank_after_percent ${blankAfter.toFixed(2)}`);
  console.log(`web_blank_cpu_percent ${((blankBefore + blankAfter) / 2).toFixed(2)}`);
  console.log(`web_idle_cpu_percent ${idle.cpu.toFixed(2)}`);
  console.log(`web_play_cpu_percent ${play.cpu.toFixed(2)}`);
  console.log(`web_pad_idle_cpu_percent ${padIdle.cpu.toFixed(2)}`);
  console.log(`web_bare_cpu_percent ${bare.cpu.toFixed(2)}`);
  console.log(`web_idle_renderer_percent ${idle.renderer.toFixed(2)}`);
  console.log(`web_play_renderer_percent ${play.renderer.toFixed(2)}`);
  console.log(`web_bare_renderer_percent ${bare.renderer.toFixed(2)}`);
  console.log(`web_title_draws_per_second ${idle.draws.toFixed(2)}`);
  console.log(`web_play_draws_per_second ${play.draws.toFixed(2)}`);
  console.log(`web_bare_draws_per_second ${bare.draws.toFixed(2)}`);
  console.log(`web_play_ticks_per_second ${play.pauses.toFixed(2)}`);
  console.log(`web_play_scale ${scale.toFixed(2)}`);
  console.log(`web_play_pixels_per_draw ${(rects.length ? pixels / rects.length : 0).toFixed(0)}`);
  console.log(`web_play_audio_running ${audioRunning ? 1 : 0}`);
  console.log(`web_rounds ${kRounds}`);
} finally {
  player.close();
  await context.close();
  await bareBrowser.context.close();
  await server.close();
  await benchServer.close();
}

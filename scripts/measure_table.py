#!/usr/bin/env python3
"""Prints the table of performance budgets from one run of scripts/measure.

    measure_table.py BENCH_JSON|- WINDOW_TXT WEB_TXT|-

BENCH_JSON is Google Benchmark's JSON output (medians of repetitions; CPU
time, since other work on the machine stretches wall time); WINDOW_TXT holds
the machine's load_average as the measures began and load_average_end as
they ended, and the "name value" lines of bench/window_measure.sh:
unprefixed for the framebuffer path at full screen (every measure), prefixed
sound_ (the same, a sound server running), full_renderer_,
window_framebuffer_ and window_renderer_ for the others (CPU, frames and
memory); WEB_TXT those of bench/web_measure.mjs.
BENCH_JSON and WEB_TXT may be "-": not measured in this run (the measure's
--desktop), and their rows are left out.
"""
import json
import math
import os
import sys

TICK_PAUSE_NS = 90e6
FRAMES_PER_SECOND = 100  # the naive presenter presents every 10 ms
LOOKS_PER_SECOND = 10  # ours looks when woken (at most every 100 ms while a beep sounds)
TICKS_PER_SECOND = 1e9 / TICK_PAUSE_NS  # frames that change in play
TICK_SHARE_TARGET = 0.1  # % of the pause
UNCHANGED_FRAME_TARGET_NS = 1000
IDLE_CPU_TARGET = 0.05  # at most: a waiting screen sleeps until a key
PLAY_CPU_TARGET = 3.0  # under: in the 320 x 240 window
FULL_SCREEN_PLAY_CPU_TARGET = 0.25  # at most: full screen, on the framebuffer path
TICK_PERIOD_SLACK_MS = 1.0
WEB_GZIP_TARGET_KB = 100
WEB_TITLE_TARGET_MS = 300
WEB_IDLE_OVER_BLANK_POINTS = 0.3  # the title against about:blank, the browser's floor
WEB_PLAY_OVER_BARE = 1.2  # play against the bare canvas page, the picture's cost

NOT_MEASURED = "-"  # a file argument for a part this run left out

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load_benchmarks(path):
    with open(path) as file:
        return json.load(file)


def machine_rows(window):
    start = window.get("load_average", math.nan)
    end = window.get("load_average_end", math.nan)
    return [(f"machine: load average at the start and at the end, {os.cpu_count()} cores",
             f"{start:.2f}, {end:.2f}", "", "")]


def benchmark_medians(runs):
    medians = {}
    for run in runs:
        if run.get("error_occurred"):
            continue
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        medians[run["run_name"]] = run["cpu_time"] * UNIT_NS[run["time_unit"]]
    return medians


def window_values(path):
    values = {}
    with open(path) as file:
        for line in file:
            name, _, value = line.strip().partition(" ")
            if name:
                values[name] = float(value) if value else math.nan
    return values


def time_text(ns):
    if ns < 1e3:
        return f"{ns:.1f} ns"
    if ns < 1e6:
        return f"{ns / 1e3:.1f} µs"
    return f"{ns / 1e6:.2f} ms"


def verdict(value, met):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "not measured"
    return "yes" if met else "NO"


def tick_rows(bench):
    rows = []
    for label, name in [
        ("tick's work, stage 1", "BM_PlayTick/stage:1"),
        ("tick's work, stage 99, full field", "BM_PlayTick/stage:99"),
        ("tick's work, stage 99, longest cable", "BM_CrowdedTick"),
    ]:
        ns = bench.get(name)
        if ns is None:
            rows.append((label, "missing", f"< {TICK_SHARE_TARGET} % of 90 ms", "not measured"))
            continue
        share = 100 * ns / TICK_PAUSE_NS
        rows.append((label, f"{time_text(ns)} = {share:.4f} % of 90 ms",
                     f"< {TICK_SHARE_TARGET} % of 90 ms", verdict(share, share < TICK_SHARE_TARGET)))
    return rows


def presenter_rows(bench):
    naive = bench.get("BM_NaivePresentWholeSurface/scale:4")
    naive_1x = bench.get("BM_NaivePresentWholeSurface/scale:1")
    one_row_1x = bench.get("BM_PresentChangedRows/rows:8/scale:1")
    unchanged = bench.get("BM_PresentNothingChanged")
    one_row = bench.get("BM_PresentChangedRows/rows:8/scale:4")
    all_rows = bench.get("BM_PresentChangedRows/rows:240/scale:4")
    if None in (naive, unchanged, one_row, all_rows, naive_1x, one_row_1x):
        return [("presenter", "missing", "", "not measured")]

    def against_naive(ns):
        return f"{time_text(ns)} = {100 * ns / naive:.3g} % of naive"

    naive_core = 100 * naive * FRAMES_PER_SECOND / 1e9
    play_core = 100 * (all_rows * TICKS_PER_SECOND + unchanged * LOOKS_PER_SECOND) / 1e9
    idle_core = 100 * unchanged * LOOKS_PER_SECOND / 1e9
    return [
        ("naive frame: whole surface, 4x (baseline)", time_text(naive), "", ""),
        ("frame, nothing changed", against_naive(unchanged),
         f"< {time_text(UNCHANGED_FRAME_TARGET_NS)}: only a look",
         verdict(unchanged, unchanged < UNCHANGED_FRAME_TARGET_NS)),
        ("frame, one cell row changed, 4x", against_naive(one_row), "", ""),
        ("frame, one cell row changed, 1x",
         f"{time_text(one_row_1x)} = {100 * one_row_1x / naive_1x:.3g} % of naive at 1x "
         f"({time_text(naive_1x)})", "", ""),
        ("frame, every row changed, 4x", against_naive(all_rows), "", ""),
        ("presenter per second, screen unchanging",
         f"{idle_core:.5f} % of a core (naive {naive_core:.1f} %)", "nothing but the wake-up",
         verdict(idle_core, unchanged < UNCHANGED_FRAME_TARGET_NS)),
        ("presenter per second, in play (every row a tick)",
         f"{play_core:.2f} % of a core (naive {naive_core:.1f} %)", "", ""),
    ]


def tick_frame_rows(bench):
    rows = []
    for scale in (1, 3):
        renderer = bench.get(f"BM_PresentTickFrame/framebuffer:0/scale:{scale}")
        framebuffer = bench.get(f"BM_PresentTickFrame/framebuffer:1/scale:{scale}")
        if None in (renderer, framebuffer):
            rows.append((f"frame of a tick's cells, {scale}x", "missing", "", "not measured"))
            continue
        rows.append((f"frame of a tick's cells, {scale}x: framebuffer against renderer",
                     f"{time_text(framebuffer)} = {100 * framebuffer / renderer:.3g} % of "
                     f"{time_text(renderer)}", "", ""))
    return rows


def hiscore_rows(bench):
    ns = bench.get("BM_LoadGigabyteFile")
    value = time_text(ns) if ns is not None else "missing"
    return [("hi-score load of a 1 GiB file", value, "", "")]


# The real binary's configurations: name prefix, label, play CPU target and
# whether the target is "at most" (else "under").
CONFIGURATIONS = [
    ("", "full screen 3x, framebuffer", FULL_SCREEN_PLAY_CPU_TARGET, True),
    ("sound_", "full screen 3x, framebuffer, with a sound server", FULL_SCREEN_PLAY_CPU_TARGET, True),
    ("full_renderer_", "full screen 3x, renderer", None, False),
    ("window_framebuffer_", "window 1x, framebuffer", PLAY_CPU_TARGET, False),
    ("window_renderer_", "window 1x, renderer", PLAY_CPU_TARGET, False),
]


# A share of a core: three decimals below 1 %, so that rounding never
# decides a target of a fraction of a per cent.
def cpu_text(percent):
    return f"{percent:.3f}" if percent < 1 else f"{percent:.2f}"


# The target's text and verdict for `value`: at most, or under, `target`.
def cpu_goal(value, target, at_most):
    if at_most:
        return f"≤ {target:g} %", verdict(value, value <= target)
    return f"< {target:g} %", verdict(value, value < target)


def configuration_rows(window, prefix, label, play_target, play_at_most):
    if prefix + "idle_cpu_percent" not in window:
        return [(f"real binary, {label}", "missing", "", "not measured")]
    idle = window.get(prefix + "idle_cpu_percent", math.nan)
    play = window.get(prefix + "play_cpu_percent", math.nan)
    title_frames = window.get(prefix + "title_presents_per_second", math.nan)
    play_frames = window.get(prefix + "play_presents_per_second", math.nan)
    wakeups = window.get(prefix + "play_wakeups_per_second", math.nan)
    peak = window.get(prefix + "peak_rss_kib", math.nan)
    period = window.get("tick_period_ms", 1000 / TICKS_PER_SECOND)
    floor = window.get(prefix + "play_floor_cpu_percent")
    play_text = f"{cpu_text(play)} % of a core"
    if floor is not None:
        play_text += f" (a program only waking once a tick, beside it: {cpu_text(floor)} %)"
    play_goal = ("", "") if play_target is None else cpu_goal(play, play_target, play_at_most)
    play_row = (f"real binary, {label}: CPU in play, hoist driven", play_text, *play_goal)
    return [
        (f"real binary, {label}: CPU on the title screen", f"{cpu_text(idle)} % of a core",
         *cpu_goal(idle, IDLE_CPU_TARGET, True)),
        play_row,
        (f"real binary, {label}: frames a second, title", f"{title_frames:.1f}", "0",
         verdict(title_frames, title_frames == 0)),
        (f"real binary, {label}: frames a second, play", f"{play_frames:.1f}",
         "one a tick (± 5 %)", verdict(play_frames, play_frames <= 1.05 * 1000 / period)),
        (f"real binary, {label}: wake-ups a second, play",
         f"{wakeups:.1f} ({1000 / period:.1f} ticks)", "", ""),
        (f"real binary, {label}: peak resident memory", f"{peak / 1024:.1f} MiB", "", ""),
    ]


def window_rows(window):
    period = window.get("tick_period_ms", math.nan)
    work = window.get("tick_work_ms", math.nan)
    sleep = window.get("tick_sleep_ms", math.nan)
    first = window.get("first_title_ms", math.nan)
    allowed = 90 + work + TICK_PERIOD_SLACK_MS
    rows = []
    for prefix, label, play_target, play_at_most in CONFIGURATIONS:
        rows += configuration_rows(window, prefix, label, play_target, play_at_most)
    return rows + [
        ("real binary: tick period in play",
         f"{period:.3f} ms (pause {sleep:.3f} + work {work:.3f})",
         f"≤ 90 ms + work + {TICK_PERIOD_SLACK_MS:g} ms", verdict(period, period <= allowed)),
        ("real binary: start to title screen shown", f"{first:.0f} ms", "", ""),
    ]


def web_rows(web, window):
    raw = web.get("web_bytes", math.nan) / 1000
    gzip = web.get("web_gzip_bytes", math.nan) / 1000
    first = web.get("web_first_title_ms", math.nan)
    later = web.get("web_title_ms", math.nan)
    idle = web.get("web_idle_cpu_percent", math.nan)
    play = web.get("web_play_cpu_percent", math.nan)
    pad_idle = web.get("web_pad_idle_cpu_percent", math.nan)
    idle_renderer = web.get("web_idle_renderer_percent", math.nan)
    play_renderer = web.get("web_play_renderer_percent", math.nan)
    title_draws = web.get("web_title_draws_per_second", math.nan)
    play_draws = web.get("web_play_draws_per_second", math.nan)
    ticks = web.get("web_play_ticks_per_second", math.nan)
    blank = web.get("web_blank_cpu_percent", math.nan)
    blank_before = web.get("web_blank_before_percent", math.nan)
    blank_after = web.get("web_blank_after_percent", math.nan)
    bare = web.get("web_bare_cpu_percent", math.nan)
    bare_renderer = web.get("web_bare_renderer_percent", math.nan)
    bare_draws = web.get("web_bare_draws_per_second", math.nan)
    scale = web.get("web_play_scale", math.nan)
    pixels = web.get("web_play_pixels_per_draw", math.nan)
    audio = web.get("web_play_audio_running", math.nan)
    rounds = web.get("web_rounds", 1)
    desktop_start = window.get("first_title_ms", math.nan)
    desktop_idle = window.get("idle_cpu_percent", math.nan)
    desktop_play = window.get("play_cpu_percent", math.nan)
    return [
        ("web: bytes fetched (the whole site)", f"{raw:.1f} kB, {gzip:.1f} kB gzip-compressed",
         f"< {WEB_GZIP_TARGET_KB} kB compressed", verdict(gzip, gzip < WEB_GZIP_TARGET_KB)),
        ("web: navigation to title shown, first visit (fresh profile)",
         f"{first:.0f} ms (desktop start: {desktop_start:.0f} ms)", "", ""),
        ("web: navigation to title shown, later visits (median)", f"{later:.0f} ms",
         f"< {WEB_TITLE_TARGET_MS} ms", verdict(later, later < WEB_TITLE_TARGET_MS)),
        ("web: browser CPU on about:blank (the floor; before, after)",
         f"{blank:.2f} % of a core ({blank_before:.2f}, {blank_after:.2f})", "", ""),
        ("web: browser CPU on the title screen",
         f"{idle:.2f} % of a core, page {idle_renderer:.2f} % (desktop {desktop_idle:.2f} %)",
         f"≤ blank + {WEB_IDLE_OVER_BLANK_POINTS:g} points",
         verdict(idle, idle <= blank + WEB_IDLE_OVER_BLANK_POINTS)),
        ("web: browser CPU on the title screen, a gamepad connected, nothing pressed",
         f"{pad_idle:.2f} % of a core (without: {idle:.2f} %)", "", ""),
        (f"web: browser CPU, bare canvas page putting play's rectangles (the limit; mean of "
         f"{rounds:g}, each beside play at the same time)",
         f"{bare:.2f} % of a core, page {bare_renderer:.2f} %, {bare_draws:.2f} updates a second, "
         f"{scale:g}x, {pixels:.0f} pixels a put", "", ""),
        (f"web: browser CPU in play, hoist driven (mean of {rounds:g})",
         f"{play:.2f} % of a core = {play / bare:.2f}x the bare page, page {play_renderer:.2f} % "
         f"(desktop {desktop_play:.2f} %)",
         f"≤ {WEB_PLAY_OVER_BARE:g}x the bare page", verdict(play, play <= WEB_PLAY_OVER_BARE * bare)),
        ("web: the page's audio running at the end of play (no beep sounding)",
         "yes" if audio == 1 else "no", "no", verdict(audio, audio == 0)),
        ("web: canvas updates a second, title", f"{title_draws:.1f}", "0",
         verdict(title_draws, title_draws == 0)),
        ("web: canvas updates a second, play", f"{play_draws:.2f} ({ticks:.2f} ticks)",
         "one a tick at most", verdict(play_draws, play_draws <= ticks)),
    ]


def print_table(rows):
    header = ("measure", "value", "target", "met?")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(row) + " |")


def main():
    bench_path, window_path, web_path = sys.argv[1:4]
    window = window_values(window_path)
    rows = machine_rows(window)
    if bench_path != NOT_MEASURED:
        bench = benchmark_medians(load_benchmarks(bench_path)["benchmarks"])
        rows += tick_rows(bench) + presenter_rows(bench) + tick_frame_rows(bench) + hiscore_rows(bench)
    rows += window_rows(window)
    if web_path != NOT_MEASURED:
        rows += web_rows(window_values(web_path), window)
    print_table(rows)
    return 0 if all(row[3] != "NO" for row in rows) else 1


if __name__ == "__main__":
    sys.exit(main())

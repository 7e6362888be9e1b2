// The screen in words, for players who cannot see the canvas: a polite live
// region says what a screen shows (the game's cells as text, without their
// drawing) when that changes, at most once a second, so that play is no
// flood; the score, time and stage lines, which change at every tick, are
// said only when the bar's "status" button asks.
const QuenkScreenText = {
  kQuietMs: 1000,  // the least time between two things said
  kSettleMs: 150,  // a screen drawn over a few pauses is said once, whole
  kRows: 30,
  // The status lines as the game draws them in a stage: row 2, then row 29.
  kStatusRows: [[1, /^\s*Score\s+\d/], [28, /^\s*Time\s+\d/]],

  region: null,
  timer: 0,
  saidAt: -Infinity,
  saidScreen: "",

  // The screen's rows, without the glyphs that only draw (lines, blocks,
  // shapes): what is left is words, numbers and signs.
  rows() {
    const text = Module.UTF8ToString(Module._quenk_screen_text());
    return text.split("\n").slice(0, this.kRows)
      .map((row) => row.replace(/[^\x20-\x7e\p{L}\p{N}]/gu, " ").replace(/\s+/g, " ").trim());
  },

  isStatus(rows, index) {
    return this.kStatusRows.some(([row, shape]) => row === index && shape.test(rows[index]));
  },

  say(text) {
    this.region.textContent = text;
    this.saidAt = performance.now();
  },

  sayScreen() {
    this.timer = 0;
    const rows = this.rows();
    const screen = rows.filter((row, index) => row && !this.isStatus(rows, index)).join("\n");
    if (screen === this.saidScreen) return;
    this.saidScreen = screen;
    if (screen) this.say(screen);
  },

  drawn() {
    if (this.timer) return;
    const wait = Math.max(this.kSettleMs, this.saidAt + this.kQuietMs - performance.now());
    this.timer = setTimeout(() => this.sayScreen(), wait);
  },

  sayStatus() {
    if (!Quenk.ready) return;
    const rows = this.rows();
    const status = rows.filter((row, index) => this.isStatus(rows, index));
    this.say(status.length > 0 ? status.join("\n") : "No score on this screen.");
  },
};

{
  const region = document.createElement("div");
  region.id = "screen-text";
  region.className = "unseen";
  region.setAttribute("aria-live", "polite");
  region.setAttribute("aria-atomic", "true");
  document.body.append(region);
  QuenkScreenText.region = region;
  Quenk.drawnHooks.push(() => QuenkScreenText.drawn());

  const button = document.createElement("button");
  button.id = "say-status";
  button.textContent = "status";
  button.title = "Read out the score, the best score, the time and the stage";
  button.addEventListener("click", () => QuenkScreenText.sayStatus());
  document.getElementById("full-screen").before(button);
}

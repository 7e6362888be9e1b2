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
  saidScreen: "",  // what the region holds; "" once it holds the status

  // The screen's rows, without the glyphs that only draw (lines, blocks,
  // shapes): what is left is words, numbers and signs. A word drawn in big
  // letters made of letters is said as the word, not letter by letter.
  rows() {
    const text = Module.UTF8ToString(Module._quenk_screen_text());
    const rows = text.split("\n").slice(0, this.kRows)
      .map((row) => row.replace(/[^\x20-\x7e\p{L}\p{N}]/gu, " "));
    return this.readBigLetters(rows).map((row) => row.replace(/\s+/g, " ").trim());
  },

  // A row of a big letter: capitals and blanks alone, each run one letter
  // over ("QQQ   U   U  EEEEE").
  kBigLetterRow: /^ *([A-Z])\1*( +([A-Z])\3*)* *$/,
  kBigLetterRows: 3,  // the fewest rows a big letter takes
  kBigLetterStroke: /([A-Z])\1\1/,  // a run of three, as no field of loose letters has

  // Each run of big-letter rows becomes one row holding the word they spell.
  readBigLetters(rows) {
    const read = [];
    for (let start = 0; start < rows.length;) {
      let end = start;
      while (end < rows.length && this.kBigLetterRow.test(rows[end])) end++;
      const run = rows.slice(start, end);
      if (run.length >= this.kBigLetterRows && run.some((row) => this.kBigLetterStroke.test(row))) {
        read.push(this.spelled(run));
        start = end;
      } else {
        read.push(rows[start]);
        start++;
      }
    }
    return read;
  },

  // The word big letters spell: columns blank in every row part the letters;
  // each letter is the one most of its strokes are made of.
  spelled(run) {
    const width = Math.max(...run.map((row) => row.length));
    let word = "";
    let counts = new Map();
    const endLetter = () => {
      if (counts.size === 0) return;
      word += [...counts].sort((a, b) => b[1] - a[1])[0][0];
      counts = new Map();
    };
    for (let column = 0; column < width; column++) {
      const letters = run.map((row) => row[column] ?? " ").filter((cell) => cell !== " ");
      if (letters.length === 0) endLetter();
      for (const letter of letters) counts.set(letter, (counts.get(letter) ?? 0) + 1);
    }
    endLetter();
    return word;
  },

  isStatus(rows, index) {
    return this.kStatusRows.some(([row, shape]) => row === index && shape.test(rows[index]));
  },

  say(text) {
    this.region.textContent = text;
    this.saidAt = performance.now();
  },

  // Nothing is said within a second of the last thing said, the status
  // included, so that each is heard whole.
  sayScreen() {
    this.timer = 0;
    const quiet = this.saidAt + this.kQuietMs - performance.now();
    if (quiet > 0) {
      this.timer = setTimeout(() => this.sayScreen(), quiet);
      return;
    }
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
    // The region no longer holds the screen: the next one drawn is said,
    // even the one said before the status (the quit dialog opened again).
    this.saidScreen = "";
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

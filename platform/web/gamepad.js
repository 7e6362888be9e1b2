// Gamepads (the Gamepad API's standard mapping) and the touch controls reach
// the game as each of its pauses ends, as pads of the shared pad mapping
// (platform/input/pad_mapping.h): the game reads its keys right after, so a
// press during a pause reaches the next tick, as a key does, and no timer
// runs while nothing is connected.
// Once a page listens for gamepads or asks for them, the browser polls the
// devices hundreds of times a second for as long as the page is shown
// (Chromium: some 0.7 % of a core), whether any is connected or not. So the
// page looks for pads only where one was used here before, or once the
// player asks with the bar's "gamepad" button.
const kPadsUsedKey = "quenk.padsUsed";

const QuenkPads = {
  // The standard mapping's button numbers for PadButton 0 to 8: bottom,
  // right, left and top face buttons, Start, then the direction pad.
  kButtons: [0, 1, 2, 3, 9, 12, 13, 14, 15],
  kAxisUnits: 1000,
  sources: [],   // more pads, such as the touch controls: each gives its PadButton bits
  given: 0,      // pads given at the last reading, so that letting go is read once
  looking: false,
  seenOne: false,

  look() {
    if (this.looking) return;
    this.looking = true;
    document.documentElement.classList.add("pads-looked-for");
    window.addEventListener("gamepadconnected", () => {
      this.seen();
      Quenk.padsChanged();
    });
    if (Quenk.padsChanged) Quenk.padsChanged();
  },

  // A pad is connected: the help tells its buttons, and the next visit
  // looks for pads at once. Once: storing is slow, and pads are read often.
  seen() {
    if (this.seenOne) return;
    this.seenOne = true;
    document.documentElement.classList.add("pad");
    try {
      localStorage.setItem(kPadsUsedKey, "1");
    } catch {
      // no storage: the button asks again next time
    }
  },

  connected() {
    if (!this.looking || !navigator.getGamepads) return [];
    return Array.from(navigator.getGamepads()).filter((pad) => pad && pad.connected);
  },

  bitsOf(pad) {
    let bits = 0;
    this.kButtons.forEach((number, bit) => {
      if (pad.buttons[number] && pad.buttons[number].pressed) bits |= 1 << bit;
    });
    return bits;
  },

  axis(pad, number) {
    const value = pad.axes[number] || 0;
    return Math.round(Math.max(-1, Math.min(1, value)) * this.kAxisUnits);
  },

  read() {
    if (!Quenk.ready || !Quenk.running) return;
    let given = 0;
    for (const pad of this.connected()) {
      Module._quenk_pad(this.bitsOf(pad), this.axis(pad, 0), this.axis(pad, 1));
      given += 1;
    }
    if (given > 0) this.seen();
    for (const source of this.sources) {
      Module._quenk_pad(source(), 0, 0);
      given += 1;
    }
    if (given > 0 || this.given > 0) Module._quenk_read_pads();
    this.given = given;
  },
};

Quenk.pauseEndHooks.push(() => QuenkPads.read());
// While the game sleeps until a key, pads and the touch controls are still
// read at its pace, but only while there are any: a press wakes it.
Quenk.padsPresent = () => QuenkPads.sources.length > 0 || QuenkPads.given > 0 ||
  QuenkPads.connected().length > 0;
Quenk.readPads = () => QuenkPads.read();
{
  const button = document.createElement("button");
  button.id = "pads";
  button.textContent = "gamepad";
  button.title = "Use a gamepad: press one of its buttons after this";
  button.addEventListener("click", () => {
    QuenkPads.look();
    Quenk.note("Press a button on the gamepad to use it.");
    document.getElementById("screen").focus();
  });
  document.getElementById("full-screen").before(button);
  let used = null;
  try {
    used = localStorage.getItem(kPadsUsedKey);
  } catch {
    // no storage: nothing remembered
  }
  if (used) QuenkPads.look();
}

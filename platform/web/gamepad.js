// Gamepads (the Gamepad API's standard mapping) and the touch controls reach
// the game as each of its pauses ends, as pads of the shared pad mapping
// (platform/input/pad_mapping.h): the game reads its keys right after, so a
// press during a pause reaches the next tick, as a key does.
// The browser tells a page of a pad (`gamepadconnected`) once one of its
// buttons is pressed while the page is shown, its own consent: the page
// listens from the start, so a pad works from its first press, and asks for
// no pad and runs no timer of its own until one is connected. (Chromium
// polls the devices itself from the moment a page listens.)
const QuenkPads = {
  // The standard mapping's button numbers for PadButton 0 to 8: bottom,
  // right, left and top face buttons, Start, then the direction pad.
  kButtons: [0, 1, 2, 3, 9, 12, 13, 14, 15],
  kAxisUnits: 1000,
  sources: [],   // more pads, such as the touch controls: each gives its PadButton bits
  given: 0,      // pads given at the last reading, so that letting go is read once
  looking: false,  // a pad was connected: the page reads pads from now on

  // A pad was connected: the help tells its buttons from now on.
  connect() {
    this.looking = true;
    document.documentElement.classList.add("pad");
    if (Quenk.padsChanged) Quenk.padsChanged();
    if (this.gameOver) this.restartOnPress();
  },

  // The ended page reads the pads itself, only while a pad is connected: a
  // button pressed, once every button was let go (the press that ended the
  // game may still be held), starts the game again as "Play again" does.
  kRestartLookMs: 50,
  restartTimer: 0,
  gameOver: false,
  restartOnPress() {
    if (this.restartTimer) return;
    let allUp = false;
    this.restartTimer = setInterval(() => {
      const pressed = this.connected().some((pad) => pad.buttons.some((button) => button.pressed));
      if (!pressed) {
        allUp = true;
      } else if (allUp) {
        clearInterval(this.restartTimer);
        document.getElementById("again").click();
      }
    }, this.kRestartLookMs);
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
window.addEventListener("gamepadconnected", () => QuenkPads.connect());
{
  const plainEnded = Quenk.ended.bind(Quenk);
  Quenk.ended = (status) => {
    plainEnded(status);
    QuenkPads.gameOver = true;
    if (QuenkPads.looking) QuenkPads.restartOnPress();
  };
}

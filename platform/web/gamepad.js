// Gamepads (the Gamepad API's standard mapping) and the touch controls reach
// the game at its pauses, as pads of the shared pad mapping
// (platform/input/pad_mapping.h): the game reads keys only then anyway, and
// no timer runs while nothing is connected.
const QuenkPads = {
  // The standard mapping's button numbers for PadButton 0 to 8: bottom,
  // right, left and top face buttons, Start, then the direction pad.
  kButtons: [0, 1, 2, 3, 9, 12, 13, 14, 15],
  kAxisUnits: 1000,
  sources: [],   // more pads, such as the touch controls: each gives its PadButton bits
  given: 0,      // pads given at the last reading, so that letting go is read once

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
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (const pad of pads) {
      if (!pad || !pad.connected) continue;
      Module._quenk_pad(this.bitsOf(pad), this.axis(pad, 0), this.axis(pad, 1));
      given += 1;
    }
    // The help below the picture tells the pad's buttons once one is seen.
    if (given > 0) document.documentElement.classList.add("pad");
    for (const source of this.sources) {
      Module._quenk_pad(source(), 0, 0);
      given += 1;
    }
    if (given > 0 || this.given > 0) Module._quenk_read_pads();
    this.given = given;
  },
};

Quenk.pauseHooks.push(() => QuenkPads.read());
// While the game sleeps until a key, pads and the touch controls are still
// read at its pace, but only while there are any: a press wakes it.
Quenk.padsPresent = () => QuenkPads.sources.length > 0 || QuenkPads.given > 0 ||
  Array.from(navigator.getGamepads ? navigator.getGamepads() : []).some((pad) => pad && pad.connected);
Quenk.readPads = () => QuenkPads.read();
window.addEventListener("gamepadconnected", () => document.documentElement.classList.add("pad"));

// Touch controls for phones and tablets: a direction pad and the grip,
// Escape, Y and N buttons beside or below the picture, never over it. They
// show where the main pointer is coarse, when the address asks (?touch), or
// from the first touch on the page. Every finger (or the mouse) is followed
// on its own through pointer events, so a held direction and a tap on the
// grip work together, and a finger sliding across the direction pad changes
// direction. They are one more pad to gamepad.js, which reads them as each
// pause ends, so that the tick after the pause a finger moved in sees it.
const QuenkTouch = {
  pointers: new Map(),  // pointerId -> { x, y } of the pointers pressed on the controls
  held: 0,              // PadButton bits held now
  tapped: 0,            // bits newly pressed since the game last read them
  started: false,
  // A finger this far from the pad's centre (of its half-width) holds a direction.
  kDirectionReach: 0.3,
  kUp: 1 << 5, kDown: 1 << 6, kLeft: 1 << 7, kRight: 1 << 8,

  wanted() {
    return matchMedia("(pointer: coarse)").matches ||
           new URLSearchParams(location.search).has("touch");
  },

  directionsAt(pad, x, y) {
    const box = pad.getBoundingClientRect();
    const dx = (x - box.left - box.width / 2) / (box.width / 2);
    const dy = (y - box.top - box.height / 2) / (box.height / 2);
    let bits = 0;
    if (dx <= -this.kDirectionReach) bits |= this.kLeft;
    if (dx >= this.kDirectionReach) bits |= this.kRight;
    if (dy <= -this.kDirectionReach) bits |= this.kUp;
    if (dy >= this.kDirectionReach) bits |= this.kDown;
    return bits;
  },

  bitsAt(x, y) {
    const element = document.elementFromPoint(x, y);
    if (!element) return 0;
    const pad = element.closest("#touch-dpad");
    if (pad) return this.directionsAt(pad, x, y);
    const button = element.closest("[data-pad]");
    return button ? 1 << Number(button.dataset.pad) : 0;
  },

  update(event) {
    const id = event.pointerId;
    if (event.type === "pointerdown") {
      this.pointers.set(id, { x: event.clientX, y: event.clientY });
      // Followed wherever it slides, and let go of where it is lifted.
      if (event.target.setPointerCapture) event.target.setPointerCapture(id);
    } else if (event.type === "pointermove") {
      if (!this.pointers.has(id)) return;
      this.pointers.set(id, { x: event.clientX, y: event.clientY });
    } else {
      this.pointers.delete(id);
    }
    let held = 0;
    for (const { x, y } of this.pointers.values()) held |= this.bitsAt(x, y);
    // A tap shorter than the game's pause is still read once; a finger
    // lifted from grip while another moves on the pad lets go of grip.
    this.tapped |= held & ~this.held;
    this.held = held;
    document.querySelectorAll("#touch [data-pad], #touch-dpad").forEach((element) => {
      const bits = element.dataset.pad ? 1 << Number(element.dataset.pad) : held & 0x1e0;
      element.classList.toggle("down", (held & bits) !== 0);
    });
    // No selection, menu or focus taken from the picture by a press on the
    // controls (touch-action in touch.css keeps zoom and scroll away).
    event.preventDefault();
    if (event.type === "pointerdown") Quenk.unlockAudio();
  },

  read() {
    const bits = this.held | this.tapped;
    this.tapped = 0;
    return bits;
  },

  // The controls, after the picture: the direction pad, then the buttons as
  // PadButton numbers (bottom face: grip; right: Escape; top: Y; left: N).
  // Fingers' buttons, not the keyboard's: Tab passes them by.
  build() {
    const controls = document.createElement("div");
    controls.id = "touch";
    controls.innerHTML =
      '<div id="touch-dpad"><span>\u25b2</span><span>\u25c0</span><span>\u25b6</span>' +
      '<span>\u25bc</span></div><div id="touch-buttons">' +
      '<button data-pad="1" id="touch-escape" tabindex="-1">Esc</button>' +
      '<button data-pad="3" id="touch-yes" tabindex="-1">Y</button>' +
      '<button data-pad="2" id="touch-no" tabindex="-1">N</button>' +
      '<button data-pad="0" id="touch-grip" tabindex="-1" aria-label="grip (the space bar)">' +
      'grip<small>space bar</small></button></div>';
    document.getElementById("stage").after(controls);
  },

  start() {
    if (this.started) return;
    this.started = true;
    this.build();
    document.documentElement.classList.add("touch");
    const controls = document.getElementById("touch");
    for (const type of ["pointerdown", "pointermove", "pointerup", "pointercancel"]) {
      controls.addEventListener(type, (event) => this.update(event));
    }
    // A mouse press would otherwise take the focus, and the keys, from the picture.
    controls.addEventListener("mousedown", (event) => event.preventDefault());
    for (const type of ["contextmenu", "touchstart"]) {
      controls.addEventListener(type, (event) => event.preventDefault(), { passive: false });
    }
    QuenkPads.sources.push(() => this.read());
    Quenk.layout();
  },
};

if (QuenkTouch.wanted()) {
  QuenkTouch.start();
} else {
  // A touch screen used after the page loaded (a laptop's, or a tablet's
  // keyboard taken off): the controls from its first touch.
  const firstTouch = (event) => {
    if (event.pointerType !== "touch") return;
    window.removeEventListener("pointerdown", firstTouch, true);
    QuenkTouch.start();
  };
  window.addEventListener("pointerdown", firstTouch, true);
}

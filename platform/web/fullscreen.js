// In full screen the picture alone fills the screen (fullscreen.css), and
// where the browser offers the Keyboard Lock API, Escape stays the game's
// (the quit dialog) instead of leaving full screen: the browser then leaves
// on a held Escape, which a note says for a moment.
const QuenkFullScreen = {
  kNoteMs: 4000,
  timer: 0,

  note(text) {
    const note = document.getElementById("full-screen-note");
    note.textContent = text;
    note.style.display = "block";
    clearTimeout(this.timer);
    this.timer = setTimeout(() => { note.style.display = "none"; }, this.kNoteMs);
  },

  changed() {
    const keyboard = navigator.keyboard;
    if (!document.fullscreenElement) {
      if (keyboard && keyboard.unlock) keyboard.unlock();
      return;
    }
    if (!keyboard || !keyboard.lock) {
      this.note("Esc or Alt+Enter leaves full screen");
      return;
    }
    keyboard.lock(["Escape"])
      .then(() => this.note("Hold Esc (or press Alt+Enter) to leave full screen"))
      .catch(() => this.note("Esc or Alt+Enter leaves full screen"));
  },
};

{
  const note = document.createElement("div");
  note.id = "full-screen-note";
  document.body.append(note);
  document.addEventListener("fullscreenchange", () => QuenkFullScreen.changed());
}

// In full screen the picture alone fills the screen (fullscreen.css), and
// where the browser offers the Keyboard Lock API, Escape stays the game's
// (the quit dialog; on the title it ends the game) instead of leaving full
// screen, so the note says only Alt+Enter leaves. When the game ends the page
// leaves full screen itself, as the desktop's window closes.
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
      .then(() => this.note("Alt+Enter leaves full screen (Esc is the game's)"))
      .catch(() => this.note("Esc or Alt+Enter leaves full screen"));
  },
};

{
  const note = document.createElement("div");
  note.id = "full-screen-note";
  document.body.append(note);
  document.addEventListener("fullscreenchange", () => QuenkFullScreen.changed());
}

{
  const plainEnded = Quenk.ended.bind(Quenk);
  Quenk.ended = (status) => {
    plainEnded(status);
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  };
}

// Recordings on the page: the last game's recording kept in the page's
// storage and offered as a download, and a recording opened (file picker,
// drag and drop, or a link "index.html?replay=<url>") and watched in the
// canvas. The game records itself (programs/web/last_game.cpp); this file
// only carries bytes to and from it.
//
// For other scripts of the page (the score server's submit form):
//   Quenk.lastRecording()  a Promise of the last game's recording, or of null
//                          when none is kept:
//                            { bytes: Uint8Array,  the recording file
//                              day: "YYYY-MM-DD" for a daily challenge, else "",
//                              score: number }     the score the game ended with
//   window "quenk-game-ended"  an event (CustomEvent) sent when a game has ended
//                          and its recording is kept; event.detail is
//                          { day, score } as above.
//   window "quenk-replay-ended"  sent when a watched recording has ended;
//                          event.detail is { whole, endedByViewer, reason, score,
//                          stage, ticks, day }.
"use strict";

window.Quenk = Quenk;

const QuenkRecordings = {
  kStore: "/quenk",               // the game's stored directory (file_store.h)
  kRecording: "last-game.qrec",   // the last game's recording
  kNote: "last-game.txt",         // its score and day, a line each
  kWatchFile: "/watch.qrec",      // a recording to watch, outside the store
  kWatchKey: "quenk-watch",       // an opened file, across the page's reload
  kSpeedHint: "replay: space holds, F goes faster, Escape ends",

  storeLoaded: false,  // the game has loaded the stored directory

  // A stored file's bytes, or null: from the game's file system once the
  // game has loaded the stored directory, else from IndexedDB.
  readStored(name) {
    if (this.storeLoaded) {
      try {
        return Promise.resolve(Module.FS.readFile(this.kStore + "/" + name));
      } catch (error) {
        return Promise.resolve(null);
      }
    }
    return new Promise((resolve) => {
      let open;
      try {
        open = indexedDB.open(this.kStore);
      } catch (error) {
        resolve(null);
        return;
      }
      open.onerror = () => resolve(null);
      open.onsuccess = () => {
        const db = open.result;
        if (!db.objectStoreNames.contains("FILE_DATA")) {
          db.close();
          resolve(null);
          return;
        }
        const get = db.transaction("FILE_DATA").objectStore("FILE_DATA")
          .get(this.kStore + "/" + name);
        get.onsuccess = () => {
          db.close();
          const contents = get.result && get.result.contents;
          resolve(contents ? new Uint8Array(contents) : null);
        };
        get.onerror = () => {
          db.close();
          resolve(null);
        };
      };
    });
  },

  // The note's lines: the score, then the day ("" for the ordinary game).
  readNote(bytes) {
    const lines = new TextDecoder().decode(bytes).split("\r\n");
    const score = Number(lines[0]);
    const day = lines[1] || "";
    if (lines[0] === "" || !Number.isInteger(score) || !/^(\d{4}-\d{2}-\d{2})?$/.test(day)) {
      return null;
    }
    return { score, day };
  },

  async lastRecording() {
    const [bytes, note] = await Promise.all([this.readStored(this.kRecording),
                                             this.readStored(this.kNote)]);
    const read = note && this.readNote(note);
    if (!bytes || !bytes.length || !read) return null;
    return { bytes, day: read.day, score: read.score };
  },

  fileName(recording) {
    const day = recording.day ? "daily-" + recording.day + "-" : "";
    return "quenk-" + day + recording.score + ".qrec";
  },

  async download() {
    const recording = await this.lastRecording();
    if (!recording) return;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([recording.bytes],
                                             { type: "application/octet-stream" }));
    link.download = this.fileName(recording);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  },

  async showDownload() {
    document.getElementById("download-game").disabled = !(await this.lastRecording());
  },

  // Called by the game (platform/web/page_recordings.cpp) once a game's
  // recording is kept.
  gameRecorded(day, score) {
    document.getElementById("download-game").disabled = false;
    window.dispatchEvent(new CustomEvent("quenk-game-ended", { detail: { day, score } }));
  },

  // A note under the canvas's bar, for what the page says about recordings.
  say(text) {
    document.getElementById("recording-note").textContent = text;
  },

  // Opening a file reloads the page to watch it, as a game cannot start
  // twice in one page; the bytes wait in the tab's session storage.
  watchBytes(bytes) {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    try {
      sessionStorage.setItem(this.kWatchKey, btoa(binary));
    } catch (error) {
      this.say("The recording could not be opened: it is too large for this page.");
      return;
    }
    location.assign(location.pathname + "?watch");
  },

  async watchFile(file) {
    if (!file) return;
    try {
      this.watchBytes(new Uint8Array(await file.arrayBuffer()));
    } catch (error) {
      this.say("The recording could not be read: " + error.message);
    }
  },

  // The bytes opened before the reload, or null.
  openedBytes() {
    const text = sessionStorage.getItem(this.kWatchKey);
    if (text === null) return null;
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  },

  // The program is not started: the page says why instead, and offers the
  // game besides trying the same recording again.
  cannotWatch(text) {
    document.getElementById("ended-text").textContent = text;
    document.getElementById("again").textContent = "Try again";
    this.offerGame();
    document.getElementById("ended").style.display = "flex";
  },

  // The ordinary game, offered once a watched recording has ended or failed.
  offerGame() {
    if (document.getElementById("play-game")) return;
    const play = document.createElement("button");
    play.id = "play-game";
    play.textContent = "Play";
    play.addEventListener("click", () => location.assign(location.pathname));
    document.getElementById("ended").appendChild(play);
  },

  // Before the program starts: the bytes to watch put where it reads them.
  startWatching(source) {
    Quenk.watching = true;
    this.say(this.kSpeedHint);
    Module.arguments = ["--replay", this.kWatchFile];
    // Heard at once (a failure is not left unhandled until the program
    // loads); the program waits for the bytes, and never starts without.
    const bytes = source.catch((error) => {
      this.cannotWatch("The recording could not be opened: " + error.message);
      return null;
    });
    Module.preRun = [].concat(Module.preRun || [], () => {
      Module.addRunDependency("quenk-watch");
      bytes.then((bytes) => {
        if (!bytes) return;
        Module.FS.writeFile(this.kWatchFile, bytes);
        Module.removeRunDependency("quenk-watch");
      });
    });
  },

  fetchBytes(url) {
    return fetch(url).then((response) => {
      if (!response.ok) throw new Error(url + ": " + response.status + " " + response.statusText);
      return response.arrayBuffer();
    }).then((buffer) => new Uint8Array(buffer));
  },

  // Called by the game as a recording it has read starts: the page and its
  // title say what is watched, as the desktop's window title does.
  replayStarted(day) {
    const what = day ? "replay of the daily challenge " + day : "replay";
    document.title = "Quenk: " + what;
    this.say(what + ": space holds, F goes faster, Escape ends");
  },

  // Called by the game when a watched recording has ended. A whole one
  // keeps its last screen until a key, as on the desktop.
  replayEnded(result) {
    this.replayResult = result;
    this.say(this.replayText(result) + (result.whole ? " Press a key." : ""));
    window.dispatchEvent(new CustomEvent("quenk-replay-ended", { detail: result }));
  },

  // What the page says when a watched recording has ended.
  replayText(result) {
    const day = result.day ? " (the daily challenge of " + result.day + ")" : "";
    const reached = "score " + result.score + ", stage " + result.stage + ", " + result.ticks +
                    " ticks";
    if (result.whole) return "The recording" + day + " has ended: " + reached + ".";
    if (result.endedByViewer) return "The recording" + day + " was ended early: " + reached + ".";
    return "The recording" + day + " stopped: " + result.reason + " (" + reached + ").";
  },

  addControls() {
    const bar = document.getElementById("bar");
    const note = document.createElement("span");
    note.id = "recording-note";
    const download = document.createElement("button");
    download.id = "download-game";
    download.textContent = "download last game";
    download.title = "The recording of the last game played on this page";
    download.disabled = true;
    download.addEventListener("click", () => this.download());
    const picker = document.createElement("input");
    picker.id = "open-recording-file";
    picker.type = "file";
    picker.accept = ".qrec,application/octet-stream";
    picker.hidden = true;
    picker.addEventListener("change", () => this.watchFile(picker.files[0]));
    const open = document.createElement("button");
    open.id = "open-recording";
    open.textContent = "watch a recording";
    open.title = "Open a recording to watch (or drop one on the page)";
    open.addEventListener("click", () => picker.click());
    bar.prepend(note);
    bar.insertBefore(download, document.getElementById("full-screen"));
    bar.insertBefore(open, document.getElementById("full-screen"));
    bar.appendChild(picker);
  },
};

Object.assign(Quenk, {
  watching: false,
  lastRecording: () => QuenkRecordings.lastRecording(),
  gameRecorded: (day, score) => QuenkRecordings.gameRecorded(day, score),
  replayStarted: (day) => QuenkRecordings.replayStarted(day),
  replayEnded: (result) => QuenkRecordings.replayEnded(result),
});

QuenkRecordings.addControls();
QuenkRecordings.showDownload();

// A link to a recording, or a file opened before the reload: the program
// starts to watch it instead of playing.
{
  const parameters = new URLSearchParams(location.search);
  if (parameters.has("replay")) {
    QuenkRecordings.startWatching(QuenkRecordings.fetchBytes(parameters.get("replay")));
  } else if (parameters.has("watch")) {
    const bytes = QuenkRecordings.openedBytes();
    QuenkRecordings.startWatching(bytes ? Promise.resolve(bytes)
                                        : Promise.reject(new Error("nothing was opened")));
  }
}

// The game starts once it has loaded the stored directory (file_store.h).
{
  const plainStarted = Quenk.started.bind(Quenk);
  Quenk.started = () => {
    QuenkRecordings.storeLoaded = true;
    plainStarted();
  };
}

// After a recording was watched, the overlay says how it ended and offers
// to play.
{
  const plainEnded = Quenk.ended.bind(Quenk);
  Quenk.ended = (status) => {
    plainEnded(status);
    const result = QuenkRecordings.replayResult;
    if (!Quenk.watching || !result) return;
    document.getElementById("ended-text").textContent = QuenkRecordings.replayText(result);
    document.getElementById("again").textContent = "Watch again";
    QuenkRecordings.offerGame();
  };
}

window.addEventListener("dragover", (event) => {
  if (!event.dataTransfer || !event.dataTransfer.types.includes("Files")) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = "copy";
});
window.addEventListener("drop", (event) => {
  if (!event.dataTransfer || !event.dataTransfer.files.length) return;
  event.preventDefault();
  QuenkRecordings.watchFile(event.dataTransfer.files[0]);
});

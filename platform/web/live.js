// A live game watched in the page: "index.html?live=ID" follows the game ID
// that the score server serving this page is being sent, from its server-
// sent events (GET api/live/ID/events). The events are kept here in order
// and the game takes them one by one (platform/web/page_live.cpp), waiting
// while none has come. A dropped connection is taken up again by the
// browser (Last-Event-ID); a chunk or header seen twice is kept once.
"use strict";

const QuenkLive = {
  kHeader: 1, kChunk: 2, kEnd: 3, kClosed: 4,
  events: [],      // { kind, bytes } not yet taken by the game
  chunks: 0,       // of those, chunks
  nextChunk: 0,    // the number of the chunk expected next
  hasHeader: false,
  over: false,

  push(kind, bytes) {
    if (this.over) return;
    this.events.push({ kind, bytes });
    if (kind === this.kChunk) this.chunks += 1;
    if (kind === this.kEnd || kind === this.kClosed) this.over = true;
  },

  base64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return bytes;
  },

  follow(id) {
    const source = new EventSource("api/live/" + encodeURIComponent(id) + "/events");
    const stop = (reason) => {
      source.close();
      this.push(this.kClosed, new TextEncoder().encode(reason));
    };
    source.addEventListener("header", (event) => {
      if (this.hasHeader) return;
      this.hasHeader = true;
      this.push(this.kHeader, this.base64(event.data));
    });
    source.addEventListener("chunk", (event) => {
      if (event.lastEventId !== String(this.nextChunk)) return;  // one seen before
      this.nextChunk += 1;
      this.push(this.kChunk, this.base64(event.data));
    });
    source.addEventListener("end", (event) => {
      source.close();
      this.push(this.kEnd, this.base64(event.data));
    });
    source.addEventListener("closed", (event) => stop("the game was closed: " + event.data));
    // The browser tries again by itself after a drop; a refusal is final.
    source.addEventListener("error", () => {
      if (source.readyState === EventSource.CLOSED) stop("the live game cannot be reached");
    });
  },

  // For the game (page_live.cpp): the next event's kind (0: none yet) and
  // size, then its bytes, taken.
  nextKind() {
    return this.events.length ? this.events[0].kind : 0;
  },
  nextSize() {
    return this.events[0].bytes.length;
  },
  take() {
    const event = this.events.shift();
    if (event.kind === this.kChunk) this.chunks -= 1;
    return event.bytes;
  },
  chunksWaiting() {
    return this.chunks;
  },

  // The game being played hands over each piece of its stream (kind, bytes);
  // `sender`, when a script of the page sets it (the score server's panel,
  // while "stream live" is on), sends them on.
  sender: null,
  fromGame(kind, bytes) {
    if (this.sender) this.sender(kind, bytes);
  },
};

(() => {
  const id = new URLSearchParams(location.search).get("live");
  if (!id) return;
  Quenk.watching = true;
  Module.arguments = ["--live"];
  document.title = "Quenk: live game";
  QuenkLive.follow(id);
})();

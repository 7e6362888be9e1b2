// The offer to submit a finished game, added to the web version's page when
// quenk-server serves it: a name typed here, the last game's recording sent
// to /api/runs, and the rank it reached. The game's own screens are left as
// they are; the panel sits in the page's bar below the picture.
// The first run under a name claims it and its answer holds the name's
// secret: the panel keeps the player line ("SECRET NAME") in localStorage
// under quenk.player, sends the secret with each run, shows the line to copy
// and takes one pasted from another machine.
"use strict";

(() => {
  // The page's object (a global `const`, so maybe not a property of window).
  const game = () => (typeof Quenk === "undefined" ? null : Quenk);

  // The last finished game as the page keeps it ({ bytes, day, score }), or
  // null: the page's Quenk.lastRecording() (platform/web/recordings.js).
  async function lastRecording() {
    const quenk = game();
    if (!quenk || typeof quenk.lastRecording !== "function") return null;
    try {
      const recording = await quenk.lastRecording();
      return recording && recording.bytes && recording.bytes.length ? recording : null;
    } catch (error) {
      return null;
    }
  }

  // Two readings of the same kept game are equal bytes, not the same array.
  function identity(bytes) {
    let hash = 0x811c9dc5;
    for (const byte of bytes) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
    return `${bytes.length}:${hash}`;
  }

  function element(tag, properties = {}) {
    return Object.assign(document.createElement(tag), properties);
  }

  const kPlayerKey = "quenk.player";
  const kPlayerLine = /^([A-Za-z0-9_-]{43}) (.+)$/;

  // Storage may be refused: the name is then typed each time, and a claimed
  // name's secret lasts as long as the page.
  const storage = {
    get(key) {
      try { return localStorage.getItem(key); } catch (error) { return null; }
    },
    set(key, value) {
      try { localStorage.setItem(key, value); } catch (error) { /* as above */ }
    },
  };

  const panel = element("form", { id: "quenk-submit" });
  const label = element("label", { textContent: "Submit the last game as " });
  const name = element("input", { id: "quenk-submit-name", maxLength: 24, required: true,
                                  autocomplete: "nickname", placeholder: "your name" });
  const send = element("button", { type: "submit", textContent: "submit" });
  const result = element("span", { id: "quenk-submit-result", role: "status" });
  // The player line in a dialog of its own, over the page: the bar below
  // the picture has room for one row. Inputs rather than buttons, so that
  // the form's one <button> stays its submit button.
  const open = element("input", { type: "button", value: "player line", id: "quenk-player-open" });
  const player = element("dialog", { id: "quenk-player" });
  const lineShown = element("input", { id: "quenk-player-line", readOnly: true, size: 50,
                                       placeholder: "none yet: your first run claims its name" });
  const linePasted = element("input", { id: "quenk-player-paste", size: 50,
                                        placeholder: "a line copied from another machine" });
  const keep = element("input", { type: "button", value: "keep", id: "quenk-player-keep" });
  const close = element("input", { type: "button", value: "close", id: "quenk-player-close" });
  const lineResult = element("span", { id: "quenk-player-result", role: "status" });
  const row = (...parts) => { const p = element("p"); p.append(...parts); return p; };
  player.append(row("Your player line, to copy to another machine (keep it to yourself):"),
                row(lineShown), row("Or paste the line from another machine:"),
                row(linePasted, " ", keep, " ", lineResult), row(close));
  Object.assign(player.style, { background: "#000", color: "#aaa", border: "1px solid #aaa" });
  open.addEventListener("click", () => player.showModal());
  close.addEventListener("click", () => player.close());
  label.appendChild(name);
  panel.append(label, " ", send, " ", open, " ", result, player);
  Object.assign(panel.style, { marginRight: "auto", display: "none", gap: "6px",
                               alignItems: "center" });
  const bar = document.getElementById("bar") || document.body;
  bar.prepend(panel);

  let line = null;  // the player line kept: { secret, name }

  function keepLine(text) {
    const match = kPlayerLine.exec(text.trim());
    if (!match) return false;
    // A line replaced (a second name claimed) is kept aside, not lost.
    if (line && line.secret !== match[1]) {
      const earlier = storage.get(`${kPlayerKey}.earlier`);
      storage.set(`${kPlayerKey}.earlier`,
                  `${earlier ? `${earlier}\n` : ""}${line.secret} ${line.name}`);
    }
    line = { secret: match[1], name: match[2] };
    storage.set(kPlayerKey, `${line.secret} ${line.name}`);
    lineShown.value = `${line.secret} ${line.name}`;
    name.value = line.name;
    return true;
  }

  if (!keepLine(storage.get(kPlayerKey) || "")) name.value = storage.get("quenk-player-name") || "";

  keep.addEventListener("click", () => {
    lineResult.textContent = keepLine(linePasted.value) ? "kept" : "that is not a player line";
    if (line) linePasted.value = "";
  });

  // Keys typed into the panel belong to it, not to the game.
  for (const method of ["keyDown", "keyUp"]) {
    const quenk = game();
    if (!quenk || typeof quenk[method] !== "function") continue;
    const original = quenk[method].bind(quenk);
    quenk[method] = (event) => { if (!panel.contains(event.target)) original(event); };
  }

  let offered = null;  // the game the panel offers: { bytes, day, score, id }
  let sentId = null;   // the identity of the last one taken

  function showLink(run) {
    const table = run.day ? `daily table of ${run.day}` : "all-time table";
    result.replaceChildren(`Rank ${run.rank} on the ${table}, score ${run.score}. `);
    const query = new URLSearchParams({ day: run.day, run: run.id });
    result.appendChild(element("a", { href: `/scores/?${query}`, textContent: "see the table",
                                      target: "_blank" }));
  }

  panel.addEventListener("submit", async (event) => {
    event.preventDefault();
    if (!offered || offered.id === sentId) return;
    const sending = offered;
    send.disabled = true;
    result.textContent = "checking the game…";
    try {
      const headers = { "Content-Type": "application/octet-stream" };
      if (line) headers["X-Quenk-Secret"] = line.secret;
      const response = await fetch(`/api/runs?name=${encodeURIComponent(name.value)}`, {
        method: "POST", body: sending.bytes, headers,
      });
      const body = await response.json();
      if (!response.ok) throw new Error(body.error || `status ${response.status}`);
      sentId = sending.id;
      storage.set("quenk-player-name", name.value);
      showLink(body);
      if (body.secret) {
        keepLine(`${body.secret} ${name.value}`);
        result.append(" The name is yours now: its secret is in your player line.");
      }
    } catch (error) {
      result.textContent = `Not submitted: ${error.message}`;
    } finally {
      send.disabled = offered.id === sentId;
    }
  });

  async function offerLastGame() {
    const recording = await lastRecording();
    if (!recording) return;
    const id = identity(recording.bytes);
    if (offered && offered.id === id) return;
    offered = { ...recording, id };
    const what = recording.day ? `the daily challenge of ${recording.day}` : "the last game";
    label.firstChild.textContent = `Submit ${what} (score ${recording.score}) as `;
    panel.style.display = "flex";
    send.disabled = id === sentId;
    result.textContent = "";
  }

  window.addEventListener("quenk-game-ended", offerLastGame);
  offerLastGame();

  // "stream live" (off until switched on): each game started while it is on
  // is sent to /api/live as it is played (its pieces come from the game
  // through the page's QuenkLive, platform/web/live.js), for others to watch
  // at /?live=ID; its end is answered as a submission is. One piece at a
  // time, in order; a dropped connection is taken up again where the server
  // says it stands. The game never waits for any of it.
  const live = element("span", { id: "quenk-live" });
  const liveSwitch = element("input", { type: "checkbox", id: "quenk-live-switch" });
  const liveLabel = element("label", { textContent: " stream live" });
  liveLabel.prepend(liveSwitch);
  const liveNote = element("span", { id: "quenk-live-result", role: "status" });
  live.append(liveLabel, " ", liveNote, " ",
              element("a", { href: "/live/", textContent: "live games", target: "_blank" }));
  Object.assign(live.style, { display: "flex", gap: "6px", alignItems: "center" });
  bar.prepend(live);
  // The name is typed in the panel, shown from the switch on.
  liveSwitch.addEventListener("change", () => {
    if (liveSwitch.checked) panel.style.display = "flex";
  });

  const kRetryMs = 500, kGiveUpMs = 60000;
  const pieces = [];  // { game, kind, bytes } not yet sent
  let streamed = null;  // the game being sent: { name, id, key, seq, dead }
  let sending = false;

  // A request made again while no answer comes, for up to a minute.
  async function persist(request) {
    const start = Date.now();
    for (let wait = kRetryMs; ; wait = Math.min(wait * 2, 4000)) {
      try {
        return await request();
      } catch (error) {
        if (Date.now() - start + wait > kGiveUpMs) throw new Error("the server cannot be reached");
        await new Promise((resolve) => setTimeout(resolve, wait));
      }
    }
  }

  async function answerOf(response) {
    const body = await response.json().catch(() => ({}));
    if (!response.ok) throw new Error(body.error || `status ${response.status}`);
    return body;
  }

  async function sendPiece({ game, kind, bytes }) {
    const headers = { "Content-Type": "application/octet-stream" };
    if (kind === QuenkLive.kHeader) {
      if (line && line.name === game.name) headers["X-Quenk-Secret"] = line.secret;
      const body = await answerOf(await persist(() => fetch(
        `/api/live?name=${encodeURIComponent(game.name)}`, { method: "POST", body: bytes, headers })));
      Object.assign(game, { id: body.id, key: body.key });
      liveNote.replaceChildren("Streaming: ", element("a", {
        href: `/?live=${encodeURIComponent(game.id)}`, textContent: "watch", target: "_blank" }));
      return;
    }
    headers["X-Quenk-Stream-Key"] = game.key;
    const at = `/api/live/${encodeURIComponent(game.id)}`;
    if (kind === QuenkLive.kEnd) {
      const run = await answerOf(await persist(() => fetch(`${at}/end`, {
        method: "POST", body: bytes, headers })));
      liveNote.textContent = `Streamed game: rank ${run.rank}, score ${run.score}.`;
      if (run.secret) keepLine(`${run.secret} ${game.name}`);
      return;
    }
    const seq = game.seq++;
    const response = await persist(async () => {
      try {
        return await fetch(`${at}/chunks?seq=${seq}`, { method: "POST", body: bytes, headers });
      } catch (error) {
        // The chunk may have arrived before the connection dropped.
        const state = await (await fetch(at, { cache: "no-store" })).json();
        if (state.next > seq) return new Response(JSON.stringify(state), { status: 200 });
        throw error;
      }
    });
    const body = await response.json().catch(() => ({}));
    if (response.status === 409 && body.next > seq) return;
    if (!response.ok) throw new Error(body.error || `status ${response.status}`);
  }

  async function sendPieces() {
    if (sending) return;
    sending = true;
    while (pieces.length) {
      const piece = pieces.shift();
      if (piece.game.dead) continue;
      try {
        await sendPiece(piece);
      } catch (error) {
        piece.game.dead = true;
        liveNote.textContent = `Live stream stopped: ${error.message}`;
      }
    }
    sending = false;
  }

  if (typeof QuenkLive !== "undefined") {
    QuenkLive.sender = (kind, bytes) => {
      if (kind === QuenkLive.kHeader) {
        streamed = null;
        if (!liveSwitch.checked) return;
        if (!name.value) {
          liveNote.textContent = "Type a name to stream under.";
          return;
        }
        streamed = { name: name.value, id: null, key: null, seq: 0, dead: false };
      }
      if (!streamed) return;
      pieces.push({ game: streamed, kind, bytes });
      sendPieces();
    };
  }
})();

// The offer to submit a finished game, added to the web version's page when
// quenk-server serves it: a name typed here, the last game's recording sent
// to /api/runs, and the rank it reached. The game's own screens are left as
// they are; the panel sits in the page's bar below the picture.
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

  const panel = element("form", { id: "quenk-submit" });
  const label = element("label", { textContent: "Submit the last game as " });
  const name = element("input", { id: "quenk-submit-name", maxLength: 24, required: true,
                                  autocomplete: "nickname", placeholder: "your name" });
  const send = element("button", { type: "submit", textContent: "submit" });
  const result = element("span", { id: "quenk-submit-result", role: "status" });
  label.appendChild(name);
  panel.append(label, " ", send, " ", result);
  Object.assign(panel.style, { marginRight: "auto", display: "none", gap: "6px",
                               alignItems: "center" });
  const bar = document.getElementById("bar") || document.body;
  bar.prepend(panel);
  try {
    name.value = localStorage.getItem("quenk-player-name") || "";
  } catch (error) {
    // storage may be refused; the name is then typed each time
  }

  // Keys typed into the name belong to the name, not to the game.
  for (const method of ["keyDown", "keyUp"]) {
    const quenk = game();
    if (!quenk || typeof quenk[method] !== "function") continue;
    const original = quenk[method].bind(quenk);
    quenk[method] = (event) => { if (event.target !== name) original(event); };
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
      const response = await fetch(`/api/runs?name=${encodeURIComponent(name.value)}`, {
        method: "POST", body: sending.bytes,
        headers: { "Content-Type": "application/octet-stream" },
      });
      const body = await response.json();
      if (!response.ok) throw new Error(body.error || `status ${response.status}`);
      sentId = sending.id;
      try {
        localStorage.setItem("quenk-player-name", name.value);
      } catch (error) {
        // as above
      }
      showLink(body);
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
})();

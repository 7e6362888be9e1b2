// The offer to submit a finished game, added to the web version's page when
// quenk-server serves it: a name typed here, the last game's recording sent
// to /api/runs, and the rank it reached. The game's own screens are left as
// they are; the panel sits in the page's bar below the picture.
"use strict";

(() => {
  const kPollMs = 500;

  // The page's object (a global `const`, so not a property of window).
  const game = () => (typeof Quenk === "undefined" ? null : Quenk);

  // The last finished game's recording as the page keeps it (bytes), or null.
  function lastRecording() {
    const quenk = game();
    if (!quenk) return null;
    const recording = typeof quenk.lastRecording === "function" ? quenk.lastRecording()
                                                                : quenk.lastRecording;
    return recording || null;
  }

  function element(tag, properties = {}) {
    return Object.assign(document.createElement(tag), properties);
  }

  const panel = element("form", { id: "quenk-submit" });
  const label = element("label", { textContent: "Submit this game's score as " });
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

  let offered = null;  // the recording the panel offers
  let sent = null;     // the last one sent

  function showLink(run) {
    const table = run.day ? `daily table of ${run.day}` : "all-time table";
    result.replaceChildren(`Rank ${run.rank} on the ${table}, score ${run.score}. `);
    const query = new URLSearchParams({ day: run.day, run: run.id });
    result.appendChild(element("a", { href: `/scores/?${query}`, textContent: "see the table",
                                      target: "_blank" }));
  }

  panel.addEventListener("submit", async (event) => {
    event.preventDefault();
    if (!offered || offered === sent) return;
    const recording = offered;
    send.disabled = true;
    result.textContent = "checking the game…";
    try {
      const response = await fetch(`/api/runs?name=${encodeURIComponent(name.value)}`, {
        method: "POST", body: recording, headers: { "Content-Type": "application/octet-stream" },
      });
      const body = await response.json();
      if (!response.ok) throw new Error(body.error || `status ${response.status}`);
      sent = recording;
      try {
        localStorage.setItem("quenk-player-name", name.value);
      } catch (error) {
        // as above
      }
      showLink(body);
    } catch (error) {
      result.textContent = `Not submitted: ${error.message}`;
    } finally {
      send.disabled = offered === sent;
    }
  });

  setInterval(() => {
    const recording = lastRecording();
    if (!recording || recording === offered) return;
    offered = recording;
    panel.style.display = "flex";
    send.disabled = false;
    result.textContent = "";
  }, kPollMs);
})();

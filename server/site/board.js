// The leaderboard: today's daily table, past days and the all-time table,
// each name a link to its player's page (table.js), and to the game they are
// playing now, if any. Everything shown is set as text, never as markup.
"use strict";

const kRows = 50;

async function showBoard(day) {
  const status = document.getElementById("status");
  const title = document.getElementById("board-title");
  title.textContent = day ? `Daily challenge of ${day}` : "All time";
  const query = day ? `?day=${encodeURIComponent(day)}&limit=${kRows}` : `?limit=${kRows}`;
  const mine = new URLSearchParams(location.search).get("run");
  const body = document.querySelector("#board tbody");
  body.replaceChildren();
  try {
    const [board, playing] = await Promise.all([fetchJson(`/api/board${query}`), playingNow()]);
    for (const entry of board.entries) {
      const row = document.createElement("tr");
      if (entry.id === mine) row.className = "mine";
      cell(row, entry.rank);
      const name = cell(row, "");
      name.appendChild(playerLink(entry.name));
      if (playing.has(entry.name)) name.append(" ", liveLink(playing.get(entry.name)));
      cell(row, entry.score);
      cell(row, entry.stage);
      cell(row, "").appendChild(watchLink(entry.id));
      body.appendChild(row);
    }
    status.textContent = board.entries.length ? "" : "No scores yet.";
  } catch (error) {
    status.textContent = `The table cannot be read now (${error.message}).`;
  }
}

async function start() {
  const days = document.getElementById("days");
  let today = "";
  try {
    const known = await fetchJson("/api/days");
    today = known.today;
    for (const day of known.days) {
      const option = document.createElement("option");
      option.value = option.textContent = day;
      days.appendChild(option);
    }
  } catch (error) {
    document.getElementById("status").textContent = "The server cannot be reached.";
  }
  document.getElementById("show-today").addEventListener("click", () => showBoard(today));
  document.getElementById("show-all-time").addEventListener("click", () => showBoard(""));
  days.addEventListener("change", () => showBoard(days.value));
  const asked = new URLSearchParams(location.search).get("day");
  await showBoard(asked === null ? today : asked);
}

start();

// A player's own page, /players/NAME: their best run on the all-time table
// and on each daily table, and their last runs, each with its watch link.
"use strict";

function sentAt(seconds) {
  return `${new Date(seconds * 1000).toISOString().slice(0, 16).replace("T", " ")} UTC`;
}

function fill(id, runs, columns) {
  const body = document.querySelector(`#${id} tbody`);
  body.replaceChildren();
  for (const run of runs) {
    const row = document.createElement("tr");
    for (const text of columns(run)) cell(row, text);
    cell(row, "").appendChild(watchLink(run.id));
    body.appendChild(row);
  }
  if (!runs.length) {
    const row = document.createElement("tr");
    cell(row, "None yet.").colSpan = body.parentElement.tHead.rows[0].cells.length;
    body.appendChild(row);
  }
}

async function showPlayer() {
  const status = document.getElementById("status");
  let asked = "";
  try {
    asked = decodeURIComponent(location.pathname.slice("/players/".length));
  } catch (error) {
    status.textContent = "This address names no player.";
    return;
  }
  if (!asked) return;
  document.getElementById("player-search-name").value = asked;
  try {
    const response = await fetch(`/api/player?${new URLSearchParams({ name: asked })}`);
    if (response.status === 404) {
      status.textContent = "No player has this name.";
      return;
    }
    if (!response.ok) throw new Error(`status ${response.status}`);
    const player = await response.json();
    document.getElementById("player-name").textContent = player.name;
    document.title = `Quenk: ${player.name}`;
    fill("all-time", player.allTime ? [player.allTime] : [],
         (run) => [run.rank, run.score, run.stage, sentAt(run.submittedAt)]);
    fill("days", player.days, (run) => [run.day, run.rank, run.score, run.stage]);
    fill("last", player.last, (run) => [run.day || "all time", run.rank, run.score, run.stage,
                                        sentAt(run.submittedAt)]);
  } catch (error) {
    status.textContent = `The player's runs cannot be read now (${error.message}).`;
  }
}

showPlayer();

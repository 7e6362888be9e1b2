// What the leaderboard's pages share: table cells, the links to watch a run,
// a game being played and a player's page, and reading the API. Everything shown is set as
// text, never as markup.
"use strict";

function cell(row, text) {
  const td = document.createElement("td");
  td.textContent = String(text);
  row.appendChild(td);
  return td;
}

function watchLink(id) {
  const link = document.createElement("a");
  const recording = `/api/runs/${encodeURIComponent(id)}/recording`;
  link.href = `/?replay=${encodeURIComponent(recording)}`;
  link.className = "watch";
  link.textContent = "watch";
  return link;
}

function liveLink(id) {
  const link = document.createElement("a");
  link.href = `/?live=${encodeURIComponent(id)}`;
  link.className = "live";
  link.textContent = "playing now";
  return link;
}

// The games being played now, by their player's name; none when the server
// cannot say.
async function playingNow() {
  try {
    const live = await fetchJson("/api/live");
    return new Map(live.games.map((game) => [game.name, game.id]));
  } catch (error) {
    return new Map();
  }
}

function playerPath(name) {
  return `/players/${encodeURIComponent(name)}`;
}

function playerLink(name) {
  const link = document.createElement("a");
  link.href = playerPath(name);
  link.textContent = name;
  return link;
}

async function fetchJson(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return response.json();
}

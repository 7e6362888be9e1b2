// What the leaderboard's pages share: table cells, the links to watch a run
// and to a player's page, and reading the API. Everything shown is set as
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

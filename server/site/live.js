// The games being played on this server, from /api/live, refreshed every
// few seconds; each links to the game's viewer.
'use strict';

const kRefreshMs = 5000;

function Cell(row, text) {
  const cell = row.insertCell();
  cell.textContent = text;
  return cell;
}

async function ShowGames() {
  let games = [];
  try {
    const answer = await fetch('/api/live');
    if (answer.ok) games = (await answer.json()).games;
  } catch (error) {
    // The server is away for a moment: the next refresh tries again.
  }
  const body = document.querySelector('#live-games tbody');
  body.replaceChildren();
  for (const game of games) {
    const row = body.insertRow();
    Cell(row, game.name);
    Cell(row, game.day === '' ? 'all time' : game.day);
    Cell(row, String(game.stage));
    Cell(row, String(game.score));
    Cell(row, String(game.watchers));
    const link = document.createElement('a');
    link.href = '/?live=' + encodeURIComponent(game.id);
    link.textContent = 'watch';
    Cell(row, '').append(link);
  }
  document.getElementById('live-none').hidden = games.length > 0;
}

ShowGames();
setInterval(ShowGames, kRefreshMs);

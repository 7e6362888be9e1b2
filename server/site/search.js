// The search for players: names that start with what is typed (in any case),
// each a link to its page; Enter opens the page of the name typed.
"use strict";

(() => {
  const kNames = 10, kPauseMs = 200;
  const form = document.getElementById("player-search");
  if (!form) return;
  const input = document.getElementById("player-search-name");
  const results = document.getElementById("player-search-results");
  let timer = 0, asked = 0;

  async function search() {
    const prefix = input.value.trim();
    const mine = ++asked;
    if (!prefix) return results.replaceChildren();
    try {
      const query = new URLSearchParams({ prefix, limit: kNames });
      const found = await fetchJson(`/api/players?${query}`);
      if (mine !== asked) return;  // a later search answers instead
      results.replaceChildren(...found.names.map((name) => {
        const item = document.createElement("li");
        item.appendChild(playerLink(name));
        return item;
      }));
      if (!found.names.length) results.textContent = "No player's name starts so.";
    } catch (error) {
      if (mine === asked) results.textContent = "The names cannot be read now.";
    }
  }

  input.addEventListener("input", () => {
    clearTimeout(timer);
    timer = setTimeout(search, kPauseMs);
  });
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const name = input.value.trim();
    if (name) location.href = playerPath(name);
  });
})();

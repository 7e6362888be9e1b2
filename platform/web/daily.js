// The daily challenge on the page: "index.html?daily" plays the challenge of
// today's date in UTC, the same fields for every player that day. The page
// says so beside the canvas and in its title; the game's screens stay as
// they are. The day's best daily score is kept by the game in "daily.txt",
// beside "hiscore.txt" in the page's storage.
"use strict";

const QuenkDaily = {
  // "YYYY-MM-DD" of a moment, in UTC.
  utcDay(moment = new Date()) {
    return moment.toISOString().slice(0, 10);
  },

  // Before the program starts: it plays the challenge of `day`.
  start(day) {
    Quenk.dailyDay = day;
    Module.arguments = (Module.arguments || []).concat(["--daily", day]);
    const text = "daily challenge " + day;
    document.title = "Quenk: " + text;
    const label = document.createElement("span");
    label.id = "daily-day";
    label.textContent = text;
    label.style.marginRight = "8px";
    label.style.color = "#fff";
    document.getElementById("bar").prepend(label);
  },

  // The control: today's challenge, or back to the ordinary game from it.
  addControl(daily) {
    const control = document.createElement("button");
    control.id = "daily-challenge";
    control.textContent = daily ? "ordinary game" : "daily challenge";
    control.title = daily ? "Play the ordinary game" : "Play today's daily challenge (UTC)";
    control.addEventListener("click", () => {
      location.assign(location.pathname + (daily ? "" : "?daily"));
    });
    const bar = document.getElementById("bar");
    bar.insertBefore(control, document.getElementById("full-screen"));
  },
};

Quenk.dailyDay = "";
{
  const daily = new URLSearchParams(location.search).has("daily") && !Quenk.watching;
  if (daily) QuenkDaily.start(QuenkDaily.utcDay());
  QuenkDaily.addControl(daily);
}

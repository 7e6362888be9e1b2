// Where a score server serves this page, the server's own panel for
// submitting a finished game joins it: its script (/scores/submit.js) is
// loaded only once the server answers for itself, so the page's files stay
// as built, the service worker keeps them as they are, and the game plays
// offline whoever serves it.
"use strict";

(async () => {
  try {
    const health = await fetch("api/health", { cache: "no-store" });
    // Only a score server answers there, in JSON, well or not.
    if (!(health.headers.get("Content-Type") || "").startsWith("application/json")) return;
  } catch (error) {
    return;  // offline, or no server of scores: the game alone
  }
  const script = document.createElement("script");
  script.src = "scores/submit.js";
  document.body.appendChild(script);
})();

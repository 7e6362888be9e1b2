// After the first visit the game starts and plays with no network: the
// service worker (sw.js) keeps this version's files.
if ("serviceWorker" in navigator && location.protocol !== "file:") {
  navigator.serviceWorker.register("sw.js").catch(() => {});
}

// While the game only waits for a key (on its title, its instructions, or
// the quit dialog with nothing blinking) it sleeps until one comes, instead
// of waking every few milliseconds to find none. The page wakes it when a key
// is queued. To whatever waits for the game's next pause (Quenk.onPause, for
// the tests and measurements) the game is then at one: it is called at once,
// as it would have been by the next of the pauses slept through.
(() => {
  let onPause = Quenk.onPause;  // a hook set before this script ran
  let wake = null;      // ends the game's sleep
  let sleptMs = 0;      // the length of each pause slept through
  let padTimer = null;  // reads pads while asleep, where there are any
  const kPadLookMs = 10;

  const callWhileAsleep = () => {
    if (!wake || !onPause) return;
    // Each pause reads the pads; so does each slept through, so that a press
    // held across it wakes the game as it would have at the pause.
    if (Quenk.padsPresent && Quenk.padsPresent()) Quenk.readPads();
    const next = onPause;
    onPause = null;
    next(sleptMs);
  };

  Object.defineProperty(Quenk, "onPause", {
    get: () => onPause,
    set: (hook) => {
      onPause = hook;
      if (hook && wake) setTimeout(callWhileAsleep, 0);
    },
  });

  Object.assign(Quenk, {
    // The game sleeps until a key is queued; `ms`: the pause it would repeat.
    sleepUntilKey(ms) {
      sleptMs = ms;
      return new Promise((resolve) => {
        wake = resolve;
        setTimeout(callWhileAsleep, 0);
        Quenk.padsChanged();
      });
    },

    // Pads came, or the page began to look for them: while the game sleeps
    // they are read at its pace from now on.
    padsChanged() {
      if (wake && !padTimer && Quenk.padsPresent && Quenk.padsPresent()) {
        padTimer = setInterval(() => Quenk.readPads(), Math.max(sleptMs, kPadLookMs));
      }
    },

    keyQueued() {
      const resolve = wake;
      wake = null;
      clearInterval(padTimer);
      padTimer = null;
      if (resolve) resolve();
    },
  });
})();

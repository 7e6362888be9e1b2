// The beep through Web Audio. Browsers allow sound only after a key press or
// a click, so the context is made at the first one. It is suspended whenever
// no tone sounds: a running context keeps the browser's audio service busy
// even in silence.
Object.assign(Quenk, {
  audio: null,
  tonesSounding: 0,

  unlockAudio() {
    if (this.audio) return;
    try {
      this.audio = new AudioContext();
    } catch (error) {
      this.audio = null;
      return;
    }
    this.restAudio();
  },

  restAudio() {
    if (this.tonesSounding === 0) this.audio.suspend().catch(() => {});
  },

  // Scheduled at once (a suspended context's clock stands still), then heard
  // from the moment the context runs again.
  beep() {
    const audio = this.audio;
    if (!audio) return;
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.type = "square";
    tone.frequency.value = 1000;
    volume.gain.value = 0.1;
    tone.connect(volume).connect(audio.destination);
    tone.onended = () => {
      this.tonesSounding -= 1;
      this.restAudio();
    };
    this.tonesSounding += 1;
    tone.start();
    tone.stop(audio.currentTime + 0.25);
    audio.resume().catch(() => {});
  },
});

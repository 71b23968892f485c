// The sound decoder's side in the page (platform/audio/WebSoundDecoder.cpp): the browser's own
// decoder (an offline audio context at the mixer's rate, so it resamples too), its channels
// interleaved as stereo once it is done. Playing is SDL's Web Audio output's.

// SDL's Web Audio output, linked from its static library, calls two helpers of emscripten's that
// only emscripten's own SDL port would bring in.
DEFAULT_LIBRARY_FUNCS_TO_INCLUDE.push('$autoResumeAudioContext', '$dynCall');

mergeInto(LibraryManager.library, {
  $briskletSound: {
    jobs: {},  // by job: { state, samples (interleaved stereo), reason }
  },

  brisklet_sound_decode__deps: ['$briskletSound'],
  brisklet_sound_decode: function (job, bytes, length, sampleRate) {
    const j = { state: 0 };
    briskletSound.jobs[job] = j;
    const copy = HEAPU8.slice(bytes, bytes + length).buffer;
    let context;
    try {
      context = new OfflineAudioContext(2, 1, sampleRate);
    } catch (e) {
      j.state = 2;
      j.reason = String(e);
      return;
    }
    context.decodeAudioData(copy).then((buffer) => {
      const left = buffer.getChannelData(0);
      const right = buffer.numberOfChannels > 1 ? buffer.getChannelData(1) : left;
      const samples = new Float32Array(buffer.length * 2);
      for (let i = 0; i < buffer.length; ++i) {
        samples[2 * i] = left[i];
        samples[2 * i + 1] = right[i];
      }
      j.samples = samples;
      j.state = 1;
    }, (error) => {
      j.state = 2;
      j.reason = error ? error.message || String(error) : 'unknown format';
    });
  },

  brisklet_sound_state__deps: ['$briskletSound'],
  brisklet_sound_state: function (job, frames, reason) {
    const j = briskletSound.jobs[job];
    if (!j) {
      HEAP32[reason >> 2] = allocateUTF8('no such job');
      return 2;
    }
    if (j.state === 1) HEAPF64[frames >> 3] = j.samples.length / 2;
    if (j.state === 2) HEAP32[reason >> 2] = allocateUTF8(j.reason);
    return j.state;
  },

  brisklet_sound_take__deps: ['$briskletSound'],
  brisklet_sound_take: function (job, samples) {
    const j = briskletSound.jobs[job];
    if (j && j.samples) HEAPF32.set(j.samples, samples >> 2);
    delete briskletSound.jobs[job];
  },

  brisklet_sound_forget__deps: ['$briskletSound'],
  brisklet_sound_forget: function (job) {
    delete briskletSound.jobs[job];
  },
});

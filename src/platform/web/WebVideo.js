// The video server's side in the page (platform/video/WebVideoServer.cpp): one muted video element
// per player, playing a file of the program's file system through a blob address, and a canvas
// its frames are copied out of.

mergeInto(LibraryManager.library, {
  $briskletVideo: {
    players: {},  // by id: { element, url, state, duration, reason, frameTime, canvas }
    // Within this of the player's position, the element is left to play on by itself.
    driftSeconds: 0.25,
    close: function (id) {
      const p = this.players[id];
      if (!p) return;
      p.element.pause();
      p.element.removeAttribute('src');
      p.element.load();
      URL.revokeObjectURL(p.url);
      delete this.players[id];
    },
  },

  brisklet_video_open__deps: ['$briskletVideo'],
  brisklet_video_open: function (id, path) {
    briskletVideo.close(id);
    const p = { state: 0, duration: 0, reason: '', frameTime: -1, copied: -1 };
    briskletVideo.players[id] = p;
    let bytes;
    try {
      bytes = FS.readFile(UTF8ToString(path));
    } catch (e) {
      p.state = 2;
      p.reason = 'no such file';
      return;
    }
    p.url = URL.createObjectURL(new Blob([bytes], { type: 'video/mp4' }));
    const v = document.createElement('video');
    v.muted = true;
    v.playsInline = true;
    v.preload = 'auto';
    v.onloadeddata = () => {
      if (p.state !== 0) return;
      p.state = 1;
      p.duration = Math.round(v.duration * 1000);
    };
    v.onerror = () => {
      p.state = 2;
      p.reason = v.error ? 'the browser cannot play it (' + v.error.message + ')' : 'unreadable';
    };
    // Each new frame the element shows, by its media time.
    const watch = () => {
      if (!briskletVideo.players[id]) return;
      p.frameTime = v.currentTime;
      v.requestVideoFrameCallback(watch);
    };
    if (v.requestVideoFrameCallback) v.requestVideoFrameCallback(watch);
    v.onseeked = () => { p.frameTime = v.currentTime; };
    v.src = p.url;
    p.element = v;
  },

  brisklet_video_opened__deps: ['$briskletVideo'],
  brisklet_video_opened: function (id, duration, reason) {
    const p = briskletVideo.players[id];
    if (!p) {
      HEAP32[reason >> 2] = allocateUTF8('closed');
      return 2;
    }
    if (p.state === 1) HEAPF64[duration >> 3] = p.duration;
    if (p.state === 2) HEAP32[reason >> 2] = allocateUTF8(p.reason);
    return p.state;
  },

  brisklet_video_follow__deps: ['$briskletVideo'],
  brisklet_video_follow: function (id, playing, positionMs) {
    const p = briskletVideo.players[id];
    if (!p || p.state !== 1) return;
    const v = p.element;
    const at = positionMs / 1000;
    if (Math.abs(v.currentTime - at) > briskletVideo.driftSeconds && !v.seeking) v.currentTime = at;
    if (playing && v.paused && !v.ended) v.play().catch(() => {});
    if (!playing && !v.paused) v.pause();
  },

  brisklet_video_frame_size__deps: ['$briskletVideo'],
  brisklet_video_frame_size: function (id, size) {
    const p = briskletVideo.players[id];
    if (!p || p.state !== 1 || p.element.readyState < 2) return 0;
    HEAP32[size >> 2] = p.element.videoWidth;
    HEAP32[(size >> 2) + 1] = p.element.videoHeight;
    // Without frame callbacks every call copies.
    return p.frameTime < 0 || p.frameTime !== p.copied ? 1 : 0;
  },

  brisklet_video_copy_frame__deps: ['$briskletVideo'],
  brisklet_video_copy_frame: function (id, rgba) {
    const p = briskletVideo.players[id];
    const v = p.element;
    const w = v.videoWidth, h = v.videoHeight;
    if (!p.canvas || p.canvas.width !== w || p.canvas.height !== h) {
      p.canvas = new OffscreenCanvas(w, h);
      p.context = p.canvas.getContext('2d', { willReadFrequently: true });
    }
    p.context.drawImage(v, 0, 0, w, h);
    HEAPU8.set(p.context.getImageData(0, 0, w, h).data, rgba);
    p.copied = p.frameTime;
  },

  brisklet_video_any_opening__deps: ['$briskletVideo'],
  brisklet_video_any_opening: function () {
    const players = briskletVideo.players;
    return Object.keys(players).some((id) => players[id].state === 0) ? 1 : 0;
  },

  brisklet_video_close__deps: ['$briskletVideo'],
  brisklet_video_close: function (id) {
    briskletVideo.close(id);
  },
});

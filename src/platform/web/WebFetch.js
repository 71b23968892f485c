// The fetch service's side in the page (platform/fetch/WebFetchService.cpp): requests through
// the browser's fetch, their bodies kept here until the service takes them. One transfer per
// id; the service polls each once a frame, so nothing here calls back into the program.
//
// The body's pieces are kept here only until the service's next pump drains them into its own
// memory, so a large download is held once, not twice. A GET whose connection drops part-way
// through a successful body asks again from the byte it reached (Range), up to `resumeTries`
// times; a server that answers the range with the whole body (200) starts it over. Nothing for `stallMs` ends the transfer as stalled; no answer for
// `connectMs` as a connection failure.

mergeInto(LibraryManager.library, {
  $briskletFetch: {
    transfers: {},  // by id (the library's objects hold plain values only)
    // What the service reads of a transfer, in the order of WebFetchService's Poll.
    state: { running: 0, done: 1 },
    failure: { none: 0, refused: 1, connection: 2, stalled: 3, status: 4, tooLarge: 5 },

    start: function (t) {
      const controller = new AbortController();
      t.controller = controller;
      const headers = new Headers();
      t.headers.forEach((header) => headers.append(header[0], header[1]));
      if (t.received > 0) headers.set('Range', 'bytes=' + t.received + '-');
      let timer = setTimeout(() => this.abort(t, 'connection',
          'no answer from ' + t.origin + ' within ' + t.connectMs + ' ms'), t.connectMs);
      const stallTimer = () => {
        clearTimeout(timer);
        timer = setTimeout(() => this.abort(t, 'stalled',
            'nothing received for ' + t.stallMs + ' ms'), t.stallMs);
      };
      fetch(t.url, { method: t.method, headers, body: t.body, signal: controller.signal,
                     cache: 'no-store', credentials: 'same-origin' })
        .then((response) => {
          stallTimer();
          if (t.received > 0 && response.status !== 206) {
            t.chunks = [];  // the whole body again: start over
            t.received = 0;
            t.drained = 0;
          }
          t.status = response.status;
          t.statusText = response.statusText;
          const length = Number(response.headers.get('Content-Length'));
          if (response.headers.has('Content-Length') && Number.isFinite(length))
            t.announced = t.received + length;
          if (t.maxBytes >= 0 && t.announced > t.maxBytes) return this.tooLarge(t);
          const reader = response.body.getReader();
          const next = () => reader.read().then((part) => {
            if (t.state === this.state.done) return;
            if (part.done) {
              clearTimeout(timer);
              if (t.status >= 400)
                this.end(t, 'status',
                         'HTTP ' + t.status + (t.statusText ? ' ' + t.statusText : ''));
              else
                this.end(t, 'none', '');
              return;
            }
            stallTimer();
            t.chunks.push(part.value);
            t.received += part.value.length;
            if (t.maxBytes >= 0 && t.received > t.maxBytes) return this.tooLarge(t);
            return next();
          });
          return next();
        })
        .catch((error) => {
          clearTimeout(timer);
          if (t.state === this.state.done) return;  // aborted on purpose: already ended
          const resumable = t.method === 'GET' && t.received > 0 && t.status >= 200 &&
                            t.status < 300 && t.tries < t.resumeTries;
          if (resumable) {
            t.tries++;
            this.start(t);
            return;
          }
          this.end(t, 'connection', 'cannot reach ' + t.origin + ': ' + error.message);
        });
    },
    tooLarge: function (t) {
      this.abort(t, 'tooLarge', 'the body passed the limit of ' + t.maxBytes + ' bytes');
    },
    abort: function (t, failure, error) {
      if (t.state === this.state.done) return;
      this.end(t, failure, error);
      t.controller.abort();
    },
    end: function (t, failure, error) {
      if (t.state === this.state.done) return;
      t.state = this.state.done;
      t.failure = this.failure[failure];
      t.error = error;
      if (failure !== 'none' && failure !== 'status') t.chunks = [];
    },
  },

  brisklet_fetch_start__deps: ['$briskletFetch'],
  brisklet_fetch_start: function (id, method, url, headers, body, maxBytes, connectMs, stallMs,
                                  resumeTries) {
    const address = UTF8ToString(url);
    let origin = address;
    try { origin = new URL(address).host; } catch (e) {}
    const t = {
      method: UTF8ToString(method), url: address, origin,
      headers: JSON.parse(UTF8ToString(headers)), body: body ? UTF8ToString(body) : undefined,
      maxBytes, connectMs, stallMs, resumeTries, tries: 0,
      state: briskletFetch.state.running, status: 0, statusText: '', announced: -1, received: 0,
      chunks: [], drained: 0, failure: 0, error: '',
    };
    briskletFetch.transfers[id] = t;
    briskletFetch.start(t);
  },

  // Writes [state, status, received, announced, failure] as doubles at `out`.
  brisklet_fetch_poll__deps: ['$briskletFetch'],
  brisklet_fetch_poll: function (id, out) {
    const t = briskletFetch.transfers[id];
    const values = t ? [t.state, t.status, t.received, t.announced, t.failure]
                     : [briskletFetch.state.done, 0, 0, -1, briskletFetch.failure.connection];
    HEAPF64.set(values, out >> 3);
  },

  // The error text of an ended transfer, as a new C string the caller frees.
  brisklet_fetch_error__deps: ['$briskletFetch'],
  brisklet_fetch_error: function (id) {
    const t = briskletFetch.transfers[id];
    return allocateUTF8(t ? t.error : 'unknown transfer');
  },

  // Writes the pieces received since the last call at their place in the body at `into` (as
  // large as the received count said) and drops them; the body's length so far.
  brisklet_fetch_drain__deps: ['$briskletFetch'],
  brisklet_fetch_drain: function (id, into) {
    const t = briskletFetch.transfers[id];
    if (!t) return 0;
    t.chunks.forEach((chunk) => {
      HEAPU8.set(chunk, into + t.drained);
      t.drained += chunk.length;
    });
    t.chunks = [];
    return t.drained;
  },

  brisklet_fetch_forget__deps: ['$briskletFetch'],
  brisklet_fetch_forget: function (id) {
    delete briskletFetch.transfers[id];
  },

  brisklet_fetch_cancel__deps: ['$briskletFetch'],
  brisklet_fetch_cancel: function (id) {
    const t = briskletFetch.transfers[id];
    if (t) briskletFetch.abort(t, 'connection', 'cancelled');
    delete briskletFetch.transfers[id];
  },
});

// The storage server's side in the page (platform/storage/WebStorage.cpp): the data folder is an
// IndexedDB file system (IDBFS), mounted and read in by the page's start before the program
// runs (front/web/start.js), and written back when the program asks.

mergeInto(LibraryManager.library, {
  $briskletStorage: {
    writing: false,
    pieces: {},  // by writer: the pieces written so far
    again: false,
    error: null,
    writeBack: function () {
      this.writing = true;
      FS.syncfs(false, (error) => {
        this.writing = false;
        if (error) this.error = String(error);
        if (this.again) {
          this.again = false;
          this.writeBack();
        }
      });
    },
  },

  brisklet_storage_gather__deps: ['$briskletStorage'],
  brisklet_storage_gather: function (id, bytes, length) {
    const pieces = briskletStorage.pieces[id] || (briskletStorage.pieces[id] = []);
    pieces.push(HEAPU8.slice(bytes, bytes + length));
  },

  brisklet_storage_gathered__deps: ['$briskletStorage'],
  brisklet_storage_gathered: function (id, path) {
    const pieces = briskletStorage.pieces[id] || [];
    delete briskletStorage.pieces[id];
    const file = new Uint8Array(pieces.reduce((sum, p) => sum + p.length, 0));
    let at = 0;
    pieces.forEach((p) => {
      file.set(p, at);
      at += p.length;
    });
    try {
      FS.writeFile(UTF8ToString(path), file, { canOwn: true });  // the file system keeps it
      return 0;
    } catch (e) {
      return allocateUTF8(e.errno !== undefined ? 'error ' + e.errno : String(e));
    }
  },

  brisklet_storage_drop__deps: ['$briskletStorage'],
  brisklet_storage_drop: function (id) {
    delete briskletStorage.pieces[id];
  },

  brisklet_storage_write_back__deps: ['$briskletStorage'],
  brisklet_storage_write_back: function () {
    if (briskletStorage.writing) {
      briskletStorage.again = true;  // what changed meanwhile goes in the next one
      return;
    }
    briskletStorage.writeBack();
  },

  brisklet_storage_writing__deps: ['$briskletStorage'],
  brisklet_storage_writing: function () {
    return briskletStorage.writing ? 1 : 0;
  },

  brisklet_storage_error__deps: ['$briskletStorage'],
  brisklet_storage_error: function () {
    const error = briskletStorage.error;
    briskletStorage.error = null;
    return error ? allocateUTF8(error) : 0;
  },
});

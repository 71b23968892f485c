// The storage server's side in the page (platform/storage/WebStorage.cpp): the data folder is an
// IndexedDB file system (IDBFS), mounted and read in by the page's start before the program
// runs (front/web/start.js), and written back when the program asks.

mergeInto(LibraryManager.library, {
  $briskletStorage: {
    writing: false,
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

// Icons in the page (platform/render/WebIconFile.cpp): every SVG file of the icon folder is
// decoded as a picture once, before the window's first frame, so that the program can draw one
// at any size at once.

mergeInto(LibraryManager.library, {
  $briskletIcons: {
    pictures: {},  // path -> decoded image
    loaded: false,
    // Decodes the SVG files under `folder`; resolves when all are in (a broken one is left out).
    load: function (folder) {
      let names = [];
      try {
        names = FS.readdir(folder).filter((n) => n.endsWith('.svg'));
      } catch (e) {
        return Promise.resolve();
      }
      // A picture whose decoding fails (a busy browser may refuse one) is tried again.
      const decode = (path, tries) => {
        const url = URL.createObjectURL(new Blob([FS.readFile(path)], { type: 'image/svg+xml' }));
        const image = new Image();
        return new Promise((done, fail) => {
          image.onload = done;
          image.onerror = fail;
          image.src = url;
        }).then(() => { this.pictures[path] = image; },
                () => (tries > 1 ? decode(path, tries - 1) : undefined))
          .finally(() => URL.revokeObjectURL(url));
      };
      return Promise.all(names.map((name) => decode(folder + '/' + name, 3)));
    },
  },

  brisklet_icons_load__deps: ['$briskletIcons'],
  brisklet_icons_load: function (folder) {
    briskletIcons.load(UTF8ToString(folder)).then(() => { briskletIcons.loaded = true; });
  },

  brisklet_icons_loaded__deps: ['$briskletIcons'],
  brisklet_icons_loaded: function () {
    return briskletIcons.loaded ? 1 : 0;
  },

  brisklet_icon_draw__deps: ['$briskletIcons'],
  brisklet_icon_draw: function (path, size, out) {
    const image = briskletIcons.pictures[UTF8ToString(path)];
    if (!image) return allocateUTF8('not a picture the page could decode');
    const c = new OffscreenCanvas(size, size).getContext('2d');
    // The view box fitted and centred.
    const w = image.naturalWidth || size, h = image.naturalHeight || size;
    const scale = Math.min(size / w, size / h);
    c.drawImage(image, (size - w * scale) / 2, (size - h * scale) / 2, w * scale, h * scale);
    const rgba = c.getImageData(0, 0, size, size).data;
    for (let i = 0, n = size * size; i < n; ++i) HEAPU8[out + i] = rgba[i * 4 + 3];
    return 0;
  },
});

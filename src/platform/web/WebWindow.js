// The window's side in the page (platform/render/WebWindow.cpp): the screen's picture into the
// canvas #screen, which the page's style scales to fit. The time of the first picture, from the
// page's start, is window.briskletFirstPicture (for the cold start benchmark).

mergeInto(LibraryManager.library, {
  brisklet_window_present: function (rgba, width, height) {
    const canvas = document.getElementById('screen');
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
    if (!window.briskletFirstPicture) window.briskletFirstPicture = performance.now();
  },
});

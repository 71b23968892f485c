// The window's side in the page (platform/render/WebWindow.cpp): the screen's picture into the
// canvas #screen, which the page's style scales to fit.

mergeInto(LibraryManager.library, {
  brisklet_window_present: function (rgba, width, height) {
    const canvas = document.getElementById('screen');
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
  },
});

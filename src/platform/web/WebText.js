// Text in the page (platform/text/WebFontLibrary.cpp, platform/render/WebTextSurface.cpp): the
// canvas measures and draws it, in the desktop's fonts: DejaVu Sans, which the page ships and
// loads before the program starts, and for Chinese Noto Sans CJK SC or whatever font the device
// has for it. Lines are broken by the program (platform/text/LineBreak.h), not here.

mergeInto(LibraryManager.library, {
  $briskletText: {
    context: null,
    canvas: function () {
      if (!this.context) this.context = new OffscreenCanvas(1, 1).getContext('2d');
      return this.context;
    },
    font: function (pixels, bold) {
      return (bold ? 'bold ' : '') + pixels + 'px "DejaVu Sans", "Noto Sans CJK SC", sans-serif';
    },
    // A line's height and its baseline from the top, in whole pixels as the desktop sets them.
    metrics: function (pixels, bold) {
      const c = this.canvas();
      c.font = this.font(pixels, bold);
      const m = c.measureText('Hg');
      const ascent = Math.ceil(m.fontBoundingBoxAscent);
      return { ascent, height: ascent + Math.ceil(m.fontBoundingBoxDescent) };
    },
  },

  brisklet_text_ready__deps: ['$briskletText'],
  brisklet_text_ready: function () {
    return self.document && document.fonts.check('16px "DejaVu Sans"') ? 1 : 0;
  },

  brisklet_text_width__deps: ['$briskletText'],
  brisklet_text_width: function (pixels, bold, text) {
    const c = briskletText.canvas();
    c.font = briskletText.font(pixels, bold);
    return c.measureText(UTF8ToString(text)).width;
  },

  // [line height, baseline] as two ints at `out`.
  brisklet_text_metrics__deps: ['$briskletText'],
  brisklet_text_metrics: function (pixels, bold, out) {
    const m = briskletText.metrics(pixels, bold);
    HEAP32[out >> 2] = m.height;
    HEAP32[(out >> 2) + 1] = m.ascent;
  },

  // Draws the lines (a JSON array) aligned in a width x height picture and writes its coverage,
  // one byte a pixel, at `out`. align: 0 left, 1 centre, 2 right.
  brisklet_text_draw__deps: ['$briskletText'],
  brisklet_text_draw: function (pixels, bold, align, lines, width, height, out) {
    const m = briskletText.metrics(pixels, bold);
    const canvas = new OffscreenCanvas(width, height);
    const c = canvas.getContext('2d');
    c.font = briskletText.font(pixels, bold);
    c.fillStyle = '#fff';
    c.textBaseline = 'alphabetic';
    JSON.parse(UTF8ToString(lines)).forEach((line, i) => {
      const room = width - c.measureText(line).width;
      c.fillText(line, align === 0 ? 0 : align === 1 ? room / 2 : room, i * m.height + m.ascent);
    });
    const rgba = c.getImageData(0, 0, width, height).data;
    for (let i = 0, n = width * height; i < n; ++i) HEAPU8[out + i] = rgba[i * 4 + 3];
  },
});

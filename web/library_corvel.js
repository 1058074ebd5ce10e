// Script functions the page's program needs beside Emscripten's own library: SDL's Web Audio
// output calls the game's mixer through dynCall from its script, which this toolchain leaves out
// unless something asks for it; and the pixel ratio SDL sizes the canvas with is the page's.
mergeInto(LibraryManager.library, {
  corvel_keep_dyncall__deps: ['$dynCall'],
  corvel_keep_dyncall: function () {},
  // The canvas's pixel ratio as SDL sizes it: the page's capped ratio (loader.js) when it has
  // one, the device's otherwise.
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    if (typeof Module !== 'undefined' && Module.corvelPixelRatio) return Module.corvelPixelRatio();
    return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
  },
});

// Script functions the page's program needs from Emscripten's own library: SDL's Web Audio
// output calls the game's mixer through dynCall from its script, which this toolchain leaves out
// unless something asks for it.
mergeInto(LibraryManager.library, {
  corvel_keep_dyncall__deps: ['$dynCall'],
  corvel_keep_dyncall: function () {},
});

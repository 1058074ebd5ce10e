#pragma once

namespace corvel {

// Keeps the ALSA library's own error lines ("ALSA lib ...: cannot find card '0'" and the like)
// off the terminal: on a machine without a sound card SDL's ALSA driver makes alsa-lib print
// eight of them, where the game says once in its own words that it plays without sound. Loads
// libasound.so.2 itself (SDL loads the same library at run time, so the handler is the one SDL's
// driver meets) and keeps it loaded, so no link dependency is added and the handler outlives
// SDL's own unloading. Does nothing where the library is not installed. Call before SDL opens
// audio; calling again does nothing.
void quietAlsaErrors();

}  // namespace corvel

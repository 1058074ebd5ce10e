// The browser's sound goes through Web Audio: there is no ALSA library to keep quiet.
#include "window/audio/QuietAlsa.h"

namespace corvel {

void quietAlsaErrors() {}

}  // namespace corvel

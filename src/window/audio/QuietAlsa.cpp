#include "window/audio/QuietAlsa.h"

#include <dlfcn.h>

namespace corvel {

namespace {

// alsa-lib's snd_lib_error_handler_t and snd_lib_error_set_handler, declared here so that the
// game needs neither ALSA's headers nor a link to the library.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

bool installQuietHandler() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return false;
    auto set = reinterpret_cast<SetAlsaErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
    if (!set || set(&ignoreAlsaError) != 0) {
        ::dlclose(alsa);
        return false;
    }
    // Never closed: unloaded, the library would forget the handler before SDL loads it again.
    return true;
}

}  // namespace

void quietAlsaErrors() {
    static const bool installed = installQuietHandler();
    (void)installed;
}

}  // namespace corvel

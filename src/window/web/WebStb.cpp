// The PNG writer of the window's screenshots: on the desktop Debian's libstb provides it; the
// browser build compiles it from the same header.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

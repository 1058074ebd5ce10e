// The browser's graphics start guard: a page has no X server and no standard error of its own to
// keep lines from (what the GL says goes to the page's console), so there is nothing to guard.
#include "window/GraphicsStartGuard.h"

namespace corvel::window {

namespace {
const std::string kNoXError;
}  // namespace

GraphicsStartGuard::GraphicsStartGuard() = default;
GraphicsStartGuard::~GraphicsStartGuard() = default;
void GraphicsStartGuard::trapXErrors() {}
const std::string& GraphicsStartGuard::xError() const {
    return kNoXError;
}
void GraphicsStartGuard::finish(bool started) {
    (void)started;
}

}  // namespace corvel::window

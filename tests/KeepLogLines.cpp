#include "platform/core/Logger.h"

// Tests read back what the engine logged; the game itself keeps no lines. Set before main, so
// every engine a test makes keeps its log.
namespace {
const bool kKeepLogLines = (corvel::Logger::setKeepLinesByDefault(true), true);
}  // namespace

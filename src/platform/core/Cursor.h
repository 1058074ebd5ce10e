#pragma once

namespace corvel {

// The pointer cursor of the current engine.
class Cursor {
  public:
    static bool visible();
    static void setVisible(bool visible);
    static bool locked();
    static void setLocked(bool locked);
};

}  // namespace corvel

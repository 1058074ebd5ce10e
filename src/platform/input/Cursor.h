#pragma once

namespace corvel {

// The pointer cursor of the current engine, kept by its input service.
class Cursor {
  public:
    static bool visible();
    static void setVisible(bool visible);
    static bool locked();
    static void setLocked(bool locked);
};

}  // namespace corvel

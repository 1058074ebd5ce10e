#pragma once

#include <string>

namespace corvel {

// Scene loading of the current engine, as game code asks for it.
class SceneManager {
  public:
    // Loads the scene at the end of this frame; an unknown name raises a GameError.
    static void loadScene(const std::string& name);
    static std::string activeSceneName();
};

}  // namespace corvel

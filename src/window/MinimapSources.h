#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Ref.h"

namespace corvel {
class Engine;
class Minimap;
class RoadNetwork;
class RoadNavigator;
}  // namespace corvel

namespace corvel::window {

// What the minimap is drawn from: the map, the scene's road network and the navigator. Searching
// every object of the scene for them each frame costs more than the rest of the map, so they are
// found once per scene and looked for again only when the scene changes, when one found is gone,
// or (the map, which is drawn only while shown) when the one found is hidden.
class MinimapSources {
  public:
    // Brings the sources up to date with the engine's scene.
    void refresh(const Engine& engine);
    const Minimap* map() const { return map_.get(); }
    const RoadNetwork* roads() const { return roads_.get(); }
    const RoadNavigator* navigator() const { return navigator_.get(); }

  private:
    Ref<Minimap> map_;
    Ref<RoadNetwork> roads_;
    Ref<RoadNavigator> navigator_;
    std::string scene_;
    std::uint64_t sceneFrames_ = 0;
    bool searched_ = false;
    bool hadRoads_ = false;
    bool hadNavigator_ = false;
};

}  // namespace corvel::window

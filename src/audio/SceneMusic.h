#pragma once

#include <string>

#include "platform/core/Component.h"

// The music track of a scene: the menu and the levels each loop their own. When the scene starts,
// the sound handler that serves the run switches its music to this track; whether the music
// plays stays as the scene's start-up and the stored music setting have it.
class SceneMusic : public corvel::Component {
    CORVEL_COMPONENT(SceneMusic)

  public:
    static void reflect(corvel::ClassBuilder<SceneMusic>& c);

    SceneMusic() = default;
    explicit SceneMusic(std::string clip) : track(std::move(clip)) {}

    // The clip the music plays in this scene.
    std::string track;

    void start() override;
};

#include <gtest/gtest.h>

#include <string>

#include "level/LevelFixture.h"
#include "motion/MovementScript.h"
#include "motion/Rotate.h"
#include "motion/rotation1.h"

using namespace corvel;

namespace {

using SceneProps = LevelFixture;

// Every gameplay scene has a turning sign at each stop, a fan at each pump and a van that
// shuttles through the arrival scene, and all of them move in play.
TEST_F(SceneProps, TheWorldOfEveryGameplaySceneIsNotStill) {
    for (const std::string scene : {"GameScene", "GameScene1", "GameScene2"}) {
        restart();
        store().setInt("isfirstgame", 1);
        load(scene);
        const auto signs = engine().liveComponents(classInfoOf<Rotate>());
        const auto fans = engine().liveComponents(classInfoOf<rotation1>());
        EXPECT_EQ(signs.size(), data().world.stops.size()) << scene;
        EXPECT_EQ(fans.size(), data().world.pumps.size()) << scene;
        GameObject* van = engine().findObject("ServiceVan");
        ASSERT_NE(van, nullptr) << scene;
        ASSERT_NE(van->getComponent<MovementScript>(), nullptr);
        ASSERT_FALSE(signs.empty());
        const Quaternion signBefore = signs.front()->transform().rotation();
        const Vector3 vanBefore = van->transform().position();
        frames(10);
        EXPECT_GT(glm::length(van->transform().position() - vanBefore), 0.5f) << scene;
        EXPECT_LT(std::abs(glm::dot(signs.front()->transform().rotation(), signBefore)), 0.9999f)
            << scene;
        EXPECT_TRUE(errors().empty()) << scene << ": " << errors().front();
    }
}

}  // namespace

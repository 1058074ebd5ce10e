#include <gtest/gtest.h>

#include <string>

#include "level/LevelPlay.h"
#include "passengers/DefineDes.h"
#include "platform/core/Camera.h"
#include "platform/view/SceneView.h"

using namespace corvel;

namespace {

class CameraView : public LevelPlay {
  protected:
    std::string activeCameraName() {
        const Camera* camera = SceneView(engine()).activeCamera();
        return camera ? camera->gameObject().name() : "none";
    }
};

// The view follows the level's cameras as the level shows and hides them: the opening cutscene,
// the driving camera after the hand-over, the door camera while the doors are open, the driving
// camera again, and the arrival's camera at the end.
TEST_F(CameraView, TheActiveCameraFollowsTheLevelFromItsOpeningToItsArrival) {
    store().setInt("CurrentLevel", 0);
    store().setInt("CurrentBus", 0);
    store().setInt("isfirstgame", 1);
    load("GameScene");
    GameManager& gm = level();
    const Camera* opening = nullptr;
    for (const auto& container : gm.TimeLineObjects)
        if (container && container->activeInHierarchy())
            opening = container->getComponentInChildren<Camera>();
    ASSERT_NE(opening, nullptr) << "the first level opens with a cutscene";
    EXPECT_EQ(SceneView(engine()).activeCamera(), opening);

    seconds(15.1);
    EXPECT_EQ(activeCameraName(), "MainCamera");

    gm.doorOpen();
    EXPECT_EQ(SceneView(engine()).activeCamera(),
              DefineDes::define->passCamera->getComponent<Camera>());
    EXPECT_EQ(activeCameraName(), "DoorCamera");
    gm.doorOpen();
    EXPECT_EQ(activeCameraName(), "MainCamera");

    gm.totalPas = 2;  // the first level's minimum
    ASSERT_TRUE(runIntoArrival());
    EXPECT_EQ(activeCameraName(), "ArrivalCamera");
    EXPECT_TRUE(errors().empty()) << errors().front();
}

}  // namespace

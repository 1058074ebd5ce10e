#include <gtest/gtest.h>

#include <string>

#include "level/LevelPlay.h"
#include "passengers/DefineDes.h"
#include "platform/core/Camera.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/view/SceneView.h"

using namespace corvel;

namespace {

class LevelView : public LevelPlay {
  protected:
    std::string activeCameraName() {
        const Camera* camera = SceneView(engine()).activeCamera();
        return camera ? camera->gameObject().name() : "none";
    }
};

// The view follows the level's cameras as the level shows and hides them: the opening cutscene,
// the driving camera after the hand-over, the door camera while the doors are open, the driving
// camera again, and the arrival's camera at the end.
TEST_F(LevelView, TheActiveCameraFollowsTheLevelFromItsOpeningToItsArrival) {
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
    EXPECT_TRUE(noErrors());
}

// The pointer on the level's information panel at the hand-over: its OK button under the
// button's middle, the panel itself in its corner (its captions let presses through), something
// else outside it; a press and release there reaches the level as the button's click.
TEST_F(LevelView, ThePointerFindsTheInformationPanelsButtonAndThePanelAroundIt) {
    GameManager& gm = startLevel(0);
    ASSERT_TRUE(gm.LevelInfoPanel->activeInHierarchy());
    const SceneView view(engine());
    const Widget* panel = gm.LevelInfoPanel->getComponent<Widget>();
    ASSERT_NE(panel, nullptr);
    const GameObject* okObject = engine().findObject("OkButton");
    ASSERT_NE(okObject, nullptr);
    const Widget* ok = okObject->getComponent<Button>();
    const CanvasRect area = panel->canvasRect();

    EXPECT_EQ(view.widgetAt(ok->canvasRect().centre()), ok);
    EXPECT_EQ(view.widgetAt({area.x + 1.0f, area.y + 1.0f}), panel);
    const Widget* outside = view.widgetAt({area.x - 1.0f, area.y + 1.0f});
    EXPECT_NE(outside, panel);
    if (outside) {
        EXPECT_FALSE(outside->transform().isChildOf(panel->transform()));
    }
    // The panel is drawn before (under) its button.
    const std::vector<SceneView::WidgetView> drawn = view.widgets();
    auto drawnAt = [&](const Widget* w) {
        for (std::size_t i = 0; i < drawn.size(); ++i)
            if (drawn[i].widget == w) return static_cast<int>(i);
        return -1;
    };
    EXPECT_GE(drawnAt(panel), 0);
    EXPECT_LT(drawnAt(panel), drawnAt(ok));

    Input& input = engine().service<Input>();
    input.pressPointer(view.objectAt(ok->canvasRect().centre()));
    input.releasePointer();
    EXPECT_FALSE(gm.LevelInfoPanel->activeInHierarchy());
    EXPECT_TRUE(noErrors());
}

}  // namespace

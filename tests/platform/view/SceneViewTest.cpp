/*
 * Builds small scenes in an engine and checks what a view of it reports: the widgets in drawing
 * order, the widget under a point, the camera in use and the shapes to draw. The fixture holds one
 * engine and one view on it, new for each test. The tests change the scene and ask again, mostly
 * without running a frame, so the answers have to follow the engine's present state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/view/SceneView.h"

using namespace corvel;

namespace {

// A canvas point at fractions of the reference canvas.
CanvasPoint at(float x, float y) {
    // Takes fractions measured from the top-left corner, so at(0.5, 0.5) is the middle. The
    // results are canvas units, whereas the widgets' own rects below stay in fractions.
    return {x * ReferenceCanvas::kWidth, y * ReferenceCanvas::kHeight};
}

class SceneViewTest : public ::testing::Test {
  protected:
    // Makes one object per widget, under the given parent or as a root when it is null. The rect
    // is in fractions of the whole canvas, also for a child, and not of its parent.
    template <class W>
    W* widget(const std::string& name, GameObject* parent, Rect rect) {
        W* w = engine.createObject(name, parent)->addComponent<W>();
        w->rect = rect;
        return w;
    }
    // Names in drawing order, so a later name is painted over an earlier one.
    std::vector<std::string> drawnWidgets() const {
        std::vector<std::string> names;
        for (const SceneView::WidgetView& w : view.widgets())
            names.push_back(w.widget->gameObject().name());
        return names;
    }
    std::string nameAt(CanvasPoint p) const {
        const Widget* w = view.widgetAt(p);
        return w ? w->gameObject().name() : "none";
    }

    // Has to stay above the view: members are built in this order and destroyed in reverse, so the
    // engine exists for as long as the view refers to it.
    Engine engine;
    SceneView view{engine};
};

TEST_F(SceneViewTest, WidgetsAreDrawnParentsFirstInTreeOrderAndHiddenOnesNot) {
    GameObject* hud = engine.createObject("Hud");
    GameObject* popups = engine.createObject("Popups");
    widget<Image>("Backdrop", hud, {0.0f, 0.0f, 1.0f, 1.0f});
    widget<Image>("Dialog", popups, {0.3f, 0.3f, 0.4f, 0.4f});
    // Made last, but a child of the first root: drawn with it, under the pop-ups.
    widget<TextLabel>("Score", hud, {0.0f, 0.0f, 0.1f, 0.05f});
    // Two ways of hiding are covered: here the widget component is disabled, and below the whole
    // object is made inactive.
    Image* off = widget<Image>("Off", hud, {0.0f, 0.0f, 0.1f, 0.1f});
    off->setEnabled(false);
    GameObject* gone = &widget<Image>("Gone", popups, {0.0f, 0.0f, 0.1f, 0.1f})->gameObject();
    gone->setActive(false);
    EXPECT_EQ(drawnWidgets(), (std::vector<std::string>{"Backdrop", "Score", "Dialog"}));
    const std::vector<SceneView::WidgetView> shown = view.widgets();
    // Stops the test if the count is wrong, so that shown[2], the Dialog, is not read past the
    // end.
    ASSERT_EQ(shown.size(), 3u);
    // The view hands out rects already scaled to canvas units, while the widget itself keeps
    // fractions.
    EXPECT_FLOAT_EQ(shown[2].rect.x, 0.3f * ReferenceCanvas::kWidth);
    EXPECT_FLOAT_EQ(shown[2].rect.height, 0.4f * ReferenceCanvas::kHeight);
}

// The order is kept between frames; each of these changes after a first read must show at once.
TEST_F(SceneViewTest, WidgetsReadAgainFollowNewWidgetsMovesHidingAndDestroying) {
    GameObject* hud = engine.createObject("Hud");
    GameObject* popups = engine.createObject("Popups");
    widget<Image>("Backdrop", hud, {0.0f, 0.0f, 1.0f, 1.0f});
    widget<Image>("Dialog", popups, {0.3f, 0.3f, 0.4f, 0.4f});
    EXPECT_EQ(drawnWidgets(), (std::vector<std::string>{"Backdrop", "Dialog"}));

    // Added after the first reading, so an order kept from then must be renewed. As a child of the
    // first root it goes in before Dialog, not at the end.
    TextLabel* score = widget<TextLabel>("Score", hud, {0.0f, 0.0f, 0.1f, 0.05f});
    EXPECT_EQ(drawnWidgets(), (std::vector<std::string>{"Backdrop", "Score", "Dialog"}));
    // Moved under the second root: drawn with it now, over the dialog.
    score->gameObject().setParent(popups);
    EXPECT_EQ(drawnWidgets(), (std::vector<std::string>{"Backdrop", "Dialog", "Score"}));
    score->gameObject().setParent(hud);
    // Hiding the root hides its children too: both Backdrop and Score disappear though neither was
    // changed itself.
    hud->setActive(false);
    EXPECT_EQ(drawnWidgets(), (std::vector<std::string>{"Dialog"}));
    hud->setActive(true);
    // The destroyed root's widgets must be gone at once, before a frame runs; the reading after
    // the frame checks that they stay gone.
    engine.destroy(popups);
    EXPECT_EQ(drawnWidgets(), (std::vector<std::string>{"Backdrop", "Score"}));
    engine.runFrame(0.02);
    EXPECT_EQ(drawnWidgets(), (std::vector<std::string>{"Backdrop", "Score"}));
}

TEST_F(SceneViewTest, TheWidgetAtAPointIsTheTopmostThatTakesPresses) {
    widget<Image>("Backdrop", nullptr, {0.0f, 0.0f, 1.0f, 0.5f});
    // Panel covers 0.25 to 0.75 across and 0.1 to 0.4 down. Ok and Caption lie within it and are
    // drawn after it, so the point tests depend on which of them takes presses.
    Image* panel = widget<Image>("Panel", nullptr, {0.25f, 0.1f, 0.5f, 0.3f});
    GameObject* panelObject = &panel->gameObject();
    widget<Button>("Ok", panelObject, {0.4f, 0.3f, 0.2f, 0.05f});
    widget<TextLabel>("Caption", panelObject, {0.3f, 0.15f, 0.4f, 0.05f});

    EXPECT_EQ(nameAt(at(0.5f, 0.32f)), "Ok");        // a button inside the panel
    EXPECT_EQ(nameAt(at(0.3f, 0.2f)), "Panel");      // inside the panel, off its button
    EXPECT_EQ(nameAt(at(0.5f, 0.17f)), "Panel");     // a caption lets the press through
    EXPECT_EQ(nameAt(at(0.1f, 0.2f)), "Backdrop");   // outside the panel
    EXPECT_EQ(nameAt(at(0.5f, 0.8f)), "none");       // outside every widget
    // Left and top edges count as inside, right and bottom ones are meant for the neighbour: at x
    // = 0.25 + 0.5 = 0.75 the press already goes to Backdrop, so two widgets side by side never
    // share a point.
    EXPECT_EQ(nameAt(at(0.25f, 0.1f)), "Panel");     // the top-left edge is inside
    EXPECT_EQ(nameAt(at(0.75f, 0.2f)), "Backdrop");  // the right edge is not
    EXPECT_EQ(view.objectAt(at(0.5f, 0.32f))->name(), "Ok");
    // A hidden panel hides its button as well.
    panelObject->setActive(false);
    // The same point gave Ok before. With the panel hidden, the press falls through to what lies
    // beneath.
    EXPECT_EQ(nameAt(at(0.5f, 0.32f)), "Backdrop");
}

TEST_F(SceneViewTest, TheActiveCameraIsTheDeepestShownOneAndAmongEqualsTheLastShown) {
    // With no camera at all the answer is null, which callers have to expect.
    EXPECT_EQ(view.activeCamera(), nullptr);
    GameObject* driving = engine.createObject("Driving");
    Camera* drivingCamera = driving->addComponent<Camera>(0);
    GameObject* side = engine.createObject("Side");
    // Hidden before its camera is added, so being created later does not make it the last shown;
    // that happens when it is activated below.
    side->setActive(false);
    Camera* sideCamera = side->addComponent<Camera>(0);
    GameObject* cutscene = engine.createObject("Cutscene");
    cutscene->setActive(false);
    // Depth 1 against 0 for the others: once shown it wins by depth, whatever the order of
    // showing.
    Camera* cutsceneCamera = cutscene->addComponent<Camera>(1);

    EXPECT_EQ(view.activeCamera(), drivingCamera);
    side->setActive(true);
    EXPECT_EQ(view.activeCamera(), sideCamera);
    cutscene->setActive(true);
    EXPECT_EQ(view.activeCamera(), cutsceneCamera);
    cutscene->setActive(false);
    // Shown again, the driving camera is the last shown of depth 0.
    driving->setActive(false);
    driving->setActive(true);
    EXPECT_EQ(view.activeCamera(), drivingCamera);
    // Disables the camera component while its object stays active. The choice must fall back to
    // the side camera, still shown at the same depth.
    drivingCamera->setEnabled(false);
    EXPECT_EQ(view.activeCamera(), sideCamera);
}

TEST_F(SceneViewTest, DrawablesCarryTheirShapeAndWorldPlacement) {
    GameObject* bus = engine.createObject("Bus");
    bus->transform().setPosition({10.0f, 0.0f, 5.0f});
    bus->transform().setRotation(math::euler({0.0f, 90.0f, 0.0f}));
    Shape* body = bus->addComponent<Shape>(Shape::Kind::Box, Vector3(2.0f, 3.0f, 10.0f),
                                           Vector3(1.0f, 0.5f, 0.0f), Shape::Look::Bus);
    body->offset = {0.0f, 1.5f, 2.0f};
    GameObject* hidden = engine.createObject("Hidden");
    hidden->addComponent<Shape>();
    hidden->setActive(false);
    // An object without a shape adds nothing to draw, and neither does the hidden one above, so
    // one drawable remains.
    engine.createObject("Empty");

    const std::vector<SceneView::Drawable> drawn = view.drawables();
    ASSERT_EQ(drawn.size(), 1u);
    const SceneView::Drawable& d = drawn[0];
    EXPECT_EQ(d.shape, body);
    EXPECT_EQ(d.kind, Shape::Kind::Box);
    EXPECT_EQ(d.look, Shape::Look::Bus);
    EXPECT_EQ(d.size, Vector3(2.0f, 3.0f, 10.0f));
    EXPECT_EQ(d.colour, Vector3(1.0f, 0.5f, 0.0f));
    // The offset turns with the bus: 2 m forward of it is 2 m along +x once it faces +x.
    EXPECT_NEAR(d.position.x, 12.0f, 1e-4f);
    EXPECT_NEAR(d.position.y, 1.5f, 1e-4f);
    EXPECT_NEAR(d.position.z, 5.0f, 1e-4f);
    // The last component is 0, so the matrix turns the vector without moving it. A length near 1,
    // not 10, also shows that the shape's size is not scaled into the matrix but is given
    // separately.
    const Vector3 forward = Vector3(d.world * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-4f);
}

}  // namespace

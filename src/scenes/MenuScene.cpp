#include "scenes/MenuScene.h"

#include "menu/CorvelMainMenu.h"
#include "menu/Main_menu.h"
#include "platform/core/Camera.h"
#include "platform/core/NumberText.h"
#include "scenes/GameServices.h"
#include "scenes/MenuUi.h"
#include "scenes/SceneKit.h"
#include "scenes/UiTable.h"

namespace corvel {

namespace {

const Vector3 kFloor{0.35f, 0.36f, 0.40f};

// Everything the menu is made of, kept while it is wired.
class MenuBuilder {
  public:
    MenuBuilder(Engine& engine, const GameData& data) : kit_(engine), data_(data) {}

    void build() {
        buildGameServices(kit_);
        menu_ = kit_.object("CorvelMainMenu")->addComponent<CorvelMainMenu>();
        menu_->moreGamesAddress = data_.menu.moreGamesPage;
        menu_->rateUsAddress = data_.menu.rateUsPage;
        free_ = kit_.object("FreeDriveMenu")->addComponent<Main_menu>();
        buildGarageDisplay();

        UiBuilder ui(kit_.engine(), "menu", *menu_);
        ui.addTarget("FreeDriveMenu", free_);
        ui.build(menuUi(data_));
        for (const UiRow& row : freeDriveUi(data_)) ui.build(row, free_);
        ui.build(loadingUi(data_));
        // The simple menu's first panel is the hub's main panel.
        free_->mainPanel = menu_->Mainpnl;
        // The profile's panels, closed together whenever one of them opens.
        menu_->setting_panels = {menu_->mainSetting, menu_->avatar_Panel, menu_->name_panel};
        menu_->avatars = data_.menu.avatars;
    }

  private:
    // The buses on display: only the selected one is shown on the turntable.
    void buildGarageDisplay() {
        GameObject* stage = kit_.object("GarageStage");
        kit_.prop("GarageFloor", stage, {0.0f, -0.05f, 0.0f}, {30.0f, 0.1f, 30.0f}, kFloor);
        kit_.prop("Turntable", stage, {0.0f, 0.02f, 0.0f}, {16.0f, 0.04f, 16.0f},
                  {0.55f, 0.55f, 0.60f}, Shape::Kind::Cylinder);
        GameObject* display = kit_.hidden(kit_.object("AllGuns"));
        menu_->AllGuns = display;
        for (std::size_t i = 0; i < data_.buses.size(); ++i) {
            const BusData& b = data_.buses[i];
            // The same body the levels drive: the bus's own size and colour, standing on the floor.
            GameObject* bus = kit_.hidden(
                kit_.object("GarageBus " + intText(i + 1), display, Vector3(0.0f), 30.0f));
            bus->addComponent<Shape>(Shape::Kind::Box, b.size, b.colour)->offset = {
                0.0f, b.size.y * 0.5f, 0.0f};
            menu_->Guns.emplace_back(bus);
            menu_->BusPrice.push_back(b.price);
        }
        GameObject* camera = kit_.object("MainCamera", nullptr, {0.0f, 5.0f, -18.0f});
        camera->transform().setRotation(math::lookRotation(Vector3(0.0f, -3.5f, 18.0f)));
        camera->addComponent<Camera>(0);
        menu_->main_camera = camera;
        GameObject* garageCamera =
            kit_.hidden(kit_.object("GarageCamera", nullptr, {10.0f, 4.0f, -10.0f}));
        garageCamera->transform().setRotation(math::lookRotation(Vector3(-10.0f, -2.5f, 10.0f)));
        garageCamera->addComponent<Camera>(0);
        menu_->garage_camera = garageCamera;
    }

    SceneKit kit_;
    const GameData& data_;
    CorvelMainMenu* menu_ = nullptr;
    Main_menu* free_ = nullptr;
};

}  // namespace

void buildMenuScene(Engine& engine, const GameData& data) {
    MenuBuilder(engine, data).build();
}

}  // namespace corvel

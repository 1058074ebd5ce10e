#include "scenes/MenuScene.h"

#include "menu/CorvelMainMenu.h"
#include "menu/Main_menu.h"
#include "motion/OrbitCamera.h"
#include "platform/core/Camera.h"
#include "platform/core/NumberText.h"
#include "scenes/AccessoryModels.h"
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
        buildGameServices(kit_, "music");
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
        // The tab panels in tab order, closed together whenever a tab opens.
        menu_->AllAcessoriesTypesPaneles = {menu_->InteriorPnl, menu_->RoofBarPnl,
                                            menu_->MiddleBarPnl, menu_->FrontBarPnl,
                                            menu_->ExhaustPnl};
        // The prices of the catalogue, shared by every bus.
        std::vector<int> CorvelMainMenu::*const prices[] = {
            &CorvelMainMenu::BobbleHeadsPrice,    &CorvelMainMenu::FlagPrices,
            &CorvelMainMenu::RoofLightsPrice,     &CorvelMainMenu::RoofLightBarsPrice,
            &CorvelMainMenu::MiddleLightsPrice,   &CorvelMainMenu::FrontLightsPrice,
            &CorvelMainMenu::FrontLightsbarPrice, &CorvelMainMenu::FrontBullbarsPrice,
            &CorvelMainMenu::SideExhaustPrice,    &CorvelMainMenu::RearExhaustPrice};
        for (std::size_t t = 0; t < data_.accessories.size() && t < std::size(prices); ++t)
            for (const AccessoryItem& item : data_.accessories[t].items)
                (menu_->*prices[t]).push_back(item.price);
    }

  private:
    // The buses on display: only the selected one is shown on the turntable.
    void buildGarageDisplay() {
        GameObject* stage = kit_.object("GarageStage");
        kit_.prop("GarageFloor", stage, {0.0f, -0.05f, 0.0f}, {30.0f, 0.1f, 30.0f}, kFloor,
                  Shape::Look::Floor);
        kit_.prop("Turntable", stage, {0.0f, 0.02f, 0.0f}, {16.0f, 0.04f, 16.0f},
                  {0.55f, 0.55f, 0.60f}, Shape::Look::Floor, Shape::Kind::Cylinder);
        GameObject* display = kit_.hidden(kit_.object("AllGuns"));
        menu_->AllGuns = display;
        for (std::size_t i = 0; i < data_.buses.size(); ++i) {
            const BusData& b = data_.buses[i];
            // The same body the levels drive: the bus's own size and colour, standing on the floor.
            GameObject* bus = kit_.hidden(
                kit_.object("GarageBus " + intText(i + 1), display, Vector3(0.0f), 30.0f));
            bus->addComponent<Shape>(Shape::Kind::Box, b.size, b.colour, Shape::Look::Bus)
                ->offset = {0.0f, b.size.y * 0.5f, 0.0f};
            wireAccessories(*menu_, static_cast<int>(i),
                            buildAccessoryModels(kit_.engine(), *bus, b.size, data_.accessories));
            buildViewpoints(*bus, b.size);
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
        // The menu camera, which shows the garage, circles the bus on show while the player
        // drags over it.
        GameObject* pivot = kit_.object("GarageBusPivot", stage, {0.0f, 1.5f, 0.0f});
        OrbitCamera* orbit = camera->addComponent<OrbitCamera>();
        orbit->target = &pivot->transform();
        orbit->distance =
            glm::length(camera->transform().position() - pivot->transform().position());
        orbit->distanceMin = 10.0f;
        orbit->distanceMax = 25.0f;
        orbit->yMinLimit = 0.0f;  // never under the floor
        orbit->yMaxLimit = 60.0f;
        // The shop's own camera, placed at a viewpoint of the bus by the shop.
        GameObject* shopCamera = kit_.hidden(kit_.object("AcessoriesCam"));
        shopCamera->addComponent<Camera>(1);
        menu_->AcessoriesCam = shopCamera;
    }

    // ------------------------------------------------------------ accessory shop

    // The seven viewpoints of the shop around one garage bus, in the bus's own frame (+z its
    // front, its pivot the middle of its floor), each looking at the items it shows. The
    // interior one stands in the cab, a metre behind the dashboard and clear of the window
    // pillars, looking down at the bobble head; the others stand outside.
    void buildViewpoints(GameObject& bus, const Vector3& size) {
        const float w = size.x * 0.5f;
        const float h = size.y;
        const float l = size.z * 0.5f;
        auto viewpoint = [&](std::vector<Ref<GameObject>>& list, const char* name,
                             const Vector3& from, const Vector3& towards) {
            GameObject* v = kit_.object(std::string(name) + " " + bus.name(), &bus);
            v->transform().setLocalPosition(from);
            v->transform().setLocalRotation(math::lookRotation(towards - from));
            list.emplace_back(v);
        };
        const Vector3 dashboard{-0.5f * w, 0.55f * h, 0.92f * l};
        viewpoint(menu_->InteriorCameras, "InteriorView", dashboard + Vector3(0.9f, 0.6f, -1.0f),
                  dashboard + Vector3(0.0f, 0.1f, 0.0f));
        viewpoint(menu_->FlagCameras, "FlagView", {w + 4.5f, h + 2.0f, -0.8f * l - 3.5f},
                  {0.0f, h + 0.6f, -0.8f * l});
        viewpoint(menu_->RoofBarCameras, "RoofView", {3.0f, h + 3.0f, l + 5.0f},
                  {0.0f, h, 0.6f * l});
        viewpoint(menu_->MiddleBarCameras, "MiddleView", {w + 7.0f, 0.6f * h, 0.0f},
                  {w, 0.3f * h, 0.0f});
        viewpoint(menu_->FrontBarCameras, "FrontView", {1.5f, 0.6f * h, l + 6.0f},
                  {0.0f, 0.45f * h, l});
        viewpoint(menu_->SideExhaustCameras, "SideExhaustView",
                  {w + 4.0f, 0.6f * h, -0.55f * l + 2.5f}, {w, 0.5f * h, -0.55f * l});
        viewpoint(menu_->RearExhaustCameras, "RearExhaustView", {2.5f, 1.2f, -l - 4.0f},
                  {0.6f * w, 0.1f * h, -l});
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

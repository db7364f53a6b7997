#pragma once
// The skill pane on screen ("pane-skills"): the pane at the stage size over
// the window background for one human hero with 3 skill points. Its lines:
//   "panes: skill button at pixel X Y", "panes: upgrade button at pixel X Y",
//   "panes: skill NAME learned level L, P points left".
// The forge pane on screen: a UILayer2D at the stage size with the window
// background and the pane in craft mode on the weapons tab, over a fixture
// (one human hero wearing starter gear as the equipment hero, 20 crystals).
// Its lines:
//   "panes: main button at pixel X Y", "panes: primary button at pixel X Y",
//   "panes: crafted NAME rarity R for N crystals",
//   "panes: equipped NAME in SLOT".
//   skarnveld --scene pane-forge --size 1280x720 --frames 90 --screenshot forge.png

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Reference.h"
#include "framework/app/ScenePassJoin.h"

namespace keld {
class Equipment;
class HeroData;
class Hero;
class IGameState;
class SkillData;
class UIForgeEquipment;
class UIUpgradeHeroSkill;
class UILayer2D;
}  // namespace keld

namespace keld::app {

inline constexpr const char* kPaneForgeSceneName = "pane-forge";
inline constexpr const char* kPaneSkillsSceneName = "pane-skills";

class PaneSkillsScene : public KeldApplication {
public:
    PaneSkillsScene();
    ~PaneSkillsScene() override;

    void update() override;

private:
    void logChanges();

    HeroData* record_ = nullptr;
    TypedReference<UILayer2D> ui_;
    TypedReference<UIUpgradeHeroSkill> pane_;
    ScenePassJoin passJoin_;
    std::vector<int32_t> levels_;
    bool buttonsLogged_ = false;
    int32_t frames_ = 0;
};

class PaneForgeScene : public KeldApplication {
public:
    PaneForgeScene();
    ~PaneForgeScene() override;

    void update() override;

private:
    struct Fixture;
    void logChanges();

    std::unique_ptr<Fixture> fixture_;
    IGameState* stateBefore_ = nullptr;
    TypedReference<UILayer2D> ui_;
    TypedReference<UIForgeEquipment> pane_;
    ScenePassJoin passJoin_;
    size_t loggedItems_ = 0;
    TypedReference<Equipment> crafted_;
    bool mainLogged_ = false;
    bool primaryLogged_ = false;
    bool equipLogged_ = false;
    int32_t frames_ = 0;
};

KeldApplication* newPaneForgeSceneApplication();
KeldApplication* newPaneSkillsSceneApplication();
// "pane-skills" and "pane-forge" as launch scenes; idempotent.
void registerPaneHeroScenes();

}  // namespace keld::app

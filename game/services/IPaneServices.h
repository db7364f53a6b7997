#pragma once
// What the game's panes ask of the battle controls that no other seam
// offers. The battle controls answer through the game's windows service;
// until then the default answers the wide HUD row.

namespace keld {

class Game3DModel;
class HeroData;

class IPaneServices {
public:
    virtual ~IPaneServices() = default;
    // The HUD row's design width: 480 on a wide screen, 320 on a narrow one.
    virtual float hudRowWidth() { return 480.0f; }
    // Opens the skill upgrade window for the hero; nothing without controls.
    virtual void openSkillWindow(HeroData* hero) {}
    // Opens the equipment window dressing the hero's model (null: the
    // selected hero's); nothing without controls.
    virtual void openEquipWindow(Game3DModel* heroModel) {}
};

// The installed services, or the do-nothing default.
IPaneServices& paneServices();
// The caller keeps ownership; null restores the default.
void setPaneServices(IPaneServices* services);

}  // namespace keld

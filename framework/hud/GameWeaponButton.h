#pragma once
// The battle button of one weapon or ability: its icon, a small bar of the
// uses left in the group, a shade over the button for cooldown, reload or a
// running skill, a hidden area that reloads on a double tap while selected,
// and an upgrade button. Grouped buttons share one process-wide toggle group:
// selecting a button selects its weapon, instant abilities are used at once
// and the selection goes back to the last weapon that keeps it.
//
// Game thread only.

#include <cstdint>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/ui/button/ToggleButton.h"

namespace keld {

class Event;
class GameWeapon;
class LabelButton;
class ProgressBar;
class Sprite;
class ToggleManager;

class GameWeaponButton : public ToggleButton {
public:
    // --- Class-wide settings ------------------------------------------------------------------
    // Shown instead of the weapon's icon while the weapon is not available.
    static inline std::string defaultIcon;
    // Handed to every new button as the toggle's on and off textures.
    static inline std::string onLabelValue;
    static inline std::string offLabelValue;
    // The overlay's textures and place.
    static inline std::string defaultOverlayOnTexture;
    static inline std::string defaultOverlayOffTexture;
    static inline float overlayX = 0.0f;
    static inline float overlayY = 0.0f;
    static inline bool iconBehind = false;
    // Passive skills keep the normal selection alphas.
    static inline bool keepPassiveAlphas = false;
    static inline bool tintByState = true;

    GameWeaponButton(GameWeapon* weapon, bool grouped);
    ~GameWeaponButton() override;

    // --- Process-wide -----------------------------------------------------------------------------
    // Made on first use: one selection among the grouped buttons.
    static ToggleManager& getGroup();
    // The button the selection returns to after an instant use.
    static ToggleButton* rememberedToggle();
    // A selected weapon that does not keep the selection is deselected.
    static void checkSelection();
    static bool restoreSelection();
    // The button restoreSelection returns to (null: none).
    static void rememberSelection(ToggleButton* toggle);
    static void disableAll();
    static void enableAll();

    // --- Virtual operations, in slot order ----------------------------------------------------------
    virtual bool isInstantUse(GameWeapon* weapon);
    virtual void setUser(Object* object);
    virtual void setWeaponRef(GameWeapon* weapon);
    virtual void deselectAllWeapons();
    virtual void onUpgradeClicked(Event* event);
    virtual void showUpgrade();
    virtual void hideUpgrade();
    virtual void onReloadClicked(Event* event);
    virtual void onWeaponSelected(GameWeapon* weapon);
    virtual void useWeapon();
    virtual bool shouldHold() { return false; }
    virtual void onHoldEnded() {}
    // Whether the weapon changed.
    virtual bool setWeapon(GameWeapon* weapon);
    virtual void refreshIcon();
    // Every frame (global event 22).
    virtual void onWeaponFrame(Event* event);
    // Uses, cooldown, reload and skill time onto the bar and the shade.
    virtual void refreshWeapon();
    virtual void tint(int32_t rgb);
    virtual void setShade(float level);

    // --- Overrides ------------------------------------------------------------------------------------
    // The upgrade button, else the reload area, sees the event first.
    bool dispatchInput(InputEvent& event) override;
    void fireRepeat() override;
    // The tap: selection, instant use and the return of the selection.
    void clickFeedback(InputEvent* event) override;
    void setState(bool value) override;

    GameWeapon* getWeapon() const { return weapon.get(); }
    Object* userObject() const { return static_cast<Object*>(user.get()); }
    Sprite* iconSprite() const { return icon_.get(); }
    Sprite* overlaySprite() const { return overlay_.get(); }
    ProgressBar* usesBar() const { return usesBar_.get(); }
    ProgressBar* shade() const { return shade_.get(); }
    Button* reloadArea() const { return reloadArea_.get(); }
    LabelButton* upgradeButton() const { return upgradeButton_.get(); }

    // --- Fields -------------------------------------------------------------------------------------
    int32_t shownLevel = -1;
    bool grouped = false;
    bool held = false;
    bool tapToReload = true;
    bool shadeByGroup = false;
    bool shadeMode = false;
    bool keepFullWhenEmpty = false;
    bool skillTimeInCooldown = true;
    bool ownsWeapon = false;
    TypedReference<GameWeapon> weapon;
    Reference user;
    std::string overlayOnTexture;
    std::string overlayOffTexture;
    float overlayOffset[2] = {0.0f, 0.0f};
    int32_t idleColor = 0xFFFFFF;
    int32_t readyColor = 0x00FF00;
    int32_t cooldownColor = 0xAA0000;
    float barAlpha = 1.0f;

protected:
    // The selection back to the remembered button, or none.
    void returnSelection();
    // Queued actions and the upgrade check read the user's numbers.
    static int64_t skillPointCost(const GameWeapon& weapon);

    TypedReference<Sprite> icon_;
    TypedReference<Sprite> overlay_;
    TypedReference<ProgressBar> usesBar_;
    TypedReference<ProgressBar> shade_;
    TypedReference<Button> reloadArea_;
    TypedReference<LabelButton> upgradeButton_;

private:
    void fadeUsesBar(float target);
};

}  // namespace keld

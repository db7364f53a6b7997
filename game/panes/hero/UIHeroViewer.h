#pragma once
// The 3D preview of a hero in the game's panels: the hero idles on a slowly
// turning glowing rune circle at a fixed zoom, turns about its vertical axis
// when dragged (no tilt, no automatic turn) and wears what the hero wears,
// or copies of it so that a pane can try a candidate item on the preview
// without touching the real hero.
#include <cstdint>
#include <string>

#include "engine/core/object/Reference.h"
#include "engine/ui/viewer/ModelViewer.h"

namespace keld {

class HeroData;
class SVModel;
class Sprite;

class UIHeroViewer : public ModelViewer {
public:
    static constexpr float kZoom = 2.25f;
    // The model's offset inside the viewer, a share of its height (downwards).
    static constexpr float kModelDrop = 0.29f;
    // The shown hero faces the camera, a little turned.
    static constexpr float kFacing = 175.0f;
    static constexpr int32_t kRuneCircleColor = 0xB0D7F6;

    UIHeroViewer(float viewerWidth, float viewerHeight);
    ~UIHeroViewer() override;

    // --- Virtual operations, in slot order ---------------------------------------
    // The three backdrop sprites at alpha 0.
    virtual void hideBackdrop();
    // The three backdrop sprites take the colour (alpha kept).
    virtual void setBackdropColor(int32_t rgb);
    // Two operations nothing calls: they do nothing.
    virtual void reservedOperation1(int32_t) {}
    virtual void reservedOperation2(int32_t) {}
    // Shows the model, the one shown before leaving and released.
    virtual void setModel(DisplayObject* newModel);
    // A bare preview hero of the record's race set up from the record, its
    // zoom 2.25 x its body scale, turned 175 degrees and dressed from the
    // inventory (in copies with the flag); null without a record.
    virtual SVModel* createPreviewHero(HeroData* data, bool dressWithCopies);
    // The idle pose for what the hero holds; a pose already playing is not
    // started again.
    virtual void refreshPreview();
    // Takes everything off, then puts on (copies of) every inventory item
    // the hero wears, in inventory order.
    virtual void dressPreviewHero();
    // Starter armour and a starter weapon of the shown hero's race on the
    // shown model, which the viewer then leaves alone.
    virtual void giveStarterGear();

    using ModelViewer::setModel;

    SVModel* getHeroModel() const { return heroModel.get(); }
    bool dressesWithCopies() const { return dressWithCopies_; }
    // The idle pose refreshPreview chose last (empty before the first).
    const std::string& idlePose() const { return idlePose_; }
    // How often refreshPreview started a pose.
    int32_t posesStarted() const { return posesStarted_; }

    TypedReference<SVModel> heroModel;
    TypedReference<Sprite> runeCircle;
    TypedReference<Sprite> outerGlow;
    TypedReference<Sprite> innerGlow;

private:
    // A hero wearing the inventory's own items takes them off, their wearers kept.
    void releaseInventoryItems();
    // One backdrop sprite's look: the look document's part, else these.
    struct BackdropLook {
        const char* part;
        const char* frame;
        // -1: the frame's own colour.
        int32_t rgb;
        float scale;
        float turnPerTick;
    };
    Sprite* addBackdropSprite(const BackdropLook& fallback);

    bool dressWithCopies_ = true;
    std::string idlePose_;
    // The hero record the preview shows (its hero id), -1 before one.
    int32_t previewHeroId_ = -1;
    int32_t posesStarted_ = 0;
};

}  // namespace keld

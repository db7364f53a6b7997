#pragma once
// The battle radar: a box in the HUD with a dot for every living targetable
// fighter within range of the controlled character, coloured by team and
// turned with the camera so that up on the radar is the view direction.
// A tap dispatches RADAR_TAPPED on the application dispatcher.
//
// Dots are pooled: none is deleted while the radar lives; every frame hides
// them all and reuses them in order, so a battle never holds more dots than
// the most shown at once.
//
// Game thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/ui/button/Button.h"

namespace keld {

class DataCollection;
class Event;
class Game3DModel;
class Sprite;

class Game3DRadar : public Button {
public:
    // Application event of a tap on the radar.
    static constexpr int RADAR_TAPPED = 491;
    // Part id of the dots' container.
    static constexpr int32_t kBlipLayerId = 490;
    static constexpr float kSide = 80.0f;
    static constexpr float kBlipSide = 4.0f;
    static constexpr float kAttackingScale = 1.6f;

    // Candidates: a collection of fighters only; null: every fighter whose
    // "targetable" is 1.
    Game3DRadar(Game3DModel* character, DataCollection* candidates, float range);
    ~Game3DRadar() override;

    // --- Overrides ------------------------------------------------------------------------------------
    // The button's layout, then the dots' container centred.
    void layout() override;
    // The button's press, then RADAR_TAPPED.
    void press(InputEvent* event, bool viaAction) override;

    // --- Virtual operations, in slot order ----------------------------------------------------------
    // Stores it and re-textures every dot made so far.
    virtual void setBlipTexture(const std::string& textureName);
    // Once per frame (global event 22).
    virtual void refresh();
    // The next dot not yet taken in this frame's walk, else a new one.
    // refresh hides (alpha 0) the dots left over at the end of the walk.
    virtual Sprite* acquireBlip();
    // Size (attacking or not) and colour of the model's dot.
    virtual void styleBlip(Sprite* dot, Game3DModel* model);

    Sprite* blipLayer() const { return blipLayer_.get(); }
    // The collection refresh walks (the default one once fighters exist).
    DataCollection* shownCandidates();
    void setCharacter(Game3DModel* model);
    Game3DModel* getCharacter() const { return character.get(); }

    // --- Fields -------------------------------------------------------------------------------------
    // World distance from the centre to the edge; 0 or less shows nothing.
    float range = 400.0f;
    bool showOwnBlip = true;
    uint32_t ownTeamColor = 0x00AA00;
    uint32_t enemyColor = 0xAA0000;
    uint32_t neutralColor = 0xAAAAAA;
    // Replace the defaults for the listed teams (the own team too).
    std::map<int32_t, uint32_t> teamColors;
    std::string blipTexture;
    // Weak: a deleted character shows nothing.
    TypedReference<Game3DModel> character;
    // Every dot ever made, in the order they are reused.
    std::vector<Sprite*> blips;

private:
    void onRadarFrame(Event* event);
    // Takes and places a dot for every candidate in range.
    void walkCandidates(float yaw);
    void dressBlip(Sprite& dot);

    TypedReference<Sprite> blipLayer_;
    // Given at construction, or the default filter of the fighter collection
    // (weak: the collection may be replaced between battles).
    TypedReference<DataCollection> candidates_;
    bool defaultCandidates_ = false;
    // The candidates' members as of the collection's revision, so the
    // frame's walk reads a packed list instead of the collection's nodes.
    // Any join or leave (a deleted fighter leaves) bumps the revision. Each
    // keeps where its fighter's "dead" lies: found through the fighter's
    // virtual base, it would cost the walk another line of every fighter.
    struct ShownMember {
        Game3DModel* model;
        const int32_t* dead;
    };
    std::vector<ShownMember> shownMembers_;
    TypedReference<DataCollection> shownMembersOf_;
    uint32_t shownMembersRevision_ = 0;
    // The dots before it are taken in this frame's walk.
    size_t nextFree_ = 0;
};

}  // namespace keld

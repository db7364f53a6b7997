#pragma once
// A fighter that reacts to others coming near it. Its trigger fires when
// its own position reaches a point, when fighters of a collection come
// within a radius of it (or, with radius 0, onto its width-by-depth
// footprint), or when fighters of a collection come near a segment between
// two points (each optionally following an anchor object). It then
// activates, reports the fighters inside through onModelInside, and may
// remove itself on activation or deactivation. Exclusive models take part
// in the program-wide choice of the one object the player acts on.
//
// Simulation: scans run on the fighter's own update counter every
// scanInterval seconds, fighters inside are handled in ascending unit
// number, and every timer runs on the object's delayed calls, so peers in
// lockstep agree. interactWithCurrent is local input: a subclass whose
// onInteract changes the battle must queue a lockstep action there instead
// of acting at once.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "framework/fighters/Game3DModel.h"

namespace keld {

class DataCollection;
class DisplayObject;

class Game3DInteractiveModel : public Game3DModel {
public:
    // Scan intervals are held to this many seconds (and to 0 from below).
    static constexpr float kMaxScanInterval = 3600.0f;

    explicit Game3DInteractiveModel(const std::string& bodyFileName = {}, int32_t variant = 0);
    ~Game3DInteractiveModel() override;

    // --- Program-wide: the object the player acts on --------------------
    // The active exclusive models: the current one and the others in the
    // order they activated. Null only when the list is empty.
    static Game3DInteractiveModel* currentInteractive;
    static std::vector<Game3DInteractiveModel*> otherInteractives;
    static bool hasCurrentInteractive() { return currentInteractive != nullptr; }
    // The entry whose interactor stands nearest it becomes current.
    static void chooseCurrentInteractive();
    // Choose, then onInteract on the current one (local input).
    static void interactWithCurrent();

    // --- Own fields, in order ---------------------------------------------
    bool pointTrigger = false;
    // Seconds from activation to the automatic removal (destroyOnActivate)
    // or expire; 0: never expire, remove at once.
    float activationDelay = 0.0f;
    float triggerRadius = 0.0f;
    // 0 disables the segment trigger.
    float segmentHalfWidth = 0.0f;
    // Seconds between scans, whole updates; 0 scans every update.
    float scanInterval = 0.25f;
    float triggerPoint[3] = {0.0f, 0.0f, 0.0f};
    // Relative to the anchors when they are set.
    float segmentStart[3] = {0.0f, 0.0f, 0.0f};
    float segmentEnd[3] = {0.0f, 0.0f, 0.0f};
    bool continuous = false;
    bool exclusive = false;
    bool activateOnDeath = false;
    bool active = false;
    bool destroyOnActivate = false;
    bool destroyOnDeactivate = false;
    bool requireBothAnchors = false;
    bool perAxisPointTest = false;
    bool scanWhileActive = false;
    std::string activationSound;
    // Tracked: null once the anchor is deleted.
    DisplayObject* segmentStartAnchor = nullptr;
    DisplayObject* segmentEndAnchor = nullptr;
    // Tracked: null once the collection is deleted.
    DataCollection* triggerCollection = nullptr;
    DataCollection* segmentCollection = nullptr;
    // The fighter that triggered the model last.
    TypedReference<Game3DModel> interactor;
    // With continuous: unit numbers found inside at the previous scan,
    // ascending, each once.
    std::vector<int32_t> insideIds;

    // --- Overrides ----------------------------------------------------------
    // The trigger scan, then the fighter's update.
    void update() override;
    // The fighter's death, then activate(0) with activateOnDeath.
    void die() override;
    // Unchanged: nothing. Turning input off deactivates first.
    void setInputEnabled(bool on, float delay = 0.0f) override;

    // --- Operations, in slot order -----------------------------------------
    virtual void activateNow();
    virtual void deactivateNow();
    // 0 activateOnDeath, 1 an activateNow pending, 2 pointTrigger, 3 a
    // trigger collection set; other kinds false.
    virtual bool getInteractionState(int32_t kind);
    virtual void updateInteraction();
    virtual void destroyAfter(float seconds);
    virtual void removeNow();
    virtual void setActivateOnDeath();
    // Cancels a pending activateNow; a nonzero delay schedules it again.
    virtual void activateAfter(float seconds);
    virtual void setSegmentTrigger(DataCollection* collection, float startX, float startY, float startZ, float endX,
                                   float endY, float endZ, float halfWidth, float interval);
    virtual void setAnchoredSegmentTrigger(DisplayObject* startAnchor, DisplayObject* endAnchor,
                                           DataCollection* collection, bool requireBoth, float startX, float startY,
                                           float startZ, float endX, float endY, float endZ, float halfWidth,
                                           float interval);
    virtual void setPointTrigger(bool perAxis, float radius, float px, float py, float pz);
    virtual void setCollectionTrigger(DataCollection* collection, bool whileActive, float radius, float interval);
    // Hooks, empty here.
    virtual void onInteract() {}
    virtual void onModelInside(Game3DModel* fighter, bool newlyInside) {}
    // False when already active.
    virtual bool activate(float delay);
    virtual void onActivated() {}
    // False when not active, and for a nonzero delay (deactivates later).
    virtual bool deactivate(float delay);
    virtual void onDeactivated() {}
    // deactivate(0): the automatic expiry.
    virtual void expire();

    // Updates between scans: int(scanInterval x frame rate), the interval
    // held to 0 … kMaxScanInterval; 0 scans every update.
    int32_t scanPeriod() const;

protected:
    // Whether the fighter counts as inside the collection trigger: its ground
    // gap (centre distance less both radii, as gapTo) within the radius, or
    // with radius 0 on the footprint. Computed here, not through the virtual
    // gapSquaredTo: the scan is the hot path of every such model.
    bool insideCollectionTrigger(Game3DModel* fighter) const;

private:
    // The member filter of both scans: not this, not dead, and while active
    // only the interactor.
    bool canBeInside(Game3DModel* fighter) const;
    void scanSegment(DataCollection* collection);
    void scanCollection(DataCollection* collection);
    void handleInside();
    void leaveInteractives();

    // Fighters found inside at this scan (reused between scans).
    std::vector<Game3DModel*> found_;
    std::vector<TypedReference<Game3DModel>> handled_;
    std::vector<int32_t> nowInside_;
    // The trigger collection's members side by side, copied again when the
    // collection or its revision changes.
    std::vector<TypedReference<Game3DModel>> triggerMembers_;
    const DataCollection* triggerMembersOf_ = nullptr;
    uint32_t triggerMembersRevision_ = 0;
    bool destroying_ = false;
};

}  // namespace keld

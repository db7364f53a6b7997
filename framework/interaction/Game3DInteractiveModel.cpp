#include "framework/interaction/Game3DInteractiveModel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Intersection.h"
#include "engine/core/object/Functor.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "engine/display/DisplayObject.h"
#include "engine/sound/SoundManager.h"

namespace keld {

Game3DInteractiveModel* Game3DInteractiveModel::currentInteractive = nullptr;
std::vector<Game3DInteractiveModel*> Game3DInteractiveModel::otherInteractives;

Game3DInteractiveModel::Game3DInteractiveModel(const std::string& bodyFileName, int32_t variant)
    : Game3DModel(bodyFileName, variant) {
    className_ = "Game3DInteractiveModel";
    syncStatsEachUpdate = 0;
    Game3DModel::setInputEnabled(true);
    width = 0.0f;
    depthSize = 0.0f;
}

Game3DInteractiveModel::~Game3DInteractiveModel() {
    // Leaves the program-wide choice; nothing here may remove it again.
    destroying_ = true;
    Game3DInteractiveModel::deactivate(0.0f);
    leaveInteractives();
    globalDelayObject().cancelDelayedCallsOf(this);
}

// --- Program-wide choice ----------------------------------------------------------

void Game3DInteractiveModel::chooseCurrentInteractive() {
    Game3DInteractiveModel* best = currentInteractive;
    for (Game3DInteractiveModel* entry : otherInteractives) {
        if (!best) {
            best = entry;
            continue;
        }
        Game3DModel* bestBy = best->interactor.get();
        Game3DModel* entryBy = entry->interactor.get();
        if (!bestBy || !entryBy) continue;
        if (entry->gapSquaredTo(entryBy) < best->gapSquaredTo(bestBy)) best = entry;
    }
    if (best == currentInteractive) return;
    const auto it = std::find(otherInteractives.begin(), otherInteractives.end(), best);
    if (it != otherInteractives.end()) otherInteractives.erase(it);
    if (currentInteractive) otherInteractives.push_back(currentInteractive);
    currentInteractive = best;
}

void Game3DInteractiveModel::interactWithCurrent() {
    chooseCurrentInteractive();
    if (currentInteractive) currentInteractive->onInteract();
}

void Game3DInteractiveModel::leaveInteractives() {
    if (currentInteractive == this) {
        if (otherInteractives.empty()) {
            currentInteractive = nullptr;
        } else {
            currentInteractive = otherInteractives.front();
            otherInteractives.erase(otherInteractives.begin());
        }
        return;
    }
    const auto it = std::find(otherInteractives.begin(), otherInteractives.end(), this);
    if (it != otherInteractives.end()) otherInteractives.erase(it);
}

// --- Overrides ---------------------------------------------------------------------

void Game3DInteractiveModel::update() {
    updateInteraction();
    Game3DModel::update();
}

void Game3DInteractiveModel::die() {
    const Reference alive(this);
    Game3DModel::die();
    if (alive.get() && activateOnDeath) activate(0.0f);
}

void Game3DInteractiveModel::setInputEnabled(bool on, float delay) {
    if (on == isInputEnabled() && !(delay > 0.0f)) return;
    if (!on) deactivate(0.0f);
    Game3DModel::setInputEnabled(on, delay);
}

// --- Operations ----------------------------------------------------------------------

void Game3DInteractiveModel::activateNow() { activate(0.0f); }

void Game3DInteractiveModel::deactivateNow() { deactivate(0.0f); }

bool Game3DInteractiveModel::getInteractionState(int32_t kind) {
    switch (kind) {
        case 0: return activateOnDeath;
        case 1: return globalDelayObject().hasDelayedCall(SpecificFunctor(this, &Game3DInteractiveModel::activateNow));
        case 2: return pointTrigger;
        case 3: return triggerCollection != nullptr;
        default: return false;
    }
}

int32_t Game3DInteractiveModel::scanPeriod() const {
    // A NaN, negative or huge interval would make the frame count undefined.
    float interval = scanInterval;
    if (!(interval > 0.0f)) interval = 0.0f;
    interval = std::min(interval, kMaxScanInterval);
    const double frames = std::trunc(double(interval) * double(frameRate()));
    if (!(frames >= 1.0)) return 0;
    return frames > 2147483647.0 ? 2147483647 : int32_t(frames);
}

bool Game3DInteractiveModel::canBeInside(Game3DModel* fighter) const {
    if (!fighter || fighter == this || fighter->dead || fighter->isReleased()) return false;
    return !active || fighter == interactor.get();
}

bool Game3DInteractiveModel::insideCollectionTrigger(Game3DModel* fighter) const {
    if (triggerRadius != 0.0f) {
        const float dx = fighter->x - x, dz = fighter->z - z;
        const float gap = std::max(0.0f, std::sqrt(dx * dx + dz * dz) - fighter->radius - radius);
        return gap * gap <= triggerRadius * triggerRadius;
    }
    const float halfWidth = width * 0.5f, halfDepth = depthSize * 0.5f;
    return fighter->x >= x - halfWidth && fighter->x <= x + halfWidth && fighter->z >= z - halfDepth &&
           fighter->z <= z + halfDepth;
}

void Game3DInteractiveModel::scanSegment(DataCollection* collection) {
    float start[3] = {segmentStart[0], segmentStart[1], segmentStart[2]};
    float end[3] = {segmentEnd[0], segmentEnd[1], segmentEnd[2]};
    if (segmentStartAnchor) {
        start[0] += segmentStartAnchor->x;
        start[2] += segmentStartAnchor->z;
    }
    if (segmentEndAnchor) {
        end[0] += segmentEndAnchor->x;
        end[2] += segmentEndAnchor->z;
    }
    for (Object* o : *collection) {
        auto* f = static_cast<Game3DModel*>(o);
        if (!canBeInside(f)) continue;
        if (pointNearSegment(f->x, f->z, start[0], start[2], end[0], end[2], segmentHalfWidth)) found_.push_back(f);
    }
}

void Game3DInteractiveModel::scanCollection(DataCollection* collection) {
    if (collection != triggerMembersOf_ || collection->revision() != triggerMembersRevision_) {
        triggerMembers_.clear();
        for (Object* o : *collection) triggerMembers_.emplace_back(static_cast<Game3DModel*>(o));
        triggerMembersOf_ = collection;
        triggerMembersRevision_ = collection->revision();
    }
    // The distance first: most members are far, and their other fields stay unread.
    for (const TypedReference<Game3DModel>& member : triggerMembers_) {
        Game3DModel* f = member.get();
        if (f && insideCollectionTrigger(f) && canBeInside(f)) found_.push_back(f);
    }
}

void Game3DInteractiveModel::updateInteraction() {
    if (!isActiveInWorld() || !isInputEnabled()) return;
    const Reference alive(this);

    if (!active && pointTrigger) {
        const float dx = x - triggerPoint[0], dy = y - triggerPoint[1], dz = z - triggerPoint[2];
        const bool reached =
            perAxisPointTest
                ? (std::fabs(dx) <= triggerRadius || std::fabs(dy) <= triggerRadius || std::fabs(dz) <= triggerRadius)
                : dx * dx + dy * dy + dz * dz <= triggerRadius * triggerRadius;
        if (reached) activate(0.0f);
        if (!alive.get() || !isActiveInWorld()) return;
    }

    const int32_t period = scanPeriod();
    const bool scanUpdate = period == 0 || updateCount % period == 0;

    if (requireBothAnchors && (!segmentStartAnchor || !segmentEndAnchor)) {
        removeNow();
        return;
    }

    found_.clear();
    bool scanned = false;
    if (scanUpdate && (!active || continuous) && segmentHalfWidth > 0.0f && segmentCollection) {
        scanSegment(segmentCollection);
        scanned = true;
    }
    if (!triggerCollection) triggerMembersOf_ = nullptr;
    if (exclusive && triggerCollection) scanWhileActive = true;
    if (scanUpdate && triggerCollection && (!active || scanWhileActive || continuous)) {
        scanCollection(triggerCollection);
        scanned = true;
    }
    if (!scanned) return;
    handleInside();
}

void Game3DInteractiveModel::handleInside() {
    // Ascending unit numbers, each fighter once even when both scans found it.
    std::sort(found_.begin(), found_.end(),
              [](const Game3DModel* a, const Game3DModel* b) { return a->unitNumber < b->unitNumber; });
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    // Hooks below may delete fighters or this model.
    handled_.clear();
    for (Game3DModel* f : found_) handled_.emplace_back(f);
    found_.clear();
    const Reference alive(this);

    // Kept sorted in reused vectors: this runs on every scan of every trigger.
    nowInside_.clear();
    if (continuous) {
        for (const TypedReference<Game3DModel>& entry : handled_) nowInside_.push_back(entry.get()->unitNumber);
        nowInside_.erase(std::unique(nowInside_.begin(), nowInside_.end()), nowInside_.end());
    }
    for (const TypedReference<Game3DModel>& entry : handled_) {
        Game3DModel* f = entry.get();
        if (!f) continue;
        const bool newlyInside = !std::binary_search(insideIds.begin(), insideIds.end(), f->unitNumber);
        interactor = f;
        if (!continuous) {
            if (activate(0.0f)) {
                if (!alive.get()) return;
                if (Game3DModel* still = entry.get()) onModelInside(still, newlyInside);
                break;
            }
            if (!alive.get()) return;
            continue;
        }
        onModelInside(f, newlyInside);
        if (!alive.get()) return;
        if (destroyOnActivate) {
            if (activationDelay == 0.0f) {
                removeNow();
            } else {
                destroyAfter(activationDelay);
            }
            break;
        }
    }
    const bool nobody = handled_.empty();
    handled_.clear();
    if (!continuous && nobody) deactivate(0.0f);
    if (continuous) insideIds.swap(nowInside_);
}

void Game3DInteractiveModel::destroyAfter(float seconds) {
    const SpecificFunctor call(this, &Game3DInteractiveModel::removeNow);
    globalDelayObject().cancelDelayedCall(call);
    delayCall(call, nullptr, seconds);
}

void Game3DInteractiveModel::removeNow() {
    if (destroying_ || isReleased()) return;
    destroy(true);
}

void Game3DInteractiveModel::setActivateOnDeath() { activateOnDeath = true; }

void Game3DInteractiveModel::activateAfter(float seconds) {
    const SpecificFunctor call(this, &Game3DInteractiveModel::activateNow);
    globalDelayObject().cancelDelayedCall(call);
    if (seconds != 0.0f) delayCall(call, nullptr, seconds);
}

void Game3DInteractiveModel::setSegmentTrigger(DataCollection* collection, float startX, float startY, float startZ,
                                               float endX, float endY, float endZ, float halfWidth, float interval) {
    watchPointer(&segmentCollection, collection);
    segmentStart[0] = startX;
    segmentStart[1] = startY;
    segmentStart[2] = startZ;
    segmentEnd[0] = endX;
    segmentEnd[1] = endY;
    segmentEnd[2] = endZ;
    segmentHalfWidth = halfWidth;
    scanInterval = interval;
}

void Game3DInteractiveModel::setAnchoredSegmentTrigger(DisplayObject* startAnchor, DisplayObject* endAnchor,
                                                       DataCollection* collection, bool requireBoth, float startX,
                                                       float startY, float startZ, float endX, float endY, float endZ,
                                                       float halfWidth, float interval) {
    setSegmentTrigger(collection, startX, startY, startZ, endX, endY, endZ, halfWidth, interval);
    watchPointer(&segmentStartAnchor, startAnchor);
    watchPointer(&segmentEndAnchor, endAnchor);
    requireBothAnchors = requireBoth;
}

void Game3DInteractiveModel::setPointTrigger(bool perAxis, float radius, float px, float py, float pz) {
    pointTrigger = true;
    triggerRadius = radius;
    triggerPoint[0] = px;
    triggerPoint[1] = py;
    triggerPoint[2] = pz;
    perAxisPointTest = perAxis;
}

void Game3DInteractiveModel::setCollectionTrigger(DataCollection* collection, bool whileActive, float radius,
                                                  float interval) {
    watchPointer(&triggerCollection, collection);
    triggerMembersOf_ = nullptr;
    triggerMembers_.clear();
    scanWhileActive = whileActive;
    triggerRadius = radius;
    scanInterval = interval;
}

bool Game3DInteractiveModel::activate(float delay) {
    if (active) return false;
    active = true;
    if (delay > 0.0f) activationDelay = delay;
    if (exclusive) {
        if (!currentInteractive) {
            currentInteractive = this;
        } else if (currentInteractive != this &&
                   std::find(otherInteractives.begin(), otherInteractives.end(), this) == otherInteractives.end()) {
            otherInteractives.push_back(this);
        }
    }
    if (!activationSound.empty()) SoundManager::playAt(activationSound, x, y, z);
    const Reference alive(this);
    onActivated();
    if (!alive.get()) return true;
    if (destroyOnActivate) {
        if (activationDelay == 0.0f) {
            removeNow();
        } else {
            destroyAfter(activationDelay);
        }
    } else if (activationDelay > 0.0f) {
        delayCall(SpecificFunctor(this, &Game3DInteractiveModel::expire), nullptr, activationDelay);
    }
    return true;
}

bool Game3DInteractiveModel::deactivate(float delay) {
    if (!active) return false;
    if (delay != 0.0f) {
        if (!destroying_) delayCall(SpecificFunctor(this, &Game3DInteractiveModel::deactivateNow), nullptr, delay);
        return false;
    }
    active = false;
    leaveInteractives();
    const Reference alive(this);
    if (!destroying_) onDeactivated();
    if (!alive.get()) return true;
    interactor.reset();
    if (destroyOnDeactivate) removeNow();
    return true;
}

void Game3DInteractiveModel::expire() { deactivate(0.0f); }

}  // namespace keld

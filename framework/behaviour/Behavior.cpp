#include "framework/behaviour/Behavior.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/scene/model/Model.h"

namespace keld {

namespace {

constexpr const char* kDeleted = "deleted";

}  // namespace

// The module's lists. While a walk runs, a behaviour that leaves only nulls
// its entries; the outermost walk compacts them at its end.
struct FollowModule : ReferenceObject {
    using Index = std::map<int32_t, std::vector<Behavior*>>;

    std::vector<Behavior*> delayed;
    std::vector<Behavior*> active;
    // Every listed behaviour in creation order: the sweep releases in it.
    std::vector<Behavior*> created;
    // By the serial id of the owner, respectively the target.
    Index owners;
    Index targets;
    int walking = 0;
    bool holes = false;

    struct Walk {
        explicit Walk(FollowModule& m) : module(m) { ++module.walking; }
        ~Walk() {
            if (--module.walking == 0 && module.holes) module.compact();
        }
        FollowModule& module;
    };

    void onPostUpdate() {
        Behavior::advanceAll();
        Behavior::sweep();
    }
    void onApplicationDestroying() { Behavior::destroyAll(); }
    // The "deleted" listener of every indexed object: the object is still
    // readable as an Object, so only its id is used.
    void onObjectDeleted(int32_t id) {
        cancelOwner(id, -1, true);
        cancelTarget(id, -1, true, true);
    }
    void onFadeFinished(Event* event) {
        auto* animation = event ? static_cast<Animation*>(event->data) : nullptr;
        if (!animation) return;
        if (auto* owner = dynamic_cast<DisplayObject*>(animation->target())) owner->removeFromParent();
    }

    void cancelOwner(int32_t id, int32_t kind, bool force) {
        auto it = owners.find(id);
        if (it == owners.end()) return;
        for (Behavior* b : it->second) {
            if (b && (kind < 0 || b->kind == kind) && (force || b->active)) b->done = 1;
        }
    }

    void cancelTarget(int32_t id, int32_t kind, bool force, bool targetReleased) {
        auto it = targets.find(id);
        if (it == targets.end()) return;
        Walk walk(*this);
        std::vector<Behavior*>& list = it->second;
        for (size_t i = 0; i < list.size(); ++i) {
            Behavior* b = list[i];
            if (!b || (kind >= 0 && b->kind != kind) || (!force && !b->active)) continue;
            if (!b->done && b->destroyOwnerWithTarget && !isQuitRequested()) {
                if (DisplayObject* owner = b->owner.get()) owner->destroy(true);
                if (list[i] != b) continue;  // a listener of the owner deleted it
            }
            if (b->kind == Behavior::FADE_WITH_TARGET && targetReleased && !b->done) b->startFade();
            b->done = 1;
        }
    }

    void enter(Index& index, DisplayObject* object, Behavior* b) {
        index[object->getId()].push_back(b);
        if (!object->hasPropertyListener(kDeleted, this)) {
            object->addPropertyListener(kDeleted, SpecificFunctor(this, &FollowModule::onObjectDeleted));
        }
    }

    void unlist(Behavior* b) {
        std::replace(delayed.begin(), delayed.end(), b, static_cast<Behavior*>(nullptr));
        std::replace(active.begin(), active.end(), b, static_cast<Behavior*>(nullptr));
        std::replace(created.begin(), created.end(), b, static_cast<Behavior*>(nullptr));
        for (Index* index : {&owners, &targets}) {
            for (int32_t id : {b->ownerId_, b->targetId_}) {
                auto it = index->find(id);
                if (it != index->end()) std::replace(it->second.begin(), it->second.end(), b, static_cast<Behavior*>(nullptr));
            }
        }
        b->listed_ = false;
        holes = true;
        if (walking == 0) compact();
    }

    void compact() {
        std::erase(delayed, nullptr);
        std::erase(active, nullptr);
        std::erase(created, nullptr);
        for (Index* index : {&owners, &targets}) {
            for (auto it = index->begin(); it != index->end();) {
                std::erase(it->second, nullptr);
                it = it->second.empty() ? index->erase(it) : std::next(it);
            }
        }
        holes = false;
    }
};

namespace {

// Made by the first use, never destroyed; its bus listeners stay with it.
FollowModule& followModule() {
    static FollowModule* module = [] {
        auto* m = new FollowModule;
        GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, SpecificFunctor(m, &FollowModule::onPostUpdate));
        GlobalEvents::addEventListener(GlobalEvents::APPLICATION_DESTROYING,
                                       SpecificFunctor(m, &FollowModule::onApplicationDestroying));
        return m;
    }();
    return *module;
}

}  // namespace

Behavior::Behavior() { className_ = "Behavior"; }

Behavior::~Behavior() {
    if (listed_) followModule().unlist(this);
}

Behavior* Behavior::create(int32_t kind, DisplayObject* owner, DisplayObject* target, float delay, float duration) {
    FollowModule& m = followModule();
    auto* b = new Behavior;
    b->kind = kind;
    b->owner = owner;
    b->target = target;
    b->ownerId_ = owner->getId();
    b->targetId_ = target ? target->getId() : 0;
    b->delay = delay;
    b->duration = duration;
    b->listed_ = true;
    if (delay <= 0.0f) {
        b->active = 1;
        m.active.push_back(b);
    } else {
        m.delayed.push_back(b);
    }
    m.created.push_back(b);
    m.enter(m.owners, owner, b);
    if (target) m.enter(m.targets, target, b);
    return b;
}

Behavior* Behavior::follow(DisplayObject* owner, DisplayObject* target, float offsetX, float offsetY, float offsetZ,
                           float smoothing, float delay, float duration) {
    cancelBehaviorsOf(owner, FOLLOW_POSITION, true);
    cancelBehaviorsOf(owner, FOLLOW_POINT, true);
    if (!owner || !target) return nullptr;
    Behavior* b = create(FOLLOW_POSITION, owner, target, delay, duration);
    b->offset[0] = offsetX;
    b->offset[1] = offsetY;
    b->offset[2] = offsetZ;
    b->followFactorBase = 1.0f - smoothing;
    return b;
}

Behavior* Behavior::followPoint(DisplayObject* owner, DisplayObject* target, const std::string& pointName,
                                float smoothing, float delay, float duration) {
    cancelBehaviorsOf(owner, FOLLOW_POSITION, true);
    cancelBehaviorsOf(owner, FOLLOW_POINT, true);
    if (!owner || !target) return nullptr;
    Behavior* b = create(FOLLOW_POINT, owner, target, delay, duration);
    b->pointName = pointName;
    b->followFactorBase = 1.0f - smoothing;
    return b;
}

Behavior* Behavior::fadeOutWithTarget(DisplayObject* owner, DisplayObject* target, float fadeTime) {
    cancelBehaviorsOf(owner, FADE_WITH_TARGET, true);
    if (!owner) return nullptr;
    Behavior* b = create(FADE_WITH_TARGET, owner, target, 0.0f, 0.0f);
    b->offset[0] = fadeTime;
    return b;
}

void Behavior::cancelBehaviorsOf(const Object* owner, int32_t kind, bool force) {
    if (owner) followModule().cancelOwner(owner->getId(), kind, force);
}

void Behavior::cancelBehaviorsTargeting(const Object* target, int32_t kind, bool force) {
    if (target) followModule().cancelTarget(target->getId(), kind, force, target->isReleased());
}

void Behavior::releaseBehaviorsOf(const Object* object) {
    cancelBehaviorsOf(object, -1, true);
    cancelBehaviorsTargeting(object, -1, true);
}

void Behavior::advanceAll() {
    FollowModule& m = followModule();
    FollowModule::Walk walk(m);
    const float step = frameStep();
    for (size_t i = 0; i < m.delayed.size(); ++i) {
        Behavior* b = m.delayed[i];
        if (!b || b->done || b->paused) continue;
        if (b->delay <= 0.0f) {
            b->active = 1;
            m.delayed[i] = nullptr;
            m.holes = true;
            m.active.push_back(b);
            continue;
        }
        b->delay -= step;
        if (b->delay <= 0.0f) b->dispatchEvent(STARTED);
    }
    for (size_t i = 0; i < m.active.size(); ++i) {
        Behavior* b = m.active[i];
        if (!b || b->done || b->paused) continue;
        b->elapsed += step;
        if (b->duration > 0.0f && b->elapsed >= b->duration) {
            b->done = 1;
            if (b->destroyOwnerAtEnd) {
                if (DisplayObject* owner = b->owner.get()) owner->destroy(true);
                if (m.active[i] != b) continue;  // a listener of the owner deleted it
            }
        }
        b->step();
    }
}

void Behavior::sweep() {
    FollowModule& m = followModule();
    FollowModule::Walk walk(m);
    for (size_t i = 0; i < m.created.size(); ++i) {
        Behavior* b = m.created[i];
        if (!b || !b->done) continue;
        m.unlist(b);
        b->destroy(true);
    }
}

void Behavior::destroyAll() {
    FollowModule& m = followModule();
    FollowModule::Walk walk(m);
    for (size_t i = 0; i < m.created.size(); ++i) {
        Behavior* b = m.created[i];
        if (!b) continue;
        m.unlist(b);
        b->destroy(false);
    }
}

int32_t Behavior::delayedCount() {
    const auto& list = followModule().delayed;
    return static_cast<int32_t>(list.size() - static_cast<size_t>(std::count(list.begin(), list.end(), nullptr)));
}

int32_t Behavior::activeCount() {
    const auto& list = followModule().active;
    return static_cast<int32_t>(list.size() - static_cast<size_t>(std::count(list.begin(), list.end(), nullptr)));
}

void Behavior::step() {
    if (kind == FADE_WITH_TARGET) {
        if (done) return;
        DisplayObject* t = target.get();
        if (t && !t->isReleased()) return;
        startFade();
        return;
    }
    DisplayObject* o = owner.get();
    DisplayObject* t = target.get();
    if (!o || !t) return;
    Vector3 p{0.0f, 0.0f, 0.0f};
    if (kind == FOLLOW_POSITION) {
        if (!o->parent || o->parent == t->parent) {
            p = {t->x, t->y, t->z};
        } else if (t != o->parent) {
            const Vector3 world = t->localToGlobal(nullptr, false, 0.0f, 0.0f, 0.0f);
            p = o->parent->globalToLocal(false, 0, world.x, world.y, world.z);
        }
    } else if (kind == FOLLOW_POINT) {
        if (auto* model = dynamic_cast<Model*>(t)) {
            const auto point = model->getAttachPointPosition(pointName, false);
            p = {point[0], point[1], point[2]};
        }
        if (t != o->parent) p = t->localToGlobal(t->parent, false, p.x, p.y, p.z);
    } else {
        return;
    }
    stepTowards(p.x + offset[0], p.y + offset[1], p.z + offset[2]);
}

void Behavior::stepTowards(float x, float y, float z) {
    DisplayObject* o = owner.get();
    if (followFactorBase < 1.0f) {
        const float f = std::pow(followFactorBase, frameFactor());
        o->setPosition(o->x + (x - o->x) * f, o->y + (y - o->y) * f, o->z + (z - o->z) * f);
    } else {
        o->setPosition(x, y, z);
    }
}

void Behavior::startFade() {
    done = 1;
    DisplayObject* o = owner.get();
    if (!o) return;
    if (Animation* a = animateAlpha(o, 0, 0, offset[0], 0.0f, 0.0f)) {
        a->addEventListener(Animation::EVENT_FINISHED, SpecificFunctor(&followModule(), &FollowModule::onFadeFinished));
    }
}

}  // namespace keld

// Pivot alignment, the edges of an object's box, placing an object against
// another one by an alignment code (and following the other one's moves),
// realigning children and centring.

#include <algorithm>
#include <vector>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/DisplayObject.h"

namespace keld {

namespace {

// Alignment codes of one axis: x 2 left, 3 right, 6 centre; y 0 top (the
// higher y edge), 1 bottom, 6 centre.
enum : int8_t { kNone = -1, kTop = 0, kBottom = 1, kLeft = 2, kRight = 3, kCentre = 6 };

// How a code places the object: the mode of each axis puts the object's box
// just outside the target's edge (or centres it), and dx, dy (in object
// widths and heights) then move it inside or along the edge.
struct Placement {
    int8_t horizontal;
    int8_t dx;
    int8_t vertical;
    int8_t dy;
};

constexpr Placement kPlacements[] = {
    // 0-8: inside the box, rows from the top.
    {kLeft, 1, kTop, -1}, {kCentre, 0, kTop, -1}, {kRight, -1, kTop, -1},
    {kLeft, 1, kCentre, 0}, {kCentre, 0, kCentre, 0}, {kRight, -1, kCentre, 0},
    {kLeft, 1, kBottom, 1}, {kCentre, 0, kBottom, 1}, {kRight, -1, kBottom, 1},
    // 9, 10: none.
    {kNone, 0, kNone, 0}, {kNone, 0, kNone, 0},
    // 11-18: outside, at an edge or a corner.
    {kLeft, 0, kTop, 0}, {kCentre, 0, kTop, 0}, {kRight, 0, kTop, 0},
    {kLeft, 0, kCentre, 0}, {kRight, 0, kCentre, 0},
    {kLeft, 0, kBottom, 0}, {kCentre, 0, kBottom, 0}, {kRight, 0, kBottom, 0},
    // 19-26: outside, one edge in line with the target's.
    {kLeft, 1, kTop, 0}, {kRight, -1, kTop, 0}, {kLeft, 1, kBottom, 0}, {kRight, -1, kBottom, 0},
    {kLeft, 0, kTop, -1}, {kLeft, 0, kBottom, 1}, {kRight, 0, kTop, -1}, {kRight, 0, kBottom, 1},
};

constexpr int kPlacementCount = int(sizeof(kPlacements) / sizeof(kPlacements[0]));

// Starts a move of the object's value toward the target's move: the same
// distance, easing and time left, so both arrive together.
void followMove(DisplayObject* object, float* value, DisplayObject* target, const float* targetValue) {
    AnimatorObject& animator = globalAnimator();
    const Animation* move = animator.findAnimation(target, targetValue);
    if (!move) return;
    const float distance = move->endValue() - *targetValue;
    if (distance == 0.0f) return;
    const bool started = move->isStarted();
    const float remaining = started ? move->duration() - move->elapsed() : move->duration();
    auto* follow = AnimationTemplated<FloatPositionTransform>::allocate();
    follow->setAnimationTarget(object);
    follow->setValueAddress(value);
    Animation* added =
        animator.addAnimation(follow, move->easing(), 0, remaining, *value + distance, started ? 0.0f : move->delay());
    if (added) added->setSpeed(move->speed());
}

}  // namespace

void DisplayObject::setPivotAlign(int horizontal, int vertical, int depthCode) {
    float px = pivotX, py = pivotY, pz = pivotZ;
    bool changed = false;
    if (horizontal == kLeft || horizontal == kRight || horizontal == kCentre) {
        px = horizontal == kLeft ? 0.0f : horizontal == kRight ? width : width * 0.5f;
        changed = true;
    }
    if (vertical == kBottom || vertical == kTop || vertical == kCentre) {
        py = vertical == kBottom ? 0.0f : vertical == kTop ? height : height * 0.5f;
        changed = true;
    }
    if (depthCode == 4 || depthCode == 5 || depthCode == 6) {
        pz = depthCode == 4 ? 0.0f : depthCode == 5 ? depthSize : depthSize * 0.5f;
        changed = true;
    }
    if (!changed) return;
    setPivot(px, py, pz);
    flags |= kFlagLocalTransform;
}

float DisplayObject::getLeft() const { return x - pivotX * scaleX; }

float DisplayObject::getRight() const { return x + width * scaleX - pivotX * scaleX; }

float DisplayObject::getTop() const { return y - pivotY * scaleY; }

float DisplayObject::getCenterX() const { return x + width * scaleX * 0.5f - pivotX * scaleX; }

float DisplayObject::getCenterY() const { return y + height * scaleY * 0.5f - pivotY * scaleY; }

void DisplayObject::alignTo(DisplayObject* target, int code, bool animate, float offsetX, float offsetY) {
    alignTarget.reset(target);
    alignOffsetX = offsetX;
    alignOffsetY = offsetY;
    alignCode = code;
    if (!target) return;
    if (code < 0 && getName() != "self" && target->getName() != "self") {
        target->addChild(this);
        setPosition(offsetX + pivotX * scaleX, offsetY + pivotY * scaleY, 0.0f);
        return;
    }
    if (code >= 0 && code < kPlacementCount && kPlacements[code].horizontal != kNone) {
        // The target's box in this object's parent's space. The parent's
        // box is its own space: its scale does not apply inside it.
        float left = 0.0f, top = 0.0f, z0 = 0.0f;
        float boxWidth = target->width, boxHeight = target->height;
        if (target != parent) {
            left = target->getLeft();
            top = target->getTop();
            boxWidth = target->getScaledWidth();
            boxHeight = target->getScaledHeight();
            z0 = target->z;
        }
        const float w = getScaledWidth(), h = getScaledHeight();
        const Placement& p = kPlacements[code];
        float px = p.horizontal == kLeft    ? left - w
                   : p.horizontal == kRight ? left + boxWidth
                                            : left + (boxWidth - w) * 0.5f;
        float py = p.vertical == kTop      ? top + boxHeight
                   : p.vertical == kBottom ? top - h
                                           : top + (boxHeight - h) * 0.5f;
        px += pivotX * scaleX + float(p.dx) * w + offsetX;
        py += pivotY * scaleY + float(p.dy) * h + offsetY;
        setPosition(px, py, z0);
    }
    updateTransitionBases();
    if (animate) {
        followMove(this, &x, target, &target->x);
        followMove(this, &y, target, &target->y);
    }
}

void DisplayObject::realignChildren() {
    std::vector<DisplayObject*> pending;
    {
        PinnedChildren pinned(childGenerations());
        for (DisplayObject* child : pinned) {
            DisplayObject* target = child->alignTarget.get();
            if (!target || child->parent != this) continue;
            if (target == this) {
                child->alignTo(this, child->alignCode, true, child->alignOffsetX, child->alignOffsetY);
            } else {
                pending.push_back(child);
            }
        }
    }
    // A child waits while the object it is aligned to is itself waiting;
    // what still waits after a pass that aligned nothing (a cycle) is dropped.
    for (bool aligned = true; aligned && !pending.empty();) {
        aligned = false;
        for (size_t i = 0; i < pending.size();) {
            DisplayObject* child = pending[i];
            DisplayObject* target = child->alignTarget.get();
            if (target && std::find(pending.begin(), pending.end(), target) != pending.end()) {
                ++i;
                continue;
            }
            if (target) child->alignTo(target, child->alignCode, true, child->alignOffsetX, child->alignOffsetY);
            pending.erase(pending.begin() + std::ptrdiff_t(i));
            aligned = true;
        }
    }
}

void DisplayObject::centerIn(DisplayObject* container, bool inContainersParent, float offsetX, float offsetY,
                             float offsetZ) {
    if (!container) return;
    const DisplayObject& c = *container;
    // The object's centre less its pivot, on each axis.
    const float ownX = width * scaleX * 0.5f - pivotX * scaleX;
    const float ownY = height * scaleY * 0.5f - pivotY * scaleY;
    const float ownZ = depthSize * scaleZ * 0.5f - pivotZ * scaleZ;
    if (inContainersParent) {
        setPosition(c.x + c.width * c.scaleX * 0.5f - c.pivotX * c.scaleX - ownX + offsetX,
                    c.y + c.height * c.scaleY * 0.5f - c.pivotY * c.scaleY - ownY + offsetY,
                    c.z + c.depthSize * c.scaleZ * 0.5f - c.pivotZ * c.scaleZ - ownZ + offsetZ);
    } else {
        setPosition(c.width * 0.5f - ownX + offsetX, c.height * 0.5f - ownY + offsetY,
                    c.depthSize * 0.5f - ownZ + offsetZ);
    }
}

}  // namespace keld

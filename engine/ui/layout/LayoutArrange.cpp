// The arrangement: which children take part, the main pass along the
// direction (positions, column and row counters, the content extent), the
// size within its limits, the cross pass that aligns children in their
// cells, the focus items and the glide of moved children.
#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/layout/Layout.h"

namespace keld {

namespace {

// Moves one coordinate from its old value to the new one over the time,
// replacing a glide of that coordinate that is still running.
void glideLayoutChild(DisplayObject* child, float* value, float from, float to, float seconds) {
    *value = from;
    child->flags |= kFlagLocalTransform;
    child->markWorldMoved();
    auto* move = AnimationTemplated<FloatPositionTransform>::allocate();
    move->setAnimationTarget(child);
    move->setValueAddress(value);
    globalAnimator().addAnimation(move, kEaseRegularOut, 1, seconds, to, 0.0f);
}

}  // namespace

Vector2 Layout::measureChild(DisplayObject* child, bool forAlignment) {
    if (!child) return {0.0f, 0.0f};
    Vector2 size{child->width, child->height};
    if (textMeasure && child->isTextField()) {
        auto* field = static_cast<TextField*>(child);
        if (textWidth && !(forAlignment && int32_t(field->alignX) == alignment)) size.x = field->getTextWidth(false);
        if (textHeight) size.y = field->getTextHeight(false);
    }
    return size;
}

Layout::Measured Layout::measured(DisplayObject* child, bool forAlignment) {
    Measured m{};
    const Vector2 size = measureChild(child, forAlignment);
    m.w = size.x;
    m.h = size.y;
    if (childPivot) {
        m.px = child->pivotX;
        m.py = child->pivotY;
    }
    if (childScale) {
        m.w *= child->scaleX;
        m.h *= child->scaleY;
        m.px *= child->scaleX;
        m.py *= child->scaleY;
    }
    const Gap gap = gapOf(child);
    m.gb = gap.before;
    m.ga = gap.after;
    return m;
}

bool Layout::isSkipped(DisplayObject* child) const {
    if (skipInvisible &&
        (child->alpha == 0.0f || child->visibilityCounter < 1 || child->isHiddenInCurrentState())) {
        return true;
    }
    if (skipZeroScale && (child->scaleX == 0.0f || child->scaleY == 0.0f || child->scaleZ == 0.0f)) return true;
    if (child->cullMode == 2) return true;
    if (skipEmptyText && child->isTextField() && static_cast<TextField*>(child)->getText().empty()) return true;
    return false;
}

void Layout::arrange() {
    // 1. The children, their places before, the focus items to refresh.
    const std::vector<DisplayObject*>& source = useChildOrder ? children() : order_;
    placed_.clear();
    for (DisplayObject* child : source) {
        if (!child || child->parent != this) continue;
        placed_.push_back(Placed{child, child->x, child->y, false});
    }
    FocusManager* const focus = focusItems ? focus_ : nullptr;
    cells_.clear();

    // 2. The children that take part; nested layouts arrange first.
    arranged_.clear();
    for (Placed& p : placed_) {
        DisplayObject* child = p.child;
        if (isSkipped(child)) continue;
        if (child->isLayout()) {
            auto* nested = static_cast<Layout*>(child);
            if (nested->autoArrange) nested->arrange();
            if (skipEmptyLayouts && nested->getArrangedCount() == 0) continue;
        }
        p.arranged = true;
        arranged_.push_back(child);
    }
    arrangedCount = int32_t(arranged_.size());

    // A grid of 0 or fewer rows or columns is one of a single line.
    const int32_t R = std::max(rows, 1);
    const int32_t C = std::max(cols, 1);
    const float m = margin;
    const float s = spacing;
    const bool horizontal = direction == 1;

    // 3. Along the main axis.
    float a = m, e = m;
    float b = horizontal ? m : 0.0f;
    float D = horizontal ? 0.0f : m;
    int32_t c = 0, r = 0;
    for (DisplayObject* child : arranged_) {
        const Measured k = measured(child, false);
        if (focus) cells_.emplace_back(c, -r);
        if (horizontal) {
            child->setPosition(a + k.px + offsetX + k.gb, child->y, child->z);
            b += k.h + s;
            e = std::max(e, b);
            D = std::max(D, k.w);
            if (++r == R) {
                a += R > 1 ? D + s : k.w + s + k.gb + k.ga;
                ++c;
                r = 0;
                b = m;
                D = 0.0f;
            }
        } else {
            child->setPosition(child->x, e + k.py + offsetY + k.gb, child->z);
            b = std::max(b, k.h);
            a = std::max(a, D + k.w + s);
            ++c;
            if (c < C) D += k.w + s;
            if (c == C) {
                e += C > 1 ? b + s : k.h + s + k.gb + k.ga;
                c = 0;
                ++r;
                b = 0.0f;
                D = m;
            }
        }
    }
    // A line completed: columns of a horizontal layout, rows of a vertical one.
    const bool lineCompleted = horizontal ? c > 0 : r > 0;

    // 4. The unfinished last line and the trailing spacing.
    if (arrangedCount > 0) {
        if (!horizontal && c >= 1) e += b + s;
        if (horizontal && r >= 1) a += D + s;
        a -= s;
        e -= s;
    }

    // 5. The size, within the minimum and the maximum.
    float newWidth = std::max(std::fabs(a + m), minWidth);
    float newHeight = std::max(std::fabs(e + m), minHeight);
    if (maxWidth >= 0.0f) newWidth = std::min(newWidth, maxWidth);
    if (maxHeight >= 0.0f) newHeight = std::min(newHeight, maxHeight);
    if (newWidth != width || newHeight != height) setDimensions(newWidth, newHeight);

    // 6. Across, in cells.
    if (arrangedCount > 0 && alignment != kAlignNone) {
        const int32_t V = std::min(arrangedCount, horizontal ? R : C);
        const float cell = ((horizontal ? height : width) - 2.0f * m - float(V - 1) * s) / float(V);
        const bool stack = !lineCompleted && (horizontal ? R : C) >= 2 && (horizontal ? minHeight : minWidth) <= 0.0f;
        int32_t i = 0, j = 0;
        float f = m;
        for (DisplayObject* child : arranged_) {
            const Measured k = measured(child, true);
            if (horizontal) {
                float y;
                if (stack) {
                    y = offsetY + k.py + f;
                    f += s + k.h;
                } else {
                    y = m + (cell + s) * float(V - 1 - i) + offsetY;
                    if (alignment == kAlignTop) y += cell - k.h + k.py;
                    else if (alignment == kAlignCentre) y += (cell - k.h) * 0.5f + k.py;
                    else y += k.py;
                }
                float x = child->x;
                if (order == kOrderMirrored) x = width + k.px - x - (k.w - k.px) + offsetX;
                child->setPosition(x, y, child->z);
                if (++i == R) {
                    i = 0;
                    ++j;
                }
            } else {
                float x;
                if (stack) {
                    x = offsetX + f + k.px;
                    f += s + k.w;
                } else {
                    x = m + (cell + s) * float(j) + offsetX;
                    if (alignment == kAlignRight) x += cell - k.w + k.px;
                    else if (alignment == kAlignCentre) x += (cell - k.w) * 0.5f + k.px;
                    else x += k.px;
                }
                float y = child->y;
                if (order == kOrderMirrored) y = height + k.py - y - (k.h - k.py) + offsetY;
                child->setPosition(x, y, child->z);
                if (++j == C) {
                    j = 0;
                    ++i;
                }
            }
        }
        // The unfinished last line moves toward the alignment's side; it is
        // the last arranged children (a skipped child takes no part).
        float shift = 0.0f;
        int32_t count = 0;
        if (!horizontal && j >= 1) {
            count = j;
            const float space = (a + m) - D;
            shift = alignment == kAlignRight ? space : alignment == kAlignCentre ? space * 0.5f : 0.0f;
        } else if (horizontal && i >= 1) {
            count = i;
            const float space = (e + m) - b;
            shift = alignment == kAlignTop ? -space : alignment == kAlignCentre ? -space * 0.5f : 0.0f;
        }
        if (shift != 0.0f) {
            for (int32_t n = arrangedCount - count; n < arrangedCount; ++n) {
                DisplayObject* child = arranged_[size_t(n)];
                if (horizontal) child->setPosition(child->x, child->y + shift, child->z);
                else child->setPosition(child->x + shift, child->y, child->z);
            }
        }
    }

    // 7. The arranged children are the focus items; the others leave.
    if (focus) refreshFocusItems(focus);

    // 8. Moved children glide from their old places.
    if (moveTime > 0.0f) glideMoved();
}

void Layout::refreshFocusItems(FocusManager* focus) {
    // The manager's items already the first arranged children at their
    // cells, in order, and nothing to focus anew: re-adding them and
    // removing none would change nothing, so only the new ones are added.
    // This keeps a warm grid linear instead of a search per child.
    FocusManagerItem* const current = focus->currentItem();
    const bool keepsFocus = (current && !current->isDead()) || FocusManager::globalNavigation();
    size_t matched = 0;
    bool prefix = keepsFocus;
    for (const FocusManagerItem* item = focus->firstItem(); prefix && item; item = item->next, ++matched) {
        prefix = matched < arranged_.size() && !item->stale && !item->isDead() && !item->subManager &&
                 item->object.get() == arranged_[matched] && item->column == cells_[matched].first &&
                 item->row == cells_[matched].second;
    }
    if (prefix) {
        for (size_t n = matched; n < arranged_.size(); ++n) {
            focus->addItem(arranged_[n], cells_[n].first, cells_[n].second);
        }
        if (current && !current->isDead()) {
            focus->rememberedCell = FocusManager::Cell{float(current->column), float(current->row)};
        }
        return;
    }
    focus->markItemsStale();
    for (size_t n = 0; n < arranged_.size(); ++n) focus->addItem(arranged_[n], cells_[n].first, cells_[n].second);
    focus->removeStaleItems();
}

void Layout::glideMoved() {
    for (const Placed& p : placed_) {
        DisplayObject* child = p.child;
        if (child == childBeingAdded || child->parent != this) continue;
        if (child->x != p.oldX) glideLayoutChild(child, &child->x, p.oldX, child->x, moveTime);
        if (child->y != p.oldY) glideLayoutChild(child, &child->y, p.oldY, child->y, moveTime);
    }
}

}  // namespace keld

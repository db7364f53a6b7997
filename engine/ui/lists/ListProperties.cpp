// Lists configured by a layout entry: the look goes on the background
// layer, the list takes its size from it, then the direction, spacing,
// margin, the grid and alignment of the content layout, the pivot, the
// position, the anchoring, the stored shares the keeping-layout fits read,
// and optional icon items. The child factory's "list" is made here.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/object/GlobalEvents.h"
#include "engine/core/string/TextParse.h"
#include "engine/data/Data.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/DisplayKinds.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/component/ChildFactory.h"
#include "engine/ui/component/LayoutText.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/lists/List.h"

namespace keld {

namespace {

// The factory's list before its entry sets the size.
constexpr float kListFactorySide = 200.0f;

DisplayObject* listMakeForEntry() { return new List(List::kVertical, kListFactorySide, kListFactorySide); }

void listRegister() { registerChildType("list", &listMakeForEntry); }
void listUnregister() {
    // A factory registered after this one stays.
    const ChildFactory previous = registerChildType("list", nullptr);
    if (previous != &listMakeForEntry && previous) registerChildType("list", previous);
}

// Named for this file: the INITIALIZER macro names its statics by line.
int listFactoryCount = 0;
const Initializer listFactoryInitializer(listFactoryCount, &listRegister, &listUnregister);

// An entry's number held within the layout documents' limit (not a
// number: 0), so that sums of spacings and margins stay finite.
float listDocumentNumber(const Data& value) {
    const double v = value.doubleValue();
    if (!(v == v)) return 0.0f;
    return float(std::clamp(v, double(-Layout::kDocumentValueLimit), double(Layout::kDocumentValueLimit)));
}

// A share of a side; 0 where the side is 0 or the share is not finite, so
// that a pivot made from it stays finite.
float listShare(float part, float side) {
    if (side == 0.0f) return 0.0f;
    const float share = part / side;
    return std::isfinite(share) ? share : 0.0f;
}

// The background layer's texture keys, "anim" sizing the two frames from
// the list.
void listReadBackgroundTexture(Sprite* back, const Data& entry, const std::string& texture, float listWidth,
                               float listHeight) {
    const auto number = [&entry](std::string_view key, float fallback) {
        const Data* value = entry.find(key);
        return value ? listDocumentNumber(*value) : fallback;
    };
    float frameWidth = number("texture_frame_width", 0.0f);
    float frameHeight = number("texture_frame_height", 0.0f);
    int32_t rows = int32_t(number("texture_num_rows", 1.0f));
    int32_t columns = int32_t(number("texture_num_cols", 1.0f));
    const Data* frames = entry.find("texture_num_frames");
    int32_t frameTotal = frames ? frames->intValue() : int32_t(std::clamp(int64_t(rows) * columns, int64_t(-1), int64_t(1 << 20)));
    if (const Data* anim = entry.find("anim"); anim && anim->intValue() != 0) {
        frameTotal = 2;
        rows = 1;
        columns = 2;
        frameWidth = listWidth * 0.5f;
        frameHeight = listHeight;
    }
    if (const Data* tile = entry.find("texture_tile"); tile && tile->intValue() != 0) back->setTiling(0, 0);
    back->setUntextured(false);
    back->setTexture(texture, frameWidth, frameHeight);
    if (frameTotal > 1) back->setFrameLayout(frameTotal, rows, columns);
    back->frameCount = frameTotal;
    UIComponent::readNineSlice(back, entry, "");
}

}  // namespace

void List::setProperties(const Data& entry) {
    UIComponent::setProperties(entry);
    Sprite* back = backgroundLayer.get();
    Layout* arranged = getLayout();

    if (back) {
        // 1. The look.
        if (const std::string* texture = entry.findText("texture")) {
            listReadBackgroundTexture(back, entry, *texture, width, height);
        }
        // 2-4. The size, refitted to the old aspect when asked.
        const float oldWidth = back->width, oldHeight = back->height;
        if (const std::string* text = entry.findText("w")) {
            back->setDimensions(evaluateLayoutValue(LayoutValueKind::kWidth, *text, this), back->height);
        }
        if (const std::string* text = entry.findText("h")) {
            back->setDimensions(back->width, evaluateLayoutValue(LayoutValueKind::kHeight, *text, this));
        }
        if (const std::string* balance = entry.findText("wh_balance"); balance && !balance->empty() && *balance != "0") {
            fitAspect(back, *balance == "1" || balance->starts_with("Max"), oldWidth, oldHeight);
        }
        // 5. The colour: red, green, blue; three parts on an untextured
        // layer make it a flat quad.
        if (const std::string* text = entry.findText("color")) {
            const std::string packed = withoutSpaces(*text);
            int parts = 0;
            size_t start = 0;
            for (int byte = 2; byte >= 0; --byte) {
                const size_t comma = packed.find(',', start);
                back->color[byte] = uint8_t(toInt(std::string_view(packed).substr(start, comma - start)));
                ++parts;
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            if (parts == 3 && back->getTextureName().empty()) back->setUntextured(true);
        }
    }

    // 6. The list itself shows nothing.
    clearTiling();
    clearNineSlice();
    setUntextured(false);
    setTexture(std::string(), 0.0f, 0.0f);

    // 7. Alpha: the list's, then the background's.
    if (const std::string* text = entry.findText("a")) {
        const size_t comma = text->find(',');
        const float first = toFloat(std::string_view(*text).substr(0, comma));
        alpha = std::isfinite(first) ? first : alpha;
        queueCumulative();
        if (comma != std::string::npos && back) {
            const float second = toFloat(std::string_view(*text).substr(comma + 1));
            if (std::isfinite(second)) back->alpha = second;
            back->queueCumulative();
        }
    }

    // 8-9. The background's size, then enabling.
    if (back) setSize(back->width, back->height);
    if (const Data* value = entry.find("enabled")) setEnabled(value->intValue() != 0);

    // 10-12. Direction, spacing, margin, the content's grid and alignment.
    const Data* vertical = entry.find("list_dirV");
    direction = vertical && vertical->intValue() == 0 ? kHorizontal : kVertical;
    if (const Data* value = entry.find("sp")) spacing = listDocumentNumber(*value);
    if (const Data* value = entry.find("margin")) margin = listDocumentNumber(*value);
    if (arranged) {
        if (const Data* value = entry.find("rows")) arranged->rows = value->intValue();
        if (const Data* value = entry.find("cols")) arranged->cols = value->intValue();
        if (const std::string* text = entry.findText("align"); text && !text->empty()) {
            switch ((*text)[0]) {
                case 'l': case 'L': arranged->alignment = Layout::kAlignLeft; break;
                case 'r': case 'R': arranged->alignment = Layout::kAlignRight; break;
                case 'c': case 'C': arranged->alignment = Layout::kAlignCentre; break;
                case 'b': case 'B': arranged->alignment = Layout::kAlignBottom; break;
                case 't': case 'T': arranged->alignment = Layout::kAlignTop; break;
                default: break;
            }
        }
    }

    // 13.
    layout();

    // 14. The pivot against the new size.
    applyPivotEntry(entry);

    // 15. The position.
    setPosition(0.0f, 0.0f, 0.0f);
    if (const std::string* text = entry.findText("x")) {
        setPosition(readAnimatedValue(LayoutValueKind::kX, *text, this, &x), y, z);
    }
    if (const std::string* text = entry.findText("y")) {
        setPosition(x, readAnimatedValue(LayoutValueKind::kY, *text, this, &y), z);
    }
    flags |= kFlagLocalTransform;
    markWorldMoved();

    // 16. Anchored to the parent or to the sibling "ref" names.
    if (const Data* orientation = entry.find("ori"); orientation && parent) {
        DisplayObject* reference = parent;
        if (const std::string* refName = entry.findText("ref")) {
            DisplayObject* sibling = parent->getChildByName(*refName);
            if (sibling && sibling != this) reference = sibling;
        }
        alignTo(reference, orientation->intValue(), false, x, y);
    }

    // 17. What the keeping-layout fits read. A side of 0 stores share 0:
    // a pivot made from a share is never NaN.
    addFloatProperty("sdkW", width, true);
    addFloatProperty("sdkH", height, true);
    addFloatProperty("sdkRx", listShare(pivotX, width), true);
    addFloatProperty("sdkRy", listShare(pivotY, height), true);
    addFloatProperty("sdkBgW", back ? listShare(back->width, width) : 0.0f, true);
    addFloatProperty("sdkBgH", back ? listShare(back->height, height) : 0.0f, true);

    // 18. Icon items (not on the dynamic list).
    if (const std::string* icon = entry.findText("icon"); icon && kindCode != DisplayKind::kDynamicList) {
        const Data* countValue = entry.find("iconNum");
        const int32_t count = std::min(countValue ? countValue->intValue() : 1, Layout::kMaxDocumentIcons);
        for (int32_t i = 0; i < count; ++i) addItem(new Sprite(*icon, 0.0f, 0.0f), true);
    }
}

}  // namespace keld

// A component configured by one entry of a layout document, key by key in a
// fixed order: what a later key reads (the size for the pivot, the position
// for the anchoring) is already final. Values that may carry an entrance
// animation go through readAnimatedValue, which stores the entrance and
// answers the final value.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/string/TextParse.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/AnimatedValue.h"
#include "engine/ui/component/ComponentBuilder.h"
#include "engine/ui/component/LayoutText.h"
#include "engine/ui/component/UIComponent.h"

namespace keld {

namespace {

// A layout text as float; an entry's numbers are read as its double.
float numberOr(const Data& entry, std::string_view key, float fallback) {
    const Data* value = entry.find(key);
    return value ? float(value->doubleValue()) : fallback;
}

// Truncated toward 0 and held within int32 (not a number: 0).
int32_t wholeOf(double value) {
    if (!(value == value)) return 0;
    if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// The key's text when present and not empty.
const std::string* nonEmptyText(const Data& entry, std::string_view key) {
    const std::string* text = entry.findText(key);
    return text && !text->empty() ? text : nullptr;
}

// A pivot from 0 to 1 is a share of the side, any other value in units.
float pivotFrom(float value, float side) { return value >= 0.0f && value <= 1.0f ? value * side : value; }

// Present and not 0.
bool partTextureSwitch(const Data& entry, std::string_view key) {
    const Data* found = entry.find(key);
    return found && found->intValue() != 0;
}

}  // namespace

void UIComponent::readPartTexture(Sprite* back, const Data& entry) {
    if (!back) return;
    const std::string* texture = entry.findText("texture");
    float frameWidth = 0.0f, frameHeight = 0.0f;
    int32_t rows = 1, columns = 1, frameTotal = 1;
    if (texture) {
        frameWidth = numberOr(entry, "texture_frame_width", 0.0f);
        frameHeight = numberOr(entry, "texture_frame_height", 0.0f);
        const float rowsValue = numberOr(entry, "texture_num_rows", 1.0f);
        const float columnsValue = numberOr(entry, "texture_num_cols", 1.0f);
        // Held to the int range before the conversion.
        const auto whole = [](float v) {
            return v >= 2147483647.0f ? INT32_MAX : v <= -2147483648.0f ? INT32_MIN : v == v ? int32_t(v) : 0;
        };
        rows = whole(rowsValue);
        columns = whole(columnsValue);
        const Data* frames = entry.find("texture_num_frames");
        frameTotal = frames ? frames->intValue() : whole(rowsValue * columnsValue);
        if (partTextureSwitch(entry, "anim")) {
            // Two frames side by side at the image's own size.
            back->setTexture(*texture, 0.0f, 0.0f);
            frameTotal = 2;
            rows = 1;
            columns = 2;
            frameWidth = back->width * 0.5f;
            frameHeight = back->height;
        }
    }
    if (partTextureSwitch(entry, "texture_tile")) back->setTiling(0, 0);
    back->setUntextured(false);
    if (texture) back->setTexture(*texture, frameWidth, frameHeight);
    if (frameTotal > 1) back->setFrameLayout(frameTotal, rows, columns);
    back->frameCount = frameTotal;
    if (texture) readNineSlice(back, entry, "");
}


void UIComponent::applyPivotEntry(const Data& entry) {
    if (const Data* pivot = entry.find("rx")) {
        setPivot(pivotFrom(float(pivot->doubleValue()), width), pivotY, pivotZ);
        flags |= kFlagLocalTransform;
    }
    if (const Data* pivot = entry.find("ry")) {
        setPivot(pivotX, pivotFrom(float(pivot->doubleValue()), height), pivotZ);
        flags |= kFlagLocalTransform;
    }
}

void UIComponent::setProperties(const Data& entry) {
    // 1. The object type.
    if (const std::string* text = entry.findText("otype")) {
        objectType = objectTypeFromValue(readAnimatedValue(LayoutValueKind::kObjectType, *text, this,
                                                           reinterpret_cast<float*>(&objectType)));
    }

    // 2. The texture, its frame grid and nine-slice insets.
    if (const std::string* texture = entry.findText("texture")) {
        const float frameWidth = numberOr(entry, "texture_frame_width", 0.0f);
        const float frameHeight = numberOr(entry, "texture_frame_height", 0.0f);
        const float rows = numberOr(entry, "texture_num_rows", 1.0f);
        const float columns = numberOr(entry, "texture_num_cols", 1.0f);
        const Data* frames = entry.find("texture_num_frames");
        const int32_t frameTotal = frames ? frames->intValue() : wholeOf(double(rows) * double(columns));
        const Data* tile = entry.find("texture_tile");
        if (tile && tile->intValue() != 0) setTiling(0, 0);
        setUntextured(false);
        setTexture(*texture, frameWidth, frameHeight);
        if (frameTotal > 1) setFrameLayout(frameTotal, wholeOf(rows), wholeOf(columns));
        frameCount = frameTotal;
        readNineSlice(this, entry, "");
    }

    // 3. A scene object built into the component: its base entry sizes it
    // (with this entry's "w" and "h" as overrides), its other entries
    // become children.
    const std::string* sceneName = entry.findText("sdkscene");
    const std::string* objectName = entry.findText("sdkobj");
    const bool sceneObject = sceneName && objectName;
    if (sceneObject) {
        const std::string* fileText = entry.findText("sdkFile");
        const std::string fileName = fileText ? *fileText : currentDataFileName();
        const struct {
            const char* key;
            int32_t kind;
            float* property;
        } sides[] = {{"w", LayoutValueKind::kWidth, &width}, {"h", LayoutValueKind::kHeight, &height}};
        for (const auto& side : sides) {
            const std::string* text = nonEmptyText(entry, side.key);
            if (!text) continue;
            const float value = readAnimatedValue(side.kind, *text, this, side.property);
            if (value > 0.0f) setOverride(side.kind, std::to_string(wholeOf(value)), "");
        }
        buildDataFileObject(*sceneName, *objectName, fileName, this);
        // The entry's own "x" and "y" place it.
        setPosition(0.0f, 0.0f, 0.0f);
    }

    // 4-6. Alpha and position.
    if (const std::string* text = entry.findText("a")) {
        alpha = readAnimatedValue(LayoutValueKind::kAlpha, *text, this, &alpha);
        queueCumulative();
    }
    if (const std::string* text = entry.findText("x")) {
        setPosition(readAnimatedValue(LayoutValueKind::kX, *text, this, &x), y, z);
    }
    if (const std::string* text = entry.findText("y")) {
        setPosition(x, readAnimatedValue(LayoutValueKind::kY, *text, this, &y), z);
    }

    // 7. The size, unless the scene object gave it.
    if (!sceneObject) {
        const float oldWidth = width, oldHeight = height;
        if (const std::string* text = nonEmptyText(entry, "w")) {
            setDimensions(readAnimatedValue(LayoutValueKind::kWidth, *text, this, &width), height);
        }
        if (const std::string* text = nonEmptyText(entry, "h")) {
            setDimensions(width, readAnimatedValue(LayoutValueKind::kHeight, *text, this, &height));
        }
        if (const std::string* balance = nonEmptyText(entry, "wh_balance"); balance && *balance != "0") {
            const bool fill = *balance == "1" || balance->starts_with("Max");
            fitAspect(this, fill, oldWidth, oldHeight);
        }
        const std::string* type = entry.findText("type");
        if (width == 0.0f && height == 0.0f && type && *type == "base") {
            const Vector2 bounds = layoutBoundsSize();
            setDimensions(bounds.x, bounds.y);
        }
    }

    // 8-9. Scale: y follows x unless given.
    if (const std::string* text = entry.findText("sx")) {
        setScale(readAnimatedValue(LayoutValueKind::kScaleX, *text, this, &scaleX), scaleY, scaleZ);
    }
    const std::string* scaleYText = entry.findText("sy");
    if (!scaleYText) scaleYText = entry.findText("sx");
    setScale(scaleX, scaleYText ? readAnimatedValue(LayoutValueKind::kScaleY, *scaleYText, this, &scaleY) : scaleX,
             scaleZ);

    // 10-11. The pivot.
    applyPivotEntry(entry);

    // 12. The rotation about z.
    if (const std::string* text = nonEmptyText(entry, "r")) {
        setRotationZ(readAnimatedValue(LayoutValueKind::kRotation, *text, this, &rotationZ));
    }

    // 13. The colour: red, green, blue as far as given; three parts on a
    // sprite without texture make it a flat quad.
    if (const std::string* text = entry.findText("color")) {
        const std::string packed = withoutSpaces(*text);
        int parts = 0;
        size_t start = 0;
        // Blue, green, red: the first part is red.
        for (int byte = 2; byte >= 0; --byte) {
            const size_t comma = packed.find(',', start);
            color[byte] = uint8_t(toInt(std::string_view(packed).substr(start, comma - start)));
            ++parts;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (parts == 3 && getTextureName().empty()) setUntextured(true);
    }

    // 14. Anchored to the parent or to the sibling "ref" names.
    if (const Data* orientation = entry.find("ori"); orientation && parent) {
        DisplayObject* reference = parent;
        if (const std::string* refName = entry.findText("ref"); refName && *refName != getName()) {
            if (DisplayObject* sibling = parent->getChildByName(*refName)) reference = sibling;
        }
        alignTo(reference, orientation->intValue(), false, x, y);
    }

    // 15. A plain sprite takes no input.
    if (const std::string* type = entry.findText("type"); type && *type == "sprite") setEnabled(false, 0.0f);
}

}  // namespace keld

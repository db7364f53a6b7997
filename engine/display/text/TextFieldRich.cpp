// Text fields in rich mode: the markup parsed into plain text, inline images
// (sprites with optional labels) and style spans, and the sub-fields that
// draw spans in other fonts. The layout places the images (TextLayout); the
// field moves their sprites once the quads are built.
#include <algorithm>
#include <cstring>

#include "engine/core/os/Log.h"
#include "engine/core/string/TextParse.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/RichTextParser.h"
#include "engine/display/text/TextField.h"
#include "engine/display/text/TextStyle.h"
#include "engine/graphics/geometry/VertexAttributeArray.h"
#include "engine/graphics/material/RenderRecord.h"
#include "engine/localisation/LocalisationHooks.h"
#include "engine/resources/font/FontData.h"
#include "engine/resources/font/FontNames.h"

namespace keld {

namespace {

bool matchesAt(std::string_view markup, size_t at, std::string_view what) {
    return !what.empty() && markup.size() - at >= what.size() && markup.compare(at, what.size(), what) == 0;
}

// After the closing delimiter at or after `from`; the end of the markup
// when there is none (an unclosed image takes the rest with it).
size_t pastClose(std::string_view markup, size_t from, std::string_view close) {
    const size_t at = markup.find(close, std::min(from, markup.size()));
    return at == std::string_view::npos ? markup.size() : at + close.size();
}

// The glyph set a span's style draws with; null when the style names no
// font (the field's own then).
const FontData* styleFont(const TextStyle* style) {
    if (!style || style->fontName.empty() || style->fontSize <= 0) return nullptr;
    FontData* found = FontData::find(style->fontName, style->fontSize);
    if (!found) {
        found = isOutlineFontName(style->fontName) ? FontData::acquireOutline(style->fontName, style->fontSize)
                                                   : FontData::acquireBitmap(style->fontName, 8, 9);
    }
    return found && found->glyphs ? found : nullptr;
}

// Gives a field a text and makes sure a rich field parsed it, whether or
// not its text change parses by itself.
void assignMarkup(TextField& field, std::string_view markup) {
    field.assignText(markup);
    if (field.richText && field.text == markup) field.richTextChanged();
}

}  // namespace

TextField::MarkupDelimiters::MarkupDelimiters(std::string_view openText, std::string_view closeText) {
    openLength = uint8_t(std::min(openText.size(), sizeof(open)));
    closeLength = uint8_t(std::min(closeText.size(), sizeof(close)));
    std::memcpy(open, openText.data(), openLength);
    std::memcpy(close, closeText.data(), closeLength);
    totalLength = uint8_t(openLength + closeLength);
}

void TextField::enableRichText() {
    if (richText) return;
    richText = true;
    ensureColorArray();
    richTextChanged();
}

void TextField::disableRichText() {
    if (!richText) return;
    richText = false;
    for (TypedReference<TextField>& sub : subFields) {
        if (TextField* field = sub.get(); field && field->parent == this) destroyChild(field);
    }
    subFields.clear();
    if (TextField* overlay = glyphOverlay.get()) overlay->disableRichText();
    styleSpanCount_ = 0;
    dropInlineObjects();
    richSource = text;
    refreshLayoutSpans();
    layout(0);
    buildQuads();
    buildColorArray();
    // The rich colours would otherwise tint the plain glyphs.
    if (primaryRecord) primaryRecord->material.setVertexColorsEnabled(hasCharColors || shadowOn);
    if (!shadowOn && vertexColors && vertexColors->count > drawnGlyphCount * 4) {
        vertexColors->truncate(drawnGlyphCount * 4);
    }
}

void TextField::richTextChanged() {
    parseRichText();
    createStyleSubFields();
    layout(0);
    buildQuads();
    buildColorArray();
    if (isSubField) return;
    for (TypedReference<TextField>& sub : subFields) {
        if (TextField* field = sub.get()) assignMarkup(*field, richSource);
    }
}

void TextField::parseRichText() {
    styleSpanCount_ = 0;
    if (!isSubField) dropInlineObjects();
    richSource = text;
    text.clear();
    const std::string_view markup = richSource;
    const std::string_view imageOpen = imageMarkup.openView(), imageClose = imageMarkup.closeView();
    const std::string_view styleOpen = styleMarkup.openView(), styleClose = styleMarkup.closeView();
    int32_t chars = 0;
    size_t segment = 0;
    bool overflowLogged = false;
    auto appendPlain = [&](size_t from, size_t to) {
        const std::string_view piece = markup.substr(from, to - from);
        text.append(piece);
        chars += RichTextParser::countCharacters(piece);
    };

    size_t p = 0;
    while (p < markup.size()) {
        const size_t left = markup.size() - p;
        if (left >= imageMarkup.totalLength && matchesAt(markup, p, imageOpen)) {
            appendPlain(segment, p);
            const size_t nameStart = p + imageOpen.size();
            const size_t nameEnd = RichTextParser::fieldEnd(markup, nameStart, imageClose);
            if (isSubField || int32_t(inlineImages.size()) >= kMaxInlineImages) {
                if (!isSubField && !overflowLogged) {
                    KELD_LOG_ERROR("rich text: more than %d inline images, the rest dropped", kMaxInlineImages);
                    overflowLogged = true;
                }
                p = segment = pastClose(markup, nameEnd, imageClose);
                continue;
            }
            auto owned = std::make_unique<InlineImage>();
            InlineImage& image = *owned;
            image.charIndex = chars;
            image.name.assign(markup.substr(nameStart, nameEnd - nameStart));
            int32_t copies = 1;
            const std::string_view name = image.name;
            if (name.size() >= 3 && name.front() == '<' && name.back() == '>') {
                // An input action's glyph: its prompt markup names the image
                // and gives attributes of its own.
                hasInputGlyphs = true;
                const std::string_view action = name.substr(1, name.size() - 2);
                LocalisationHooks& hooks = localisationHooks();
                std::string prompt;
                if (hooks.inputActionState(action) != InputActionState::None) prompt = hooks.inputPromptText(action, 0);
                if (prompt.size() < 2) {
                    p = segment = pastClose(markup, nameEnd, imageClose);
                    continue;
                }
                const size_t glyphEnd = RichTextParser::fieldEnd(prompt, 2, imageClose);
                image.name = prompt.substr(2, glyphEnd - 2);
                setUpImageSprite(image, true);
                int32_t ignored = 1;
                parseImageAttributes(std::string_view(prompt).substr(glyphEnd), image, ignored);
            } else {
                setUpImageSprite(image, true);
            }
            const size_t stop = nameEnd + parseImageAttributes(markup.substr(nameEnd), image, copies);
            const size_t end = pastClose(markup, stop, imageClose);

            if (image.maxWidth > 0.0f && image.maxWidth < image.width) {
                const float f = image.maxWidth / image.width;
                image.width *= f;
                image.height *= f;
            }
            if (image.maxHeight > 0.0f && image.maxHeight < image.height) {
                const float f = image.maxHeight / image.height;
                image.width *= f;
                image.height *= f;
            }
            if (Sprite* sprite = image.sprite.get()) {
                if (image.color >= 0) sprite->setColorHex(image.color, -1.0f);
                else if (image.matchColor) sprite->setColorHex(getColor(), -1.0f);
                sprite->setDimensions(image.width * image.scale, image.height * image.scale);
                sprite->setPivotAlign(6, 6, -1);
                sprite->setRotationZ(image.rotation);
                sprite->setColorHex(sprite->getColor(), image.alpha);
                if (!image.label.empty()) {
                    buildImageLabel(image);
                } else if (TextField* label = image.labelField.get()) {
                    sprite->destroyChild(label);
                    image.labelField.reset();
                }
            }
            // An image right before a line feed ends its line.
            if (end < markup.size() && markup[end] == '\n') {
                for (auto& other : inlineImages) {
                    if (other->charIndex == chars) {
                        other->charIndex = chars - 1;
                        other->beforeChar = 0;
                    }
                }
                if (image.charIndex == chars) {
                    image.charIndex = chars - 1;
                    image.beforeChar = 0;
                }
            }
            p = segment = end;

            if (copies == 0) {
                if (Sprite* sprite = image.sprite.get()) destroyChild(sprite);
                continue;
            }
            InlineImage* first = owned.get();
            inlineImages.push_back(std::move(owned));
            const int32_t room = kMaxInlineImages - int32_t(inlineImages.size());
            if (copies - 1 > room && !overflowLogged) {
                KELD_LOG_ERROR("rich text: more than %d inline images, the rest dropped", kMaxInlineImages);
                overflowLogged = true;
            }
            for (int32_t n = std::min(copies - 1, room); n > 0; --n) {
                auto copy = std::make_unique<InlineImage>();
                copy->name = first->name;
                copy->label = first->label;
                copy->labelStyle = first->labelStyle;
                copy->labelField = first->labelField.get();
                copy->x = first->x;
                copy->y = first->y;
                copy->width = first->width;
                copy->height = first->height;
                copy->maxWidth = first->maxWidth;
                copy->maxHeight = first->maxHeight;
                copy->marginLeft = first->marginLeft;
                copy->marginRight = first->marginRight;
                copy->scale = first->scale;
                copy->rotation = first->rotation;
                copy->alpha = first->alpha;
                copy->color = first->color;
                copy->charIndex = first->charIndex;
                copy->vAlign = first->vAlign;
                copy->beforeChar = first->beforeChar;
                copy->matchColor = first->matchColor;
                setUpImageSprite(*copy, false);
                inlineImages.push_back(std::move(copy));
            }
            continue;
        }
        if (left >= styleMarkup.totalLength && matchesAt(markup, p, styleOpen)) {
            appendPlain(segment, p);
            const size_t nameStart = p + styleOpen.size();
            const size_t colon = markup.find(':', nameStart);
            const size_t close = colon == std::string_view::npos ? colon : markup.find(styleClose, colon + 1);
            if (close == std::string_view::npos) {
                // Broken style markup: the whole text shows as written.
                text = richSource;
                styleSpanCount_ = 0;
                dropInlineObjects();
                refreshLayoutSpans();
                return;
            }
            if (size_t(styleSpanCount_) == styleSpans.size()) styleSpans.emplace_back();
            StyleSpan& span = styleSpans[size_t(styleSpanCount_++)];
            span.sourceStart = int32_t(p);
            span.contentStart = int32_t(colon + 1);
            span.contentEnd = int32_t(close);
            span.sourceEnd = int32_t(close + styleClose.size());
            span.styleName.assign(markup.substr(nameStart, colon - nameStart));
            span.style = findTextStyle(span.styleName);
            span.firstChar = chars;
            appendPlain(colon + 1, close);
            span.endChar = chars;
            p = segment = close + styleClose.size();
            continue;
        }
        ++p;
    }
    appendPlain(segment, markup.size());
    // An image at the very end follows the last character.
    for (auto& image : inlineImages) {
        if (image->charIndex == chars) {
            image->charIndex = chars - 1;
            image->beforeChar = 0;
        }
    }
    refreshLayoutSpans();
}

size_t TextField::parseImageAttributes(std::string_view markup, InlineImage& image, int32_t& copies) {
    if (markup.empty() || markup[0] != ':') return 0;
    const std::string_view close = imageMarkup.closeView();
    const float line = lineHeight;
    size_t at = 0;
    while (at < markup.size() && markup[at] == ':') {
        const size_t keyEnd = RichTextParser::fieldEnd(markup, at + 1, close);
        if (keyEnd == at + 1 || keyEnd >= markup.size() || markup[keyEnd] != ':') break;
        const std::string_view key = markup.substr(at + 1, keyEnd - at - 1);
        const size_t valueEnd = RichTextParser::fieldEnd(markup, keyEnd + 1, close);
        const std::string_view value = markup.substr(keyEnd + 1, valueEnd - keyEnd - 1);
        float* number = nullptr;
        if (key == "w") number = &image.width;
        else if (key == "h") number = &image.height;
        else if (key == "x") number = &image.x;
        else if (key == "y") number = &image.y;
        else if (key == "mw") number = &image.maxWidth;
        else if (key == "mh") number = &image.maxHeight;
        else if (key == "scale") number = &image.scale;
        else if (key == "alpha") number = &image.alpha;
        else if (key == "rotation") number = &image.rotation;
        else if (key == "marginLeft") number = &image.marginLeft;
        else if (key == "marginRight") number = &image.marginRight;

        if (number) {
            RichTextParser::readNumber(value, line, *number);
        } else if (key == "size") {
            float wanted = 0.0f;
            if (RichTextParser::readNumber(value, line, wanted) && image.height > 0.0f) image.scale = wanted / image.height;
        } else if (key == "color") {
            image.color = RichTextParser::readColor(value);
        } else if (key == "vAlign") {
            if (value == "t") image.vAlign = 0;
            else if (value == "b") image.vAlign = 1;
            else if (value == "c") image.vAlign = 6;
        } else if (key == "num") {
            copies = RichTextParser::readCopyCount(value, kMaxImageCopies);
        } else if (key == "matchColor") {
            image.matchColor = parseDecimalInt(value.data(), value.size()) != 0;
        } else if (key == "label") {
            image.label.assign(value);
        } else if (key == "labelStyle") {
            image.labelStyle.assign(value);
        } else {
            // Unknown key: its value is read as the next key.
            at = keyEnd;
            continue;
        }
        at = valueEnd;
    }
    return at;
}

void TextField::setUpImageSprite(InlineImage& image, bool first) {
    if (image.name.empty()) return;
    auto* sprite = new Sprite(image.name, 0.0f, 0.0f);
    if (image.name == "fill") sprite->setUntextured(true);
    sprite->setIgnoreLighting(true);
    sprite->lockMask(isMaskLocked());
    addChild(sprite);
    image.sprite = sprite;
    if (first) {
        image.width = sprite->width;
        image.height = sprite->height;
        return;
    }
    sprite->setColorHex(image.color >= 0 ? image.color : 0xFFFFFF, -1.0f);
    sprite->setDimensions(image.width * image.scale, image.height * image.scale);
    sprite->setPivotAlign(6, 6, -1);
    sprite->setRotationZ(image.rotation);
    sprite->setColorHex(sprite->getColor(), image.alpha);
}

void TextField::buildImageLabel(InlineImage& image) {
    Sprite* sprite = image.sprite.get();
    if (!sprite) return;
    RichLabelText rewritten;
    RichTextParser::rewriteLabel(image.label, "[{", "}]", rewritten);
    TextField* label = image.labelField.get();
    if (!label) {
        label = new TextField(std::string(), 10);
        // Labels are rich text themselves; nesting stops with plain ones.
        label->labelDepth = labelDepth + 1;
        if (label->labelDepth < kMaxLabelDepth) label->enableRichText();
        label->setAlign(6, 6);
        sprite->addChild(label);
        image.labelField = label;
    }
    LocalisationHooks& hooks = localisationHooks();
    InputGlyphPair factors{1.0f, 1.0f};
    if (rewritten.keyCap) {
        const InputLabelFont labelFont = hooks.inputLabelFont();
        if (!labelFont.fontName.empty()) label->setFont(labelFont.fontName, labelFont.size);
        else label->setFont(fontName, fontSize);
        factors = hooks.inputIconScale(image.name);
    } else if (!image.labelStyle.empty()) {
        label->setFormat(image.labelStyle);
        // A format turns rich text on; the deepest labels stay plain.
        if (label->labelDepth >= kMaxLabelDepth) label->disableRichText();
    } else if (!styleName.empty()) {
        label->setStyle(styleName);
    } else {
        label->setFont(fontName, fontSize);
        label->setColorHex(getColor(), -1.0f);
    }
    if (rewritten.dark) label->setColorHex(0, -1.0f);

    const float w = sprite->width, h = sprite->height;
    label->width = w;
    label->height = h;
    label->setPivotAlign(6, 6, -1);
    assignMarkup(*label, rewritten.text);
    float x = w * 0.5f, y = h * 0.5f;
    if (rewritten.keyCap) {
        const float textWidth = label->getTextWidth(false);
        float textHeight = label->getTextHeight(false);
        if (rewritten.hasImages) textHeight = std::min(textWidth, textHeight);
        float s = 1.0f;
        // Off the cap's rim (an eighth of its height each side).
        const float face = std::max(0.0f, w * factors.x - h * 0.25f);
        if (textWidth > 0.0f && textHeight > 0.0f) s = std::min(face / textWidth, h * factors.y / textHeight);
        label->setScale(s, s, 1.0f);
        const InputGlyphPair offset = hooks.inputLabelOffset();
        x += offset.x * s;
        y += offset.y * s;
    } else {
        y -= 1.0f;
    }
    label->setPosition(x, y, 0.0f);
}

void TextField::createStyleSubFields() {
    if (isSubField || !font_) return;
    for (int32_t i = 0; i < styleSpanCount_; ++i) {
        const TextStyle* style = styleSpans[size_t(i)].style;
        const FontData* spanFont = styleFont(style);
        if (!spanFont || spanFont->texture() == font_->texture()) continue;
        bool drawn = false;
        for (TypedReference<TextField>& sub : subFields) {
            TextField* field = sub.get();
            if (field && field->font_ && field->font_->texture() == spanFont->texture()) drawn = true;
        }
        if (drawn) continue;
        auto* sub = new TextField(style->fontName, style->fontSize);
        sub->isSubField = true;
        sub->parentField = this;
        sub->lineSpacing = lineSpacing;
        sub->letterSpacing = letterSpacing;
        sub->alignX = alignX;
        sub->alignY = alignY;
        sub->wordWrap = wordWrap;
        sub->width = width;
        sub->height = height;
        addChild(sub);
        subFields.emplace_back(sub);
        sub->enableRichText();
    }
}

void TextField::dropInlineObjects() {
    for (auto& image : inlineImages) {
        if (Sprite* sprite = image->sprite.get(); sprite && sprite->parent == this) destroyChild(sprite);
    }
    inlineImages.clear();
}

Sprite* TextField::getInlineObject(int32_t index) {
    if (isSubField && !isGlyphOverlay) {
        if (TextField* owner = parentField.get()) return owner->getInlineObject(index);
    }
    InlineImage* image = getInlineImage(index);
    return image ? image->sprite.get() : nullptr;
}

Sprite* TextField::getLastInlineObject() { return getInlineObject(inlineImageCount() - 1); }

TextField::InlineImage* TextField::getInlineImage(int32_t index) {
    return index >= 0 && size_t(index) < inlineImages.size() ? inlineImages[size_t(index)].get() : nullptr;
}

TextField* TextField::getSubField(int32_t index) const {
    return index >= 0 && size_t(index) < subFields.size() ? subFields[size_t(index)].get() : nullptr;
}

bool TextField::spanUsesOwnGlyphSet(const StyleSpan& span) const {
    const FontData* spanFont = styleFont(span.style);
    if (!spanFont) {
        // A span without a font of its own draws with the field's (a
        // sub-field's parent's).
        const TextField* owner = isSubField && !isGlyphOverlay ? parentField.get() : nullptr;
        spanFont = owner ? owner->font_ : font_;
    }
    if (!spanFont || !font_ || !font_->isOutline()) return true;
    return spanFont->texture() == font_->texture();
}

void TextField::refreshLayoutSpans() {
    TextLayoutInput& in = input_;
    const TextField* owner = isSubField && !isGlyphOverlay ? parentField.get() : nullptr;
    if (!richText) {
        layoutImages_.clear();
        layoutSpans_.clear();
    } else if (owner) {
        // A sub-field leaves room for its parent's images and places no
        // sprites.
        layoutImages_ = owner->layoutImages_;
    } else {
        layoutImages_.resize(inlineImages.size());
        for (size_t i = 0; i < inlineImages.size(); ++i) {
            const InlineImage& image = *inlineImages[i];
            LayoutImage& out = layoutImages_[i];
            out.charIndex = image.charIndex;
            out.beforeChar = image.beforeChar != 0;
            out.width = image.width * image.scale;
            out.height = image.height * image.scale;
            out.marginLeft = image.marginLeft;
            out.marginRight = image.marginRight;
            out.offsetX = image.x;
            out.offsetY = image.y;
            out.vAlign = image.vAlign;
        }
    }
    layoutSpans_.resize(richText ? size_t(styleSpanCount_) : 0);
    for (size_t i = 0; i < layoutSpans_.size(); ++i) {
        const StyleSpan& span = styleSpans[i];
        LayoutSpan& out = layoutSpans_[i];
        out.firstChar = span.firstChar;
        out.endChar = span.endChar;
        out.font = styleFont(span.style);
        out.fontSize = span.style ? span.style->fontSize : 0;
        out.drawn = spanUsesOwnGlyphSet(span);
    }
    in.images = layoutImages_.empty() ? nullptr : layoutImages_.data();
    in.imageCount = int32_t(layoutImages_.size());
    in.spans = layoutSpans_.empty() ? nullptr : layoutSpans_.data();
    in.spanCount = int32_t(layoutSpans_.size());
    in.drawOutsideSpans = !owner;
    in.baseFont = owner ? owner->font_ : nullptr;
    in.baseFontSize = owner ? owner->fontSize : 0;
    const bool placesSprites = !owner && !inlineImages.empty();
    in.imagesPlaced = placesSprites ? &TextField::inlineImagesPlaced : nullptr;
    in.imagesOwner = placesSprites ? this : nullptr;
}

void TextField::inlineImagesPlaced(void* owner) { static_cast<TextField*>(owner)->placeInlineImages(); }

void TextField::placeInlineImages() {
    const size_t count = std::min(inlineImages.size(), layoutImages_.size());
    for (size_t i = 0; i < count; ++i) {
        InlineImage& image = *inlineImages[i];
        const LayoutImage& placed = layoutImages_[i];
        image.lineIndex = placed.line;
        if (Sprite* sprite = image.sprite.get())
            sprite->setPosition(placed.left + placed.width * 0.5f, placed.bottom + placed.height * 0.5f, 0.0f);
    }
}

}  // namespace keld

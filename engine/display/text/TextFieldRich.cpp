// Text fields in rich mode: the markup parsed into plain text, inline images
// (sprites with optional labels) and style spans, and the sub-fields that
// draw spans in other fonts.
#include <algorithm>
#include <cstring>

#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"

namespace keld {

TextField::MarkupDelimiters::MarkupDelimiters(std::string_view openText, std::string_view closeText) {
    openLength = uint8_t(std::min(openText.size(), sizeof(open)));
    closeLength = uint8_t(std::min(closeText.size(), sizeof(close)));
    std::memcpy(open, openText.data(), openLength);
    std::memcpy(close, closeText.data(), closeLength);
    totalLength = uint8_t(openLength + closeLength);
}

void TextField::enableRichText() {}
void TextField::disableRichText() {}
void TextField::parseRichText() {}
void TextField::richTextChanged() {}
size_t TextField::parseImageAttributes(std::string_view, InlineImage&, int32_t&) { return 0; }
void TextField::createStyleSubFields() {}
void TextField::dropInlineObjects() { inlineImages.clear(); }
Sprite* TextField::getInlineObject(int32_t) { return nullptr; }
Sprite* TextField::getLastInlineObject() { return nullptr; }
TextField::InlineImage* TextField::getInlineImage(int32_t) { return nullptr; }
TextField* TextField::getSubField(int32_t index) const {
    return index >= 0 && size_t(index) < subFields.size() ? subFields[size_t(index)].get() : nullptr;
}
void TextField::setUpImageSprite(InlineImage&, bool) {}
void TextField::buildImageLabel(InlineImage&) {}
void TextField::refreshLayoutSpans() {}
void TextField::placeInlineImages() {}

}  // namespace keld

// Bitmap fonts draw their grid of characters from a texture of the font's
// own name: the texture resources hand those sheets out through the font
// code's sheet source, installed before main. A sheet is the texture seen
// through the font's interface; it lives as long as the texture, so a font's
// link to it is nulled when the registry deletes the texture.
#include <memory>

#include "engine/core/object/GlobalEvents.h"
#include "engine/resources/font/FontSheet.h"
#include "engine/resources/texture/TextureData.h"

namespace keld {

namespace {

class TextureSheet final : public FontSheet {
public:
    explicit TextureSheet(TextureData& texture) : texture_(texture) {}

    ReferenceObject* sheetObject() override { return &texture_; }
    KdTexture* texture() const override { return texture_.texture(); }
    bool load() override { return texture_.load(); }
    void release() override { texture_.release(); }
    int32_t textureWidth() const override { return texture_.textureWidth; }
    int32_t textureHeight() const override { return texture_.textureHeight; }
    int32_t uvWidth() const override { return texture_.uvWidth; }
    int32_t uvHeight() const override { return texture_.uvHeight; }

private:
    TextureData& texture_;
};

// One use of the registry's texture of the name; null when it cannot load.
FontSheet* acquireTextureSheet(const std::string& name) {
    TextureData* texture = TextureData::acquire(name);
    return texture ? texture->fontSheet() : nullptr;
}

void installSheetSource() { setFontSheetSource(&acquireTextureSheet); }
void removeSheetSource() { setFontSheetSource(nullptr); }

// Installed at start-up, removed at exit.
INITIALIZER(installSheetSource, removeSheetSource);

}  // namespace

FontSheet* TextureData::fontSheet() {
    if (!fontSheet_) fontSheet_ = std::make_unique<TextureSheet>(*this);
    return fontSheet_.get();
}

}  // namespace keld

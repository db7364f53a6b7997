#pragma once
// The texture a bitmap font draws its fixed grid of characters from, as the
// font sees it. The texture resources supply sheets by name through the
// source installed here; tests install doubles.
#include <cstdint>
#include <functional>
#include <string>

namespace keld {

class KdTexture;
class ReferenceObject;

class FontSheet {
public:
    virtual ~FontSheet() = default;

    // The object whose death ends the sheet: the font's link to it is nulled
    // then, and the font stops using it.
    virtual ReferenceObject* sheetObject() = 0;
    // The texture, or null while it has none.
    virtual KdTexture* texture() const = 0;
    // Loads the texture again; false when that fails.
    virtual bool load() = 0;
    // Gives back the use the source's acquire took.
    virtual void release() = 0;
    // The picture's size and the size of the texture holding it (which can
    // be larger); a cell spans textureWidth / columns of uvWidth.
    virtual int32_t textureWidth() const = 0;
    virtual int32_t textureHeight() const = 0;
    virtual int32_t uvWidth() const = 0;
    virtual int32_t uvHeight() const = 0;
};

// Acquires the sheet of a name (one use, loaded when it can be); null when
// there is none.
using FontSheetSource = std::function<FontSheet*(const std::string& name)>;

// Installs the source; an empty one means no bitmap font can load.
void setFontSheetSource(FontSheetSource source);
// The installed source's sheet of a name; null without a source.
FontSheet* acquireFontSheet(const std::string& name);

}  // namespace keld

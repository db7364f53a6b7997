#pragma once
// One part of a template in a screen's look document (a bundle ".keld" whose
// scene holds one object per template, each with named parts), read as
// plain values. The screens keep their built-in values in code and take the
// document's where it names them, so a missing document or key changes
// nothing but the look.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/data/Data.h"

namespace keld {

class ScreenLook {
public:
    // The part of the template in the scene of the document ("pause" for
    // "pause.keld"); found() is false when any of them is missing.
    ScreenLook(std::string_view document, std::string_view scene, std::string_view templateName,
               std::string_view part);

    bool found() const { return found_; }
    // A finite number, else the fallback.
    float number(std::string_view key, float fallback) const;
    // "r,g,b" as 0xRRGGBB, else the fallback.
    int32_t rgb(std::string_view key, int32_t fallback) const;
    std::string text(std::string_view key, const std::string& fallback) const;

    // Registers the scene's "textstyle" objects not registered yet; the
    // styles a screen offers its owners.
    static void registerTextStyles(std::string_view document, std::string_view scene);
    // The same for a scene already found in the current data file.
    static void registerSceneTextStyles(const Data& scene);
    // The entry's finite number under the key, else the fallback.
    static float numberIn(const Data& entry, std::string_view key, float fallback);

private:
    Data entry_;
    bool found_ = false;
};

}  // namespace keld

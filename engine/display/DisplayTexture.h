#pragma once
// Value types of a display object's texture side: a region of a texture in
// texels, a pair of texture coordinates and a point in display units.

#include <string>

namespace keld {

struct TextureRegion {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct TextureUV {
    float u = 0.0f;
    float v = 0.0f;
};

struct TexturePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// True when the lower-cased extension of the file name is one of the texture
// files' own ("rgba", "png", "pvr"): such a name is never an atlas frame.
bool hasTextureFileExtension(const std::string& name);

}  // namespace keld

#pragma once
// What a texture knows of the objects that draw with it: each sits in the
// user list of at most one texture through its two links, and hears when the
// texture (re)loaded or went away. Display objects implement it.

namespace keld {

class TextureUser {
public:
    // The texture loaded or reloaded: take its sizes again.
    virtual void updateTextureDimensions() = 0;
    // The texture unloaded or is being destroyed.
    virtual void onTextureReleased() = 0;

    // Links of the texture's user list; both null while not listed.
    TextureUser* previousTextureUser = nullptr;
    TextureUser* nextTextureUser = nullptr;

protected:
    TextureUser() = default;
    ~TextureUser() = default;
};

}  // namespace keld

#pragma once
// What a font asks of the objects that draw with it (text fields; doubles in
// tests). A user sits in the user list of at most one font, linked through
// its own two fields, and leaves it when it dies.

namespace keld {

class FontData;

class FontUser {
public:
    FontUser() = default;
    FontUser(const FontUser&) = delete;
    FontUser& operator=(const FontUser&) = delete;
    // Leaves the list it is in.
    virtual ~FontUser();

    // The font loaded again or draws from another atlas: take its ascent and
    // texture set and lay out again.
    virtual void fontReady() = 0;
    // The font's texture went away: stop drawing with it until fontReady.
    virtual void onGlyphTextureReleased() = 0;

    // The font whose list holds this user; null when in none.
    FontData* fontList() const { return fontList_; }

private:
    friend class FontData;
    FontData* fontList_ = nullptr;
    FontUser* previousFontUser_ = nullptr;
    FontUser* nextFontUser_ = nullptr;
};

}  // namespace keld

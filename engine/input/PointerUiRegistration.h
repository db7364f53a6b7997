#pragma once
// What the pointer reads of the UI, which stands above it: the top layer's
// cursor sprite, the pointer-mode flags of windows and whether focus
// navigation is on. The UI installs one registration; until then (and for
// every entry left null) the pointer's steps that need it do nothing and the
// flags read false. Windows call Mouse::onWindowOpened / onWindowClosed from
// their show and hide.

namespace keld {

class Object;

struct PointerUiRegistration {
    // The top layer has a cursor sprite.
    bool (*hasCursorSprite)() = nullptr;
    void (*setCursorSpriteVisible)(bool visible) = nullptr;
    void (*setCursorSpriteAlpha)(float alpha) = nullptr;
    // The window's own pointer-mode flag.
    bool (*windowPointerMode)(const Object* window) = nullptr;
    // The flag of the topmost open window (top layer first, then the 2D
    // layer); false when no window is open.
    bool (*topmostWindowPointerMode)() = nullptr;
    // Keyboard or game-pad focus navigation is on.
    bool (*focusNavigationActive)() = nullptr;
};

// Installs the registration (copied); an empty one removes it. Set at start
// on the game thread, before frames run.
void setPointerUiRegistration(const PointerUiRegistration& registration);
const PointerUiRegistration& pointerUiRegistration();

}  // namespace keld

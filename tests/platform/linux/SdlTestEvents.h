#pragma once
// SDL events as the platform tests hand them to the desktop plug-in.

#include <SDL2/SDL.h>

namespace keld::testing {

inline SDL_Event sdlKeyEvent(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    return e;
}

// The left button, down or up by the type, at a window point.
inline SDL_Event sdlMouseButtonEvent(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event sdlMouseMotionEvent(int x, int y, int dx = 0, int dy = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

// A finger of touch device 1 at a point normalised to the window, as SDL reports it.
inline SDL_Event sdlFingerEvent(Uint32 type, SDL_FingerID id, float x, float y, float pressure) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = pressure;
    return e;
}

}  // namespace keld::testing

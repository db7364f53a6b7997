#pragma once
// The program's application until the game brings its own: the engine's
// plain application whose render phase draws the bundle's test pattern over
// the whole screen where a renderer runs, with the music loop and a tone
// each second to hear.

namespace keld {
class KeldApplication;
}

namespace keld::linux_platform {

KeldApplication* newTestPatternApplication();

}  // namespace keld::linux_platform

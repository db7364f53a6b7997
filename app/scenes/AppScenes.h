#pragma once
// The program's own launch scenes, added to the platform's scene table so
// that --scene can name them.

namespace keld::app {

// Idempotent; call before the command line is read.
void registerAppScenes();

}  // namespace keld::app

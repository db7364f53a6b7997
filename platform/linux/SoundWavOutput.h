#pragma once
// --sound-wav: the mix goes to a WAV file instead of a sound card, through
// OpenAL Soft's wave writer. OpenAL Soft reads its configuration once, at
// the first OpenAL call of the process, so this must run before any.

#include <string>

namespace keld::linux_platform {

// The configuration text that sends the mix to `wavPath` as 16-bit stereo at
// 44.1 kHz.
std::string soundWavConfiguration(const std::string& wavPath);

// Writes the configuration to a temporary file and points ALSOFT_CONF (and
// ALSOFT_DRIVERS, which would win over the file) at it. False with a message
// when the path cannot be used or the file cannot be written. `configPath`
// receives the file to remove once the device has closed.
bool prepareSoundWav(const std::string& wavPath, std::string& configPath, std::string& error);

}  // namespace keld::linux_platform

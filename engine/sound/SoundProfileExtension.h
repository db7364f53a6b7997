#pragma once
// The sound settings' part of every profile: its four sound keys become the
// SoundManager settings. Registered from static initialisation.

#include "engine/data/Profile.h"

namespace keld {

class SoundProfileExtension : public ProfileExtension {
public:
    // Copies the switches and volumes; a changed volume applies at once.
    void applySoundSettings(Profile& profile) override;
};

}  // namespace keld

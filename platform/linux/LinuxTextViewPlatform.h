#pragma once
// The desktop plug-in's answers for the text views: SDL text-input views
// (LinuxInputTextField), the engine drawing their text.

#include "engine/ui/text/TextViewPlatform.h"

namespace keld::linux_platform {

class LinuxTextViewPlatform : public TextViewPlatform {
public:
    OSInputTextField* createTextField(InputTextField& field) override;
    // No view active: SDL's text input ends.
    void setTextInputActive(bool any) override;
};

// The process's one instance, installed by the desktop plug-in.
LinuxTextViewPlatform& linuxTextViewPlatform();

}  // namespace keld::linux_platform

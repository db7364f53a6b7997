#pragma once
// What the platform plug-in answers for the text views: the application
// frame cannot know the text-field classes, so the plug-in installs one of
// these. The base makes no views.

#include <cstdint>

namespace keld {

class InputTextField;
class OSInputTextField;

class TextViewPlatform {
public:
    virtual ~TextViewPlatform() = default;
    // A new view for the field (main thread, text-field lock held), or null.
    virtual OSInputTextField* createTextField(InputTextField& field) { return nullptr; }
    // UI units to the view's units.
    virtual void textFieldScale(float& sx, float& sy) {
        sx = 1.0f;
        sy = 1.0f;
    }
    // After views were deleted in a sync.
    virtual void afterTextFieldsRemoved() {}
    // After every sync: whether some field is active.
    virtual void setTextInputActive(bool any) {}
    // True only when the views draw their own text; otherwise the engine's
    // form field shows it.
    virtual bool drawsTextViews() const { return false; }
};

// The installed platform, else the base.
TextViewPlatform& textViewPlatform();
// Installs one (null: the base again); the caller keeps it. Returns the
// previous one (null for the base).
TextViewPlatform* setTextViewPlatform(TextViewPlatform* platform);

}  // namespace keld

#pragma once
// The look of the options screens, kept in the bundle's "options.keld": one
// template per row widget, built into the widget the code made, and the
// colours and sizes of the window's frame and the screen's back button.
// Without the document a widget keeps the engine's default look (one error
// line names the document).

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

class LabelToggle;
class UIComponent;

inline constexpr std::string_view kOptionsDocument = "options";
inline constexpr std::string_view kOptionsLookScene = "options_look";
inline constexpr std::string_view kOptionsWindowFrame = "optionsWindow";
inline constexpr std::string_view kOptionsScreen = "optionsScreen";
inline constexpr std::string_view kOptionsButton = "optionsButton";
inline constexpr std::string_view kOptionsToggle = "optionsToggle";
inline constexpr std::string_view kOptionsSlider = "optionsSlider";
inline constexpr std::string_view kOptionsColorSlider = "optionsColorSlider";
inline constexpr std::string_view kOptionsHeader = "optionsHeader";
inline constexpr std::string_view kOptionsTab = "optionsTab";
inline constexpr std::string_view kOptionsKeyMappingWindow = "optionsKeyMappingWindow";
inline constexpr std::string_view kOptionsInputPrompt = "optionsInputPrompt";
// The style widget texts take when the list names no font of its own.
inline constexpr std::string_view kOptionsWidgetTextStyle = "optionsWidgetText";

// Builds the template into the widget (the document's text styles
// registered first); false, the widget untouched, when it is missing.
bool applyOptionsLook(UIComponent& widget, std::string_view templateName);

// One part of a template ("background" of "optionsWindow"; "self" for the
// template's own entry), read as plain values.
struct OptionsPartLook {
    bool found = false;
    int32_t rgb = 0xffffff;
    float alpha = 1.0f;
    float width = 0.0f;
    float height = 0.0f;
    float inset = 0.0f;
    std::string textStyle;  // "lbl_st"
    int32_t handleRgb = -1;  // "handle_color", -1 when not given
};
OptionsPartLook optionsPartLook(std::string_view templateName, std::string_view part);

// Both labels of a toggle: in the font at the widget size when one is
// given, else in the document's widget style.
void setOptionsToggleTexts(LabelToggle& toggle, const std::string& offText, const std::string& onText,
                           const std::string& font);

}  // namespace keld

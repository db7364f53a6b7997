#pragma once
// The scrolling list of settings both option hosts show: sections, each a
// header and rows of a right-aligned label and one widget (push button,
// toggle, choice button, slider, colour slider). A row is bound by pointer
// to the setting it edits and keyed by its label text; one handler takes
// every change, writes it through the binding, runs the side effects of the
// volumes, and dispatches OPTION_CHANGED. The list remembers whether
// anything changed and which graphics hooks must run, so its host (or its
// own destruction) applies and saves them.
//
// GameOptionsList.cpp: construction, tables and the rows.
// GameOptionsListChanges.cpp: the change handler, the held slider, focus.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/ui/lists/List.h"

namespace keld {

class ColorSlider;
class Event;
class GraphicsOption;
class LabelButton;
class LabelToggle;
class LayoutManager;
class Slider;
class UIComponent;
class Window;

class GameOptionsList : public List {
public:
    // On the list after every handled change: a DataEvent with "option" =
    // the row's label.
    static constexpr int OPTION_CHANGED = 92891;

    GameOptionsList(int32_t listDirection, float listWidth, float listHeight);
    ~GameOptionsList() override;

    // --- Virtual operations, in slot order -------------------------------------
    virtual bool hasChanges() const;
    virtual void addGraphicsOptionRows() {}
    virtual void clearRows();
    virtual void addHeader(const std::string& name, float spacing);
    virtual LabelToggle* addKeyMappingRow(const std::string& label, const std::string& text, Window* window);
    virtual LabelToggle* addRestoreCodeRow(const std::string& label, const std::string& text);
    virtual LabelToggle* addHelpRow(const std::string& label, const std::string& text);
    virtual LabelToggle* addCloudUploadRow(const std::string& label, const std::string& text);
    virtual LabelToggle* addCloudDownloadRow(const std::string& label, const std::string& text);
    virtual LabelToggle* addTroubleshootingRow(const std::string& label, const std::string& text);
    virtual LabelToggle* addRestorePurchasesRow(const std::string& label, const std::string& text);
    virtual LabelToggle* addResetDataRow(const std::string& label, const std::string& text);
    virtual LabelToggle* addLayoutEditorRow(const std::string& label, const std::string& text,
                                            LayoutManager* manager);
    virtual LabelToggle* addGraphicsOptionRow(const std::string& name, GraphicsOption* option) { return nullptr; }
    virtual LabelToggle* addShadowQualityRow(const std::string& label, int32_t levels) { return nullptr; }
    virtual LabelToggle* addGraphicsQualityRow(const std::string& label) { return nullptr; }
    virtual LabelButton* addTextRow(const std::string& label, const std::string& text);
    virtual LabelToggle* addButtonRow(const std::string& label, const std::string& offText, const std::string& onText,
                                      bool initialState);
    virtual LabelToggle* addToggleRow(const std::string& label, const std::string& offText, const std::string& onText,
                                      int32_t* variable);
    virtual LabelToggle* addChoiceRow(const std::string& label, const std::vector<std::string>& choices,
                                      int32_t* index);
    virtual Slider* addFloatSliderRow(const std::string& label, const std::string& lowText,
                                      const std::string& highText, float* variable, bool showValue, float minimum,
                                      float maximum);
    virtual Slider* addIntSliderRow(const std::string& label, const std::string& lowText, const std::string& highText,
                                    int32_t* variable, bool showValue, float minimum, float maximum);
    virtual ColorSlider* addColorRow(const std::string& label, int32_t* variable);
    virtual LabelToggle* addInputMappingRow(const std::string& actionName) { return nullptr; }
    virtual void onRowChanged(Event* event);
    virtual void onMediaPlayerEvent(Event* event) {}
    virtual void onRestoreCodeEntered(Event* event) {}
    virtual void onRedeemResult(Event* event) {}
    virtual void startCloudUpload() {}
    virtual void onCloudUploadFailed(Event* event) {}
    virtual void onCloudUploadDone(Event* event) {}
    virtual void promptForInput(const std::string& actionName) {}
    virtual void applyCapturedInput(Event* event) {}
    virtual void update(Event* event) {}
    virtual void confirmResetData() {}
    virtual void resetData() {}
    virtual void showTroubleshootingStep() {}
    virtual void onRestorePurchasesDone(Event* event) {}
    // The built-in sections come later; until then both add nothing.
    virtual void buildSections() {}
    virtual void buildSection(const std::string& name, bool clearFirst) {
        if (clearFirst) clearRows();
    }
    virtual void openLayoutEditor(LayoutManager* manager);
    virtual void onLayoutEditorClosed(Event* event);
    virtual Window* createKeyMappingWindow() { return nullptr; }
    virtual LabelButton* createButton(const std::string& text);
    virtual LabelToggle* createToggle(const std::string& offText, const std::string& onText);
    virtual Slider* createSlider(const std::string& lowText, const std::string& highText);
    virtual ColorSlider* createColorSlider();

    // --- Overrides --------------------------------------------------------------
    // The held-slider rule, then the scroll pane's frame.
    void update() override;
    void onItemFocused(Event* event) override;

    // --- Configuration ------------------------------------------------------------
    float rowHeight = 40.0f;
    float sliderRowHeight = 45.0f;
    float labelGap = 20.0f;
    float scrollMarginX = 5.0f;
    float scrollMarginY = 5.0f;
    std::string widgetSkinName;
    std::string headerStyleName;
    std::string labelFont;
    std::string widgetFont;
    bool buttonRestState = false;

    // --- State --------------------------------------------------------------------
    bool changed = false;
    bool graphicsOptionsChanged = false;
    bool graphicsQualityChanged = false;
    bool shadowQualityChanged = false;
    bool erased = false;
    std::string musicTrackName;
    int32_t rowCount = 0;
    std::vector<std::string> sectionHeaders;

    // The special buttons; cleared with the rows (the iPod toggle stays).
    enum SpecialButton : int {
        kKeyMapping,
        kRestoreCode,
        kHelp,
        kCloudUpload,
        kCloudDownload,
        kTroubleshooting,
        kRestorePurchases,
        kResetData,
        kSpecialButtonCount
    };
    TypedReference<LabelToggle> specialButtons[kSpecialButtonCount];
    TypedReference<LabelToggle> iPodToggle;
    // Made on demand; held weakly, as a layer torn down first takes them.
    TypedReference<Window> keyMappingWindow;
    TypedReference<Window> restoreCodeWindow;
    TypedReference<Window> inputPromptWindow;
    std::string pendingAction;
    int32_t directionStep = -1;
    float inputCooldown = 0.0f;
    int32_t troubleshootingStep = 0;

    // --- Tables, keyed by label -------------------------------------------------
    std::map<std::string, TypedReference<UIComponent>> widgets;
    std::map<std::string, int32_t*> intBindings;
    std::map<std::string, float*> floatBindings;
    std::map<std::string, int32_t*> colorBindings;
    std::map<std::string, std::vector<std::string>> choices;
    std::map<std::string, GraphicsOption*> graphicsOptions;
    std::map<std::string, TypedReference<LabelToggle>> mappingButtons;
    std::map<std::string, TypedReference<LayoutManager>> layoutEditors;

    // The music to restart when music is switched on again: the battle music
    // while the application is (or is about to be) in the battle state.
    static std::string currentMusicTrackName();

protected:
    // The label, the row sprite of that height, the widget's focus cell and
    // its place; answers the row.
    DisplayObject* layOutRow(const std::string& label, UIComponent* widget, float height);
    // A push-button row whose widget is kept in the slot.
    LabelToggle* specialRow(SpecialButton slot, const std::string& label, const std::string& text);

private:
    // A slider row's widget, listened to and in the table (not laid out).
    Slider* sliderRow(const std::string& label, const std::string& lowText, const std::string& highText,
                      const double* value, bool showValue, float minimum, float maximum);
    // The row's changes reach onRowChanged; the widget joins the table.
    void listenToRow(const std::string& label, UIComponent* widget, int eventType);

    // The widgets of the table, refreshed when the table changes; the
    // per-frame rule walks this flat copy.
    struct HeldEntry {
        TypedReference<UIComponent> widget;
        Slider* slider = nullptr;  // the widget as a slider, or null
    };
    void refreshHeldEntries();
    void onSceneFrame(Event* event) { update(event); }

    std::vector<HeldEntry> heldEntries_;
    uint32_t heldStamp_ = ~0u;
    // The slider the last frame found held (compared only, never used).
    const Slider* heldSlider_ = nullptr;
    bool listensToFrames_ = false;

protected:
    // Moves on whenever the widgets table changes.
    uint32_t widgetsStamp_ = 0;
};

}  // namespace keld

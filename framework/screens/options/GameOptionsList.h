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
class ICloud;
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
    virtual void addGraphicsOptionRows();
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
    virtual LabelToggle* addGraphicsOptionRow(const std::string& name, GraphicsOption* option);
    // Levels -1: the profile's default count of shadow levels.
    virtual LabelToggle* addShadowQualityRow(const std::string& label, int32_t levels);
    virtual LabelToggle* addGraphicsQualityRow(const std::string& label);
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
    // Null (no row) for an action not found or not remappable.
    virtual LabelButton* addInputMappingRow(const std::string& actionName);
    virtual void onRowChanged(Event* event);
    virtual void onMediaPlayerEvent(Event* event);
    virtual void onRestoreCodeEntered(Event* event);
    virtual void onRedeemResult(Event* event);
    virtual void startCloudUpload();
    virtual void onCloudUploadFailed(Event* event);
    virtual void onCloudUploadDone(Event* event);
    // A row's action name starts a capture; the empty name shows the next
    // prompt of the capture that runs.
    virtual void promptForInput(const std::string& actionName);
    // -1 for the code not captured; codes outside the binding ranges are
    // ignored.
    virtual void applyCapturedInput(int32_t keyCode, int32_t padButton);
    virtual void update(Event* event);
    virtual void confirmResetData();
    virtual void resetData();
    virtual void showTroubleshootingStep();
    virtual void onRestorePurchasesDone(Event* event);
    virtual void buildSections();
    virtual void buildSection(const std::string& name, bool clearFirst);
    virtual void openLayoutEditor(LayoutManager* manager);
    virtual void onLayoutEditorClosed(Event* event);
    virtual Window* createKeyMappingWindow();
    // The host's last word on the list's size: its height cut to whole rows
    // (the top edge stays), and the scroll bar kept shown while more rows
    // lie past the edge, so no row shows cut and a list that goes on says so.
    void showWholeRows();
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
    // The saved setting a game binds its high-frame-rate toggle to (the
    // player's "highFpsSetting"); null when the game offers none.
    int32_t* highFrameRateSetting = nullptr;
    // Seconds presses are ignored after a capture starts or ends.
    static constexpr float kInputCooldown = 0.4f;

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
    std::map<std::string, TypedReference<LabelButton>> mappingButtons;
    std::map<std::string, TypedReference<LayoutManager>> layoutEditors;

    // The music to restart when music is switched on again: the battle music
    // while the application is (or is about to be) in the battle state.
    static std::string currentMusicTrackName();

    // --- Cloud, account and support flows ------------------------------------------
    // GameOptionsListCloud.cpp and GameOptionsListAccount.cpp.
    static constexpr const char* kAutoCloudLabel = "Auto iCloud";
    static constexpr const char* kBugReportLabel = "Bug Report";
    static constexpr int kLabelDescribeBug = 1245;
    static constexpr int kLabelNoMailAccount = 1307;
    // The process-wide help window a game may register (null: none); the
    // help press opens it.
    static void setOptionsHelpWindow(Window* window);
    static Window* optionsHelpWindow();
    // Raised from the start of a data reset until the store has delivered
    // the purchases the reset granted again (the first frame whose store
    // queue is empty); the purchase completion skips its feedback meanwhile.
    static bool isDataResetRunning();
    // The bug report's mail body, whole (no length limit).
    static std::string bugReportBody();
    // The first failing cloud check's text, empty when all pass; the
    // not-accessible text points at the troubleshooting button when asked.
    static std::string cloudProblemText(ICloud& cloud, bool troubleshootingVariant);

protected:
    // The sound calls of the settings' effects (a test records them).
    virtual void playMusicTrack();
    virtual void stopSound(const std::string& fileName);
    virtual void unloadSound(const std::string& fileName);
    virtual void fadeOutSounds(bool plain, bool streams, float seconds);

    // The effects of a toggle or choice row's new value on its setting.
    void applySettingChange(const std::string& label, int32_t* setting, LabelToggle* toggle);
    // The next choice of a graphics option row's option.
    void cycleGraphicsOption(const std::string& label, LabelToggle* toggle);
    // The device-music toggle switched on or off.
    void switchDeviceMusic(bool on);
    // Music back on after the device music stopped, when music is on.
    void restartMusic(Event* event);
    // The key-mapping button pressed: open its window.
    void openKeyMappingWindow();
    void onMappingButtonClicked(Event* event);
    // Shows the prompt text, making the prompt window on first use.
    void showInputPrompt(const std::string& text);
    void closeInputPrompt();
    // The special buttons' flows.
    void pressCloudUpload();
    void pressCloudDownload();
    // The "Auto iCloud" toggle stored its new value in the setting.
    void onAutoCloudChanged(int32_t* setting, LabelToggle* toggle);
    void pressRestoreCode();
    void pressRestorePurchases();
    void openHelpWindow();
    // False when the device cannot send mail (the alert shown instead).
    bool sendBugReport();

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
    // The cloud's upload events, heard while an upload runs.
    void listenToCloudUpload(bool on);
    void onTroubleshootingAlertClosed(Event* event);
    void listenToRestore(bool on);
    void onRestoreCodeWindowClosed(Event* event) { onRestoreCodeEntered(event); }
    void onRestoreDone(Event* event) { onRestorePurchasesDone(event); }

    std::vector<HeldEntry> heldEntries_;
    uint32_t heldStamp_ = ~0u;
    // The slider the last frame found held (compared only, never used).
    const Slider* heldSlider_ = nullptr;
    bool listensToFrames_ = false;
    // The services listened to while an upload or a restore runs, and the
    // troubleshooting alert whose close shows the next text.
    TypedReference<EventDispatcher> uploadCloud_;
    TypedReference<EventDispatcher> restoreStore_;
    TypedReference<Window> troubleshootingAlert_;

protected:
    // Moves on whenever the widgets table changes.
    uint32_t widgetsStamp_ = 0;
};

}  // namespace keld

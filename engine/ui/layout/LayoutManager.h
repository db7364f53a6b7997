#pragma once
// The layout manager: builds a screen from a layout document (a scene of a
// .keld data file), names and registers its components, groups toggles,
// orders children, and places every registered component against its
// anchor (another component or the target), the screen and the safe area.
// One manager serves one target (a window, a 2D layer, a pane); built
// components go into its container when it has one.
//
// The sources: LayoutManager.cpp (construction, loading, registration and
// the registry), LayoutManagerEditing.cpp (drag bounds, arranging and
// dragging, the edit buttons, saved positions),
// LayoutManagerBuild.cpp (the build of a scene), LayoutManagerPlacement.cpp
// (positions, layoutAll, the change watch), LayoutManagerShow.cpp (enable,
// show and hide, offset animations).
//
// Everything runs on the game thread; nothing is locked.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/math/Rectangle.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Reference.h"

namespace keld {

class Button;
class Data;
class DisplayObject;
class Event;
class ToggleManager;

// A stored position coordinate meaning "none": either coordinate at this
// value makes placement compute the position.
inline constexpr float kNoStoredPosition = -1000.0f;

// The placement record of one registered component; owned by its manager.
struct LayoutEntry {
    // The component's own scale applies to its size and pivot.
    uint8_t scaled = 0;
    // The component's pivot offset is added to the computed position.
    uint8_t pivot = 1;
    // Offsets and scale are multiplied by the manager's scale.
    uint8_t uiScaled = 0;
    std::string name;
    // Not owned; null once it died (its entry goes at that moment).
    TypedReference<DisplayObject> component;
    // The target or another component.
    TypedReference<DisplayObject> parent;
    int32_t componentId = 0;
    int32_t anchorKind = 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // Last seen x, y (less the pivot with the pivot flag), width, height,
    // offset x, offset y, scale x, scale y.
    float remembered[8] = {};
    float storedX = kNoStoredPosition;
    float storedY = kNoStoredPosition;
    // Seconds; above 0 re-placement glides.
    float moveTime = 0.0f;
    float baseScaleX = 1.0f;
    float baseScaleY = 1.0f;
    // layoutAll's marks: the pass that placed the entry and the chain that
    // holds it (a chain never takes an entry twice).
    uint32_t placedPass = 0;
    uint32_t chainPass = 0;
    // The entry registered under the parent's name, as found while the
    // manager's entries were at that generation.
    mutable LayoutEntry* parentEntry = nullptr;
    mutable uint32_t parentEntryGeneration = 0;

    bool hasStoredPosition() const { return storedX != kNoStoredPosition && storedY != kNoStoredPosition; }
};

class LayoutManager : public EventDispatcher {
public:
    // Dispatched on the manager when arranging ends (save or cancel).
    static constexpr int EDITING_FINISHED = 12980;
    // Edit modes (the object's tag).
    static constexpr int16_t kEditNone = 0;
    static constexpr int16_t kEditArranging = 1;
    static constexpr int16_t kEditDragging = 2;
    // Anchor kinds with a meaning of their own.
    static constexpr int32_t kAnchorStretch = 9;
    static constexpr int32_t kLastAnchorKind = 26;
    // Document walks follow at most this many objects of one scene.
    static constexpr int32_t kMaxDocumentObjects = 65536;

    // The target null means the application's 2D scene layer. Places once,
    // then listens to POST_UPDATE (the change watch) and SCREEN_RESIZED.
    LayoutManager(const std::string& layoutName = std::string(), DisplayObject* target = nullptr,
                  bool createContainer = false);
    // Saves in drag mode, leaves the edit mode, forgets every entry, stops
    // listening; the toggle groups die with it, the components do not.
    ~LayoutManager() override;

    // The tag is the edit mode.
    void setTag(int16_t tag) override { setEditMode(tag); }

    // --- Virtual operations, in slot order --------------------------------------------------
    // Builds a scene of a layout document into the container, else the target.
    void applyAttributes(const Data& scene) override;
    // 0 none, 1 arranging, 2 dragging; true when it changed. A switch
    // between 1 and 2 leaves the old mode first, as the switch to 0 does.
    virtual bool setEditMode(int32_t mode);
    // The stored position when both coordinates are set, else the computed one.
    virtual Vector2 getComponentPosition(const LayoutEntry& entry);
    virtual Vector2 computeComponentPosition(const LayoutEntry& entry);
    // "deleted" of a registered component: its entry and handle record go.
    virtual void onComponentDeleted(int32_t id);
    virtual bool hasEntryChanged(const LayoutEntry& entry);
    virtual void rememberEntryState(LayoutEntry& entry);
    virtual void makeDraggable(DisplayObject* component);
    virtual void captureOverrides();
    virtual void applySavedOverride(LayoutEntry& entry);
    virtual void saveAndEndEditing();
    virtual void cancelEditing();
    virtual void resetToDefaults();
    // Builds the scene of the data file (the current one for an empty name);
    // the file current before is current again afterwards.
    virtual void loadLayout(const std::string& sceneName, const std::string& dataFileName = std::string());
    // The old container is destroyed (deferred); the new one joins the
    // target when it has no parent.
    virtual void setContainer(DisplayObject* container);
    virtual void setLayoutName(const std::string& name, DisplayObject* target, bool createContainer);
    virtual void setSaveButton(Button* button);
    virtual void setCancelButton(Button* button);
    virtual void setDefaultsButton(Button* button);
    // Registers the component for placement against the target; the entry.
    virtual LayoutEntry* addComponent(DisplayObject* component, const std::string& name, int32_t anchorKind,
                                      bool scaled, float x, float y, float moveTime);
    virtual LayoutEntry* addComponentTo(DisplayObject* component, const std::string& name, DisplayObject* parent,
                                        int32_t anchorKind, bool scaled, float x, float y, float moveTime);
    virtual void removeEntryOf(DisplayObject* component);
    // Forgets the name; the component stays.
    virtual void removeEntry(const std::string& name);
    // Destroys the component (deferred), then forgets the name.
    virtual void removeComponent(const std::string& name);
    virtual void removeAllEntries();
    virtual void removeAllComponents();
    virtual LayoutEntry* getEntry(const std::string& name);
    // The entry's component, else what the builds recorded under the name.
    virtual DisplayObject* getComponent(const std::string& name);
    virtual bool isDraggable(const std::string& name);
    // (0, 0) for a name without an entry.
    virtual Vector2 computeDefaultPositionOf(const std::string& name);
    virtual bool hasDragBounds();
    virtual void setDragBoundsForAll(float x1, float y1, float x2, float y2);
    virtual void setDragBounds(DisplayObject* component, float x1, float y1, float x2, float y2);
    virtual void setDragBoundsByName(const std::string& name, float x1, float y1, float x2, float y2);
    virtual Button* getEditHandle(DisplayObject* component);
    virtual Button* getEditHandleByName(const std::string& name);
    virtual void clearDragBounds(DisplayObject* component);
    virtual void clearDragBoundsByName(const std::string& name);
    virtual void copyStoredPosition(const std::string& name, const std::string& fromName);
    // Input on; alpha set when 0 or more.
    virtual void enableComponent(DisplayObject* component, float alpha);
    virtual void enableAll(float alpha);
    virtual void disableComponent(DisplayObject* component, float alpha);
    virtual void disableAll(float alpha);
    virtual void scaleAllWithUI();
    virtual void showComponent(DisplayObject* component, float time);
    virtual void showComponentByName(const std::string& name, float time);
    virtual void showAll(float time);
    virtual void hideComponent(DisplayObject* component, float time);
    virtual void hideComponentByName(const std::string& name, float time);
    virtual void hideAll(float time);
    // Carries a running transition's displacement from (x0, y0) into the
    // entry's offsets.
    virtual void followTransition(DisplayObject* component, float x0, float y0);
    // Moves the entry's offsets by (dx, dy); a negative easing is 2.
    virtual void animateOffsets(const std::string& name, int32_t easing, float time, float dx, float dy,
                                float delay);
    // The change watch (POST_UPDATE).
    virtual void onPostUpdate();
    virtual void onScreenResized();
    virtual void layoutAll();
    virtual void relayoutComponent(const std::string& name);
    virtual void saveOverrides();
    virtual void loadOverrides();
    virtual void clearOverrides();
    // Re-dispatches an event of a built child or toggle group on the manager.
    virtual void forwardComponentEvent(Event* event);

    // --- Reading ----------------------------------------------------------------------------
    int16_t editMode() const { return getTag(); }
    DisplayObject* target() const { return target_.get(); }
    DisplayObject* container() const { return container_.get(); }
    const std::string& layoutName() const { return layoutName_; }
    // The toggle group of that type name, or null.
    ToggleManager* getToggleGroup(const std::string& typeName) const;
    const std::map<std::string, std::unique_ptr<LayoutEntry>, std::less<>>& entries() const { return entries_; }

    // --- Fields -----------------------------------------------------------------------------
    std::string savedOverrideText;
    // The per-frame change watch runs while set.
    uint8_t watchChanges = 1;
    // The component scale at construction.
    float scale = 1.0f;
    float editButtonSpacing = 5.0f;
    // layoutAll sizes and scales the container to the target.
    uint8_t sizeContainer = 1;
    // New entries' UI-scaled flag.
    uint8_t uiScaleByDefault = 0;
    std::string promptText;
    std::string promptFont;

protected:
    // Places one entry; inLayoutAll picks the stretch's scale factor and
    // whether a move time glides.
    void placeEntry(LayoutEntry& entry, bool inLayoutAll);
    // Records a built component's children (and a layout's children) and
    // listens to them; toggles join their groups.
    void recordBuiltComponent(DisplayObject* component);
    ToggleManager* toggleGroupFor(const std::string& typeName);
    // Ends the animations of the entry's offsets, at their end values when
    // jumpToEnd is set; before an entry goes, none may write into it.
    void endOffsetAnimations(LayoutEntry& entry, bool jumpToEnd);
    // The 2D scene layer, the top layer and the container count as (0, 0).
    bool isOriginParent(const DisplayObject* parent) const;
    bool isScreenLayer(const DisplayObject* object) const;
    // The entry registered under the name of the entry's parent, null for
    // the target or a parent without one. Looked up again after the entries
    // changed (a parent renamed by hand meanwhile is seen at the next change).
    LayoutEntry* parentEntryOf(const LayoutEntry& entry);
    // Arranging (LayoutManagerEditing.cpp): each component takes its
    // handle's place; the prompt goes when its fade ends.
    void followEditHandles();
    void onPromptFaded();
    // Drops the saved-position properties (bound to entries): before an
    // entry goes, so none points into a freed entry.
    void forgetPositionProperties();

    std::string layoutName_;
    TypedReference<DisplayObject> target_;
    TypedReference<DisplayObject> container_;
    TypedReference<Button> backdropButton_;
    TypedReference<Button> saveButton_;
    TypedReference<Button> cancelButton_;
    TypedReference<Button> defaultsButton_;
    std::map<std::string, TypedReference<Button>, std::less<>> editHandles_;
    std::map<std::string, std::unique_ptr<LayoutEntry>, std::less<>> entries_;
    std::map<std::string, Rectangle, std::less<>> dragBounds_;
    std::map<std::string, std::unique_ptr<ToggleManager>, std::less<>> toggleGroups_;
    std::map<std::string, TypedReference<DisplayObject>, std::less<>> components_;
    // Children dimmed on entering arranging: the alpha before and the
    // dimmed alpha (a child changed meanwhile keeps its new alpha).
    struct DimmedChild {
        TypedReference<DisplayObject> child;
        float before;
        float dimmed;
    };
    std::vector<DimmedChild> dimmedChildren_;
    // The open windows and the window screen of a UI layer target hidden
    // while arranging, given back on leaving.
    std::vector<TypedReference<DisplayObject>> hiddenWindows_;

private:
    // layoutAll's scratch, kept so that a warm pass allocates nothing.
    std::vector<LayoutEntry*> passChain_;
    uint32_t passStamp_ = 0;
    // Moves on whenever an entry is added, replaced or removed.
    uint32_t entriesGeneration_ = 1;
    uint32_t chainStamp_ = 0;
};

}  // namespace keld

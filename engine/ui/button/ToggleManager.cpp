// Toggle groups: membership, selection, the focus grid and the prompts.
#include "engine/ui/button/ToggleManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/app/KeldApplication.h"
#include "engine/core/object/Functor.h"
#include "engine/input/actions/InputAction.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/ui/button/ToggleButton.h"
#include "engine/ui/focus/FocusManager.h"

namespace keld {

namespace {

// A float cell truncated toward 0 and held within int32.
int32_t toggleManagerCellOf(float value) {
    if (!(value == value)) return 0;
    return int32_t(std::clamp(double(value), double(INT32_MIN), double(INT32_MAX)));
}

// The prompt action of no action, made once.
const std::string& toggleManagerNoAction() {
    static const std::string* none = new std::string();
    return *none;
}

// Left and right (2, 3) or top and bottom (0, 1) swapped; other codes kept.
int32_t toggleManagerSwapped(int32_t code, int32_t a, int32_t b) {
    if (code == a) return b;
    if (code == b) return a;
    return code;
}

}  // namespace

ToggleManager::ToggleManager(int32_t maxSelectedIn, bool selectionRequired)
    : maxSelected(maxSelectedIn), selectOnAdd(selectionRequired), keepSelection(selectionRequired) {
    className_ = "ToggleManager";
    changeEvent_.setInt("index", -1);
    focus_ = new FocusManager();
    // Focusing a member by navigation activates it at once, silently.
    focus_->setFocusMode(0);
    focus_->moveSound = SoundDefinition();
    focus_->disableConfirm();
    focus_->autoFocus = 0;
    focus_->restoreRememberedCell = 0;
    focus_->moveAfterInitialFocus = 1;
    setNavigationActions(kNavigationLayer, kDefaultPrevAction, kDefaultNextAction);
}

ToggleManager::~ToggleManager() {
    destroying_ = true;
    if (listeningToBindings_) {
        inputBindingsDispatcher().removeEventListener(
            INPUT_BINDINGS_CHANGED, SpecificFunctor<ToggleManager, Event*>(this, &ToggleManager::onPromptsChanged));
    }
    for (Member& member : members_) {
        if (ToggleButton* toggle = member.toggle.get()) stopListeningTo(toggle);
    }
    if (focus_) {
        focus_->deactivate();
        focus_->destroy(false);
        focus_ = nullptr;
    }
}

std::string ToggleManager::toString() const { return EventDispatcher::toString() + ":ToggleManager"; }

// --- Membership ----------------------------------------------------------------------------------------

void ToggleManager::dropDeadMembers() {
    for (size_t i = members_.size(); i-- > 0;) {
        if (members_[i].toggle) continue;
        fixedCells.erase(members_[i].serial);
        members_.erase(members_.begin() + std::ptrdiff_t(i));
    }
    for (size_t i = selection_.size(); i-- > 0;) {
        if (!selection_[i]) selection_.erase(selection_.begin() + std::ptrdiff_t(i));
    }
}

int32_t ToggleManager::indexOfMember(const ToggleButton* toggle) const {
    if (!toggle) return -1;
    for (size_t i = 0; i < members_.size(); ++i) {
        if (members_[i].toggle.get() == toggle) return int32_t(i);
    }
    return -1;
}

void ToggleManager::listenTo(ToggleButton* toggle) {
    toggle->addEventListenerForAll(SpecificFunctor<ToggleManager, Event*>(this, &ToggleManager::onMemberEvent));
    toggle->addEventListener(ToggleButton::TOGGLED_OFF,
                             SpecificFunctor<ToggleManager, Event*>(this, &ToggleManager::onToggleEvent));
    toggle->addEventListener(ToggleButton::TOGGLED_ON,
                             SpecificFunctor<ToggleManager, Event*>(this, &ToggleManager::onToggleEvent));
}

void ToggleManager::stopListeningTo(ToggleButton* toggle) { toggle->removeEventListenersOf(this); }

void ToggleManager::removeFromSelection(int32_t position) {
    selection_.erase(selection_.begin() + position);
}

void ToggleManager::fireChange(const ToggleButton* toggle) {
    const int32_t index = indexOfMember(toggle);
    if (changeFiring_) {
        // A listener changed the selection again: a fresh event for it.
        DataEvent nested(SELECTION_CHANGED);
        nested.setInt("index", index);
        dispatch(nested);
        return;
    }
    changeEvent_.setInt("index", index);
    changeEvent_.target = nullptr;
    changeEvent_.propagate = true;
    changeFiring_ = true;
    dispatch(changeEvent_);
    changeFiring_ = false;
}

void ToggleManager::insertToggle(ToggleButton* toggle, int32_t index) {
    if (!toggle) return;
    dropDeadMembers();
    if (indexOfMember(toggle) >= 0) return;
    toggle->setDeselectable(!keepSelection);
    if (maxSelected >= 2) focusShowsOn = false;
    if (autoHighlight) focus_->setHighlightEnabled(!focusShowsOn);
    toggle->focusShowsOn = focusShowsOn;
    listenTo(toggle);
    Member member;
    member.toggle.reset(toggle);
    member.serial = toggle->getId();
    if (index >= 0 && index < int32_t(members_.size())) {
        members_.insert(members_.begin() + index, std::move(member));
    } else {
        members_.push_back(std::move(member));
    }
    rebuildFocusGrid();
    if (int32_t(selection_.size()) < maxSelected && selectOnAdd) {
        this->toggle(toggle, false);
    } else {
        toggle->setState(false);
    }
    refreshPrompts();
}

void ToggleManager::removeToggle(ToggleButton* toggle) {
    dropDeadMembers();
    if (previousSelection.get() == toggle) previousSelection.reset();
    const int32_t index = indexOfMember(toggle);
    if (index >= 0) {
        stopListeningTo(toggle);
        members_.erase(members_.begin() + index);
        const int32_t selected = indexOfSelected(toggle);
        if (selected >= 0) {
            removeFromSelection(selected);
            if (muteSelected) toggle->muted = false;
            if (keepSelection) {
                for (Member& member : members_) {
                    ToggleButton* candidate = member.toggle.get();
                    if (candidate && !candidate->isOn()) {
                        this->toggle(candidate, false);
                        break;
                    }
                }
            }
        }
    }
    refreshPrompts();
}

void ToggleManager::removeAllToggles() {
    dropDeadMembers();
    previousSelection.reset();
    if (muteSelected) {
        for (auto& selected : selection_) {
            if (ToggleButton* toggle = selected.get()) toggle->muted = false;
        }
    }
    selection_.clear();
    fixedCells.clear();
    reservedCells.clear();
    for (Member& member : members_) {
        if (ToggleButton* toggle = member.toggle.get()) stopListeningTo(toggle);
    }
    members_.clear();
    focus_->clearItems();
}

void ToggleManager::deselectAll() {
    dropDeadMembers();
    previousSelection.reset();
    for (size_t i = 0; i < members_.size(); ++i) {
        ToggleButton* toggle = members_[i].toggle.get();
        if (!toggle || !toggle->isOn()) continue;
        toggle->turnOff();
        toggle->muted = false;
    }
    selection_.clear();
    focus_->clearFocus();
    if (refreshPromptsOnChange) refreshPrompts();
}

// --- Selection -------------------------------------------------------------------------------------------

bool ToggleManager::toggle(ToggleButton* toggle, bool fireChangeEvent) {
    dropDeadMembers();
    const int32_t selected = indexOfSelected(toggle);
    if (selected < 0) {
        if (keepSelection) previousSelection.reset(selection_.empty() ? nullptr : selection_.front().get());
        enforceLimit();
        if (toggle) {
            toggle->turnOn();
            if (keepSelection && muteSelected) toggle->muted = true;
            selection_.emplace_back(toggle);
        }
        if (fireChangeEvent) fireChange(toggle);
        if (refreshPromptsOnChange) refreshPrompts();
        return true;
    }
    if (keepSelection) {
        // Re-selected: the newest now.
        std::rotate(selection_.begin() + selected, selection_.begin() + selected + 1, selection_.end());
        if (muteSelected) return false;
        toggle->turnOn();
        if (refreshPromptsOnChange) refreshPrompts();
        if (fireChangeEvent) fireChange(toggle);
        return true;
    }
    if (previousSelection.get() == toggle) previousSelection.reset();
    toggle->turnOff();
    toggle->muted = false;
    // turnOff's listeners may have changed the selection.
    const int32_t still = indexOfSelected(toggle);
    if (still >= 0) removeFromSelection(still);
    if (refreshPromptsOnChange) refreshPrompts();
    if (fireChangeEvent) fireChange(toggle);
    return true;
}

bool ToggleManager::toggleByName(std::string_view name, bool fireChangeEvent) {
    dropDeadMembers();
    for (Member& member : members_) {
        ToggleButton* candidate = member.toggle.get();
        if (candidate && !candidate->isReleased() && candidate->getName() == name) {
            return toggle(candidate, fireChangeEvent);
        }
    }
    return false;
}

bool ToggleManager::toggleById(int32_t id, bool fireChangeEvent) {
    dropDeadMembers();
    for (Member& member : members_) {
        ToggleButton* candidate = member.toggle.get();
        if (candidate && !candidate->isReleased() && candidate->buttonId == id) return toggle(candidate, fireChangeEvent);
    }
    return false;
}

bool ToggleManager::toggleAt(int32_t index, bool fireChangeEvent) {
    ToggleButton* member = getToggleAt(index);
    return member ? toggle(member, fireChangeEvent) : false;
}

void ToggleManager::enforceLimit() {
    dropDeadMembers();
    if (int32_t(selection_.size()) < maxSelected || selection_.empty()) return;
    const size_t position = keepSelection || evictOldest ? 0 : selection_.size() - 1;
    ToggleButton* evicted = selection_[position].get();
    removeFromSelection(int32_t(position));
    if (evicted) {
        evicted->turnOff();
        evicted->muted = false;
    }
}

void ToggleManager::onToggleEvent(Event* event) {
    if (!event) return;
    dropDeadMembers();
    ToggleButton* toggle = nullptr;
    for (Member& member : members_) {
        if (static_cast<EventDispatcher*>(member.toggle.get()) == event->target) toggle = member.toggle.get();
    }
    if (!toggle) return;
    if (event->type == ToggleButton::TOGGLED_ON) {
        if (this->toggle(toggle, false)) {
            fireChange(toggle);
            if (refreshPromptsOnChange) refreshPrompts();
        }
        return;
    }
    if (event->type != ToggleButton::TOGGLED_OFF || keepSelection) return;
    const int32_t selected = indexOfSelected(toggle);
    if (selected < 0) return;
    if (previousSelection.get() == toggle) previousSelection.reset();
    removeFromSelection(selected);
    toggle->turnOff();
    toggle->muted = false;
    if (refreshPromptsOnChange) refreshPrompts();
    fireChange(toggle);
}

int32_t ToggleManager::indexOfSelected(const ToggleButton* toggle) const {
    if (!toggle) return -1;
    for (size_t i = 0; i < selection_.size(); ++i) {
        if (selection_[i].get() == toggle) return int32_t(i);
    }
    return -1;
}

// --- Queries -----------------------------------------------------------------------------------------------

ToggleButton* ToggleManager::getSelectedToggle() {
    dropDeadMembers();
    return selection_.empty() ? nullptr : selection_.front().get();
}

std::string ToggleManager::getSelectedName() {
    const ToggleButton* selected = getSelectedToggle();
    return selected ? selected->getName() : std::string();
}

int32_t ToggleManager::getSelectedId() {
    const ToggleButton* selected = getSelectedToggle();
    return selected ? selected->buttonId : -1;
}

int32_t ToggleManager::firstOnIndex() {
    dropDeadMembers();
    for (size_t i = 0; i < members_.size(); ++i) {
        const ToggleButton* toggle = members_[i].toggle.get();
        if (toggle && toggle->isOn()) return int32_t(i);
    }
    return -1;
}

ToggleButton* ToggleManager::getToggleAt(int32_t index) {
    dropDeadMembers();
    if (index < 0 || index >= int32_t(members_.size())) return nullptr;
    return members_[size_t(index)].toggle.get();
}

int32_t ToggleManager::getToggleCount() {
    dropDeadMembers();
    return int32_t(members_.size());
}

// --- The focus grid ----------------------------------------------------------------------------------------

void ToggleManager::activate() {
    if (focus_->getName().empty()) focus_->setName(getName());
    const bool wasActive = focus_->isActive();
    focus_->activate(false, false);
    if (focus_->isActive() != wasActive) refreshPrompts();
}

void ToggleManager::deactivate() {
    const bool wasActive = focus_->isActive();
    focus_->deactivate();
    if (focus_->isActive() != wasActive && !destroying_ && !isQuitRequested()) refreshPrompts();
}

void ToggleManager::sortToggles(int32_t mode) {
    dropDeadMembers();
    if (mode >= 0 && mode <= 2) {
        std::vector<std::pair<int64_t, size_t>> keys;
        keys.reserve(members_.size());
        bool usable = true;
        for (size_t i = 0; i < members_.size() && usable; ++i) {
            ToggleButton* toggle = members_[i].toggle.get();
            int64_t key = 0;
            if (!toggle) {
                usable = false;
            } else if (mode == 0) {
                if (!toggle->parent) usable = false;
                else key = toggle->parent->getChildIndex(toggle);
            } else {
                key = mode == 1 ? toggle->buttonId : toggle->actionId;
            }
            keys.emplace_back(key * 1000 + int64_t(i), i);
        }
        std::sort(keys.begin(), keys.end());
        for (size_t i = 1; i < keys.size() && usable; ++i) {
            if (keys[i].first == keys[i - 1].first) usable = false;
        }
        if (usable) {
            std::vector<Member> sorted;
            sorted.reserve(members_.size());
            for (const auto& key : keys) sorted.push_back(std::move(members_[key.second]));
            members_ = std::move(sorted);
        }
    }
    rebuildFocusGrid();
    refreshPrompts();
}

void ToggleManager::rebuildFocusGrid() {
    dropDeadMembers();
    focus_->markItemsStale();
    for (size_t i = 0; i < members_.size(); ++i) {
        ToggleButton* toggle = members_[i].toggle.get();
        if (!toggle) continue;
        focus_->addItem(toggle, columnOf(toggle, int32_t(i)), rowOf(toggle, int32_t(i)));
    }
    focus_->removeStaleItems();
}

void ToggleManager::reserveCell(int32_t index) {
    dropDeadMembers();
    if (index < 0) index = int32_t(reservedCells.size() + members_.size());
    reservedCells.insert(index);
    rebuildFocusGrid();
}

void ToggleManager::setHighlightEnabled(bool on) {
    focus_->setHighlightEnabled(on);
    autoHighlight = false;
}

int32_t ToggleManager::columnOf(const ToggleButton* toggle, int32_t index) const {
    if (toggle) {
        auto fixed = fixedCells.find(toggle->getId());
        if (fixed != fixedCells.end()) return toggleManagerCellOf(fixed->second.column);
    }
    for (int32_t reserved : reservedCells) {
        if (index >= reserved) ++index;
    }
    if (columns > 0) return index % columns;
    if (rows > 0) return index / rows;
    return index;
}

int32_t ToggleManager::rowOf(const ToggleButton* toggle, int32_t index) const {
    if (toggle) {
        auto fixed = fixedCells.find(toggle->getId());
        if (fixed != fixedCells.end()) return toggleManagerCellOf(fixed->second.row);
    }
    for (int32_t reserved : reservedCells) {
        if (index >= reserved) ++index;
    }
    if (columns > 0) return -(index / columns);
    if (rows > 0) return -(index % rows);
    return 0;
}

// --- Navigation and prompts ------------------------------------------------------------------------------------

void ToggleManager::setPromptPlacement(int32_t alignH, int32_t alignV, float offsetX, float offsetY, float scale) {
    promptAlignH = alignH;
    promptAlignV = alignV;
    promptOffsetX = offsetX;
    promptOffsetY = offsetY;
    promptScale = scale;
}

void ToggleManager::useMenuMoveNavigation() { setNavigationMode(2); }

void ToggleManager::useSecondaryMenuNavigation() { setNavigationMode(3); }

void ToggleManager::useDefaultNavigation() { setNavigationMode(-1); }

void ToggleManager::setMoveAction(int32_t layer, const std::string& name) {
    promptsEnabled = false;
    setNavigationActions(layer, std::string(), name);
}

void ToggleManager::setNavigationActions(int32_t layer, const std::string& prev, const std::string& next) {
    navigationActive = true;
    prevAction = prev;
    nextAction = next;
    focus_->setMoveActions(prevAction, nextAction, layer);
    refreshPrompts();
    if ((!prevAction.empty() || !nextAction.empty()) && !listeningToBindings_) {
        inputBindingsDispatcher().addEventListener(
            INPUT_BINDINGS_CHANGED, SpecificFunctor<ToggleManager, Event*>(this, &ToggleManager::onPromptsChanged));
        listeningToBindings_ = true;
    }
}

void ToggleManager::setNavigationMode(int32_t mode) {
    if (mode == -1 || mode == 3) {
        setNavigationActions(kNavigationLayer, kDefaultPrevAction, kDefaultNextAction);
        if (mode == -1) focus_->useAllMenuActions();
    } else if (mode == 2) {
        promptsEnabled = false;
        setMoveAction(2, "GenericPrimaryMenuMove");
    }
}

void ToggleManager::deactivateNavigation() {
    navigationActive = false;
    deactivate();
}

void ToggleManager::onPromptsChanged(Event* event) {
    (void)event;
    refreshPrompts();
}

void ToggleManager::onInputDeviceChanged(Event* event) {
    (void)event;
    refreshPrompts();
}

bool ToggleManager::isActionAvailable(const std::string& name) const {
    const InputAction* action = findInputAction(name);
    return action && action->hasBindingForCurrentDevice();
}

void ToggleManager::placePrompt(ToggleButton* toggle, bool mirrored, ToggleButton* first) {
    if (promptAlignH == -1 || promptAlignV == -1) return;
    if (!mirrored) {
        toggle->setPromptPlacement(promptAlignH, promptAlignV, promptOffsetX, promptOffsetY, promptScale);
        return;
    }
    int32_t alignH = promptAlignH, alignV = promptAlignV;
    float offsetX = std::trunc(promptOffsetX), offsetY = std::trunc(promptOffsetY);
    const Vector2 lastPoint = toggle->localToGlobal2D(false, false, 0.0f, 0.0f);
    const Vector2 firstPoint = first ? first->localToGlobal2D(false, false, 0.0f, 0.0f) : lastPoint;
    if (lastPoint.x != firstPoint.x) {
        alignH = toggleManagerSwapped(alignH, 2, 3);
        offsetX = -offsetX;
    }
    if (lastPoint.y != firstPoint.y) {
        alignV = toggleManagerSwapped(alignV, 0, 1);
        offsetY = -offsetY;
    }
    toggle->setPromptPlacement(alignH, alignV, offsetX, offsetY, promptScale);
}

void ToggleManager::refreshPrompts() {
    if (!promptsEnabled) return;
    dropDeadMembers();
    const bool prevAvailable = isActionAvailable(prevAction);
    const bool nextAvailable = isActionAvailable(nextAction);
    if (!focus_->isActive() || (!prevAvailable && !nextAvailable)) {
        for (Member& member : members_) {
            if (ToggleButton* toggle = member.toggle.get()) {
                toggle->setPromptAction(toggleManagerNoAction(), false);
                toggle->updatePrompt();
            }
        }
        return;
    }
    for (Member& member : members_) {
        if (ToggleButton* toggle = member.toggle.get()) toggle->setPromptAction(toggleManagerNoAction(), true);
    }
    ToggleButton* first = nullptr;
    ToggleButton* last = nullptr;
    bool firstTargetShown = false, lastTargetShown = false;
    for (Member& member : members_) {
        ToggleButton* toggle = member.toggle.get();
        if (!toggle || !(toggle->alpha > 0.0f) || toggle->visibilityCounter < 1) continue;
        if (!first) first = toggle;
        last = toggle;
        firstTargetShown = firstTargetShown || toggle == firstPromptTarget.get();
        lastTargetShown = lastTargetShown || toggle == lastPromptTarget.get();
    }
    if (firstTargetShown) first = firstPromptTarget.get();
    if (lastTargetShown) last = lastPromptTarget.get();
    if (first) {
        first->setPromptAction(prevAvailable ? prevAction : nextAction, false);
        placePrompt(first, false, first);
        if (prevAvailable) {
            last->setPromptAction(nextAction, false);
            placePrompt(last, false, first);
            if (mirrorLastPrompt) placePrompt(last, true, first);
        } else {
            last->setPromptAction(toggleManagerNoAction(), true);
        }
    }
    for (Member& member : members_) {
        if (ToggleButton* toggle = member.toggle.get()) toggle->updatePrompt();
    }
}

void ToggleManager::onMemberEvent(Event* event) {
    if (!event || !navigationActive || !promptsEnabled) return;
    const int type = event->type;
    if (type != ToggleButton::PRESSED && type != ToggleButton::RELEASED && type != ToggleButton::CANCELLED &&
        type != ToggleButton::SOFT_PRESSED) {
        return;
    }
    dropDeadMembers();
    bool anyPressed = false;
    for (Member& member : members_) {
        const ToggleButton* toggle = member.toggle.get();
        anyPressed = anyPressed || (toggle && toggle->isPressed());
    }
    for (Member& member : members_) {
        ToggleButton* toggle = member.toggle.get();
        if (!toggle || !toggle->isPromptActionActive()) continue;
        const bool always = toggle->promptWhilePressed ? anyPressed : false;
        if (toggle->promptAlways == always) continue;
        toggle->promptAlways = always;
        toggle->updatePrompt();
    }
}

}  // namespace keld

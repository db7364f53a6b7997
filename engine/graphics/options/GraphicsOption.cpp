#include "engine/graphics/options/GraphicsOption.h"

#include <algorithm>

#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "engine/graphics/options/GraphicsOptionConfigChoice.h"
#include "engine/graphics/options/GraphicsOptionSet.h"
#include "engine/localisation/Labels.h"

namespace keld {

GraphicsOption::GraphicsOption(GraphicsOptionSet* owner, std::string key) : key(std::move(key)), owner_(owner) {}

GraphicsOption::~GraphicsOption() = default;

// --- Building the list --------------------------------------------------------

GraphicsOptionChoice* GraphicsOption::append(std::unique_ptr<GraphicsOptionChoice> choice) {
    choices_.push_back(std::move(choice));
    return choices_.back().get();
}

GraphicsOptionChoice* GraphicsOption::addChoiceNamed(std::string_view choiceName, std::string_view valueText) {
    GraphicsOptionChoice* choice =
        append(std::make_unique<GraphicsOptionChoice>(std::string(valueText), int(choices_.size())));
    choice->name = std::string(choiceName);
    return choice;
}

GraphicsOptionChoice* GraphicsOption::addChoice(int choiceLabel, std::string_view valueText) {
    GraphicsOptionChoice* choice =
        append(std::make_unique<GraphicsOptionChoice>(std::string(valueText), int(choices_.size())));
    choice->label = choiceLabel;
    return choice;
}

GraphicsOptionChoice* GraphicsOption::addChoiceWithNote(int choiceLabel, std::string_view valueText, int noteLabel) {
    GraphicsOptionChoice* choice = addChoice(choiceLabel, valueText);
    choice->noteLabel = noteLabel;
    return choice;
}

GraphicsOptionConfigChoice* GraphicsOption::addConfigChoice(int choiceLabel) {
    auto owned = std::make_unique<GraphicsOptionConfigChoice>(key, int(choices_.size()), owner_);
    GraphicsOptionConfigChoice* choice = owned.get();
    choice->label = choiceLabel;
    append(std::move(owned));
    return choice;
}

void GraphicsOption::setDefaultIndex(int index) {
    if (choices_.empty() || index < 0) return;
    index = std::min(index, int(choices_.size()) - 1);
    if (current_ && current_ == default_) current_ = nullptr;
    if (default_) default_->isDefault = false;
    default_ = choices_[size_t(index)].get();
    default_->isDefault = true;
    // The user's own choice stays.
    if (current_) return;
    selectIndex(default_->index);
}

void GraphicsOption::removeChoice(int index) {
    index = std::min(index, int(choices_.size()) - 1);
    if (index < 0) return;
    GraphicsOptionChoice* choice = choices_[size_t(index)].get();
    if (choice == current_) {
        ensureDefault();
        if (choice->isDefault) {
            apply();
        } else {
            current_ = choiceAtDefaultIndex();
            apply();
            changed = true;
        }
    }
    std::unique_ptr<GraphicsOptionChoice> owned = std::move(choices_[size_t(index)]);
    choices_.erase(choices_.begin() + index);
    owned->index = 0;
    for (size_t i = size_t(index); i < choices_.size(); ++i) --choices_[i]->index;
    removedIndex_[index] = owned.get();
    removed_.push_back(std::move(owned));
}

// --- Choosing -------------------------------------------------------------------

void GraphicsOption::ensureDefault() {
    if (default_ || choices_.empty()) return;
    if (current_ && current_->isDefault) current_ = nullptr;
    default_ = choices_.front().get();
    default_->isDefault = true;
    if (current_) return;
    current_ = choiceAtDefaultIndex();
    apply();
    changed = true;
}

GraphicsOptionChoice* GraphicsOption::choiceAtDefaultIndex() const {
    int index = default_ ? default_->index : 0;
    if (index < 0 || size_t(index) >= choices_.size()) index = 0;
    return choices_[size_t(index)].get();
}

GraphicsOptionChoice* GraphicsOption::effectiveChoice() {
    if (choices_.empty()) return nullptr;
    ensureDefault();
    return current_ ? current_ : default_;
}

void GraphicsOption::selectIndex(int index) {
    if (choices_.empty()) return;
    if (index < 0 || size_t(index) >= choices_.size()) {
        ensureDefault();
        if (current_ == default_) {
            apply();
            return;
        }
        index = choiceAtDefaultIndex()->index;
    }
    current_ = choices_[size_t(index)].get();
    apply();
    changed = true;
}

void GraphicsOption::selectValue(std::string_view valueText) {
    GraphicsOptionChoice* effective = effectiveChoice();
    if (!effective) return;
    if (effective->valueText == valueText || (effective->isDefault && valueText.empty())) {
        apply();
        return;
    }
    for (const auto& choice : choices_) {
        const bool match = valueText.empty() ? choice->valueText.empty() || choice->isDefault
                                             : choice->valueText == valueText;
        if (!match) continue;
        current_ = choice.get();
        apply();
        changed = true;
        return;
    }
    if (current_ == default_) {
        apply();
        return;
    }
    current_ = choiceAtDefaultIndex();
    apply();
    changed = true;
}

void GraphicsOption::apply() {
    GraphicsOptionChoice* effective = effectiveChoice();
    if (!effective || !effective->isConfiguration) return;
    changed = false;
    if (owner_) owner_->applyConfiguration(static_cast<const GraphicsOptionConfigChoice&>(*effective));
}

std::string GraphicsOption::getDisplayName() const {
    return label >= 0 ? getLabel(label) : name;
}

std::string GraphicsOption::getDefaultDisplayName() const {
    return label >= 0 ? getDefaultLabel(label) : name;
}

}  // namespace keld

#pragma once
// A graphics option: a key, its choices in display order, the current and the
// default choice, and the choices taken out of the list. The choosing rules
// live here; a configuration choice that becomes effective sets its member
// options through the option set at once, a plain one waits for the
// renderer's applyOptions.
//
// An option without any choice in its list has no effective choice: every
// rule leaves it alone, and applying, listing and the saved preferences skip
// it.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

class GraphicsOptionChoice;
class GraphicsOptionConfigChoice;
class GraphicsOptionSet;

class GraphicsOption {
public:
    GraphicsOption(GraphicsOptionSet* owner, std::string key);
    ~GraphicsOption();
    GraphicsOption(const GraphicsOption&) = delete;
    GraphicsOption& operator=(const GraphicsOption&) = delete;

    // --- Building the list ----------------------------------------------------
    // Each appends a choice whose index is the list length and returns it.
    GraphicsOptionChoice* addChoiceNamed(std::string_view name, std::string_view valueText);
    GraphicsOptionChoice* addChoice(int label, std::string_view valueText);
    GraphicsOptionChoice* addChoiceWithNote(int label, std::string_view valueText, int noteLabel);
    GraphicsOptionConfigChoice* addConfigChoice(int label);
    // Makes choice `index` (held to the last) the default. A current choice
    // that was the old default is dropped; with no current choice left, the
    // new default is selected. A negative index or an empty list does nothing.
    void setDefaultIndex(int index);
    // Takes choice `index` (held to the last) out of the list into the removed
    // choices. A current non-default choice gives way to the default choice;
    // a current default stays current. Later choices move up one place.
    void removeChoice(int index);

    // --- Choosing -------------------------------------------------------------
    // The current choice, else the default; null without choices.
    GraphicsOptionChoice* effectiveChoice();
    // Selects by list index; an index outside the list falls back to the
    // default choice.
    void selectIndex(int index);
    // Selects the first choice of that value text (the empty text also
    // matches the default); no match falls back to the default choice. The
    // effective choice's own text changes nothing.
    void selectValue(std::string_view valueText);
    // A configuration choice in effect: clears changed and sets its pairs.
    void apply();

    // The label's text in the current language, else the name, else "".
    std::string getDisplayName() const;
    // The same with the label's built-in English text.
    std::string getDefaultDisplayName() const;

    const std::vector<std::unique_ptr<GraphicsOptionChoice>>& choices() const { return choices_; }
    GraphicsOptionChoice* current() const { return current_; }
    GraphicsOptionChoice* defaultChoice() const { return default_; }
    // Old list index -> removed choice.
    const std::map<int, GraphicsOptionChoice*>& removedChoices() const { return removedIndex_; }

    const std::string key;
    bool visible = true;
    // Set whenever the current choice changes; cleared when applied.
    bool changed = true;
    int label = -1;
    std::string name;

private:
    GraphicsOptionChoice* append(std::unique_ptr<GraphicsOptionChoice> choice);
    void ensureDefault();
    // The choice at the default's index (the first when the default left the list).
    GraphicsOptionChoice* choiceAtDefaultIndex() const;

    GraphicsOptionSet* owner_;
    std::vector<std::unique_ptr<GraphicsOptionChoice>> choices_;
    GraphicsOptionChoice* current_ = nullptr;
    GraphicsOptionChoice* default_ = nullptr;
    std::map<int, GraphicsOptionChoice*> removedIndex_;
    // Every removed choice stays alive with the option: the current or the
    // default choice may be one of them, even after a later removal took its
    // place in removedIndex_.
    std::vector<std::unique_ptr<GraphicsOptionChoice>> removed_;
};

}  // namespace keld

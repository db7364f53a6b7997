#pragma once
// The actions of one layer id, in registration order, with an index by
// action hash. Layers are pushed on and off the input-action controller's
// stack; one that is not acquirable never is.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/input/actions/InputAction.h"

namespace keld {

class ActionLayer {
public:
    // The key name and its hash come from the layer id.
    explicit ActionLayer(int id, bool acquirable = true);
    ~ActionLayer();
    ActionLayer(const ActionLayer&) = delete;
    ActionLayer& operator=(const ActionLayer&) = delete;

    // A new action of this layer without labels; the layer owns it. An
    // action with a hash already indexed takes the index entry over; both
    // stay in the list.
    InputAction* addAction(std::string_view name, int key, int padButton, int menuFlag);
    // The first action of that name (byte for byte); null when absent.
    InputAction* findAction(std::string_view name) const;
    // The action the index holds for a hash; null when absent.
    InputAction* findActionByHash(uint32_t hash) const;

    // Label 208 for the global layer, else grouped label (106, id).
    std::string getDisplayName() const;

    int id() const { return id_; }
    bool acquirable() const { return acquirable_; }
    void setAcquirable(bool on) { acquirable_ = on; }
    const std::string& keyName() const { return keyName_; }
    uint32_t keyHash() const { return keyHash_; }
    const std::vector<InputAction*>& actions() const { return actions_; }

    // "global" for -1, else the built-in English layer name lower-cased with
    // "_" for every space.
    static std::string keyNameOf(int id);

private:
    std::vector<InputAction*> actions_;
    int id_;
    std::string keyName_;
    uint32_t keyHash_ = 0;
    bool acquirable_ = true;
    std::unordered_map<uint32_t, InputAction*> byHash_;
};

}  // namespace keld

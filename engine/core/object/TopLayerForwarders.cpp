#include "engine/core/object/TopLayerForwarders.h"

#include "engine/core/object/Reference.h"

namespace keld {

namespace {

struct Installed {
    ITopLayer* layer = nullptr;
    // Set when the layer is a ReferenceObject: nulls when it dies.
    Reference alive;
    bool tracked = false;
};

Installed& installed() {
    static auto* i = new Installed;
    return *i;
}

}  // namespace

void setTopLayerInterface(ITopLayer* layer) {
    Installed& i = installed();
    i.layer = layer;
    auto* referenced = dynamic_cast<ReferenceObject*>(layer);
    i.alive.reset(referenced);
    i.tracked = referenced != nullptr;
}

ITopLayer* topLayerInterface() {
    Installed& i = installed();
    if (i.tracked && !i.alive.get()) {
        i.layer = nullptr;
        i.tracked = false;
    }
    return i.layer;
}

Object* showAlert(const std::string& text, int mode) {
    ITopLayer* layer = topLayerInterface();
    return layer && !text.empty() ? layer->showAlert(text, mode) : nullptr;
}

Object* showAlertLabel(int labelId, int mode) {
    ITopLayer* layer = topLayerInterface();
    return layer ? layer->showAlertLabel(labelId, mode) : nullptr;
}

Object* showConfirm(const std::string& text, const GenericFunctor& onConfirm, int mode) {
    ITopLayer* layer = topLayerInterface();
    return layer && !text.empty() ? layer->showConfirm(text, onConfirm, mode) : nullptr;
}

Object* showPrompt(const std::string& key, int mode) {
    ITopLayer* layer = topLayerInterface();
    return layer ? layer->showPrompt(key, mode) : nullptr;
}

Object* showConfirmPrompt(const std::string& key, const GenericFunctor& onConfirm, int mode) {
    ITopLayer* layer = topLayerInterface();
    return layer ? layer->showConfirmPrompt(key, onConfirm, mode) : nullptr;
}

void setConfirmMessage(const std::string& key, const std::string& text) {
    if (ITopLayer* layer = topLayerInterface()) layer->setConfirmMessage(key, text);
}

Object* showNotification(const std::string& text, int kind, float seconds) {
    ITopLayer* layer = topLayerInterface();
    return layer ? layer->showMessage(text, kind, seconds) : nullptr;
}

bool hideNotification(const std::string& text) {
    ITopLayer* layer = topLayerInterface();
    return layer && layer->hideMessage(text);
}

void hideNotifications(float seconds) {
    if (ITopLayer* layer = topLayerInterface()) layer->hideMessages(seconds);
}

bool closeWindowNamed(const std::string& name) {
    ITopLayer* layer = topLayerInterface();
    return layer && layer->closeWindowNamed(name);
}

void closeAllWindows() {
    if (ITopLayer* layer = topLayerInterface()) layer->closeAllWindows();
}

bool isUiBusy() {
    ITopLayer* layer = topLayerInterface();
    return layer && layer->isUiBusy();
}

Object* topLayerWindowNamed(const std::string& name) {
    ITopLayer* layer = topLayerInterface();
    return layer ? layer->windowNamed(name) : nullptr;
}

void muteTopLayerWindowSounds() {
    if (ITopLayer* layer = topLayerInterface()) layer->muteWindowSounds();
}

void unmuteTopLayerWindowSounds() {
    if (ITopLayer* layer = topLayerInterface()) layer->unmuteWindowSounds();
}

}  // namespace keld

#pragma once
// A top layer for the cloud's transfer tests: named windows that open and
// close, the texts stored for prompt keys, and every call as a line.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/object/Functor.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/ui/windows/Window.h"
#include "platform/linux/cloud/LocalCloud.h"

namespace keld::linux_platform {

// A window that only knows whether it is open: the open and close
// bookkeeping of real windows (the pointer, focus, sounds, input layers)
// would leave process-wide state behind for later tests.
class CloudTestWindow : public Window {
public:
    void open(bool, int32_t) override { shown_ = true; }
    void close(bool) override { shown_ = false; }
    bool isOpen() const override { return shown_; }

private:
    bool shown_ = false;
};


class CloudTransferTopLayer : public ITopLayer {
public:
    std::vector<std::string> calls;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::unique_ptr<CloudTestWindow>> windows;

    CloudTestWindow* window(const std::string& key) {
        auto found = windows.find(key);
        return found == windows.end() ? nullptr : found->second.get();
    }
    bool isOpen(const std::string& key) {
        Window* w = window(key);
        return w && w->isOpen();
    }
    // The player's answer to the confirmation: its event, then it closes.
    void answer(const std::string& key, bool yes) {
        Window* w = window(key);
        ASSERT_TRUE(w && w->isOpen()) << key;
        w->dispatchEvent(yes ? LocalCloud::kPromptConfirmed : LocalCloud::kPromptCancelled);
        w->close(false);
    }

    Object* showAlert(const std::string& text, int) override {
        calls.push_back("alert " + text);
        return nullptr;
    }
    Object* showAlertLabel(int id, int) override { return nullptr; }
    Object* showConfirm(const std::string&, const GenericFunctor&, int) override { return nullptr; }
    Object* showPrompt(const std::string& key, int mode) override {
        calls.push_back("prompt " + key + ": " + texts[key]);
        return openWindow(key);
    }
    Object* showConfirmPrompt(const std::string& key, const GenericFunctor& onConfirm, int) override {
        calls.push_back("confirmPrompt " + key + ": " + texts[key]);
        Window* w = openWindow(key);
        w->addEventListener(LocalCloud::kPromptConfirmed, onConfirm);
        return w;
    }
    void setConfirmMessage(const std::string& key, const std::string& text) override { texts[key] = text; }
    Object* showMessage(const std::string& text, int, float) override {
        calls.push_back("message " + text);
        return nullptr;
    }
    bool hideMessage(const std::string&) override { return false; }
    void hideMessages(float) override {}
    bool closeWindowNamed(const std::string& name) override {
        calls.push_back("close " + name);
        Window* w = window(name);
        if (!w || !w->isOpen()) return false;
        w->close(false);
        return true;
    }
    void closeAllWindows() override {}
    bool isUiBusy() const override { return false; }

private:
    Window* openWindow(const std::string& key) {
        std::unique_ptr<CloudTestWindow>& w = windows[key];
        if (!w) {
            w = std::make_unique<CloudTestWindow>();
            w->setName(key);
        }
        if (!w->isOpen()) w->open(false, -1);
        return w.get();
    }
};

}  // namespace keld::linux_platform

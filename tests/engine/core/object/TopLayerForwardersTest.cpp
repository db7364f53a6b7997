#include "engine/core/object/TopLayerForwarders.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object/Object.h"

namespace keld {
namespace {

// Records every call as one line and answers with itself.
struct RecordingLayer : Object, ITopLayer {
    std::vector<std::string> calls;
    bool busy = false;
    std::unique_ptr<GenericFunctor> confirm;

    Object* record(std::string line) {
        calls.push_back(std::move(line));
        return this;
    }
    Object* showAlert(const std::string& text, int mode) override {
        return record("alert " + text + " " + std::to_string(mode));
    }
    Object* showAlertLabel(int labelId, int mode) override {
        return record("label " + std::to_string(labelId) + " " + std::to_string(mode));
    }
    Object* showConfirm(const std::string& text, const GenericFunctor& onConfirm, int mode) override {
        confirm = onConfirm.clone();
        return record("confirm " + text + " " + std::to_string(mode));
    }
    Object* showPrompt(const std::string& key, int mode) override {
        return record("prompt " + key + " " + std::to_string(mode));
    }
    Object* showConfirmPrompt(const std::string& key, const GenericFunctor& onConfirm, int mode) override {
        confirm = onConfirm.clone();
        return record("confirmPrompt " + key + " " + std::to_string(mode));
    }
    void setConfirmMessage(const std::string& key, const std::string& text) override {
        record("message " + key + "=" + text);
    }
    Object* showMessage(const std::string& text, int kind, float seconds) override {
        return record("show " + text + " " + std::to_string(kind) + " " + std::to_string(static_cast<int>(seconds)));
    }
    bool hideMessage(const std::string& text) override { return record("hide " + text) != nullptr; }
    void hideMessages(float seconds) override { record("hideAll " + std::to_string(seconds)); }
    bool closeWindowNamed(const std::string& name) override { return record("close " + name) != nullptr; }
    void closeAllWindows() override { record("closeAll"); }
    bool isUiBusy() const override { return busy; }
};

int confirmed = 0;
void onConfirmed() { ++confirmed; }

// Runs every helper once; returns how many answered with a window or true.
int callEveryHelper() {
    int answered = 0;
    answered += showAlert("hello") != nullptr;
    answered += showAlertLabel(1307) != nullptr;
    answered += showConfirm("sure?", FunctionFunctor(&onConfirmed), 2) != nullptr;
    answered += showPrompt("loading", 2) != nullptr;
    answered += showConfirmPrompt("buy", FunctionFunctor(&onConfirmed)) != nullptr;
    setConfirmMessage("buy", "Buy it?");
    answered += showNotification("Level up", 101, 5.0f) != nullptr;
    answered += hideNotification("Level up");
    hideNotifications();
    answered += closeWindowNamed("loading");
    closeAllWindows();
    answered += isUiBusy();
    return answered;
}

TEST(TopLayerForwardersTest, HelpersDoNothingWithoutATopLayer) {
    setTopLayerInterface(nullptr);
    EXPECT_EQ(callEveryHelper(), 0);
}

TEST(TopLayerForwardersTest, HelpersReachTheInstalledLayer) {
    auto* layer = new RecordingLayer;
    layer->busy = true;
    setTopLayerInterface(layer);
    EXPECT_EQ(topLayerInterface(), layer);
    EXPECT_EQ(callEveryHelper(), 9);
    const std::vector<std::string> expected = {
        "alert hello -1",    "label 1307 -1",     "confirm sure? 2", "prompt loading 2",
        "confirmPrompt buy -1", "message buy=Buy it?", "show Level up 101 5", "hide Level up",
        "hideAll -1.000000", "close loading",     "closeAll",
    };
    EXPECT_EQ(layer->calls, expected);
    confirmed = 0;
    layer->confirm->call();
    EXPECT_EQ(confirmed, 1) << "the layer got the caller's answer functor";

    // Empty texts show nothing.
    layer->calls.clear();
    EXPECT_EQ(showAlert(""), nullptr);
    EXPECT_EQ(showConfirm("", FunctionFunctor(&onConfirmed)), nullptr);
    EXPECT_TRUE(layer->calls.empty());

    // A layer that dies is no longer reached.
    delete layer;
    EXPECT_EQ(topLayerInterface(), nullptr);
    EXPECT_EQ(callEveryHelper(), 0);
}

}  // namespace
}  // namespace keld

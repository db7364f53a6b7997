#pragma once
// Text-view doubles: a platform view that logs each operation as a line
// ("setText hello", "setSelection 3 -3", "focus" ...) and a platform that
// makes them (installed while it lives), counting what the bridge asked.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/text/InputTextField.h"
#include "engine/ui/text/OSInputTextField.h"
#include "engine/ui/text/TextFieldBridge.h"
#include "engine/ui/text/TextViewPlatform.h"

namespace keld::testing {

class LoggingTextView : public OSInputTextField {
public:
    LoggingTextView(const InputTextField& field, std::vector<std::string>* deaths, bool quiet)
        : OSInputTextField(field), deaths_(deaths), quiet_(quiet) {}
    ~LoggingTextView() override {
        if (deaths_) deaths_->push_back(name);
    }

    void tick(InputTextField&) override { ++ticks; }
    void setHidden(bool hidden) override { note("setHidden " + std::to_string(hidden)); }
    void setInteractive(bool on) override { note("setInteractive " + std::to_string(on)); }
    void setActive(bool on) override { note("setActive " + std::to_string(on)); }
    void setAlignment(int32_t code) override { note("setAlignment " + std::to_string(code)); }
    void setFont(int32_t index, float size) override {
        note("setFont " + std::to_string(index) + " " + std::to_string(int(size)));
    }
    void setTextColor(int32_t code) override { note("setTextColor " + std::to_string(code)); }
    void setBackgroundColor(int32_t code) override { note("setBackgroundColor " + std::to_string(code)); }
    void setSelection(int32_t start, int32_t length) override {
        note("setSelection " + std::to_string(start) + " " + std::to_string(length));
    }
    void selectAll() override { note("selectAll"); }
    void setFrame(InputTextField&) override { note("setFrame"); }
    void setText(std::string_view text) override {
        shown.assign(text);
        note("setText " + std::string(text));
    }
    void focus() override { note("focus"); }
    void onDeactivated() override { note("onDeactivated"); }
    void setStyle(int32_t code) override { note("setStyle " + std::to_string(code)); }
    std::string getText() const override { return shown; }

    std::string name;
    std::vector<std::string> calls;
    std::string shown;
    int ticks = 0;

private:
    void note(std::string line) {
        if (!quiet_) calls.push_back(std::move(line));
    }
    std::vector<std::string>* deaths_;
    bool quiet_;
};

class LoggingTextViewPlatform : public TextViewPlatform {
public:
    // quiet: the views log nothing (benchmarks, stress tests).
    explicit LoggingTextViewPlatform(bool quiet = false) : quiet_(quiet) { previous_ = setTextViewPlatform(this); }
    ~LoggingTextViewPlatform() override {
        setTextViewPlatform(previous_);
        InputTextField::setPlatformScale(1.0f, 1.0f);
    }
    LoggingTextViewPlatform(const LoggingTextViewPlatform&) = delete;
    LoggingTextViewPlatform& operator=(const LoggingTextViewPlatform&) = delete;

    OSInputTextField* createTextField(InputTextField& field) override {
        auto* view = new LoggingTextView(field, &deaths, quiet_);
        view->name = "view" + std::to_string(++made);
        last = view;
        return view;
    }
    void textFieldScale(float& sx, float& sy) override {
        sx = scaleX;
        sy = scaleY;
    }
    void afterTextFieldsRemoved() override { ++removals; }
    void setTextInputActive(bool any) override { anyActive = any; }
    bool drawsTextViews() const override { return drawsText; }

    int made = 0;
    int removals = 0;
    bool anyActive = false;
    bool drawsText = false;
    float scaleX = 1.0f, scaleY = 1.0f;
    LoggingTextView* last = nullptr;
    std::vector<std::string> deaths;

private:
    TextViewPlatform* previous_ = nullptr;
    bool quiet_ = false;
};

// The field's view as the double, or null.
inline LoggingTextView* loggingViewOf(const InputTextField* field) {
    return static_cast<LoggingTextView*>(bridgedTextView(field));
}

}  // namespace keld::testing

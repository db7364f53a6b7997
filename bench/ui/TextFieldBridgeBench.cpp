// The main-thread bridging pass of 50 active text fields with one dirty
// group each (a caret moved), beside its peer: the same values set and then
// copied under one lock into 50 plain records.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/os/Mutex.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/text/OSInputTextField.h"
#include "engine/ui/text/TextFieldBridge.h"
#include "engine/ui/text/TextViewPlatform.h"

namespace {

using namespace keld;

constexpr int kTextBridgeBenchFields = 50;

// A view that keeps what it is handed, as a platform view would.
struct TextBridgeBenchView : OSInputTextField {
    using OSInputTextField::OSInputTextField;
    void setSelection(int32_t start, int32_t length) override {
        selection[0] = start;
        selection[1] = length;
    }
    void selectAll() override {}
    void setFrame(InputTextField& field) override { frame = field.x + field.y; }
    void setText(std::string_view value) override { text.assign(value); }
    void focus() override {}
    std::string getText() const override { return text; }
    int32_t selection[2] = {0, 0};
    float frame = 0.0f;
    std::string text;
};

struct TextBridgeBenchPlatform : TextViewPlatform {
    OSInputTextField* createTextField(InputTextField& field) override { return new TextBridgeBenchView(field); }
};

void BM_TextFieldBridgeSync(benchmark::State& state) {
    TextBridgeBenchPlatform platform;
    TextViewPlatform* previous = setTextViewPlatform(&platform);
    std::vector<std::unique_ptr<InputTextField>> fields;
    for (int i = 0; i < kTextBridgeBenchFields; ++i) {
        fields.push_back(std::make_unique<InputTextField>(0, 0.0f, float(i), 100.0f, 20.0f));
        fields.back()->setText("field text " + std::to_string(i));
        fields.back()->activate();
    }
    syncTextFields();
    int32_t caret = 0;
    for (auto _ : state) {
        caret = 3 - caret;
        for (auto& field : fields) field->setCaret(caret);
        syncTextFields();
    }
    fields.clear();
    syncTextFields();
    setTextViewPlatform(previous);
}
BENCHMARK(BM_TextFieldBridgeSync);

// The peer: the same setter per field, then one lock and a copy of each
// record's values.
void BM_TextFieldBridgePlainCopy(benchmark::State& state) {
    struct Record {
        int32_t selectionStart = 0, selectionLength = 0;
        float x = 0.0f, y = 0.0f;
        uint8_t selectionDirty = 0;
    };
    Mutex lock;
    std::array<Record, kTextBridgeBenchFields> records{};
    std::array<Record, kTextBridgeBenchFields> copies{};
    int32_t caret = 0;
    for (auto _ : state) {
        caret = 3 - caret;
        for (Record& record : records) {
            ScopedLock hold(lock);
            record.selectionStart = caret;
            record.selectionLength = 0;
            record.selectionDirty = 1;
        }
        {
            ScopedLock hold(lock);
            for (size_t i = 0; i < records.size(); ++i) {
                if (!records[i].selectionDirty) continue;
                records[i].selectionDirty = 0;
                copies[i] = records[i];
            }
        }
        benchmark::DoNotOptimize(copies.data());
    }
}
BENCHMARK(BM_TextFieldBridgePlainCopy);

}  // namespace

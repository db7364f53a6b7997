// The component builder from any bytes. The first byte sets the switches
// (a target or not, the reset flag, how many overrides, which data file is
// current); the rest is markup, kept as the data file "fuzz_layout" beside
// the builder's test file (tests/data/ui/ui_builder_test.keld). Its entries
// of a "uitemplate_" type are registered as templates, those of type
// "uicomponent" built as descriptions (the whole document when it has
// none), and then scene objects of both files are built, picked by the
// later bytes: "ref", template and "sdkscene" cycles, self references and
// deep nesting all occur. Nothing may crash or overflow the stack, and a
// build without scene objects builds no entry twice.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/core/os/Log.h"
#include "engine/data/Data.h"
#include "engine/data/DataFile.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/ui/component/ComponentBuilder.h"
#include "engine/ui/component/UIComponent.h"
#include "fuzz/FuzzTarget.h"

namespace {

constexpr const char* kBuilderFuzzFile = "fuzz_layout";
constexpr const char* kBuilderFuzzValues[] = {"0", "1", "300", "0.5", "-1", "1e39", "2{0", "x", "", "0.5,10,20"};
constexpr const char* kBuilderFuzzObjects[] = {"", "base", "self", "a", "b", "icon_X", "row", "loop"};
constexpr const char* kBuilderFuzzScenes[] = {"cycles", "rows", "order", "s", "", "none"};
// Not "fan": its thousand builds would slow every input that picks it; the
// input's own markup reaches it (a seed does).
constexpr const char* kBuilderFuzzSceneObjects[] = {"loop",      "ping", "pong",    "row", "holder", "mutual",
                                                    "after_ref", "o",    "missing", ""};

void setUpBuilderFuzz() {
    // Cycles and missing fonts are logged on almost every input.
    keld::setLogSink([](const std::string&) {});
    keld::startRecordingGraphics(keld::RecordingProfile::MesaEs3, 64, 64);
    keld::setUIBounds(&keld::safeAreaBounds());
    std::ifstream in(std::string(KELD_SOURCE_DIR) + "/tests/data/ui/ui_builder_test.keld", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!keld::installDataFile("ui_builder_test", text)) std::abort();
}

// With no scene objects in the build, every entry is built at most once:
// the names of the root's children are unique.
void checkBuiltOnce(const keld::UIComponent* root, std::string_view markup) {
    if (!root || markup.find("sdk") != std::string_view::npos) return;
    std::map<std::string, int> seen;
    for (const keld::DisplayObject* child : root->children()) {
        if (++seen[child->getName()] > 1) std::abort();
    }
}

}  // namespace

KELD_FUZZ_TARGET(ui_builder)(const uint8_t* data, size_t size) {
    static const bool ready = (setUpBuilderFuzz(), true);
    (void)ready;
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    const uint8_t picks = data[1];
    const std::string_view markup(reinterpret_cast<const char*>(data + 2), size - 2);
    keld::installDataFile(kBuilderFuzzFile, markup);
    keld::loadDataFile(flags & 0x40 ? kBuilderFuzzFile : "ui_builder_test");

    std::vector<keld::TypedReference<keld::UIComponent>> made;
    const auto keep = [&made](keld::UIComponent* root) {
        if (root && !root->parent) made.emplace_back(root);
    };
    const auto addOverrides = [&] {
        for (int i = 0; i < (flags >> 2) % 4; ++i) {
            const uint8_t at = uint8_t(data[(2 + i * 3) % size]);
            keld::setOverride(at % 10, kBuilderFuzzValues[(at / 10) % 10], kBuilderFuzzObjects[(at >> 4) % 8]);
        }
    };

    keld::Data document;
    if (document.parseMarkup(markup)) {
        std::vector<const keld::Data*> descriptions;
        for (const auto& [name, entry] : document.children()) {
            for (int n = 0; n < entry.count(); ++n) {
                const keld::Data& element = entry.element(n);
                const std::string* type = element.findText("type");
                if (!type) continue;
                if (type->starts_with("uitemplate_")) keld::registerTemplate(element);
                if (*type == "uicomponent") descriptions.push_back(&element);
            }
        }
        if (descriptions.empty()) descriptions.push_back(&document);
        for (const keld::Data* description : descriptions) {
            addOverrides();
            keld::UIComponent* target = flags & 1 ? new keld::UIComponent() : nullptr;
            keld::UIComponent* root = keld::buildComponent(*description, nullptr, target, flags & 2);
            if (target && root != target) std::abort();
            keld::UIComponent* built = root;
            keep(target ? target : built);
            checkBuiltOnce(flags & 1 ? nullptr : built, markup);
        }
    }

    // Scene objects of both files: the test file's cycles, and whatever
    // scenes the input has.
    for (int round = 0; round < 3; ++round) {
        addOverrides();
        auto* target = new keld::UIComponent();
        keep(target);
        const uint8_t pick = uint8_t(picks + round * 37);
        const char* file = pick & 1 ? kBuilderFuzzFile : (pick & 2 ? "ui_builder_test" : "");
        keld::buildDataFileObject(kBuilderFuzzScenes[(pick >> 2) % 6], kBuilderFuzzSceneObjects[(pick >> 3) % 10],
                                  file, target);
    }

    for (auto& root : made) delete root.get();
    keld::deleteDeferredObjects();
    keld::DisplayObject::flushInvalidations();
    keld::clearTemplates();
    keld::clearOverrides();
    return 0;
}

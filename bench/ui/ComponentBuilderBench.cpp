// A window of 150 components built by the component builder from its
// description (sprites and text fields, anchors to siblings in "ref"
// chains, a template, child index groups, an entrance, and overrides
// recorded before each build), beside the same tree built in code with the
// constructors and the same setter calls on numbers a programmer would
// write. The description is parsed once, as a data file is.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/object/Object.h"
#include "engine/data/Data.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/text/TextField.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/providers/UIBounds.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/recording/RecordingGraphics.h"
#include "engine/graphics/recording/RecordingLog.h"
#include "engine/localisation/CharacterSet.h"
#include "engine/resources/font/FontData.h"
#include "engine/ui/component/ComponentBuilder.h"
#include "engine/ui/component/UIComponent.h"

namespace {

using namespace keld;

constexpr int kBuilderBenchComponents = 150;

std::string builderBenchEntryName(int i) {
    char name[8];
    std::snprintf(name, sizeof name, "e%03d", i);
    return name;
}

// The description's markup: five kinds of entry in turn.
std::string builderBenchMarkup() {
    std::string m = R"(<window><name>window</name><self type="base" w="0.8" h="0.7" x="0.1" y="0.15"/>)";
    for (int i = 0; i < kBuilderBenchComponents; ++i) {
        const std::string n = builderBenchEntryName(i), xy = " x=\"" + std::to_string(i % 13 * 30) + "\" y=\"" +
                                                  std::to_string(i / 13 * 20) + "\"";
        switch (i % 5) {
            case 0: m += "<" + n + " type=\"textfield\" lbl_t=\"Label " + std::to_string(i) + "\"" + xy +
                         " color=\"255,220,0\"/>"; break;
            case 1: m += "<" + n + " type=\"sprite\" template=\"tile\" ref=\"" + builderBenchEntryName(i - 1) +
                         "\" ori=\"15\" x=\"4\"/>"; break;
            case 2: m += "<" + n + " type=\"Sprite\" w=\"64\" h=\"24\"" + xy +
                         " color=\"10,20,30\" rx=\"0.5\" ry=\"0.5\" r=\"10\"/>"; break;
            case 3: m += "<" + n + " type=\"sprite\" w=\"20\" h=\"20\"" + xy + " ci=\"" + std::to_string(i % 3) +
                         "\" sx=\"1.5\" a=\"0.5{0\"/>"; break;
            default: m += "<" + n + " type=\"sprite\" template=\"tile\" ref=\"" + builderBenchEntryName(i - 3) +
                          "\" ori=\"17\" y=\"-2\"/>"; break;
        }
    }
    return m + "</window>";
}

struct BuilderBenchRun {
    BuilderBenchRun() {
        resetDeviceValues();
        startRecordingGraphics(RecordingProfile::MesaEs3, 480, 320);
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        FontData::setScreenPixelScale(1.0f);
        languageCharacters().addAscii();
        setUIBounds(&safeAreaBounds());
        description.parseMarkup(builderBenchMarkup());
        Data tile;
        tile.parseMarkup(R"(<t name="tile" type="uitemplate_Sprite" w="40" h="40" color="200,200,200" a="0.9"/>)");
        registerTemplate(tile);
    }
    ~BuilderBenchRun() {
        clearTemplates();
        clearOverrides();
        setUIBounds(nullptr);
        GlobalEvents::dispatchEvent(GlobalEventIds::RELEASE_RESOURCES);
        FontData::setScreenPixelScale(0.0f);
        File::setResourceRoot("");
        stopRecordingGraphics();
        recordingLog().clear();
    }
    Data description;
};

void builderBenchOverrides() {
    setOverride(LayoutValueKind::kWidth, "400", "");
    setOverride(LayoutValueKind::kX, "33", "e002");
    setOverride(LayoutValueKind::kAlpha, "0.25", "e003");
}

void builderBenchTearDown(UIComponent* root) {
    delete root;
    deleteDeferredObjects();
    DisplayObject::flushInvalidations();
    // A frame hands the released GPU objects back.
    IGraphics& graphics = *graphicsInstance();
    graphics.beginFrame(0.016f);
    graphics.endFrame();
    recordingLog().clear();
}

void BM_BuildWindow_Keld(benchmark::State& state) {
    BuilderBenchRun run;
    for (auto _ : state) {
        builderBenchOverrides();
        UIComponent* root = buildComponent(run.description, nullptr, nullptr, true);
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        if (!root || root->getNumChildren() != kBuilderBenchComponents) state.SkipWithError("tree not built");
        builderBenchTearDown(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBuilderBenchComponents);
}
BENCHMARK(BM_BuildWindow_Keld)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same tree: the same objects and setter calls, the values written out.
UIComponent* buildWindowInCode() {
    auto* root = new UIComponent();
    root->setName("self");
    root->setPosition(48, 48, 0);
    root->setDimensions(400, 224);
    root->setScale(1, 1, 1);
    std::vector<DisplayObject*> children(kBuilderBenchComponents);
    std::map<int32_t, std::vector<DisplayObject*>> groups;
    char text[16];
    for (int i = 0; i < kBuilderBenchComponents; ++i) {
        const float x = float(i % 13 * 30), y = float(i / 13 * 20);
        if (i % 5 == 0) {
            auto* field = new TextField(std::string(), 10, 8, 9);
            root->addChild(field);
            field->setName(builderBenchEntryName(i));
            field->setPosition(x, y, 0);
            field->setFormat(std::string());
            std::snprintf(text, sizeof text, "Label %d", i);
            field->setText(text);
            field->setColor(255, 220, 0);
            field->setScale(1, 1, 1);
            field->sizeToText();
            children[size_t(i)] = field;
            continue;
        }
        auto* c = new UIComponent();
        root->addChild(c);
        c->setName(builderBenchEntryName(i));
        switch (i % 5) {
            case 1:
            case 4:
                c->alpha = 0.9f;
                c->setDimensions(40, 40);
                c->setScale(1, 1, 1);
                c->setColor(200, 200, 200);
                c->setEnabled(false, 0);
                if (i % 5 == 1) {
                    c->setPosition(4, 0, 0);
                    c->alignTo(children[size_t(i - 1)], 15, false, 4, 0);
                } else {
                    c->setPosition(0, -2, 0);
                    c->alignTo(children[size_t(i - 3)], 17, false, 0, -2);
                }
                break;
            case 2:
                c->setPosition(x, y, 0);
                c->setDimensions(64, 24);
                c->setScale(1, 1, 1);
                c->setPivot(32, 12, 0);
                c->setRotationZ(10);
                c->setColor(10, 20, 30);
                c->setUntextured(true);
                break;
            default:
                c->alpha = 0.5f;
                c->addMoveTransition(0, 2, 0.0f, 0.25f, 0.0f, 0.5f);
                c->setPosition(x, y, 0);
                c->setDimensions(20, 20);
                c->setScale(1.5f, 1.5f, 1);
                c->setEnabled(false, 0);
                groups[i % 3].push_back(c);
                break;
        }
        children[size_t(i)] = c;
    }
    root->setName("window");
    root->applyChildOrder(groups);
    return root;
}

void BM_BuildWindow_InCode(benchmark::State& state) {
    BuilderBenchRun run;
    for (auto _ : state) {
        UIComponent* root = buildWindowInCode();
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        builderBenchTearDown(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBuilderBenchComponents);
}
BENCHMARK(BM_BuildWindow_InCode)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

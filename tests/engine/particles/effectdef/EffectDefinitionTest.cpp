// Effect definitions: the keys of a reference as read into its record and
// applied, object lists making emitters and lights, the cache, and the
// animated-value reader behind "otype", "x" and "y".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EffectDefinitionTestSupport.h"
#include "engine/app/KeldApplication.h"
#include "engine/display/AnimatedValue.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/scene/Light.h"

namespace {

using namespace keld;
using namespace keld::testing;
using DefinitionOfEffect = EffectDefinitionTest;

TEST_F(DefinitionOfEffect, ReferenceKeysAsRecorded) {
    install("effects", scene("boom", emitterObject("flash")));
    install("main", scene("boom", emitterObject("flash")));
    const struct {
        const char* name;
        std::string keys;
        std::function<void(const EffectDefinition&)> check;
    } rows[] = {
        {"file without .keld", reference("effects", "boom"),
         [](const EffectDefinition& d) {
             EXPECT_TRUE(d.sceneFound);
             EXPECT_EQ(d.file, "effects.keld");
             EXPECT_EQ(d.scene, "boom");
         }},
        {"file with .keld", reference("effects.keld", "boom"),
         [](const EffectDefinition& d) { EXPECT_EQ(d.file, "effects.keld"); }},
        {"no file: the current one", reference("", "boom"),
         [](const EffectDefinition& d) {
             EXPECT_TRUE(d.sceneFound);
             EXPECT_EQ(d.file, "");
         }},
        {"sx alone stands for sy", reference("", "boom", "<sx>2</sx>"),
         [](const EffectDefinition& d) {
             EXPECT_TRUE(d.hasScaleX && d.hasScaleY);
             EXPECT_FLOAT_EQ(d.scaleY, 2.0f);
         }},
        {"sy alone", reference("", "boom", "<sy>2</sy>"),
         [](const EffectDefinition& d) {
             EXPECT_FALSE(d.hasScaleX);
             EXPECT_TRUE(d.hasScaleY);
             EXPECT_FLOAT_EQ(d.scaleX, 1.0f);
             EXPECT_FLOAT_EQ(d.scaleY, 2.0f);
         }},
        {"colour with spaces", reference("", "boom", "<color> 255 , 0 , 7 </color>"),
         [](const EffectDefinition& d) {
             EXPECT_TRUE(d.hasColor);
             EXPECT_EQ(std::vector<float>(d.color, d.color + 3), (std::vector<float>{255, 0, 7}));
         }},
        {"colour with a piece missing", reference("", "boom", "<color>255,0</color>"),
         [](const EffectDefinition& d) {
             EXPECT_EQ(std::vector<float>(d.color, d.color + 3), (std::vector<float>{255, 0, -1}));
         }},
        {"hidden keeps empty pieces", reference("", "boom", "<hidden>a,,b</hidden>"),
         [](const EffectDefinition& d) { EXPECT_EQ(d.hidden, (std::vector<std::string>{"a", "", "b"})); }},
        {"ref only with ori", reference("", "boom", "<ref>x</ref>"),
         [](const EffectDefinition& d) { EXPECT_FALSE(d.hasOri || d.hasRef); }},
        {"ref with ori", reference("", "boom", "<ori>4</ori><ref>x</ref><delay>1.5</delay>"),
         [](const EffectDefinition& d) {
             EXPECT_TRUE(d.hasOri && d.hasRef);
             EXPECT_EQ(d.ori, 4);
             EXPECT_EQ(d.ref, "x");
             EXPECT_FLOAT_EQ(d.delay, 1.5f);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        install("refs", scene("r", row.keys) + scene("boom", emitterObject("flash")));
        const Data& node = sceneNode("refs", "r");
        const EffectDefinition& d = getEffectDefinition(node);
        EXPECT_TRUE(d.isReference);
        row.check(d);
        // The file is current again after the reference was read.
        EXPECT_EQ(currentDataFileName(), "refs.keld");
    }
}

TEST_F(DefinitionOfEffect, OverridesOnTheEffect) {
    const struct {
        const char* name;
        const char* keys;
        float scaleX, scaleY, alpha, rotation;
    } rows[] = {
        {"sx 2 alone", "<sx>2</sx>", 2, 2, 1, 0},
        {"sy 2 alone", "<sy>2</sy>", 3, 2, 1, 0},
        {"sx and sy", "<sx>2</sx><sy>4</sy>", 2, 4, 1, 0},
        {"alpha and rotation", "<a>0.25</a><r>90</r>", 3, 3, 0.25f, 90},
        {"none", "", 3, 3, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        install("fx", scene("boom", emitterObject("flash")) + scene("r", reference("", "boom", row.keys)));
        ProbeEffect* e = effect();
        e->setScale(3.0f, 3.0f, 1.0f);
        e->applyAttributes(sceneNode("fx", "r"));
        EXPECT_FLOAT_EQ(e->scaleX, row.scaleX);
        EXPECT_FLOAT_EQ(e->scaleY, row.scaleY);
        EXPECT_FLOAT_EQ(e->alpha, row.alpha);
        EXPECT_FLOAT_EQ(e->rotationZ, row.rotation);
        EXPECT_EQ(childNames(*e), std::vector<std::string>{"flash"});
        EXPECT_TRUE(e->isRunning());
    }
}

TEST_F(DefinitionOfEffect, ReferenceSizeSceneAndDelay) {
    install("fx", scene("boom", emitterObject("flash")) +
                      scene("r", reference("fx", "boom", "<size>2.5</size><delay>0.5</delay>")));
    ProbeEffect* e = effect();
    e->applyAttributes(sceneNode("fx", "r"));
    EXPECT_FLOAT_EQ(e->size, 2.5f);
    EXPECT_EQ(e->definitionScene, "boom");
    EXPECT_EQ(e->definitionFile, "fx.keld");
    // The emitters of the list are made at the reference's size.
    auto* flash = dynamic_cast<ParticleEmitter*>(e->childEffects.at(0).get());
    ASSERT_NE(flash, nullptr);
    EXPECT_FLOAT_EQ(flash->size, 2.5f);
    EXPECT_TRUE(e->delayed);
    frames(e, 40);
    EXPECT_FALSE(e->delayed);
    EXPECT_EQ(e->triggers, 1);
}

TEST_F(DefinitionOfEffect, MissingSceneOrFileStillAppliesAndPlays) {
    install("fx", scene("nofile", reference("absent", "boom", "<a>0.5</a>")) +
                      scene("noscene", reference("", "absent", "<a>0.5</a>")));
    for (const char* name : {"nofile", "noscene"}) {
        SCOPED_TRACE(name);
        ProbeEffect* e = apply("fx", name);
        EXPECT_FALSE(getEffectDefinition(sceneNode("fx", name)).sceneFound);
        EXPECT_FLOAT_EQ(e->alpha, 0.5f);
        EXPECT_TRUE(e->childEffects.empty());
        EXPECT_TRUE(e->isRunning());
        EXPECT_EQ(currentDataFileName(), "fx.keld");
    }
}

TEST_F(DefinitionOfEffect, EmitterHideRules) {
    const struct {
        const char* name;
        const char* keys;
        std::vector<int32_t> createdAtLevels;
    } rows[] = {
        {"hideAtLODLevel 0", "<hideAtLODLevel>0</hideAtLODLevel>", {}},
        {"hideAtLODLevel 2", "<hideAtLODLevel>2</hideAtLODLevel>", {0, 1}},
        {"hideAtLODLevel -1", "<hideAtLODLevel>-1</hideAtLODLevel>", {0, 1, 2, 3}},
        {"hideAtLODLevel empty", "<hideAtLODLevel></hideAtLODLevel>", {0, 1, 2, 3}},
        {"hideAtLODLevel absent", "", {0, 1, 2, 3}},
        {"hide_emit 0", "<hide_emit>0</hide_emit>", {0, 1, 2, 3}},
        {"hide_emit 1", "<hide_emit>1</hide_emit>", {}},
    };
    for (const auto& row : rows) {
        install("fx", scene("list", emitterObject("kept") + emitterObject("ruled", row.keys)));
        for (int32_t level = 0; level < 4; ++level) {
            SCOPED_TRACE(std::string(row.name) + " at level " + std::to_string(level));
            ProbeEffect* e = apply("fx", "list", level);
            const bool expected = std::find(row.createdAtLevels.begin(), row.createdAtLevels.end(), level) !=
                                  row.createdAtLevels.end();
            EXPECT_EQ(e->getChildByName("ruled") != nullptr, expected);
            EXPECT_EQ(e->childEffects.size(), expected ? 2u : 1u);
        }
    }
}

TEST_F(DefinitionOfEffect, EmittersTakeTheEffectsSettings) {
    install("fx", scene("list", emitterObject("a") + emitterObject("b")));
    Effect::maxLODLevel = 3;
    ProbeEffect* e = effect();
    e->size = 2.0f;
    e->lodLevel = 1;
    e->setTimeGroup(3);
    e->emissionEnabled = false;
    e->applyAttributes(sceneNode("fx", "list"));
    EXPECT_TRUE(e->isRegistered());
    EXPECT_TRUE(e->autoFinish);
    // An object list is not played: its creator plays it.
    EXPECT_EQ(e->triggers, 0);
    ASSERT_EQ(childNames(*e), (std::vector<std::string>{"a", "b"}));
    for (const auto& c : e->childEffects) {
        auto* emitter = dynamic_cast<ParticleEmitter*>(c.get());
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->parentEffect.get(), e);
        EXPECT_EQ(emitter->parent, e);
        EXPECT_EQ(emitter->lodLevel, 1);
        EXPECT_EQ(emitter->timeGroup, 3);
        EXPECT_EQ(emitter->seedOffset, e->getId());
        EXPECT_FLOAT_EQ(emitter->size, 2.0f);
        EXPECT_FALSE(emitter->emissionEnabled);
    }
    Effect::effectEmittersEnabled = false;
    EXPECT_TRUE(apply("fx", "list")->childEffects.empty());
}

TEST_F(DefinitionOfEffect, DisplayOrderBySortOffset) {
    const struct {
        std::vector<const char*> offsets;
        std::vector<std::string> shown;
    } rows[] = {
        {{"2", "0", "1"}, {"e1", "e2", "e0"}},
        {{"0", "2", "1"}, {"e0", "e2", "e1"}},
        {{"1", "1", "0"}, {"e2", "e0", "e1"}},
        {{"", "", ""}, {"e0", "e1", "e2"}},
    };
    for (const auto& row : rows) {
        std::string objects;
        for (size_t i = 0; i < row.offsets.size(); ++i) {
            const std::string offset = row.offsets[i];
            objects += emitterObject("e" + std::to_string(i),
                                     offset.empty() ? "" : "<.sort_cur_p21f0>" + offset + "</.sort_cur_p21f0>");
        }
        install("fx", scene("list", objects));
        // The second effect configures its emitters from the cached records.
        for (int instance = 0; instance < 2; ++instance) {
            SCOPED_TRACE(std::string(row.offsets[0]) + row.offsets[1] + row.offsets[2] + " instance " +
                         std::to_string(instance));
            ProbeEffect* e = apply("fx", "list");
            std::vector<std::string> shown;
            for (const DisplayObject* child : e->children()) shown.push_back(child->getName());
            EXPECT_EQ(shown, row.shown);
            EXPECT_EQ(childNames(*e), (std::vector<std::string>{"e0", "e1", "e2"}));
        }
    }
}

TEST_F(DefinitionOfEffect, SameNodeReadOnce) {
    install("fx", scene("list", emitterObject("a")) + scene("r", reference("", "list")));
    const Data& node = sceneNode("fx", "r");
    const EffectDefinition* first = &getEffectDefinition(node);
    EXPECT_EQ(effectDefinitionCacheSize(), 2u);
    ProbeEffect* a = effect();
    ProbeEffect* b = effect();
    a->applyAttributes(node);
    b->applyAttributes(node);
    EXPECT_EQ(&getEffectDefinition(node), first);
    EXPECT_EQ(effectDefinitionCacheSize(), 2u);
    EXPECT_EQ(childNames(*a), childNames(*b));
    // Each instance draws its own random values.
    auto seed = [](Effect* e) { return dynamic_cast<ParticleEmitter*>(e->childEffects.at(0).get())->seedOffset; };
    EXPECT_NE(seed(a), seed(b));
    // An edited node keeps its record.
    const_cast<Data&>(node).child("a").setText("0.5");
    EXPECT_FALSE(getEffectDefinition(node).hasAlpha);
}

TEST_F(DefinitionOfEffect, ObjectListReadsWithoutGrowingTheTree) {
    install("fx", scene("empty", "<note>x</note>") +
                      scene("odd", "<objects type=\"sound\"><name>s</name></objects>" + emitterObject("e")));
    const Data& empty = sceneNode("fx", "empty");
    const std::string before = empty.toMarkup();
    EXPECT_TRUE(apply("fx", "empty")->childEffects.empty());
    EXPECT_EQ(empty.find("objects"), nullptr);
    EXPECT_EQ(empty.toMarkup(), before);
    const EffectDefinition& odd = getEffectDefinition(sceneNode("fx", "odd"));
    ASSERT_EQ(odd.objects.size(), 2u);
    EXPECT_FALSE(odd.objects[0].isEmitter || odd.objects[0].isLight);
    EXPECT_EQ(childNames(*apply("fx", "odd")), std::vector<std::string>{"e"});
}

TEST_F(DefinitionOfEffect, AlignedToTheReferencedSibling) {
    const struct {
        const char* name;
        const char* ref;
        bool toSibling;
    } rows[] = {
        {"ref names a sibling", "<ref>anchor</ref>", true},
        {"ref names the effect", "<ref>self</ref>", false},
        {"ref unknown", "<ref>nobody</ref>", false},
        {"no ref", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        install("fx", scene("boom", emitterObject("flash")) +
                          scene("r", reference("", "boom", std::string("<ori>4</ori>") + row.ref)));
        auto* root = new DisplayObject();
        root->width = root->height = 100.0f;
        auto* anchor = new DisplayObject();
        anchor->setName("anchor");
        anchor->width = anchor->height = 10.0f;
        root->addChild(anchor);
        ProbeEffect* e = effect();
        e->setName("self");
        root->addChild(e);
        e->applyAttributes(sceneNode("fx", "r"));
        EXPECT_EQ(e->alignTarget.get(), row.toSibling ? anchor : root);
        EXPECT_EQ(e->alignCode, 4);
        delete root;
        deleteDeferredObjects();
    }
    // No parent: nothing to align to.
    install("fx", scene("boom", emitterObject("flash")) + scene("r", reference("", "boom", "<ori>4</ori>")));
    EXPECT_EQ(apply("fx", "r")->alignTarget.get(), nullptr);
}

TEST_F(DefinitionOfEffect, LightsByLayer) {
    auto* app = new KeldApplication();
    auto* top = new Layer2D();
    auto* world2D = new Layer2D();
    auto* world3D = new Layer3D();
    app->setTopLayer(top);
    app->setScene(world2D, world3D);
    const struct {
        const char* name;
        const char* layerKey;
        Layer* expected;
    } rows[] = {
        {"layer 1 top", "<layer>1</layer>", top},
        {"layer 2 the 2D scene", "<layer>2</layer>", world2D},
        {"layer 3 the 3D scene", "<layer>3</layer>", world3D},
        {"layer 7 the 3D scene", "<layer>7</layer>", world3D},
        {"layer 0 none", "<layer>0</layer>", nullptr},
        {"no layer key none", "", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        install("fx", scene("lit", std::string("<objects type=\"light\"><lightType>p</lightType>"
                                               "<x>1</x><y>2</y><z>3</z><fadeStart>10</fadeStart>"
                                               "<fadeEnd>20</fadeEnd>") +
                                       row.layerKey + "</objects>"));
        ProbeEffect* e = effect();
        e->size = 2.0f;
        e->applyAttributes(sceneNode("fx", "lit"));
        if (!row.expected) {
            EXPECT_TRUE(e->lights.empty());
            continue;
        }
        ASSERT_EQ(e->lights.size(), 1u);
        Light* light = e->lights[0].light.get();
        EXPECT_EQ(light->layer(), row.expected);
        EXPECT_EQ(light->type(), Light::Point);
        EXPECT_FLOAT_EQ(light->fadeStart(), 20.0f);
        EXPECT_FLOAT_EQ(light->fadeEnd(), 40.0f);
        EXPECT_EQ(e->lights[0].offset, (Vector3{1, 2, 3}));
        EXPECT_EQ(e->lights[0].baseOffset, (Vector3{1, 2, 3}));
    }
    delete app;
    // Layers the application does not have, or lights switched off.
    app = new KeldApplication();
    app->setScene(nullptr, new Layer3D());
    for (const char* code : {"1", "2"}) {
        install("fx", scene("lit", std::string("<objects type=\"light\"><layer>") + code + "</layer></objects>"));
        EXPECT_TRUE(apply("fx", "lit")->lights.empty()) << code;
    }
    install("fx", scene("lit", "<objects type=\"light\"><layer>3</layer></objects>"));
    Effect::effectLightsEnabled = false;
    EXPECT_TRUE(apply("fx", "lit")->lights.empty());
    Effect::effectLightsEnabled = true;
    EXPECT_EQ(apply("fx", "lit")->lights.size(), 1u);
    delete app;
}

struct ReadCall {
    int32_t kind;
    std::string text;
    DisplayObject* object;
    float* property;
};
std::vector<ReadCall> readCalls;

float recordingReader(int32_t kind, std::string_view text, DisplayObject* object, float* property) {
    readCalls.push_back({kind, std::string(text), object, property});
    return 40.0f + float(kind);
}

TEST_F(DefinitionOfEffect, AnimatedValuesThroughTheReader) {
    install("fx", scene("boom", emitterObject("flash")) +
                      scene("r", reference("", "boom", "<otype>7.9{1,2}</otype><x>5{10,1,2,0}</x><y>-3</y>")) +
                      scene("xonly", reference("", "boom", "<x>6</x>")));
    // The plain reading: the leading number.
    ProbeEffect* plain = effect();
    plain->setPosition(0.0f, 9.0f, 4.0f);
    plain->applyAttributes(sceneNode("fx", "r"));
    EXPECT_FLOAT_EQ(plain->x, 5.0f);
    EXPECT_FLOAT_EQ(plain->y, -3.0f);
    EXPECT_FLOAT_EQ(plain->z, 4.0f);
    EXPECT_EQ(plain->objectType, 7);
    ProbeEffect* onlyX = effect();
    onlyX->setPosition(0.0f, 9.0f, 0.0f);
    onlyX->applyAttributes(sceneNode("fx", "xonly"));
    EXPECT_FLOAT_EQ(onlyX->x, 6.0f);
    EXPECT_FLOAT_EQ(onlyX->y, 9.0f);

    readCalls.clear();
    const ReadAnimatedValueHook previous = setReadAnimatedValueHook(&recordingReader);
    ProbeEffect* e = effect();
    e->applyAttributes(sceneNode("fx", "r"));
    setReadAnimatedValueHook(previous);
    ASSERT_EQ(readCalls.size(), 3u);
    EXPECT_EQ(readCalls[0].kind, 8);
    EXPECT_EQ(readCalls[0].text, "7.9{1,2}");
    EXPECT_EQ(readCalls[0].property, reinterpret_cast<float*>(&e->objectType));
    EXPECT_EQ(readCalls[1].kind, 0);
    EXPECT_EQ(readCalls[1].text, "5{10,1,2,0}");
    EXPECT_EQ(readCalls[1].property, &e->x);
    EXPECT_EQ(readCalls[2].kind, 1);
    EXPECT_EQ(readCalls[2].property, &e->y);
    for (const auto& call : readCalls) EXPECT_EQ(call.object, e);
    EXPECT_EQ(e->objectType, 48);
    EXPECT_FLOAT_EQ(e->x, 40.0f);
    EXPECT_FLOAT_EQ(e->y, 41.0f);
}

TEST_F(DefinitionOfEffect, HiddenChildrenAreReleased) {
    const std::string objects =
        emitterObject("a") + emitterObject("b") + emitterObject("gone", "<hide_emit>1</hide_emit>");
    install("fx", scene("list", objects) + scene("r", reference("", "list", "<hidden>a,,gone,nobody</hidden>")));
    ProbeEffect* e = apply("fx", "r");
    EXPECT_EQ(e->getChildByName("a"), nullptr);
    EXPECT_NE(e->getChildByName("b"), nullptr);
    EXPECT_EQ(e->getNumChildren(), 1);
    deleteDeferredObjects();
    EXPECT_EQ(childNames(*e), (std::vector<std::string>{"(gone)", "b"}));
}

TEST_F(DefinitionOfEffect, ColourTintsEveryChild) {
    const struct {
        const char* color;
        bool applied;
    } rows[] = {
        {"255,0,0", true}, {" 255 , 0 , 0 ", true}, {"2147483647,0,0", true},
        {"255,0", false},  {"-1,0,0", false},        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.color);
        const std::string type = "<.emission_start_p0f0>5</.emission_start_p0f0>";
        install("fx", scene("list", emitterObject("a", type) + emitterObject("b", type)) +
                          scene("r", reference("", "list", std::string("<color>") + row.color + "</color>")));
        ProbeEffect* e = apply("fx", "r");
        ASSERT_EQ(e->childEffects.size(), 2u);
        float shade = -1.0f;
        for (const auto& c : e->childEffects) {
            auto* emitter = dynamic_cast<ParticleEmitter*>(c.get());
            const Keyframe* red = emitter->getKeyframe(0, kRedTrack, 0);
            const Keyframe* green = emitter->getKeyframe(0, kGreenTrack, 0);
            ASSERT_EQ(red != nullptr, row.applied);
            if (!red) continue;
            EXPECT_GE(red->startMin, 229.0f);
            EXPECT_LE(red->startMin, 255.0f);
            EXPECT_FLOAT_EQ(green->startMin, 0.0f);
            // One brightness for all children.
            if (shade >= 0.0f) {
                EXPECT_FLOAT_EQ(red->startMin, shade);
            }
            shade = red->startMin;
        }
    }
}

}  // namespace

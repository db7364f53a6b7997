// UI components: class and kind codes, parts by id and the child setters by
// the part's class, enabling for a while, the action filter, the focus
// confirm, the pulse and typed-property defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/DisplayKinds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/localisation/Labels.h"
#include "engine/particles/Effect.h"
#include "engine/scene/model/Model.h"
#include "engine/ui/component/UIComponent.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

using Journal = std::vector<std::string>;

// A component that journals its hooks, optionally under another class name
// (the setters tell parts apart by it).
class Probe : public UIComponent {
public:
    explicit Probe(std::string label, Journal* journal = nullptr, const char* className = nullptr)
        : label(std::move(label)), journal(journal) {
        if (className) className_ = className;
    }
    void layout() override { note("layout"); }
    void onChildChanged(int32_t id) override { note("changed " + std::to_string(id)); }
    void note(const std::string& what) {
        if (journal) journal->push_back(label + " " + what);
    }
    std::string label;
    Journal* journal;
};

// A display object that consumes, or only journals, what it is offered.
class InputProbe : public DisplayObject {
public:
    InputProbe(std::string label, Journal* journal, bool consume)
        : label(std::move(label)), journal(journal), consume(consume) {}
    bool dispatchInput(InputEvent&) override {
        journal->push_back(label);
        return !consume;
    }
    std::string label;
    Journal* journal;
    bool consume;
};

class UIComponentTest : public UiTest {
protected:
    // A sprite part with the 64 x 32 texture, under the id.
    Sprite* spritePart(UIComponent* owner, int32_t id) {
        auto* part = make<Sprite>();
        owner->addChildWithId(id, part);
        return part;
    }
};

TEST_F(UIComponentTest, ClassNamesAndKindCodes) {
    struct Row {
        DisplayObject* object;
        const char* className;
        int32_t kind;
    };
    const Row rows[] = {
        {make<UIComponent>(), "UIComponent", DisplayKind::kUIComponent},
        {make<Sprite>(), "Sprite", DisplayKind::kSprite},
        // A class that sets no code keeps its base's.
        {make<Fill>(0xFF0000, 4.0f, 4.0f, 1.0f), "Fill", DisplayKind::kSprite},
        {make<TextField>(), "TextField", DisplayKind::kTextField},
        {make<Effect>(0.5f, 1.0f), "Effect", DisplayKind::kEffect},
        {make<Model>(), "Model", DisplayKind::kModel},
        {make<DisplayObject>(), "DisplayObject", DisplayKind::kNone},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.object->getClassName(), row.className);
        EXPECT_EQ(row.object->kindCode, row.kind) << row.className;
    }
    EXPECT_EQ(DisplayKind::kLayout, 14);

    auto* component = make<Probe>("c", nullptr, "Slider");
    component->kindCode = DisplayKind::kSlider;
    component->enabled = false;
    component->filtersActions = true;
    component->passTap = true;
    component->pulseBaseScaleX = 3.0f;
    component->passActions.insert("Confirm");
    auto* part = spritePart(component, 1000);
    component->initComponentDefaults();
    EXPECT_EQ(component->getClassName(), "UIComponent");
    EXPECT_EQ(component->kindCode, DisplayKind::kUIComponent);
    EXPECT_TRUE(component->enabled);
    EXPECT_FALSE(component->filtersActions);
    EXPECT_FALSE(component->passTap);
    EXPECT_TRUE(component->passFocusConfirm);
    EXPECT_EQ(component->pulseBaseScaleX, 1.0f);
    // The maps stay.
    EXPECT_EQ(component->passActions.size(), 1u);
    EXPECT_EQ(component->getChildById(1000), part);
}

TEST_F(UIComponentTest, PartsById) {
    auto* owner = addToLayer<UIComponent>();
    auto* a = make<Sprite>();
    auto* b = make<Sprite>();
    owner->addChildWithId(5, a);
    owner->addChildWithId(5, b);
    EXPECT_EQ(owner->getNumChildren(), 2);
    EXPECT_EQ(owner->getChildById(5), b);
    EXPECT_EQ(owner->getChildById(6), nullptr);
    owner->removeChildWithId(5, false);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_FALSE(b->isReleased());
    EXPECT_EQ(a->parent, owner);
    EXPECT_EQ(owner->getChildById(5), nullptr);
    owner->removeChildWithId(5, true);  // forgotten already: nothing
    EXPECT_FALSE(b->isReleased());

    owner->addChildWithId(7, b);
    owner->removeChildWithId(7, true);
    EXPECT_TRUE(b->isReleased());
    EXPECT_EQ(b->parent, nullptr);
    // The component itself cannot be its own part.
    owner->addChildWithId(8, owner);
    EXPECT_EQ(owner->getChildById(8), nullptr);

    // A part destroyed by other means is not reachable once deleted, and
    // the display list's look-up by serial id still works on components.
    auto* c = make<Sprite>();
    owner->addChildWithId(9, c);
    owner->removeChildById(c->getId(), true);
    deleteDeferredObjects();
    EXPECT_EQ(owner->getChildById(9), nullptr);
    EXPECT_EQ(owner->getNumChildren(), 1);
}

TEST_F(UIComponentTest, SpriteImagesKeepOrScaleTheNaturalSize) {
    addTexture("icon", 64, 32);
    Journal journal;
    auto* owner = addToLayer<Probe>("owner", &journal);
    Sprite* part = spritePart(owner, 3);
    struct Row {
        float width, height;
        float expectedWidth, expectedHeight;
    };
    const Row rows[] = {{0.5f, 0, 32, 32}, {1, 0, 1, 32}, {0, 0.25f, 64, 8}, {100, 40, 100, 40}, {-1, -1, 64, 32}};
    for (const Row& row : rows) {
        journal.clear();
        owner->setChildImage(3, "icon", row.width, row.height);
        EXPECT_EQ(part->getTextureName(), "icon");
        EXPECT_FLOAT_EQ(part->width, row.expectedWidth) << row.width;
        EXPECT_FLOAT_EQ(part->height, row.expectedHeight) << row.height;
        EXPECT_EQ(journal, (Journal{"owner layout", "owner changed 3", "owner layout"}));
    }
    owner->setChildImageScaled(3, "icon", 2, 0);
    EXPECT_FLOAT_EQ(part->width, 128);
    EXPECT_FLOAT_EQ(part->height, 32);

    // A colour first, then a texture again: textured and white, alpha kept.
    part->alpha = 0.5f;
    owner->setChildColor(3, 0x336699, 10, 20);
    EXPECT_TRUE(part->isUntextured());
    EXPECT_EQ(part->getTextureName(), "");
    EXPECT_EQ(part->getColor(), 0x336699);
    EXPECT_FLOAT_EQ(part->width, 10);
    EXPECT_FLOAT_EQ(part->height, 20);
    owner->setChildTexture(3, "icon", 0, 0, 8, 4);
    EXPECT_FALSE(part->isUntextured());
    EXPECT_EQ(part->getColor(), 0xFFFFFF);
    EXPECT_FLOAT_EQ(part->alpha, 0.5f);
    EXPECT_FLOAT_EQ(part->textureRegion.x, 8);
    EXPECT_FLOAT_EQ(part->textureRegion.y, 4);

    owner->setChildTextureFrames(3, "icon", 4, 2, 2, 32, 16);
    EXPECT_EQ(part->frameRows, 2);
    EXPECT_EQ(part->frameColumns, 2);
    EXPECT_EQ(part->animationFrameCount, 4);
    EXPECT_FLOAT_EQ(part->width, 32);
    owner->setChildTextureFrames(3, "icon", 1, 2, 2, 0, 0);
    EXPECT_EQ(part->frameRows, 1);
    EXPECT_EQ(part->animationFrameCount, 1);

    owner->setChildColorAlpha(3, 0xFF0000, 0.25f, 5, 5);
    EXPECT_EQ(part->getColor(), 0xFF0000);
    EXPECT_FLOAT_EQ(part->alpha, 0.25f);
    owner->setChildSize(3, 7, 9);
    EXPECT_FLOAT_EQ(part->width, 7);
    EXPECT_FLOAT_EQ(part->height, 9);
}

TEST_F(UIComponentTest, SettersByThePartsClass) {
    addTexture("icon", 64, 32);
    Journal journal;
    auto* owner = addToLayer<Probe>("owner", &journal);
    auto* button = make<Probe>("button", &journal, "Button");
    auto* labelButton = make<Probe>("labelButton", &journal, "LabelButton");
    auto* box = make<Probe>("box", &journal, "LabelBox");
    auto* field = make<TextField>();
    owner->addChildWithId(10, button);
    owner->addChildWithId(11, labelButton);
    owner->addChildWithId(12, field);
    owner->addChildWithId(13, box);
    Sprite* buttonBackground = spritePart(button, 1000);
    Sprite* labelButtonBackground = spritePart(labelButton, 1000);
    auto* label = make<TextField>();
    labelButton->addChildWithId(1001, label);

    struct Row {
        const char* name;
        void (*call)(UIComponent&);
        Journal expected;
    };
    const Row rows[] = {
        {"image, unknown id", [](UIComponent& o) { o.setChildImage(99, "icon", 0.5f, 0); }, {"owner changed 99"}},
        {"colour, unknown id", [](UIComponent& o) { o.setChildColor(99, 0xFF, 1, 1); }, {"owner changed 99"}},
        {"frames, unknown id",
         [](UIComponent& o) { o.setChildTextureFrames(99, "icon", 2, 1, 2, 0, 0); },
         {"owner changed 99"}},
        {"size, unknown id", [](UIComponent& o) { o.setChildSize(99, 1, 1); }, {}},
        {"text, unknown id", [](UIComponent& o) { o.setChildText(99, "x", "", 0, -1); }, {}},
        {"colour on a button",
         [](UIComponent& o) { o.setChildColor(10, 0x00FF00, 30, 12); },
         {"button layout", "button changed 1000", "owner layout", "owner changed 10"}},
        {"colour on a text field", [](UIComponent& o) { o.setChildColor(12, 0x00FF00, 30, 12); }, {"owner changed 12"}},
        {"texture on a button",
         [](UIComponent& o) { o.setChildTexture(10, "icon", 0, 0, 5, 5); },
         {"button layout", "button changed 1000", "owner layout", "owner changed 10"}},
        {"texture on a label button", [](UIComponent& o) { o.setChildTexture(11, "icon", 0, 0, 0, 0); },
         {"owner changed 11"}},
        {"image on a label button",
         [](UIComponent& o) { o.setChildImage(11, "icon", 0, 0); },
         {"labelButton layout", "labelButton changed 1000", "labelButton layout", "owner layout"}},
        {"text on a button", [](UIComponent& o) { o.setChildText(10, "hello", "", 0, -1); }, {}},
        {"text on a label button", [](UIComponent& o) { o.setChildText(11, "hello", "", 0, 0x112233); },
         {"labelButton layout"}},
        {"text on a label box without a label", [](UIComponent& o) { o.setChildText(13, "hello", "", 0, -1); }, {}},
        {"text on a text field", [](UIComponent& o) { o.setChildText(12, "direct", "", 0, -1); }, {"owner layout"}},
        {"alpha on a button", [](UIComponent& o) { o.setChildColorAlpha(10, 0x0000FF, 0.5f, 30, 12); },
         {"button layout", "button changed 1000", "owner layout", "owner changed 10"}},
    };
    for (const Row& row : rows) {
        journal.clear();
        row.call(*owner);
        EXPECT_EQ(journal, row.expected) << row.name;
    }
    // What the rows did to the parts: the last colour and alpha went to the
    // button's background.
    EXPECT_TRUE(buttonBackground->isUntextured());
    EXPECT_EQ(buttonBackground->getColor(), 0x0000FF);
    EXPECT_FLOAT_EQ(buttonBackground->width, 30);
    EXPECT_FLOAT_EQ(buttonBackground->alpha, 0.5f);
    EXPECT_FLOAT_EQ(button->alpha, 1.0f);
    // A texture region is dropped on the way to a button's background.
    owner->setChildTexture(10, "icon", 0, 0, 5, 5);
    EXPECT_EQ(buttonBackground->getTextureName(), "icon");
    EXPECT_FLOAT_EQ(buttonBackground->textureRegion.x, 0);
    EXPECT_EQ(labelButtonBackground->getTextureName(), "icon");
    EXPECT_EQ(label->getText(), "hello");
    EXPECT_EQ(label->getColor(), 0x112233);
    EXPECT_EQ(field->getText(), "direct");
    EXPECT_TRUE(field->getColor() == 0xFFFFFF);

    // A font by size, a style below size 1; the label text of an id.
    owner->setChildText(12, "sized", std::string(UIComponent::kDefaultLabelFont), 10, -1);
    ASSERT_NE(field->font(), nullptr);
    EXPECT_EQ(field->getText(), "sized");
    owner->setChildLabel(11, 7, "", 0, -1);
    EXPECT_EQ(label->getText(), getLabel(7));
    EXPECT_EQ(label->labelId, 7);
}

TEST_F(UIComponentTest, EnabledForAWhile) {
    auto* component = addToLayer<UIComponent>();
    component->setEnabled(false, 2.0f);
    EXPECT_FALSE(component->isEnabled());
    frames().run(1.9);
    EXPECT_FALSE(component->isEnabled());
    frames().run(0.2);
    EXPECT_TRUE(component->isEnabled());

    component->setEnabled(false, 2.0f);
    frames().run(1.0);
    component->setEnabled(true, 0.0f);
    frames().run(3.0);
    EXPECT_TRUE(component->isEnabled());

    component->disable(0.5f);
    component->toggleEnabled();
    EXPECT_TRUE(component->isEnabled());
    frames().run(1.0);
    EXPECT_TRUE(component->isEnabled());

    component->enable(0.5f);
    frames().run(0.6);
    EXPECT_FALSE(component->isEnabled());

    // Deleted while its flip is pending: the call is dropped.
    auto* shortLived = make<UIComponent>();
    shortLived->disable(0.5f);
    delete shortLived;
    frames().run(1.0);
}

TEST_F(UIComponentTest, TheActionFilterSwallowsKeysAndActionsNotPointers) {
    Journal journal;
    auto* behind = addToLayer<InputProbe>("behind", &journal, false);
    auto* component = addToLayer<UIComponent>();
    component->setSize(100, 100);
    auto* inside = add<InputProbe>(component, "inside", &journal, false);
    component->filtersActions = true;
    struct Row {
        const char* name;
        InputEvent event;
        bool passes;
    };
    const Row rows[] = {
        {"tap", makeTap(10, 10), true},
        {"press", makePress(10, 10), true},
        {"wheel", makeWheel(10, 10, 1), true},
        {"key down", makeKeyDown(4), false},
        {"key up", makeKeyUp(4), false},
        {"pad down", makePadDown(kPadA), false},
        {"pad up", makePadUp(kPadA), false},
        {"named action", makeAction("Jump", kInputPress), false},
        {"analog action", makeAxis("Move", 1, 0), false},
        {"passed action", makeAction("Confirm", kInputKeyDown), true},
        {"passed action on a pad", makePadDown(kPadA, "Confirm"), true},
    };
    component->passActions.insert("Confirm");
    for (const Row& row : rows) {
        journal.clear();
        EXPECT_EQ(route(row.event), !row.passes) << row.name;
        // The component's children see it either way; what lies behind only
        // when it passed.
        const Journal expected = row.passes ? Journal{"inside", "behind"} : Journal{"inside"};
        EXPECT_EQ(journal, expected) << row.name;
    }
    // A child that consumes a tap consumes it for the component too.
    inside->consume = true;
    EXPECT_TRUE(route(makeTap(10, 10)));
    inside->consume = false;

    component->passActions.clear();
    EXPECT_TRUE(component->blocksInput(makeAction("Confirm", kInputKeyDown)));
    component->filtersActions = false;
    EXPECT_FALSE(component->blocksInput(makeKeyDown(4)));
    EXPECT_TRUE(dispatch(*component, makeKeyDown(4)));
    (void)behind;
}

TEST_F(UIComponentTest, AComponentDragsAsItsSpriteDoes) {
    auto* component = addToLayer<UIComponent>();
    component->setSize(50, 50);
    component->setPosition(100, 100, 0);
    component->filtersActions = true;
    component->setDraggableOnly(true);
    EventLog log;
    log.listen(*component);
    route(makePress(110, 110));
    route(makeDrag(130, 120, 20, 10));
    route(makeRelease(130, 120));
    EXPECT_FLOAT_EQ(component->x, 120);
    EXPECT_FLOAT_EQ(component->y, 110);
    EXPECT_EQ(log.ids(), (std::vector<int>{Sprite::DRAG_STARTED, Sprite::DRAG_ENDED}));
}

TEST_F(UIComponentTest, PassFlagsAndTheFocusConfirm) {
    auto* component = addToLayer<UIComponent>();
    component->setInputPassThrough(false);
    EXPECT_FALSE(component->passFocusConfirm || component->passDrag || component->passPress ||
                 component->passRelease || component->passTap);
    component->setPassThrough(true);
    EXPECT_TRUE(component->passFocusConfirm && component->passDrag && component->passPress &&
                component->passRelease && component->passTap);

    EventLog log;
    log.listen(*component);
    EXPECT_TRUE(component->activateFocus());
    component->passFocusConfirm = false;
    EXPECT_FALSE(component->activateFocus());
    EXPECT_EQ(log.ids(), (std::vector<int>{DisplayObject::FOCUS_CONFIRMED, DisplayObject::FOCUS_CONFIRMED}));
    log.clear();
    component->disable();
    EXPECT_TRUE(component->activateFocus());
    component->enable();
    layer->alpha = 0.0f;
    EXPECT_TRUE(component->activateFocus());
    layer->alpha = 1.0f;
    component->setVisible(0);
    EXPECT_TRUE(component->activateFocus());
    EXPECT_TRUE(log.empty());
}

TEST_F(UIComponentTest, OnePulseRepeatsFromTheBaseUntilStopped) {
    auto* component = addToLayer<UIComponent>();
    const int before = globalAnimator().animationCount();
    component->stopPulse();
    EXPECT_EQ(globalAnimator().animationCount(), before);
    component->startPulse(0, 1.5f, 0.5f, 0.0f);
    component->startPulse(0, 3.0f, 0.5f, 0.0f);
    EXPECT_TRUE(component->isPulsing());
    EXPECT_EQ(globalAnimator().animationCount(), before + 2);

    // Linear from 1 to 1.5 every half second (15 frames).
    frames().step(6);
    EXPECT_NEAR(component->scaleX, 1.2f, 0.001f);
    EXPECT_NEAR(component->scaleY, 1.2f, 0.001f);
    frames().step(12);
    EXPECT_NEAR(component->scaleX, 1.1f, 0.001f);
    frames().step(30);
    EXPECT_NEAR(component->scaleX, 1.1f, 0.001f);

    component->stopPulse();
    EXPECT_FALSE(component->isPulsing());
    frames().run(0.2);
    EXPECT_FLOAT_EQ(component->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(component->scaleY, 1.0f);
    EXPECT_EQ(globalAnimator().animationCount(), before);

    // A scale animation running takes the base from its end.
    animateProperty(component, &component->scaleX, 2.0f, 1.0f, 0, 0.0f, AnimatedProperty::Scale);
    component->startPulse(0, 1.5f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(component->pulseBaseScaleX, 2.0f);
    EXPECT_FLOAT_EQ(component->pulseBaseScaleY, 1.0f);
}

TEST_F(UIComponentTest, SizeAndPropertyDefaults) {
    Journal journal;
    auto* component = addToLayer<Probe>("c", &journal);
    DisplayObject::flushInvalidations();
    component->setSize(30, 40);
    EXPECT_FLOAT_EQ(component->width, 30);
    EXPECT_FLOAT_EQ(component->height, 40);
    EXPECT_TRUE(DisplayObject::dimensionsInvalidatedList.contains(component));
    component->refreshLayout();
    EXPECT_EQ(journal, (Journal{"c layout", "c layout"}));

    EXPECT_FLOAT_EQ(component->getFloatPropertyOr("p", 3.0f), 3.0f);
    ASSERT_NE(component->findProperty("p"), nullptr);
    EXPECT_FLOAT_EQ(component->getFloatPropertyOr("p", 7.0f), 3.0f);
}

TEST_F(UIComponentTest, DeletingAComponentQueuesItsChildren) {
    auto* component = make<UIComponent>();
    auto* part = make<Sprite>();
    auto* plain = make<Sprite>();
    component->addChildWithId(1, part);
    component->addChild(plain);
    TypedReference<DisplayObject> partAlive(part);
    TypedReference<DisplayObject> plainAlive(plain);
    delete component;
    EXPECT_TRUE(partAlive && partAlive->isReleased());
    EXPECT_TRUE(plainAlive && plainAlive->isReleased());
    deleteDeferredObjects();
    EXPECT_FALSE(partAlive);
    EXPECT_FALSE(plainAlive);
}

}  // namespace
}  // namespace keld::testing

#include "engine/core/animation/AnimatorObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/math/Easing.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/object/GlobalEvents.h"

namespace {

using animation_test::Recorder;
using animation_test::Sprite;
using keld::Animation;
using keld::AnimatorObject;

struct AnimatorObjectTest : ::testing::Test {
    AnimatorObject animator;
    Sprite sprite;
    Sprite other;
    Recorder recorder;

    Animation* add(Sprite& s, float* value, float end, float delay = 0.0f, int mode = 0, float duration = 1.0f) {
        return animator.addAnimation(new Animation(&s, value), keld::kEaseLinear, mode, duration, end, delay);
    }
};

TEST_F(AnimatorObjectTest, AddingReplacesTheTargetsAnimations) {
    struct Case {
        const char* name;
        int replaceMode;
        int mode;
        float delay;
        bool alphaKept;  // the earlier alpha animation
        bool xKept;      // the earlier x animation
    } cases[] = {
        {"no delay replaces the same value", 0, 0, 0.0f, false, true},
        {"mode 0 with a delay keeps it", 0, 0, 0.5f, true, true},
        {"mode bit 0 replaces even with a delay", 0, 1, 0.5f, false, true},
        {"mode 3 has bit 0", 0, 3, 0.5f, false, true},
        {"replace mode 1 replaces all of the target", 1, 1, 0.5f, false, false},
        {"replace mode 1 without delay", 1, 0, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        animator.stopAnimationsOf(&sprite);
        animator.setReplaceMode(c.replaceMode);
        recorder.log.clear();
        Animation* alpha = add(sprite, &sprite.alpha, 0.0f);
        Animation* x = add(sprite, &sprite.x, 5.0f, 0.25f);  // pending
        Animation* otherX = add(other, &other.x, 5.0f);
        recorder.listen(alpha);
        animator.advanceBy(0.1f);
        add(sprite, &sprite.alpha, 1.0f, c.delay, c.mode);
        EXPECT_EQ(alpha->isRunning(), c.alphaKept) << c.name;
        EXPECT_EQ(x->isRunning(), c.xKept) << c.name;
        EXPECT_TRUE(otherX->isRunning()) << c.name;
        EXPECT_EQ(recorder.log, "2") << c.name;  // replaced ones end without events
        animator.stopAnimationsOf(&other);
    }
    animator.stopAnimationsOf(&sprite);
}

TEST_F(AnimatorObjectTest, StopAndFinishSelectors) {
    // sprite: alpha "fade" (channel 3, kind 5, started), x "move" (pending);
    // other: alpha "fade" (started).
    struct Case {
        const char* name;
        int (*apply)(AnimatorObject&, Sprite&, Sprite&);
        int result;
        const char* running;  // a = sprite alpha, x = sprite x, o = other alpha
        float alpha;          // sprite.alpha afterwards
        const char* events;   // of sprite's alpha animation
        float x = 0.0f;       // sprite.x: 5 once the pending animation is finished
    } cases[] = {
        {"stop target", [](AnimatorObject& a, Sprite& s, Sprite&) { return a.stopAnimationsOf(&s); }, 2, "o", 0.5f,
         "2"},
        {"stop target, started only",
         [](AnimatorObject& a, Sprite& s, Sprite&) { return a.stopAnimationsOf(&s, false); }, 1, "xo", 0.5f, "2"},
        {"stop property",
         [](AnimatorObject& a, Sprite& s, Sprite&) { return a.stopPropertyAnimationsOf(&s, &s.alpha); }, 1, "xo",
         0.5f, "2"},
        {"stop name of target",
         [](AnimatorObject& a, Sprite& s, Sprite&) { return a.stopNamedAnimationsOf(&s, "move"); }, 1, "ao", 0.5f,
         "2"},
        {"stop name, started only",
         [](AnimatorObject& a, Sprite& s, Sprite&) { return a.stopNamedAnimationsOf(&s, "move", false); }, 0,
         "axo", 0.5f, "2"},
        {"cancel kind", [](AnimatorObject& a, Sprite& s, Sprite&) { return a.cancelAnimationsOfKind(&s, 5); }, 1,
         "xo", 0.5f, "2"},
        {"finish target", [](AnimatorObject& a, Sprite& s, Sprite&) { return a.finishAnimationsOf(&s); }, 2, "o",
         0.0f, "210", 5.0f},
        {"finish target without events",
         [](AnimatorObject& a, Sprite& s, Sprite&) { return a.finishAnimationsOf(&s, false); }, 2, "o", 0.0f, "2",
         5.0f},
        {"finish target, started only",
         [](AnimatorObject& a, Sprite& s, Sprite&) { return a.finishAnimationsOf(&s, true, false); }, 1, "xo", 0.0f,
         "210"},
        {"finish name everywhere",
         [](AnimatorObject& a, Sprite&, Sprite&) { return int{a.finishNamedAnimations("fade")}; }, 1, "x", 0.0f,
         "210"},
        {"finish name of target",
         [](AnimatorObject& a, Sprite& s, Sprite&) { return int{a.finishNamedAnimationsOf(&s, "fade")}; }, 1, "xo",
         0.0f, "210"},
        {"finish pending name only with the flag",
         [](AnimatorObject& a, Sprite&, Sprite&) { return int{a.finishNamedAnimations("move")}; }, 0, "axo", 0.5f,
         "2"},
        {"stop channel finishes", [](AnimatorObject& a, Sprite&, Sprite&) { return a.stopChannel(3); }, 1, "xo",
         0.0f, "210"},
        {"end all started", [](AnimatorObject& a, Sprite&, Sprite&) { return a.endAll(); }, 2, "x", 0.0f, "210"},
        {"end all with pending", [](AnimatorObject& a, Sprite&, Sprite&) { return a.endAll(true); }, 3, "", 0.0f,
         "210", 5.0f},
    };
    for (const Case& c : cases) {
        animator.endAll(true);
        sprite.alpha = other.alpha = 1.0f;
        sprite.x = 0.0f;
        recorder.log.clear();
        Animation* alpha = add(sprite, &sprite.alpha, 0.0f);
        alpha->setName("fade");
        alpha->setChannel(3);
        alpha->setKind(5);
        Animation* x = add(sprite, &sprite.x, 5.0f, 2.0f);
        x->setName("move");
        Animation* otherAlpha = add(other, &other.alpha, 0.0f);
        otherAlpha->setName("fade");
        recorder.listen(alpha);
        animator.advanceBy(0.5f);

        EXPECT_EQ(c.apply(animator, sprite, other), c.result) << c.name;
        std::string running;
        if (animator.isAnimating(&sprite, &sprite.alpha)) running += 'a';
        if (animator.isAnimating(&sprite, &sprite.x)) running += 'x';
        if (animator.isAnimating(&other, &other.alpha)) running += 'o';
        EXPECT_EQ(running, c.running) << c.name;
        EXPECT_FLOAT_EQ(sprite.alpha, c.alpha) << c.name;
        EXPECT_EQ(recorder.log, c.events) << c.name;
        EXPECT_EQ(sprite.x, c.x) << c.name;
        EXPECT_EQ(animator.animationCount(), static_cast<int>(running.size())) << c.name;
    }
    animator.endAll(true);
}

TEST_F(AnimatorObjectTest, Queries) {
    Animation* alpha = add(sprite, &sprite.alpha, 0.0f);
    alpha->setName("fade");
    Animation* pending = add(sprite, &sprite.x, 5.0f, 1.0f);
    EXPECT_EQ(animator.findAnimation(&sprite, &sprite.alpha), alpha);
    EXPECT_EQ(animator.findAnimation(&sprite, &sprite.x), pending);
    EXPECT_EQ(animator.findAnimation(&sprite, &sprite.y), nullptr);
    EXPECT_EQ(animator.findAnimation(&other, &sprite.alpha), nullptr);
    EXPECT_FLOAT_EQ(animator.findAnimation(&sprite, &sprite.x)->endValue(), 5.0f);

    animator.advanceBy(0.1f);
    EXPECT_TRUE(animator.isAnimating(&sprite, &sprite.x));
    EXPECT_FALSE(animator.isAnimating(&sprite, &sprite.x, true));  // not started
    EXPECT_TRUE(animator.isAnimating(&sprite, &sprite.alpha, true));
    EXPECT_TRUE(animator.hasRunningAnimation(&sprite, true));
    EXPECT_FALSE(animator.hasRunningAnimation(&other));
    EXPECT_TRUE(animator.isNamedAnimationRunning(&sprite, "fade"));
    EXPECT_FALSE(animator.isNamedAnimationRunning(&other, "fade"));
    EXPECT_EQ(animator.animationCount(false), 1);
    EXPECT_EQ(animator.animationCount(true), 2);
    EXPECT_TRUE(animator.hasAnimationsOfKind(&sprite, 0));
    EXPECT_FALSE(animator.hasAnimationsOfKind(&sprite, 5));
    // A pointer to the object through another base names the same target.
    const keld::Object* asObject = &sprite;
    EXPECT_TRUE(animator.hasRunningAnimation(asObject));
    animator.stopAnimationsOf(&sprite);
}

TEST_F(AnimatorObjectTest, PauseResumeAndSpeed) {
    struct Case {
        const char* name;
        void (*apply)(AnimatorObject&, Sprite&);
        float after;  // sprite.x after 0.5 s of a 0 → 10 linear second
        float otherAfter;
    } cases[] = {
        {"plain", [](AnimatorObject&, Sprite&) {}, 5.0f, 5.0f},
        {"pause target", [](AnimatorObject& a, Sprite& s) { a.pauseAnimationsOf(&s); }, 0.0f, 5.0f},
        {"pause and resume target",
         [](AnimatorObject& a, Sprite& s) {
             a.pauseAnimationsOf(&s);
             a.resumeAnimationsOf(&s);
         },
         5.0f, 5.0f},
        {"pause by name", [](AnimatorObject& a, Sprite&) { a.pauseNamedAnimations("mine"); }, 0.0f, 5.0f},
        {"pause and resume by name",
         [](AnimatorObject& a, Sprite&) {
             a.pauseNamedAnimations("mine");
             a.resumeNamedAnimations("mine");
         },
         5.0f, 5.0f},
        {"pause animator", [](AnimatorObject& a, Sprite&) { a.setPaused(true); }, 0.0f, 0.0f},
        {"target speed", [](AnimatorObject& a, Sprite& s) { a.setAnimationSpeedOf(&s, 1.5f); }, 7.5f, 5.0f},
        {"animator speed", [](AnimatorObject& a, Sprite&) { a.setSpeed(0.5f); }, 2.5f, 2.5f},
    };
    for (const Case& c : cases) {
        animator.setPaused(false);
        animator.setSpeed(1.0f);
        animator.setAnimationSpeedOf(&sprite, 1.0f);
        sprite.x = other.x = 0.0f;
        add(sprite, &sprite.x, 10.0f)->setName("mine");
        add(other, &other.x, 10.0f);
        c.apply(animator, sprite);
        animator.advanceBy(0.5f);
        EXPECT_FLOAT_EQ(sprite.x, c.after) << c.name;
        EXPECT_FLOAT_EQ(other.x, c.otherAfter) << c.name;
        animator.setPaused(false);
        animator.stopAnimationsOf(&sprite);
        animator.stopAnimationsOf(&other);
    }
}

TEST_F(AnimatorObjectTest, TargetSpeedIsRememberedForLaterAnimations) {
    animator.setAnimationSpeedOf(&sprite, 2.0f);
    EXPECT_EQ(animator.animationSpeedOf(&sprite), 2.0f);
    add(sprite, &sprite.x, 10.0f);
    animator.advanceBy(0.25f);
    EXPECT_FLOAT_EQ(sprite.x, 5.0f);
    animator.setAnimationSpeedOf(&sprite, 1.0f);  // forgets it
    EXPECT_EQ(animator.animationSpeedOf(&sprite), 1.0f);
    animator.stopAnimationsOf(&sprite);

    // A remembered speed dies with its target.
    auto* doomed = new Sprite;
    animator.setAnimationSpeedOf(doomed, 3.0f);
    const void* address = doomed;
    delete doomed;
    EXPECT_EQ(animator.animationSpeedOf(static_cast<const keld::Object*>(address)), 1.0f);
}

TEST_F(AnimatorObjectTest, TargetIndexStaysRightOverManyTargets) {
    std::vector<Sprite> sprites(1000);
    // One after the other, so that the emptied index entries pile up and get swept.
    for (Sprite& s : sprites) {
        add(s, &s.x, 1.0f, 0.0f, 0, 0.1f);
        animator.advanceBy(0.1f);
    }
    EXPECT_EQ(animator.animationCount(), 0);
    for (int i : {0, 500, 999}) add(sprites[i], &sprites[i].x, 2.0f);
    for (int i : {0, 1, 500, 998, 999}) {
        EXPECT_EQ(animator.hasRunningAnimation(&sprites[i]), i == 0 || i == 500 || i == 999) << i;
    }
    EXPECT_EQ(animator.stopAnimationsOf(&sprites[500]), 1);
    animator.advanceBy(1.0f);
    EXPECT_EQ(sprites[0].x, 2.0f);
    EXPECT_EQ(sprites[500].x, 1.0f);
    EXPECT_EQ(sprites[999].x, 2.0f);
}

TEST_F(AnimatorObjectTest, AdvanceByChannel) {
    Animation* five = add(sprite, &sprite.x, 10.0f);
    five->setChannel(5);
    add(sprite, &sprite.y, 10.0f);  // no channel
    animator.advanceBy(0.5f, 5);
    EXPECT_FLOAT_EQ(sprite.x, 5.0f);
    EXPECT_EQ(sprite.y, 0.0f);
    animator.advanceBy(0.25f, 2);
    animator.advanceBy(0.25f);  // every channel
    EXPECT_FLOAT_EQ(sprite.x, 7.5f);
    EXPECT_FLOAT_EQ(sprite.y, 2.5f);
    animator.stopAnimationsOf(&sprite);
}

// A plain owner (not a ReferenceObject) keeps a float the animator writes to;
// it stops its animations as it dies.
struct Particle {
    AnimatorObject* animator;
    float size = 1.0f;
    ~Particle() { animator->stopAnimationsOf(this); }
};

TEST_F(AnimatorObjectTest, DeadTargetsNeverGetWritten) {
    // A target object that dies cancels its animations by itself.
    auto* doomed = new Sprite;
    Animation* a = animator.addAnimation(keld::AnimationTemplated<keld::FloatAlphaTransform>::allocate(),
                                         keld::kEaseLinear, 0, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(a, nullptr);  // no target, no address: refused and released
    Animation* fade = keld::AnimationTemplated<keld::FloatAlphaTransform>::allocate();
    fade->setAnimationTarget(doomed);
    fade->setValueAddress(&doomed->alpha);
    recorder.listen(animator.addAnimation(fade, keld::kEaseLinear, 0, 1.0f, 0.0f, 0.0f));
    animator.advanceBy(0.25f);
    delete doomed;  // AddressSanitizer reports any later write into it
    EXPECT_EQ(animator.animationCount(), 0);
    animator.advanceBy(0.25f);
    animator.endAll(true);
    EXPECT_EQ(recorder.log, "2");  // nothing after its death

    // An animation added for a target that is already dead is refused.
    auto* gone = new Sprite;
    Animation* late = new Animation(gone, &gone->x);
    delete gone;
    EXPECT_EQ(animator.addAnimation(late, keld::kEaseLinear, 0, 1.0f, 1.0f, 0.0f), nullptr);

    // A plain owner stops its animations in its destructor.
    auto* particle = new Particle{&animator};
    auto* grow = keld::AnimationTemplated<keld::FloatValue>::allocate();
    grow->setOwner(particle);
    grow->setValueAddress(&particle->size);
    animator.addAnimation(grow, keld::kEaseLinear, 0, 1.0f, 2.0f, 0.0f);
    animator.advanceBy(0.25f);
    delete particle;
    animator.advanceBy(0.25f);
    EXPECT_EQ(animator.animationCount(), 0);
    EXPECT_EQ(keld::AnimationTemplated<keld::FloatValue>::pool().inUse(), 0);
}

TEST_F(AnimatorObjectTest, RemoveTargetWhenDone) {
    auto* fading = new Sprite;
    add(*fading, &fading->alpha, 0.0f)->setRemoveTargetWhenDone(true);
    auto* stopped = new Sprite;
    add(*stopped, &stopped->alpha, 0.0f)->setRemoveTargetWhenDone(true);
    animator.stopAnimationsOf(stopped);  // cancelled: the target stays
    animator.advanceBy(1.0f);
    EXPECT_TRUE(fading->isReleased());  // queued for the deferred delete
    EXPECT_FALSE(stopped->isReleased());
    keld::deleteDeferredObjects();
    delete stopped;

    static std::string removed;
    removed.clear();
    keld::setRemoveTargetHook([](keld::ReferenceObject* t) { removed = static_cast<Sprite*>(t)->getName(); });
    sprite.setName("sprite");
    add(sprite, &sprite.alpha, 0.0f)->setRemoveTargetWhenDone(true);
    animator.finishAnimationsOf(&sprite);
    EXPECT_EQ(removed, "sprite");
    keld::setRemoveTargetHook(nullptr);
}

// Listeners that change the animator while it advances.
struct Chain : keld::Object {
    AnimatorObject* animator;
    Sprite* sprite;
    std::string log;
    void onFirstDone(keld::Event*) {
        log += "first ";
        // Added during the advance: first stepped by the next one.
        animator->addAnimation(new Animation(sprite, &sprite->y), keld::kEaseLinear, 0, 1.0f, 10.0f, 0.0f);
        animator->stopAnimationsOf(sprite, true);  // also removes the one just added
        animator->addAnimation(new Animation(sprite, &sprite->y), keld::kEaseLinear, 0, 1.0f, 10.0f, 0.0f);
    }
    void onSecondStarted(keld::Event*) { log += "second "; }
};

TEST_F(AnimatorObjectTest, ListenersMayChangeTheAnimatorDuringAnAdvance) {
    Chain chain;
    chain.animator = &animator;
    chain.sprite = &sprite;
    add(sprite, &sprite.x, 1.0f, 0.0f, 0, 0.5f)
        ->addEventListener(Animation::EVENT_FINISHED, keld::SpecificFunctor(&chain, &Chain::onFirstDone));
    animator.advanceBy(0.5f);
    EXPECT_EQ(chain.log, "first ");
    EXPECT_EQ(sprite.y, 0.0f);
    animator.advanceBy(0.5f);
    EXPECT_FLOAT_EQ(sprite.y, 5.0f);
    EXPECT_EQ(animator.animationCount(), 1);
    animator.stopAnimationsOf(&sprite);
}

// An animator inside an object that an animation's listener deletes.
struct Scene : keld::Object {
    AnimatorObject animator;
    void close(keld::Event*) { delete this; }
};

TEST(AnimatorOwned, AListenerMayDeleteItsAnimator) {
    // AddressSanitizer shows any use of the freed animator or its animations.
    struct Case {
        const char* name;
        int event;
        bool finishAll;  // endAll instead of an advance
    };
    const Case cases[] = {
        {"started", Animation::EVENT_STARTED, false},
        {"cycle end", Animation::EVENT_CYCLE_END, false},
        {"finished", Animation::EVENT_FINISHED, false},
        {"cycle end, endAll", Animation::EVENT_CYCLE_END, true},
    };
    for (const Case& c : cases) {
        Sprite sprite;
        auto* scene = new Scene;
        Animation* first = scene->animator.addAnimation(new Animation(&sprite, &sprite.x), keld::kEaseLinear, 0,
                                                        0.5f, 1.0f, 0.0f);
        first->addEventListener(c.event, keld::SpecificFunctor(scene, &Scene::close));
        scene->animator.addAnimation(new Animation(&sprite, &sprite.y), keld::kEaseLinear, 0, 0.5f, 2.0f, 0.0f);
        if (c.finishAll) {
            scene->animator.endAll(true);
        } else {
            scene->animator.advanceBy(0.5f);
        }
        EXPECT_EQ(sprite.y, 0.0f) << c.name;  // the later animation went with the animator
    }
}

TEST(GlobalAnimator, AdvancesOnTheAnimationPhaseAndServesTheHelpers) {
    keld::resetFrameClock();
    keld::setFrameRate(4.0f);  // 0.25 s per frame
    Sprite sprite;
    Animation* fade = keld::animateAlpha(&sprite, keld::kEaseLinear, 0, 1.0f, 0.0f, 0.0f);
    ASSERT_NE(fade, nullptr);
    Animation* grow = keld::animateScaleFrom(0.5f, keld::kEaseLinear, 0.0f, &sprite, 1, 3.0f);
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(sprite.scale[1], 3.0f);  // set at once, tweened back to 1
    keld::animateProperty(&sprite, &sprite.x, 8.0f, 1.0f, keld::kEaseLinear, 0.0f, keld::AnimatedProperty::Position);
    EXPECT_EQ(keld::animateAlpha(nullptr, 0, 0, 1.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(keld::animateScaleFrom(0.5f, 0, 0.0f, &sprite, 7, 3.0f), nullptr);

    sprite.marks.clear();
    keld::GlobalEvents::dispatchEvent(keld::GlobalEvents::UPDATE_ANIMATIONS);
    EXPECT_FLOAT_EQ(sprite.alpha, 0.75f);
    EXPECT_FLOAT_EQ(sprite.scale[1], 2.0f);
    EXPECT_FLOAT_EQ(sprite.x, 2.0f);
    EXPECT_EQ(sprite.marks, "ASP");
    EXPECT_TRUE(keld::hasRunningAnimation(&sprite));
    EXPECT_EQ(keld::stopAnimationsOf(&sprite), 3);
    EXPECT_FALSE(keld::hasRunningAnimation(&sprite));
    keld::resetFrameClock();
}

}  // namespace

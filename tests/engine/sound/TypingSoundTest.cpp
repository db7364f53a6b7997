// A text field's typing sound through the real sound hooks: an instance the
// sound system deleted reads as none, so the field neither touches it nor
// takes it for one that still plays.
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/display/text/TextFieldTestSupport.h"
#include "engine/sound/DisplaySoundHooks.h"

namespace keld::test {
namespace {

class TypingSoundTest : public keld::testing::TextFieldTest {
protected:
    void SetUp() override {
        keld::testing::TextFieldTest::SetUp();
        previous = setSoundHooks(realSoundHooks());
        loadTick();
    }
    // Loaded straight into the table: the bundle here is the fonts'.
    void loadTick() {
        auto* data = static_cast<SoundDataOpenAL*>(sound.engine->createSoundData("tick.wav", false));
        PcmChunk chunk;
        auto* bytes = static_cast<uint8_t*>(std::malloc(8820));
        std::memset(bytes, 1, 8820);
        chunk.adopt(bytes, 8820);
        data->setData(chunk, 8820, kRenderRate, kSoundMono16, 0.1f);
        data->keepLoaded = true;
        sound.engine->sounds["tick.wav"] = data;
    }
    void TearDown() override {
        globalAnimator().endAll(true);
        globalDelayObject().cancelAll();
        setSoundHooks(previous);
        keld::testing::TextFieldTest::TearDown();
    }

    InstalledEngine sound;
    SoundHooks previous;
};

TEST_F(TypingSoundTest, ASoundTheSoundSystemFreedReadsAsNone) {
    TextField* f = textField("");
    f->typingSound.fileName = "tick.wav";
    f->typingSound.loop = 0;
    f->startTypingSound();
    EXPECT_EQ(SoundManager::countPlaying("tick.wav"), 1);
    // The one-shot ends and the housekeeping frees it.
    SoundManager::stop("tick.wav");
    sound.housekeeping();
    f->stopTypingSound();

    f->typingSound.loop = 1;
    f->startTypingSound();
    ASSERT_NE(f->typingSoundInstance.get(), nullptr);
    EXPECT_TRUE(f->typingSoundInstance->keptAlive);
    // Released with its data while the field still holds it: the field's
    // hold reads as none, and a new start plays a new sound.
    SoundManager::unloadAll(-1, true, true);
    SoundManager::postUpdate();
    ASSERT_TRUE(sound.engine->sounds.empty());
    EXPECT_EQ(f->typingSoundInstance.get(), nullptr);
    loadTick();
    f->startTypingSound();
    EXPECT_EQ(SoundManager::countPlaying("tick.wav"), 1);
    ASSERT_NE(f->typingSoundInstance.get(), nullptr);
    EXPECT_TRUE(f->typingSoundInstance->keptAlive);
    f->stopTypingSound();
    EXPECT_EQ(f->typingSoundInstance.get(), nullptr);
    sound.housekeeping();
    EXPECT_EQ(SoundManager::countPlaying("tick.wav"), 0);
}

// A number shown after a delay starts its typing sound then; a stop before
// that calls the start off.
TEST_F(TypingSoundTest, AStopBeforeTheDelayedStartCallsItOff) {
    for (const bool stopped : {false, true}) {
        TextField* f = textField("");
        f->typingSound.fileName = "tick.wav";
        f->typingSound.loop = 1;
        f->animateNumber(0, "%.0f", false, 0.0f, 10.0f, 1.0f, 0.5f);
        if (stopped) f->stopTypingSound();
        globalDelayObject().advance(1.0f);
        EXPECT_EQ(SoundManager::countPlaying("tick.wav"), stopped ? 0 : 1) << "stopped " << stopped;
        f->stopTypingSound();
        globalDelayObject().cancelAll();
        sound.housekeeping();
    }
}

}  // namespace
}  // namespace keld::test

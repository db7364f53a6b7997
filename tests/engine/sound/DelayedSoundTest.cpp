// Delayed, throttled and defined sounds through an installed loopback engine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SoundTestSupport.h"
#include "WavBuilder.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/text/SoundDefinition.h"
#include "engine/files/FileTestSupport.h"
#include "engine/sound/DefinedSound.h"
#include "engine/sound/Sound.h"

namespace keld::test {
namespace {

class DelayedSoundTest : public FileStateTest {
protected:
    void SetUp() override {
        FileStateTest::SetUp();
        setFrameRate(64.0f);
        seedLocalRandom(7);
        const std::string samples(8820, '\x10');
        for (const char* name : {"a.wav", "step1.wav", "step2.wav", "step3.wav", "hit.wav"}) {
            bundle.write(name, wavFile(1, kRenderRate, 16, samples));
        }
        File::setResourceRoot(bundle.dir());
        DefinedSound::lastVariants.clear();
    }
    void TearDown() override {
        globalDelayObject().cancelAll();
        soundDelayObject().cancelAll();
        DefinedSound::lastVariants.clear();
        resetFrameClock();
        FileStateTest::TearDown();
    }

    std::string takePlaying() { return sound.takePlaying(); }

    static SoundDefinition definition(const std::string& file) {
        return SoundDefinition(file, -1, "", 0, 0, 1.0f, 0.0f, 0.0f, 1.0f, 0, 0, 0);
    }

    TempFolder bundle;
    InstalledEngine sound;
};

TEST_F(DelayedSoundTest, NoDelayPlaysAtOnce) {
    SoundManager::lastDelayedSoundId = 5;
    EXPECT_EQ(SoundManager::playSoundDelayed("a.wav", false, 0.0f, 0, 0, 0, SoundManager::kNonPositionalDistance, -1),
              -1);
    EXPECT_EQ(SoundManager::lastDelayedSoundId, -1);
    EXPECT_EQ(takePlaying(), "a.wav");
}

TEST_F(DelayedSoundTest, DelayedSoundPlaysWhenDueAndCanBeCancelledById) {
    const int32_t id = SoundManager::playAfter("a.wav", 0.5f);
    EXPECT_GT(id, 0);
    EXPECT_EQ(SoundManager::lastDelayedSoundId, id);
    globalDelayObject().advance(0.25f);
    EXPECT_EQ(takePlaying(), "");
    globalDelayObject().advance(0.25f);
    EXPECT_EQ(takePlaying(), "a.wav");

    const int32_t cancelled = SoundManager::playAtAfter("a.wav", 0.5f, 1, 2, 3);
    SoundManager::cancelDelayedSound(cancelled);
    globalDelayObject().advance(1.0f);
    EXPECT_EQ(takePlaying(), "");
}

TEST_F(DelayedSoundTest, GroupTwoDelaysRideTheSoundSchedulerAndPauseAlone) {
    SoundManager::playAfter("a.wav", 0.5f);
    SoundManager::currentVolumeGroup = 2;
    SoundManager::playAfter("a.wav", 0.5f);
    SoundManager::currentVolumeGroup = -1;
    EXPECT_EQ(globalDelayObject().pendingCount(), 1);
    EXPECT_EQ(soundDelayObject().pendingCount(), 1);
    SoundManager::pauseDelayedSounds(2);
    soundDelayObject().advance(1.0f);
    globalDelayObject().advance(1.0f);
    EXPECT_EQ(soundDelayObject().pendingCount(), 1);
    EXPECT_EQ(globalDelayObject().pendingCount(), 0);
    SoundManager::resumeDelayedSounds(-1);
    soundDelayObject().advance(1.0f);
    EXPECT_EQ(soundDelayObject().pendingCount(), 0);
}

TEST_F(DelayedSoundTest, ThrottledKeyBlocksForItsSecondsOfFrames) {
    EXPECT_NE(SoundManager::playThrottled("a.wav", "k", 0.25f), nullptr);
    EXPECT_EQ(SoundManager::playThrottled("a.wav", "k", 0.25f), nullptr);
    for (int frame = 0; frame < 15; ++frame) SoundManager::postUpdate();
    EXPECT_EQ(SoundManager::playThrottled("a.wav", "k", 0.25f), nullptr);
    SoundManager::postUpdate();
    EXPECT_NE(SoundManager::playThrottled("a.wav", "k", 0.25f), nullptr);
}

TEST_F(DelayedSoundTest, FileNamesTakeTheVariantBeforeTheExtension) {
    const struct {
        const char* file;
        int32_t variant;
        const char* expected;
    } rows[] = {
        {"hit.wav", 3, "hit3.wav"}, {"hit", 3, "hit3.wav"}, {"hit", -1, "hit.wav"},
        {"a.b.wav", 2, "a.b2.wav"}, {"", 2, ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(DefinedSound::fileName(definition(row.file), row.variant), row.expected) << row.file;
    }
}

TEST_F(DelayedSoundTest, ThreeVariantsNeverRepeatAndWrapToTheFirst) {
    SoundDefinition steps = definition("step.wav");
    steps.variantCount = 3;
    std::string previous;
    std::map<std::string, int> counts;
    bool wrapped = false;
    for (int i = 0; i < 300; ++i) {
        ASSERT_NE(DefinedSound::play(steps), nullptr);
        const std::string played = takePlaying();
        EXPECT_NE(played, previous) << i;
        wrapped = wrapped || (previous == "step3.wav" && played == "step1.wav");
        ++counts[played];
        previous = played;
    }
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_TRUE(wrapped);
}

TEST_F(DelayedSoundTest, HalfChancePlaysAboutHalfTheTime) {
    SoundDefinition maybe = definition("a.wav");
    maybe.chance = 0.5f;
    int plays = 0;
    for (int i = 0; i < 1000; ++i) {
        if (DefinedSound::play(maybe)) ++plays;
        takePlaying();
    }
    EXPECT_GE(plays, 400);
    EXPECT_LE(plays, 600);
}

TEST_F(DelayedSoundTest, DelayedDefinitionPlaysAtFullGainAndAnOffsetOneAtItsOffset) {
    SoundDefinition later = definition("a.wav");
    later.volume = 0.4f;
    later.delay = 0.5f;
    EXPECT_EQ(DefinedSound::play(later), nullptr);
    globalDelayObject().advance(0.5f);
    ISoundData* data = sound.find("a.wav");
    ASSERT_TRUE(data && data->instances.size() == 1);
    EXPECT_EQ(data->instances[0]->getGain(), 1.0f);
    takePlaying();

    SoundDefinition offset = definition("a.wav");
    offset.hasOffset = 1;
    offset.offsetX = 10;
    offset.offsetY = 20;
    offset.offsetZ = 30;
    auto* played = static_cast<SoundOpenAL*>(DefinedSound::play(offset));
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->position[0], 10);
    EXPECT_EQ(played->position[2], 30);
    EXPECT_FALSE(played->nonPositional);
    EXPECT_EQ(sourceFloat(played, AL_REFERENCE_DISTANCE), SoundManager::defaultReferenceDistance);
}

TEST_F(DelayedSoundTest, FocusSoundPlaysOncePerCoolDown) {
    setFrameRate(60.0f);
    SoundDefinition focus = definition("a.wav");
    focus.cooldownKey = "focusManager";
    focus.cooldown = 0.1f;
    int plays = 0;
    for (int call = 0; call < 20; ++call) {
        if (DefinedSound::play(focus)) ++plays;
        if (call % 4 == 3) SoundManager::postUpdate();
    }
    EXPECT_EQ(plays, 1);
}

TEST_F(DelayedSoundTest, DefinitionsFromBadDataPlayAtMostOneSound) {
    SoundDefinition many = definition("step.wav");
    many.variantCount = 200;
    SoundDefinition zeroFirst = definition("step.wav");
    zeroFirst.variantCount = 3;
    zeroFirst.firstVariant = 0;
    SoundDefinition notANumber = definition("a.wav");
    notANumber.chance = std::numeric_limits<float>::quiet_NaN();
    SoundDefinition keyOnly = definition("");
    keyOnly.cooldownKey = "k";
    keyOnly.cooldown = 1.0f;
    for (const SoundDefinition* bad : {&many, &zeroFirst, &notANumber, &keyOnly}) {
        DefinedSound::play(*bad);
        EXPECT_LE(takePlaying().size(), std::string("step1.wav").size());
    }
}

}  // namespace
}  // namespace keld::test

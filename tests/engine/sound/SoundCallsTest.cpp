// The static sound calls through an installed loopback engine and a bundle
// of small WAV files.
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "WavBuilder.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/Profile.h"
#include "engine/display/DisplaySound.h"
#include "engine/display/text/SoundDefinition.h"
#include "engine/files/FileTestSupport.h"
#include "engine/sound/Sound.h"

namespace keld::test {
namespace {

class SoundCallsTest : public FileStateTest {
protected:
    void SetUp() override {
        FileStateTest::SetUp();
        setFrameRate(64.0f);
        const std::string samples(8820, '\x10');
        for (const char* name : {"a.wav", "b.wav", "beep.mp3", "hit1.wav", "hit2.wav", "hit3.wav"}) {
            bundle.write(name, wavFile(1, kRenderRate, 16, samples));
        }
        File::setResourceRoot(bundle.dir());
        setSoundLoader(loader);
    }
    void TearDown() override {
        resetSoundLoader();
        resetFrameClock();
        FileStateTest::TearDown();
    }

    // Stops everything and lets the housekeeping free it, so that free
    // sources never limit the next case.
    void clearPlays() {
        SoundManager::stopAll(-1, true, true);
        sound.housekeeping();
    }

    TempFolder bundle;
    InstalledEngine sound;
    MusicLoader* loader = new MusicLoader();
};

TEST_F(SoundCallsTest, SoundOffPlaysNothingButMusicFollowsItsOwnSwitch) {
    SoundManager::soundEnabled = false;
    EXPECT_FALSE(SoundManager::load("a.wav"));
    EXPECT_EQ(SoundManager::play("a.wav"), nullptr);
    EXPECT_NE(SoundManager::playMusic("m.ogg", true, 0, 0, 0, SoundManager::kNonPositionalDistance, 1.0f), nullptr);
    SoundManager::stopAll(-1, false, true);
    sound.housekeeping();
    SoundManager::musicEnabled = false;
    EXPECT_EQ(SoundManager::playMusic("m.ogg", true, 0, 0, 0, SoundManager::kNonPositionalDistance, 1.0f), nullptr);
}

TEST_F(SoundCallsTest, DistantPlaysAreCulledUnlessTheyLoopOrStayAtTheListener) {
    const struct {
        const char* name;
        Sound* (*play)();
        bool made;
    } rows[] = {
        {"playAt", [] { return SoundManager::playAt("a.wav", 1001, 0, 0); }, false},
        {"playAtWithLoop looping", [] { return SoundManager::playAtWithLoop("a.wav", true, 1001, 0, 0); }, true},
        {"not positional",
         [] { return SoundManager::playSound("a.wav", false, 1001, 0, 0, SoundManager::kNonPositionalDistance, -1); },
         true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.play() != nullptr, row.made) << row.name;
        EXPECT_EQ(sound.find("a.wav") != nullptr, row.made) << row.name;
        clearPlays();
        SoundManager::unload("a.wav");
        SoundManager::postUpdate();
    }
    EXPECT_NE(SoundManager::playAt("a.wav", 999, 0, 0), nullptr);
}

TEST_F(SoundCallsTest, NamesWithoutAWavExtensionPlayNothingAndALoadHappensOnce) {
    for (const char* name : {"beep", "beep.mp3", ""}) EXPECT_EQ(SoundManager::play(name), nullptr) << name;
    EXPECT_TRUE(SoundManager::load("a.wav"));
    ISoundData* loaded = sound.find("a.wav");
    EXPECT_FALSE(SoundManager::load("a.wav"));
    EXPECT_EQ(sound.find("a.wav"), loaded);
    EXPECT_FALSE(SoundManager::load("missing.wav"));
}

TEST_F(SoundCallsTest, PlayingANameTakesItOffTheReleaseQueue) {
    ASSERT_TRUE(SoundManager::load("a.wav"));
    ASSERT_TRUE(SoundManager::load("b.wav"));
    SoundManager::unload("a.wav");
    SoundManager::unload("b.wav");
    EXPECT_NE(SoundManager::play("a.wav"), nullptr);
    SoundManager::postUpdate();
    EXPECT_NE(sound.find("a.wav"), nullptr);
    EXPECT_EQ(sound.find("b.wav"), nullptr);
}

TEST_F(SoundCallsTest, PlayMusicOnFadingMusicKeepsItCancelsTheFadeAndTakesTheGain) {
    Sound* music = SoundManager::playMusic("m.ogg", true, 0, 0, 0, SoundManager::kNonPositionalDistance, 1.0f);
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->isPlaying());
    SoundManager::fadeOut("m.ogg", 2.0f);
    ASSERT_EQ(music->fadeState, Sound::kFadingOut);
    const int readsBefore = static_cast<int>(loader->reads.size());
    Sound* again = SoundManager::playMusic("m.ogg", false, 0, 0, 0, SoundManager::kNonPositionalDistance, 0.5f);
    EXPECT_EQ(again, music);
    EXPECT_EQ(music->fadeState, Sound::kNoFade);
    EXPECT_FLOAT_EQ(music->getGain(), 0.5f);
    EXPECT_FALSE(music->looping);
    EXPECT_EQ(static_cast<int>(loader->reads.size()), readsBefore);
}

TEST_F(SoundCallsTest, MusicStartQueuesTheFirstChunksOfLongAndShortFiles) {
    const struct {
        const char* name;
        int chunks;
        int queued;
        int nextChunk;
        bool ended;
    } rows[] = {
        {"long", 10, 4, 4, false},
        {"short", 2, 2, 2, true},
    };
    for (const auto& row : rows) {
        loader->chunkCount = row.chunks;
        auto* music = static_cast<SoundOpenAL*>(
            SoundManager::playMusic("m.ogg", false, 0, 0, 0, SoundManager::kNonPositionalDistance, 1.0f));
        ASSERT_NE(music, nullptr) << row.name;
        EXPECT_EQ(sourceInt(music, AL_BUFFERS_QUEUED), row.queued) << row.name;
        EXPECT_EQ(music->data->nextChunkIndex, row.nextChunk) << row.name;
        EXPECT_EQ(music->data->streamEnded, row.ended) << row.name;
        EXPECT_TRUE(music->isPlaying()) << row.name;
        clearPlays();
    }
}

TEST_F(SoundCallsTest, PauseAllTwiceNeedsTwoResumes) {
    Sound* first = SoundManager::play("a.wav");
    SoundManager::pauseAll();
    Sound* second = SoundManager::playSound("b.wav", false, 0, 0, 0, SoundManager::kNonPositionalDistance, -1);
    EXPECT_EQ(second, nullptr);  // suspended
    SoundManager::pauseAll();
    SoundManager::resumeAll();
    EXPECT_FALSE(first->isPlaying());
    SoundManager::resumeAll();
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(SoundManager::pausedSounds.empty());
}

TEST_F(SoundCallsTest, ResumeContextThatEndsTheSuspensionReplaysThePausedSounds) {
    Sound* playing = SoundManager::play("a.wav");
    SoundManager::pauseAll();
    sound.engine->suspendContext();
    SoundManager::resumeAll();
    EXPECT_FALSE(playing->isPlaying());
    sound.engine->resumeContext();
    EXPECT_EQ(SoundManager::suspendCount.load(), 0);
    EXPECT_TRUE(playing->isPlaying());
    EXPECT_TRUE(SoundManager::pausedSounds.empty());
}

TEST_F(SoundCallsTest, SuspendedPlaysNothingAndKeepsTheReleaseQueue) {
    ASSERT_TRUE(SoundManager::load("a.wav"));
    SoundManager::unload("a.wav");
    SoundManager::suspendCount = 1;
    EXPECT_EQ(SoundManager::play("b.wav"), nullptr);
    EXPECT_EQ(SoundManager::playMusic("m.ogg", true, 0, 0, 0, SoundManager::kNonPositionalDistance, 1.0f), nullptr);
    SoundManager::postUpdate();
    EXPECT_NE(sound.find("a.wav"), nullptr);
    SoundManager::suspendCount = 0;
    SoundManager::postUpdate();
    EXPECT_EQ(sound.find("a.wav"), nullptr);
}

TEST_F(SoundCallsTest, UnloadAllKeepsASoundWithAKeptAliveInstanceUnlessMarksAreCleared) {
    Sound::keepAlive(SoundManager::play("a.wav"));
    ASSERT_TRUE(SoundManager::load("b.wav"));
    SoundManager::unloadAll(-1, false, false);
    SoundManager::postUpdate();
    EXPECT_NE(sound.find("a.wav"), nullptr);
    EXPECT_EQ(sound.find("b.wav"), nullptr);
    SoundManager::unloadAll(-1, false, true);
    SoundManager::postUpdate();
    EXPECT_EQ(sound.find("a.wav"), nullptr);
}

TEST_F(SoundCallsTest, StopAllSelectsByGroupAndKind) {
    const struct {
        const char* name;
        int32_t group;
        bool plain, streams;
        bool stopsGroup0, stopsOther, stopsMusic;
    } rows[] = {
        {"group 0, plain", 0, true, false, true, false, false},
        {"all plain", -1, true, false, true, true, false},
        {"all", -1, true, true, true, true, true},
        {"all streams", -1, false, true, false, false, true},
        {"nothing", -1, false, false, false, false, false},
    };
    for (const auto& row : rows) {
        SoundManager::currentVolumeGroup = 0;
        Sound* group0 = SoundManager::play("a.wav");
        SoundManager::currentVolumeGroup = -1;
        Sound* other = SoundManager::play("b.wav");
        Sound* music = SoundManager::playMusic("m.ogg", true, 0, 0, 0, SoundManager::kNonPositionalDistance, 1.0f);
        ASSERT_TRUE(group0 && other && music) << row.name;
        SoundManager::stopAll(row.group, row.plain, row.streams);
        EXPECT_EQ(!group0->isPlaying(), row.stopsGroup0) << row.name;
        EXPECT_EQ(!other->isPlaying(), row.stopsOther) << row.name;
        EXPECT_EQ(!music->isPlaying(), row.stopsMusic) << row.name;
        clearPlays();
        SoundManager::unloadAll(-1, true, true);
        SoundManager::postUpdate();
    }
}

TEST_F(SoundCallsTest, FadingOutCountsAsPlayingOnlyWhenKeptAliveOrAsked) {
    Sound* playing = SoundManager::play("a.wav");
    SoundManager::fadeOut("a.wav", 1.0f);
    EXPECT_FALSE(SoundManager::isPlaying("a.wav", false));
    EXPECT_TRUE(SoundManager::isPlaying("a.wav", true));
    Sound::keepAlive(playing);
    EXPECT_TRUE(SoundManager::isPlaying("a.wav", false));
    EXPECT_EQ(SoundManager::countPlaying(""), 1);
}

TEST_F(SoundCallsTest, ProfileSettingsReachTheSoundCallsAndAVolumeChangeAppliesAtOnce) {
    SoundOpenAL* playing = static_cast<SoundOpenAL*>(SoundManager::play("a.wav"));
    Profile profile;
    profile.soundEnabled = 0;
    profile.musicEnabled = 0;
    profile.soundVolume = 0.25f;
    profile.musicVolume = 0.5f;
    profile.applySoundSettings();
    EXPECT_FALSE(SoundManager::soundEnabled);
    EXPECT_FALSE(SoundManager::musicEnabled);
    EXPECT_EQ(SoundManager::musicVolume.load(), 0.5f);
    EXPECT_EQ(sourceFloat(playing, AL_GAIN), 0.25f);
}

TEST_F(SoundCallsTest, DisplayHooksTouchOnlyInstancesThatStillExist) {
    SoundDefinition typing("a.wav", -1, "", 1, 0, 1.0f, 0.0f, 0.0f, 1.0f, 0, 0, 0);
    Sound* looping = playSoundDefinition(typing);
    ASSERT_NE(looping, nullptr);
    keepSoundAlive(looping);
    typing.loop = 0;
    Sound* once = playSoundDefinition(typing);
    ASSERT_NE(once, nullptr);
    // The one-shot ends and goes; the held loop goes with its released data.
    once->stop();
    sound.housekeeping();
    SoundManager::unloadAll(-1, true, true);
    SoundManager::postUpdate();
    ASSERT_EQ(sound.find("a.wav"), nullptr);
    for (Sound* gone : {once, looping}) {
        allowSoundAutoFree(gone);
        stopSound(gone);
        keepSoundAlive(gone);
    }
    EXPECT_NE(playSoundAt("b.wav", 1, 2, 3), nullptr);
}

}  // namespace
}  // namespace keld::test

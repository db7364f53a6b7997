// The trigger's sound keyframes through the real OpenAL engine on the
// loopback device: a name chosen by a draw, played at the spawn point once
// its delay has run, and never after stop.
#include <array>
#include <set>
#include <string>
#include <vector>

#include "TriggerTestSupport.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/files/FileTestSupport.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/engine/sound/WavBuilder.h"

namespace keld::testing {
namespace {

class EmitterTriggerSoundTest : public TriggerTest {
protected:
    void SetUp() override {
        TriggerTest::SetUp();
        const std::string samples(8820, '\x10');
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
            bundle.write(name, keld::test::wavFile(1, keld::test::kRenderRate, 16, samples));
        }
        File::setResourceRoot(bundle.dir());
        setSoundLoader(new ISoundLoader());
    }
    void TearDown() override {
        globalDelayObject().cancelAll();
        soundDelayObject().cancelAll();
        resetSoundLoader();
        File::setResourceRoot("");
        TriggerTest::TearDown();
    }
    // A sound keyframe of a type naming the three files, after `delay`.
    static void soundKeyframe(ParticleEmitter* e, int32_t type, float delay) {
        e->addKeyframe(type, kSoundTrack, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, delay, delay);
        Keyframe& k = e->typeRecord(type)->tracks[size_t(kSoundTrack)].back();
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) k.endTerms.emplace_back().text = name;
    }
    std::string takePlaying() { return sound.takePlaying(); }

    keld::test::TempFolder bundle;
    keld::test::InstalledEngine sound;
};

TEST_F(EmitterTriggerSoundTest, ANameChosenByADrawPlaysAtTheSpawnPointAfterItsDelay) {
    keld::test::SourcePlayRecorder recorder;
    std::set<std::string> chosen;
    for (int32_t seed = 0; seed < 24; ++seed) {
        ParticleEmitter* e = emitter();
        soundKeyframe(e, 0, 0.5f);
        e->setPosition(1.0f, 2.0f, 3.0f);
        e->spawnPoint = {4.0f, 0.0f, 0.0f};
        e->randomStates[0][kSoundTrack][0].seed = seed * 29;
        e->trigger();
        EXPECT_EQ(e->randomStates[0][kSoundTrack][0].counter, 1) << "one draw for the name";
        EXPECT_EQ(e->activeSounds.size(), 1u);
        globalDelayObject().advance(0.25f);
        EXPECT_EQ(takePlaying(), "") << "still waiting";
        recorder.positions.clear();
        globalDelayObject().advance(0.25f);
        const std::string playing = takePlaying();
        ASSERT_EQ(playing.size(), 5u) << "one of the names: " << playing;
        chosen.insert(playing);
        ASSERT_FALSE(recorder.positions.empty());
        EXPECT_FLOAT_EQ(recorder.positions.back()[0], 5.0f);
        EXPECT_FLOAT_EQ(recorder.positions.back()[1], 2.0f);
        EXPECT_FLOAT_EQ(recorder.positions.back()[2], 3.0f);
    }
    EXPECT_EQ(chosen, (std::set<std::string>{"a.wav", "b.wav", "c.wav"}));
}

TEST_F(EmitterTriggerSoundTest, ADelayRangeIsDrawnAfterTheName) {
    ParticleEmitter* e = emitter();
    soundKeyframe(e, 0, 0.5f);
    e->typeRecord(0)->tracks[size_t(kSoundTrack)].back().delayMax = 1.0f;
    e->randomStates[0][kSoundTrack][0].seed = 5;
    e->trigger();
    EXPECT_EQ(e->randomStates[0][kSoundTrack][0].counter, 2);
    globalDelayObject().advance(0.5f);
    EXPECT_EQ(takePlaying(), "") << "not before the drawn delay";
    globalDelayObject().advance(0.5f);
    EXPECT_EQ(takePlaying().size(), 5u);
}

TEST_F(EmitterTriggerSoundTest, StopBeforeTheDelayCancelsTheSound) {
    ParticleEmitter* e = emitter();
    soundKeyframe(e, 0, 0.5f);
    e->play(0.0f);
    ASSERT_EQ(e->activeSounds.size(), 1u);
    globalDelayObject().advance(0.25f);
    e->stop();
    EXPECT_TRUE(e->activeSounds.empty());
    globalDelayObject().advance(1.0f);
    EXPECT_EQ(takePlaying(), "");
}

TEST_F(EmitterTriggerSoundTest, OnlyVisibleTypesOfAnEmittingEmitterPlay) {
    struct Case {
        bool emitting;
        uint32_t hidden;
        int32_t sounds;  // waiting after the trigger
    };
    // Type 0 and the last slot, 21, each with a sound.
    for (const Case& c : {Case{true, 0u, 2}, Case{true, 1u, 1}, Case{false, 0u, 0}}) {
        ParticleEmitter* e = emitter();
        soundKeyframe(e, 0, 0.5f);
        soundKeyframe(e, 21, 0.5f);
        e->emitting = c.emitting;
        e->hiddenTypes = c.hidden;
        e->trigger();
        EXPECT_EQ(int32_t(e->activeSounds.size()), c.sounds) << c.emitting << " " << c.hidden;
        EXPECT_EQ(e->randomStates[21][kSoundTrack][0].counter, c.emitting ? 1 : 0);
        globalDelayObject().advance(1.0f);
        EXPECT_EQ(int32_t(takePlaying().size()), 5 * c.sounds);
    }

    // No delay: it plays at once and there is nothing to cancel.
    ParticleEmitter* e = emitter();
    soundKeyframe(e, 0, 0.0f);
    e->trigger();
    EXPECT_TRUE(e->activeSounds.empty());
    EXPECT_EQ(takePlaying().size(), 5u);
}

}  // namespace
}  // namespace keld::testing

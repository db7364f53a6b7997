// The media player of this machine on the loopback device: the picker opened
// from the tick on the game thread, picking and cancelling, the picked songs
// played in place of the game's music (their tones in the mix), the player's
// controls, songs that do not open, and the music folder.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object/Event.h"
#include "engine/core/os/Clock.h"
#include "engine/core/os/WorkQueues.h"
#include "engine/sound/ISoundEngine.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundEngineOpenAL.h"
#include "engine/sound/SoundManager.h"
#include "platform/linux/PlatformTestSupport.h"
#include "platform/linux/media/LinuxMediaPlayer.h"
#include "platform/linux/media/MusicPickerWindow.h"
#include "platform/linux/media/SongPlayer.h"

namespace keld::linux_platform {
namespace {

constexpr int kSongRate = 44100;
constexpr double kSongSeconds = 4.0;
// The mixer's floor: a silent mix stays below it.
constexpr int kSilence = 50;

// A tone song written by libsndfile: WAV or FLAC by `format`.
void writeSong(const std::string& path, double hz, int format, double seconds = kSongSeconds) {
    SF_INFO info{};
    info.samplerate = kSongRate;
    info.channels = 1;
    info.format = format | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<int16_t> samples(size_t(seconds * kSongRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(10000.0 * std::sin(2.0 * M_PI * hz * double(i) / kSongRate));
    sf_writef_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
}

// The tone of the mix's left channel from its rising zero crossings, once loud.
double mixHz(const std::vector<int16_t>& stereo) {
    size_t from = 1;
    while (from < stereo.size() / 2 && std::abs(int(stereo[from * 2])) < 1000) ++from;
    int first = -1, last = -1, crossings = 0;
    for (size_t i = from + 1; i < stereo.size() / 2; ++i) {
        if (stereo[(i - 1) * 2] < 0 && stereo[i * 2] >= 0) {
            if (first < 0) first = int(i);
            last = int(i);
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : double(crossings - 1) * kSongRate / double(last - first);
}

// Past the first 10 ms: a stop ends with the mixer's short fade-out.
int peak(const std::vector<int16_t>& samples) {
    int p = 0;
    for (size_t i = std::min(samples.size(), size_t(kSongRate / 100) * 2); i < samples.size(); ++i)
        p = std::max(p, std::abs(int(samples[i])));
    return p;
}

struct PlayerEvents : ReferenceObject {
    std::vector<int> types;
    void onEvent(Event* event) { types.push_back(event->type); }
};

// Sets an environment variable for the test's life and puts the old back.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;
    ScopedEnv(const char* n, const std::string& value) : name(n) {
        if (const char* was = std::getenv(n)) old = was;
        setenv(n, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old) {
            setenv(name.c_str(), old->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
};

class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Another suite's suspension must not count here.
        SoundManager::suspendCount = 0;
        resetWorkQueues();
        setSoundDeviceOpener([] { return openLoopbackDevice(LoopbackFormat{kSongRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT}); });
        engine = new SoundEngineOpenAL();
        ASSERT_TRUE(engine->start());
        setSoundEngine(engine);
        music = folder.path / "music";
        std::filesystem::create_directories(music);
        writeSong((music / "a_low.wav").string(), 330.0, SF_FORMAT_WAV);
        writeSong((music / "b_mid.flac").string(), 440.0, SF_FORMAT_FLAC);
        writeSong((music / "c_high.wav").string(), 550.0, SF_FORMAT_WAV);
        std::ofstream(music / "notes.txt") << "not a song";
        std::filesystem::create_directories(folder.path / "config");
        std::ofstream(folder.path / "config" / "user-dirs.dirs")
            << "# the user's folders\nXDG_MUSIC_DIR=\"" << music.string() << "\"\n";
        configHome.emplace("XDG_CONFIG_HOME", (folder.path / "config").string());
        player = std::make_unique<LinuxMediaPlayer>();
        player->addEventListenerForAll(SpecificFunctor(&events, &PlayerEvents::onEvent));
    }
    void TearDown() override {
        player.reset();
        resetSoundEngine();
        setSoundDeviceOpener(nullptr);
        SoundManager::suspendCount = 0;
        resetWorkQueues();
        configHome.reset();
    }
    // The main thread's tick, then the game thread's work.
    void tick() {
        player->mediaPlayerTick();
        drainThreadQueue(kWorkGameThread);
    }
    // Mixes `seconds`, refilling between blocks as the ticks would.
    std::vector<int16_t> render(double seconds) {
        std::vector<int16_t> all;
        int left = int(std::lround(seconds * kSongRate));
        while (left > 0) {
            const int n = std::min(left, 4410);
            std::vector<int16_t> block(size_t(n) * 2);
            al().alcRenderSamplesSOFT(engine->device(), block.data(), n);
            all.insert(all.end(), block.begin(), block.end());
            left -= n;
            if (player) player->mediaPlayerTick();
        }
        return all;
    }
    MusicPickerWindow* openPicker() {
        EXPECT_TRUE(player->openLibrary());
        tick();
        return player->pickerWindow();
    }

    testing::TemporaryFolder folder;
    std::filesystem::path music;
    std::optional<ScopedEnv> configHome;
    SoundEngineOpenAL* engine = nullptr;
    PlayerEvents events;
    std::unique_ptr<LinuxMediaPlayer> player;
};

TEST_F(MediaPlayerTest, ThePickerOpensAtTheNextTickOnTheGameThreadOnceAtATime) {
    EXPECT_TRUE(player->openLibrary());
    EXPECT_EQ(player->pickerWindow(), nullptr);
    player->mediaPlayerTick();
    EXPECT_EQ(player->pickerWindow(), nullptr) << "the window is the game thread's";
    EXPECT_EQ(queuedWorkCount(kWorkGameThread), 1);
    drainThreadQueue(kWorkGameThread);
    MusicPickerWindow* window = player->pickerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(window->getMessage(), "Select songs to play");
    ASSERT_EQ(window->files().size(), 3u) << "the songs of the folder, the text file not";
    EXPECT_EQ(std::filesystem::path(window->files()[0]).filename(), "a_low.wav");
    EXPECT_EQ(std::filesystem::path(window->files()[1]).filename(), "b_mid.flac");

    // Asked again while shown: it waits for the picker to close.
    EXPECT_TRUE(player->openLibrary());
    tick();
    EXPECT_EQ(player->pickerWindow(), window);
    EXPECT_EQ(queuedWorkCount(kWorkGameThread), 0);
    window->cancel();
    EXPECT_EQ(events.types, std::vector<int>{IMediaPlayer::PICKER_CANCELLED});
    EXPECT_FALSE(player->pickerShown);
    EXPECT_EQ(player->songPlayer()->state(), SongPlayer::State::Stopped) << "nothing plays";
    EXPECT_LT(peak(render(0.1)), kSilence);
    tick();
    ASSERT_NE(player->pickerWindow(), nullptr);
    EXPECT_NE(player->pickerWindow(), window) << "opened again";
    EXPECT_TRUE(player->pickerWindow()->isOpen());
}

TEST_F(MediaPlayerTest, PickedSongsPlayInOrderInTheMix) {
    MusicPickerWindow* window = openPicker();
    ASSERT_NE(window, nullptr);
    for (size_t i = 0; i < 3; ++i) window->setChosen(i, true);
    window->setChosen(1, false);
    window->setChosen(1, true);
    window->confirm();
    EXPECT_EQ(events.types, std::vector<int>{IMediaPlayer::MUSIC_PICKED});
    EXPECT_TRUE(player->musicChosen);
    EXPECT_FALSE(player->pickerShown);
    EXPECT_EQ(player->songPlayer()->queue().size(), 3u);
    struct Step {
        const char* what;
        double hz;
    };
    for (const Step& step : {Step{"first", 330.0}, Step{"next", 440.0}, Step{"next", 550.0}}) {
        SCOPED_TRACE(step.hz);
        if (std::string(step.what) == "next") player->next();
        EXPECT_EQ(player->songPlayer()->state(), SongPlayer::State::Playing);
        EXPECT_NEAR(mixHz(render(0.2)), step.hz, step.hz * 0.02);
    }
    // Past the last song it stops at the first.
    player->next();
    EXPECT_EQ(player->songPlayer()->state(), SongPlayer::State::Stopped);
    EXPECT_EQ(player->songPlayer()->current(), 0);
}

TEST_F(MediaPlayerTest, PreviousGoesBackASongOnlyNearItsStart) {
    SongPlayer& songs = *player->songPlayer();
    struct Row {
        double at;
        int expected;
        double timeAfter;
    };
    for (const Row& row : {Row{3.5, 0, 0.0}, Row{3.6, 1, 0.0}}) {
        SCOPED_TRACE(row.at);
        songs.setQueue({(music / "a_low.wav").string(), (music / "b_mid.flac").string()});
        songs.play();
        songs.next();
        ASSERT_EQ(songs.current(), 1);
        render(row.at);
        EXPECT_NEAR(songs.currentTime(), row.at, 0.001);
        songs.previous();
        EXPECT_EQ(songs.current(), row.expected);
        EXPECT_NEAR(songs.currentTime(), row.timeAfter, 1e-9);
        EXPECT_EQ(songs.state(), SongPlayer::State::Playing);
    }
    render(0.5);
    songs.rewind();
    EXPECT_EQ(songs.current(), 1);
    EXPECT_NEAR(songs.currentTime(), 0.0, 1e-9);
}

TEST_F(MediaPlayerTest, PlayPauseFollowsTheState) {
    SongPlayer& songs = *player->songPlayer();
    songs.setQueue({(music / "a_low.wav").string()});
    using S = SongPlayer::State;
    struct Row {
        void (SongPlayer::*before)();
        S from;
        S to;
    };
    const Row rows[] = {
        {&SongPlayer::play, S::Playing, S::Paused},
        {&SongPlayer::pause, S::Paused, S::Playing},
        {&SongPlayer::stop, S::Stopped, S::Playing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.from));
        songs.play();
        (songs.*row.before)();
        ASSERT_EQ(songs.state(), row.from);
        player->playPause();
        EXPECT_EQ(songs.state(), row.to);
        const int loudness = peak(render(0.1));
        if (row.to == S::Playing) {
            EXPECT_GT(loudness, 5000);
        } else {
            EXPECT_LT(loudness, kSilence);
        }
    }
}

// Interrupted and seeking hold the song; play-pause leaves them alone, and
// their ends give back what was before.
TEST_F(MediaPlayerTest, InterruptionsAndSeeksHoldTheSongAndPlayPauseWaits) {
    SongPlayer& songs = *player->songPlayer();
    songs.setQueue({(music / "a_low.wav").string()});
    using S = SongPlayer::State;
    struct Row {
        void (*begin)(SongPlayer&);
        void (*end)(SongPlayer&);
        bool fromPlaying;
        S during;
        S after;
    };
    const Row rows[] = {
        {[](SongPlayer& p) { p.beginInterruption(); }, [](SongPlayer& p) { p.endInterruption(); }, true,
         S::Interrupted, S::Playing},
        {[](SongPlayer& p) { p.beginSeeking(true); }, [](SongPlayer& p) { p.endSeeking(); }, true,
         S::SeekingForward, S::Playing},
        {[](SongPlayer& p) { p.beginSeeking(false); }, [](SongPlayer& p) { p.endSeeking(); }, false,
         S::SeekingBackward, S::Paused},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.during));
        songs.play();
        if (!row.fromPlaying) songs.pause();
        row.begin(songs);
        ASSERT_EQ(songs.state(), row.during);
        player->playPause();
        EXPECT_EQ(songs.state(), row.during) << "play-pause waits";
        EXPECT_LT(peak(render(0.1)), kSilence) << "the song is held";
        row.end(songs);
        EXPECT_EQ(songs.state(), row.after);
        const int loudness = peak(render(0.1));
        if (row.after == S::Playing) {
            EXPECT_GT(loudness, 5000);
        } else {
            EXPECT_LT(loudness, kSilence);
        }
        songs.stop();
    }
    // A paused song is not interrupted.
    songs.play();
    songs.pause();
    songs.beginInterruption();
    EXPECT_EQ(songs.state(), S::Paused);
    songs.stop();
}

// A held seek moves the place in the song by the time held (the process
// clock's), forward or back, and plays on from there; past a song's end it
// reaches the next song, past the last it stops at the first. The WAV is
// read through, the FLAC seeks.
TEST_F(MediaPlayerTest, AHeldSeekMovesThePlaceInTheSong) {
    FakeClock clock(100.0);
    setProcessClock(&clock);
    struct Restore {
        ~Restore() { setProcessClock(nullptr); }
    } restore;
    SongPlayer& songs = *player->songPlayer();
    using S = SongPlayer::State;
    struct Row {
        const char* name;
        int song;
        bool paused;
        double at;
        bool forward;
        double held;
        int songAfter;
        double timeAfter;
        S stateAfter;
        double hz;  // 0: silent
    };
    const double rate = SongPlayer::kSeekRate;
    const Row rows[] = {
        {"forward in the song", 0, false, 1.0, true, 0.5, 0, 1.0 + 0.5 * rate, S::Playing, 330.0},
        {"back in the song", 0, false, 3.0, false, 0.25, 0, 3.0 - 0.25 * rate, S::Playing, 330.0},
        {"back past the start", 0, false, 1.0, false, 1.0, 0, 0.0, S::Playing, 330.0},
        {"forward past the end", 0, false, 1.0, true, 1.0, 1, 0.0, S::Playing, 440.0},
        {"paused stays paused", 1, true, 0.5, true, 0.5, 1, 0.5 + 0.5 * rate, S::Paused, 0.0},
        {"past the last song", 1, false, 1.0, true, 1.0, 0, 0.0, S::Stopped, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        songs.setQueue({(music / "a_low.wav").string(), (music / "b_mid.flac").string()});
        songs.play();
        if (row.song == 1) songs.next();
        render(row.at);
        if (row.paused) songs.pause();
        ASSERT_NEAR(songs.currentTime(), row.at, 0.001);
        songs.beginSeeking(row.forward);
        clock.advance(row.held / 2);
        EXPECT_NEAR(songs.currentTime(), std::max(0.0, row.at + (row.forward ? 1 : -1) * row.held / 2 * rate), 1e-6)
            << "halfway";
        EXPECT_LT(peak(render(0.05)), kSilence) << "the sound is held";
        clock.advance(row.held / 2);
        songs.endSeeking();
        EXPECT_EQ(songs.current(), row.songAfter);
        EXPECT_NEAR(songs.currentTime(), row.timeAfter, 0.001);
        EXPECT_EQ(songs.state(), row.stateAfter);
        if (row.hz > 0.0) {
            EXPECT_NEAR(mixHz(render(0.2)), row.hz, row.hz * 0.02);
            EXPECT_NEAR(songs.currentTime(), row.timeAfter + 0.2, 0.05) << "on from the place reached";
        } else {
            EXPECT_LT(peak(render(0.1)), kSilence);
        }
        songs.stop();
    }
}

TEST_F(MediaPlayerTest, ASongThatDoesNotOpenIsSkippedAndTheEndMovesOn) {
    writeSong((music / "short.wav").string(), 440.0, SF_FORMAT_WAV, 0.3);
    std::ofstream(music / "broken.mp3") << "no mp3 here";
    SongPlayer& songs = *player->songPlayer();
    songs.setQueue({(music / "broken.mp3").string(), (music / "short.wav").string(), (music / "c_high.wav").string()});
    songs.play();
    EXPECT_EQ(songs.current(), 1);
    EXPECT_NEAR(mixHz(render(0.25)), 440.0, 440.0 * 0.02);
    render(0.2);
    EXPECT_EQ(songs.current(), 2) << "the short song ended";
    EXPECT_NEAR(mixHz(render(0.2)), 550.0, 550.0 * 0.02);
}

TEST_F(MediaPlayerTest, DestroyedAfterPickingTheMusicStops) {
    MusicPickerWindow* window = openPicker();
    ASSERT_NE(window, nullptr);
    window->setChosen(2, true);
    window->confirm();
    EXPECT_GT(peak(render(0.1)), 5000);
    player.reset();
    EXPECT_LT(peak(render(0.1)), kSilence);
}

TEST_F(MediaPlayerTest, TheMusicFolderComesFromTheSettingXdgOrHome) {
    EXPECT_EQ(MusicPickerWindow::musicFolder(), music.string());
    std::ofstream(folder.path / "config" / "user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n";
    ScopedEnv home("HOME", "/home/player");
    EXPECT_EQ(MusicPickerWindow::musicFolder(), "/home/player/Tunes");
    std::ofstream(folder.path / "config" / "user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/\"\n";
    EXPECT_EQ(MusicPickerWindow::musicFolder(), "/home/player/Music");
    std::filesystem::remove(folder.path / "config" / "user-dirs.dirs");
    EXPECT_EQ(MusicPickerWindow::musicFolder(), "/home/player/Music");
    EXPECT_TRUE(MusicPickerWindow::listSongs((folder.path / "nowhere").string()).empty());
}

}  // namespace
}  // namespace keld::linux_platform

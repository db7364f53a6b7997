// The media player service: the do-nothing default and installing players.

#include <gtest/gtest.h>

#include "engine/core/object/Event.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/sound/IMediaPlayer.h"

namespace keld {
namespace {

struct CountingPlayer : IMediaPlayer {
    explicit CountingPlayer(int& deaths) : deaths(deaths) {}
    ~CountingPlayer() override { ++deaths; }
    int& deaths;
};

int dispatched = 0;
void countEvent(Event*) { ++dispatched; }

class MediaPlayer : public ::testing::Test {
protected:
    void TearDown() override { resetMediaPlayer(); }
};

TEST_F(MediaPlayer, TheDefaultHasNoLibraryAndDispatchesNothing) {
    IMediaPlayer* player = IMediaPlayer::current();
    ASSERT_EQ(player, IMediaPlayer::defaultPlayer());
    dispatched = 0;
    player->addEventListenerForAll(FunctionFunctor<Event*>(&countEvent));
    EXPECT_FALSE(player->openLibrary());
    player->play();
    player->playPause();
    player->next();
    player->closeLibrary();
    EXPECT_EQ(dispatched, 0);
    player->removeAllEventListeners();
}

TEST_F(MediaPlayer, InstallingDeletesOnlyWhatWasInstalledBefore) {
    int firstDeaths = 0, secondDeaths = 0;
    auto* first = new CountingPlayer(firstDeaths);
    auto* second = new CountingPlayer(secondDeaths);

    setMediaPlayer(first);
    EXPECT_EQ(IMediaPlayer::current(), first);
    setMediaPlayer(first);  // the same one again stays and lives
    EXPECT_EQ(firstDeaths, 0);
    EXPECT_EQ(IMediaPlayer::current(), first);

    setMediaPlayer(second);
    EXPECT_EQ(firstDeaths, 1);
    EXPECT_EQ(IMediaPlayer::current(), second);

    GlobalEvents::dispatchEvent(GlobalEvents::TEST_INTERFACES);
    EXPECT_EQ(IMediaPlayer::current(), second);

    setMediaPlayer(IMediaPlayer::defaultPlayer());
    EXPECT_EQ(secondDeaths, 1);
    EXPECT_EQ(IMediaPlayer::current(), IMediaPlayer::defaultPlayer());
    // The default installed over itself deletes nothing and stays usable.
    setMediaPlayer(IMediaPlayer::defaultPlayer());
    resetMediaPlayer();
    EXPECT_EQ(IMediaPlayer::current(), IMediaPlayer::defaultPlayer());
    EXPECT_FALSE(IMediaPlayer::current()->openLibrary());
}

}  // namespace
}  // namespace keld

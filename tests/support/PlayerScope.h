#pragma once
// A current Player made as the game makes its profile, over a store whose
// writes go to the given IO: the crystals, the levels and a profile of the
// given name (a new one, saved). The destructor takes all of it down and puts
// the store and the frame rates back. Campaign rules, hooks and doubles the
// caller installs around it stay the caller's.

#include <memory>
#include <string>

#include "engine/core/object/Object.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "framework/currency/GameCurrency.h"
#include "framework/levels/GameLevel.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/Player.h"
#include "game/campaign/world/LevelRegistry.h"

namespace keld::test {

class PlayerScope {
public:
    PlayerScope(const std::string& name, std::unique_ptr<IDataManagerIO> io, float rate = 60.0f)
        : baseRateBefore_(baseFrameRate()), rateBefore_(frameRate()) {
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::move(io));
        DataManager::eraseAll();
        resetGameGlobals();
        GameCurrency::resetModule();
        GameCurrency::create("crystals", "Crystals", "currency", "crystal", 0, 0);
        createLevels();
        setBaseFrameRate(0.0f);
        setFrameRate(rate);
        player = new Player();
        Profile::setSingleton(player);
        Profile::setName(name);
    }
    ~PlayerScope() {
        Profile::setSingleton(nullptr);
        Profile::setName("");
        deleteDeferredObjects();
        destroyLevels();
        GameLevel::destroyAll();
        GameCurrency::resetModule();
        resetGameGlobals();
        deleteDeferredObjects();
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        setBaseFrameRate(baseRateBefore_);
        setFrameRate(rateBefore_);
    }
    PlayerScope(const PlayerScope&) = delete;
    PlayerScope& operator=(const PlayerScope&) = delete;

    // Owned by the profile singleton.
    Player* player = nullptr;

private:
    float baseRateBefore_;
    float rateBefore_;
};

}  // namespace keld::test

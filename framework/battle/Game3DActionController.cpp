#include "framework/battle/Game3DActionController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/GameNetwork.h"
#include "engine/core/object/Reference.h"
#include "engine/core/os/Log.h"
#include "engine/data/DataCollection.h"
#include "engine/network/Lockstep.h"
#include "framework/app/GameApplication.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/battle/PauseWindowHost.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/fighters/StateSnapshot.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "framework/weapons/GameWeapon.h"
#include "framework/weapons/Usable.h"

namespace keld {

namespace {



int32_t unitStateReadInt(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

void unitStateWriteInt(uint8_t* at, int32_t value) {
    const auto v = uint32_t(value);
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

// The match's players (this device's and the others) ordered by player id
// text: the order that shares out the fighters nobody owns.
std::vector<int32_t> unitStateRoster(IGameNetwork* network) {
    std::vector<std::pair<std::string, int32_t>> players;
    const int32_t local = network ? network->localPlayerNumber() : 1;
    const GameNetworkPlayer* self = network ? network->findPlayerByNumber(local, false) : nullptr;
    players.emplace_back(self ? self->playerId : std::string(), local);
    if (network) {
        for (const GameNetworkPlayer& p : network->remotePlayers()) players.emplace_back(p.playerId, p.playerNumber);
    }
    std::stable_sort(players.begin(), players.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int32_t> numbers;
    numbers.reserve(players.size());
    for (const auto& p : players) numbers.push_back(p.second);
    return numbers;
}

bool unitStateSentBy(const Game3DModel& fighter, int32_t player, const std::vector<int32_t>& roster,
                     IGameNetwork* network) {
    const int32_t owner = fighter.playerOwner;
    if (owner == player) return true;
    if (owner != 0 && !(network && network->hasDepartedPlayerNumber(owner))) return false;
    const auto n = int32_t(roster.size());
    if (n == 0) return false;
    const int32_t k = ((fighter.unitNumber % n) + n) % n;
    return roster[size_t(k)] == player;
}

}  // namespace

bool Game3DActionController::actionValueUsable(float v) {
    return std::isfinite(v) && std::fabs(v) <= kLargestActionValue;
}

Game3DActionController::Game3DActionController() { className_ = "Game3DActionController"; }

Game3DActionController::~Game3DActionController() = default;

Game3DEnvironment* Game3DActionController::battleWorld() {
    GameApplication* app = GameApplication::current();
    if (!app || app->getState() != GameApplication::BATTLE_STATE) return nullptr;
    return Game3DEnvironment::current();
}

void Game3DActionController::followBattle(const Game3DEnvironment* world) {
    if (world->getId() == battleId_) return;
    battleId_ = world->getId();
    refusals_.reset();
    // A new battle world resumes every pause.
    pausingPlayers_.clear();
}

// --- Unit states -----------------------------------------------------------------

bool Game3DActionController::sendsUnitState(const Game3DModel& fighter, int32_t playerNumber) {
    IGameNetwork* network = lockstepNetwork();
    return unitStateSentBy(fighter, playerNumber, unitStateRoster(network), network);
}

void Game3DActionController::writeMessage(int kind) {
    if (kind != kUnitStateMessage) {
        GameActionController::writeMessage(kind);
        return;
    }
    IGameNetwork* network = lockstepNetwork();
    if (!network) return;
    uint8_t turn[4];
    unitStateWriteInt(turn, lockstep().pendingTurn() - 1);
    if (!network->appendToMessage(turn, 4, false) || !Game3DModel::models) return;
    const int32_t local = network->localPlayerNumber();
    const std::vector<int32_t> roster = unitStateRoster(network);
    uint8_t record[StateSnapshot::kBytes];
    for (Object* o : *Game3DModel::models) {
        auto* m = dynamic_cast<Game3DModel*>(o);
        if (!m || m->isReleased() || !unitStateSentBy(*m, local, roster, network)) continue;
        m->getStateSnapshot().write(record);
        // The message is full: the rest waits for the next one.
        if (!network->appendToMessage(record, StateSnapshot::kBytes, false)) return;
    }
}

void Game3DActionController::readMessage(int sender, int kind, const uint8_t* bytes, int32_t length) {
    if (kind != kUnitStateMessage || !bytes || length < 4 || !Game3DModel::models) return;
    const int32_t turn = unitStateReadInt(bytes);
    if (turn < lockstep().pendingTurn() - 1) return;
    IGameNetwork* network = lockstepNetwork();
    const std::vector<int32_t> roster = unitStateRoster(network);
    const int32_t records = (length - 4) / StateSnapshot::kBytes;

    // Matched first, applied after: applying may end a fighter.
    std::vector<std::pair<TypedReference<Game3DModel>, StateSnapshot>> matched;
    int32_t r = 0;
    for (Object* o : *Game3DModel::models) {
        if (r >= records) break;
        auto* m = dynamic_cast<Game3DModel*>(o);
        if (!m || m->isReleased()) continue;
        while (r < records) {
            const uint8_t* at = bytes + 4 + size_t(r) * StateSnapshot::kBytes;
            const int32_t unit = unitStateReadInt(at);
            if (unit > m->unitNumber) break;
            ++r;
            if (unit < m->unitNumber) continue;
            StateSnapshot s;
            if (s.read(at, StateSnapshot::kBytes) && unitStateSentBy(*m, sender, roster, network)) {
                matched.emplace_back(TypedReference<Game3DModel>(m), s);
            }
            break;
        }
    }
    for (auto& [fighter, record] : matched) {
        if (Game3DModel* m = fighter.get(); m && !m->isReleased()) m->applyStateSnapshot(record, turn);
    }
}

// --- Character actions -------------------------------------------------------------

uint32_t Game3DActionController::refusedActionsLogged() const {
    uint32_t bits = 0;
    for (int32_t id = kMove; id <= kReplayAimedAttack; ++id) {
        if (refusals_.test(size_t(kRefusedValues * kRefusalIds + id))) bits |= 1u << (id - kMove);
    }
    return bits;
}

bool Game3DActionController::firstRefusal(int32_t actionId, int32_t reason) {
    if (actionId < 0 || actionId >= kRefusalIds || reason < 0 || reason > kRefusedOtherSide) return true;
    const auto bit = size_t(reason * kRefusalIds + actionId);
    if (refusals_.test(bit)) return false;
    refusals_.set(bit);
    return true;
}

bool Game3DActionController::checkValues(const LockstepAction& a, int first, int count) {
    bool usable = true;
    for (int i = first; i < first + count && i < 5; ++i) usable = usable && actionValueUsable(a.params[i]);
    if (usable) return true;
    if (firstRefusal(a.actionId, kRefusedValues)) {
        if (a.actionId >= kMove && a.actionId <= kReplayAimedAttack) {
            logMessage("Action %d of player %d for unit %d refused: a value is not finite or beyond 1e6", a.actionId,
                       a.playerNumber, a.intParam);
        } else {
            logMessage("Action %d of player %d refused: a value is not finite or beyond 1e6", a.actionId,
                       a.playerNumber);
        }
    }
    return false;
}

bool Game3DActionController::checkCharacterValues(const LockstepAction& a) {
    switch (a.actionId) {
        case kMove:
        case kDash:
            return checkValues(a, 0, 2);
        case kMoveAndLook:
        case kReplayAimedAttack:
            return checkValues(a, 0, 5);
        case kAbilityAtPoint:
            return checkValues(a, 0, 3);
        default:
            return true;
    }
}

bool Game3DActionController::doAction(const LockstepAction& a) {
    if (a.actionId == Lockstep::LOCKSTEP_LEAVE) {
        // At the turn every device runs the leave, never when this device's
        // network says the player went: that moment differs between devices.
        Game3DEnvironment* world = battleWorld();
        if (!world) return false;
        world->removePlayerCharacters(a.playerNumber);
        return true;
    }
    if (a.actionId < kMove || a.actionId > kReplayAimedAttack) return false;
    Game3DEnvironment* world = battleWorld();
    if (world) followBattle(world);

    if (a.actionId == kPause || a.actionId == kResume) {
        if (!world && !pauseWindowHost()) return false;
        // A player pauses and resumes only for itself.
        if (a.intParam != int32_t(a.playerNumber)) return true;
        if (a.actionId == kPause) {
            openPauseWindow(a.intParam);
        } else {
            closePauseWindow(a.intParam);
        }
        return true;
    }

    if (!world) return false;
    const auto found = world->playerCharacters.find(a.intParam);
    if (found == world->playerCharacters.end()) return true;
    Game3DModel* fighter = found->second;
    // Only the character's own player moves it.
    if (!fighter || fighter->isReleased() || fighter->playerNumber != int32_t(a.playerNumber)) return true;
    if (!checkCharacterValues(a)) return true;

    switch (a.actionId) {
        case kUseWeapon:
            if (fighter->dead == 0) {
                if (GameWeapon* w = fighter->findWeaponById(countToInt(a.params[0]), true)) w->use();
            }
            break;
        case kReloadWeapon:
            if (GameWeapon* w = fighter->findWeaponById(countToInt(a.params[0]), false)) w->reload(false);
            break;
        case kUpgradeSkill: {
            GameWeapon* w = fighter->findWeaponById(countToInt(a.params[0]), false);
            if (fighter->skillPoints < 1 || !w) break;
            // The price of the level bought, read before the upgrade, and paid
            // only for an upgrade that happened.
            const int64_t cost = w->upgradeCost ? std::max<int64_t>(0, w->upgradeCost->getAmount("skillPoints")) : 0;
            if (cost > fighter->skillPoints) break;
            if (w->upgrade(false)) fighter->skillPoints -= int32_t(cost);
            break;
        }
        case kSelectWeapon:
            if (GameWeapon* w = fighter->findWeaponById(countToInt(a.params[0]), false)) {
                fighter->selectWeapon(w, true);
            }
            break;
        case kDeselectWeapon:
            fighter->selectWeapon(nullptr, true);
            break;
        case kQuickTurn:
            world->quickTurnCharacter(fighter);
            break;
        case kDash:
            fighter->dash(a.params[0], 0.0f, -a.params[1], 0.0f, kDashSeconds);
            break;
        case kReplayAimedAttack:
            fighter->replayAimedAttack(a.params[0], a.params[1], a.params[2], a.params[3], a.params[4]);
            break;
        default:
            // 100 to 104 and 114: the world's own.
            world->executeAction(a);
            break;
    }
    return true;
}

PauseWindowHost* Game3DActionController::pauseWindowHost() {
    GameApplication* app = GameApplication::current();
    if (!app || app->getState() != GameApplication::BATTLE_STATE) return nullptr;
    return dynamic_cast<PauseWindowHost*>(app->sceneLayer2D());
}

void Game3DActionController::openPauseWindow(int32_t playerNumber) {
    if (!pausingPlayers_.insert(playerNumber).second) return;
    // The HUD's window holds the game's pause while it is open.
    if (PauseWindowHost* host = pauseWindowHost()) {
        host->openPauseWindow(playerNumber);
        return;
    }
    GamePauseWindow::pauseGame();
}

void Game3DActionController::closePauseWindow(int32_t playerNumber) {
    if (pausingPlayers_.erase(playerNumber) == 0) return;
    if (PauseWindowHost* host = pauseWindowHost()) {
        // Open while any player still pauses.
        if (pausingPlayers_.empty()) host->closePauseWindow(playerNumber);
        return;
    }
    if (GamePauseWindow::pauseCount > 0) GamePauseWindow::resumeGame();
}

}  // namespace keld

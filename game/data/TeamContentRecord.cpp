#include "game/data/TeamContentRecord.h"

#include "framework/teams/GameTeam.h"
#include "game/data/SVData.h"

namespace keld {

TeamContentRecord::TeamContentRecord(SVData* record) : record_(record) { className_ = "TeamContentRecord"; }

TeamContentRecord::~TeamContentRecord() {
    if (record_) record_->destroy();
}

int32_t TeamContentRecord::recordId() const { return record_->type; }
int32_t TeamContentRecord::level() const { return record_->level; }
int32_t TeamContentRecord::maxLevel() const { return record_->maxLevel; }

// The caller runs setUp after it.
void TeamContentRecord::setLevel(int32_t level) { record_->level = level; }

void TeamContentRecord::levelUp() { record_->levelUp(); }
bool TeamContentRecord::isUnlocked() const { return record_->isUnlocked(); }

void TeamContentRecord::setUnlocked(bool unlocked) {
    if (unlocked == record_->isUnlocked()) return;
    record_->unlocked = unlocked ? SVData::UnlockState::kUnlocked : SVData::UnlockState::kLocked;
}

int32_t TeamContentRecord::recordKind() const { return record_->recordKind; }
int32_t TeamContentRecord::owner() const { return record_->ownerPlayer; }
void TeamContentRecord::setOwner(int32_t player) { record_->ownerPlayer = player; }
int32_t TeamContentRecord::sideNumber() const { return record_->ownerTeam; }
void TeamContentRecord::setUp() { record_->setUpData(); }

const GameCurrencyAmount* TeamContentRecord::price(GameTeam& team, int32_t player) {
    lastPrice_ = record_->getCost(team.teamNumber, player);
    return &lastPrice_;
}

float TeamContentRecord::buildTime(GameTeam& team, int32_t player) {
    return record_->getBuildTime(team.teamNumber, player);
}

float TeamContentRecord::getStat(std::string_view name) { return record_->getStat(name); }
int32_t TeamContentRecord::buildState() { return record_->refusalCode; }
std::string TeamContentRecord::displayName() const { return record_->name; }

}  // namespace keld

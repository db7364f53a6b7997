#pragma once
// A team's content record: the framework's record interface answered from
// one owned SVData. Tech and building operations are neutral here (no
// group, no order, no researcher, no building slot).

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/currency/GameCurrencyAmount.h"
#include "framework/teams/TeamServices.h"

namespace keld {

class SVData;

class TeamContentRecord : public ITeamRecord {
public:
    // Takes ownership of the record (destroyed with this one).
    explicit TeamContentRecord(SVData* record);
    ~TeamContentRecord() override;

    SVData* record() const { return record_; }

    int32_t recordId() const override;
    int32_t level() const override;
    int32_t maxLevel() const override;
    void setLevel(int32_t level) override;
    void levelUp() override;
    bool isUnlocked() const override;
    // On keeps a record unlocked for good as it is.
    void setUnlocked(bool unlocked) override;
    int32_t recordKind() const override;
    int32_t buildingIndex() const override { return -1; }
    void setBuildingIndex(int32_t) override {}
    int32_t owner() const override;
    void setOwner(int32_t player) override;
    int32_t sideNumber() const override;
    void setUp() override;
    // The record's price for the team and player, kept until the next call.
    const GameCurrencyAmount* price(GameTeam& team, int32_t player) override;
    float buildTime(GameTeam& team, int32_t player) override;
    void applyToSide(GameTeam&) override {}
    void applyToTarget(Object*) override {}
    float getStat(std::string_view name) override;
    // The record's last refusal code.
    int32_t buildState() override;
    int32_t group() const override { return 0; }
    int32_t order() const override { return -1; }
    void setOrder(int32_t) override {}
    int32_t researcher() const override { return -1; }
    void setResearcher(int32_t) override {}
    std::string displayName() const override;

private:
    SVData* record_;
    GameCurrencyAmount lastPrice_;
};

}  // namespace keld

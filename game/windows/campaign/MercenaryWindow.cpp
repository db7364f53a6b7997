#include "game/windows/campaign/MercenaryWindow.h"

#include <cmath>
#include <cstdio>

#include "engine/core/math/Random.h"
#include "engine/core/object/Reference.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/Layout.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "framework/teams/TeamServices.h"
#include "game/app/state/GameGlobals.h"
#include "game/data/SVData.h"
#include "game/services/IGameState.h"
#include "game/windows/kit/SVSquareButton.h"

namespace keld {

namespace {
namespace mercenary {

constexpr int32_t kFreeBuild = 1;
constexpr int32_t kNoOwner = -1;
constexpr const char* kSquadStat = "squadMembers";
constexpr const char* kMessage =
    "Use mercenary forces to aid in battle? If you accept and are victorious, you will earn -1 Crystals at the end "
    "of the battle. Additionally, this wave will not count towards Reward criteria until completed again in the "
    "Scribe's History section.";

const std::vector<MercenaryWindow::Offer> kFew = {
    {1090, 0.2f, 1}, {1073, 0.2f, 3}, {1088, 0.2f, 4}, {1087, 0.2f, 3}, {1060, 0.2f, 1}};
const std::vector<MercenaryWindow::Offer> kTwo = {{1090, 0.17f, 3}, {1073, 0.17f, 6}, {1060, 0.17f, 3},
                                                  {1088, 0.17f, 8}, {1068, 0.16f, 2}, {1087, 0.16f, 6}};
const std::vector<MercenaryWindow::Offer> kMany = {{1091, 0.15f, 8},  {1073, 0.15f, 12}, {1060, 0.14f, 4},
                                                   {1090, 0.14f, 6},  {1088, 0.14f, 15}, {1069, 0.14f, 4},
                                                   {1068, 0.14f, 6}};

// Puts a record's squad size back on every way out of the builds.
class SquadRestore {
public:
    SquadRestore(SVData& record, float size) : record_(record), size_(size) {}
    ~SquadRestore() { record_.setStat(kSquadStat, std::round(size_)); }
    SquadRestore(const SquadRestore&) = delete;
    SquadRestore& operator=(const SquadRestore&) = delete;

private:
    SVData& record_;
    float size_;
};

}  // namespace mercenary
}  // namespace

const std::vector<MercenaryWindow::Offer>& MercenaryWindow::offersFor(int32_t losses) {
    if (losses <= 1) return mercenary::kFew;
    if (losses == 2) return mercenary::kTwo;
    return mercenary::kMany;
}

MercenaryWindow::MercenaryWindow() { className_ = "MercenaryWindow"; }

bool MercenaryWindow::allowedHere() { return !gameState().isNetworkBattle(); }

void MercenaryWindow::onOpened() {
    SVConfirmWindow::onOpened();
    gameState().hideControlsForWindow(this);
    if (!held_) {
        GamePauseWindow::pauseGame();
        held_ = true;
    }
    mercenaryType = -1;
    mercenaryCount = 0;
    if (!allowedHere()) {
        close(false);
        return;
    }
    removeRandomTable(kTable);
    const std::vector<Offer>& offers = offersFor(gameGlobals().mainMissionLosses);
    for (const Offer& offer : offers) setRandomWeight(kTable, offer.unitType, offer.weight);
    mercenaryType = pickWeightedRandom(kTable);
    for (const Offer& offer : offers) {
        if (offer.unitType == mercenaryType) mercenaryCount = offer.count;
    }

    TextField* message = messageField.get();
    if (message) message->setStyle("smallGlobalMessage");
    auto* row = new Layout(1, 0.0f, 5.0f);
    row->alignment = Layout::kAlignCentre;
    addChild(row);
    infoRow.reset(row);
    const SVData* record = gameState().getDataById(mercenaryType);
    auto* icon = new SVSquareButton(record ? record->icon : std::string(), 30.0f, -1.0f);
    icon->setInputEnabled(false);
    if (record) {
        if (DisplayObject* image = icon->icon()) image->setColorHex(record->color);
    }
    row->addChild(icon);
    auto* count = new TextField("bigDescription", 0);
    count->setAlign(2, -1);
    char text[16];
    std::snprintf(text, sizeof text, "x%d", mercenaryCount);
    count->setText(text);
    count->sizeToText();
    row->addChild(count);
    row->arrange();
    setTitle("Mercenaries");
    setMessagef("%s", mercenary::kMessage);
}

void MercenaryWindow::hireTroop() {
    if (!allowedHere() || mercenaryType == -1 || mercenaryCount <= 0) return;
    const int32_t team = teamGame().localTeamNumber();
    SVData* record = gameState().getTeamData(team, mercenaryType);
    if (record) {
        const mercenary::SquadRestore restore(*record, record->getStat(mercenary::kSquadStat));
        record->setStat(mercenary::kSquadStat, 1.0f);
        for (int32_t i = 0; i < mercenaryCount; ++i)
            teamGame().buildUnit(team, mercenaryType, mercenary::kNoOwner, mercenary::kFreeBuild);
    } else {
        for (int32_t i = 0; i < mercenaryCount; ++i)
            teamGame().buildUnit(team, mercenaryType, mercenary::kNoOwner, mercenary::kFreeBuild);
    }
    gameGlobals().mercenariesHired = 1;
}

void MercenaryWindow::onEvent(Event* event) { SVConfirmWindow::onEvent(event); }

// A click of "Yes" reaches here through the event hook, and so does a
// confirm asked for directly.
void MercenaryWindow::confirm() {
    const bool before = result;
    const Reference self(this);
    SVConfirmWindow::confirm();
    if (self.get() && !before && result) hireTroop();
}

void MercenaryWindow::onClosed() {
    SVConfirmWindow::onClosed();
    gameState().showControlsAfterWindow(this);
    if (held_) {
        held_ = false;
        GamePauseWindow::resumeGame();
    }
}

void MercenaryWindow::layout() {
    SVConfirmWindow::layout();
    if (TextField* message = messageField.get()) message->setPosition(message->x, message->y - 10.0f, message->z);
}

}  // namespace keld

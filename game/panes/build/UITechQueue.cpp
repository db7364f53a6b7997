#include "game/panes/build/UITechQueue.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "engine/display/sprite/Fill.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"
#include "framework/teams/GameTeam.h"
#include "framework/teams/TeamServices.h"
#include "game/data/SVData.h"
#include "game/data/TeamContentRecord.h"
#include "game/services/IGameState.h"
#include "game/windows/kit/SVSquareButton.h"

namespace keld {

namespace {
namespace techqueue {

constexpr int32_t kCentre = 6;

TextField* centredField(const char* style, const char* text) {
    auto* field = new TextField(style, 0);
    field->setAlign(kCentre, -1);
    field->width = UITechQueue::kCardSize;
    field->invalidateAnimated(AnimatedProperty::Dimension);
    field->setText(text);
    return field;
}

void showIcon(SVSquareButton* card, const std::string& name) {
    const DisplayObject* icon = card->icon();
    if (!icon || icon->getTextureName() != name) card->setIcon(name, -1.0f);
}

void showColors(SVSquareButton* card, int32_t on, int32_t off) {
    if (card->onColor != on || card->offColor != off) card->setOnOffColors(on, off);
}

GameTeam* localSide() { return gameState().getTeam(gameState().localTeam()); }

}  // namespace techqueue
}  // namespace

std::vector<UITechQueue::SlotOwner> UITechQueue::slotOwners(GameTeam& team) {
    std::vector<SlotOwner> out;
    const int32_t count = team.researchLimit;
    if (count < 1) return out;
    auto player = team.players.begin();
    int32_t index = 0;
    for (int32_t j = 0; j < count; ++j) {
        // The next player's group begins after this one's last slot.
        while (player != team.players.end() && index >= player->second.researchLimit &&
               std::next(player) != team.players.end()) {
            ++player;
            index = 0;
        }
        out.push_back({player == team.players.end() ? -1 : player->first, index});
        ++index;
    }
    return out;
}

UITechQueue::UITechQueue() {
    using namespace techqueue;
    className_ = "UITechQueue";
    row = new Layout(1, 0.0f, 5.0f);
    addChild(row);
    if (GameTeam* team = localSide()) owners = slotOwners(*team);
    const int32_t local = teamGame().localPlayerNumber();
    for (size_t j = 0; j < owners.size(); ++j) {
        const SlotOwner& owner = owners[j];
        if (j > 0 && owner.player != owners[j - 1].player) row->addChild(new Fill(0xFFFFFF, 4.0f, 4.0f, 1.0f));
        auto* column = new Layout(0, 0.0f, 3.0f);
        column->order = Layout::kOrderMirrored;
        std::string number;
        if (owner.player == local) number = std::to_string(owner.index + 1);
        column->addChild(centredField("bigDescription", number.c_str()));
        auto* card = new SVSquareButton("", kCardSize, -1.0f);
        column->addChild(card);
        TextField* time = centredField("description", "0s");
        column->addChild(time);
        row->addChild(column);
        slotCards.push_back(card);
        timeLabels.push_back(time);
    }
    row->arrange();
    width = row->width;
    height = row->height;
    invalidateAnimated(AnimatedProperty::Dimension);
    update();
}

UITechQueue::~UITechQueue() = default;

void UITechQueue::update() {
    GameTeam* team = techqueue::localSide();
    if (!team || team->researchLimit < 1) return;
    int32_t timedPlayer = -2;
    bool timed = false;
    for (size_t j = 0; j < slotCards.size() && j < owners.size(); ++j) {
        const SlotOwner& owner = owners[j];
        if (owner.player != timedPlayer) {
            timedPlayer = owner.player;
            timed = false;
        }
        SVSquareButton* card = slotCards[j];
        TextField* time = timeLabels[j];
        ITeamRecord* entry = team->getResearchEntry(owner.index, owner.player);
        auto* content = dynamic_cast<TeamContentRecord*>(entry);
        SVData* tech = content ? content->record() : nullptr;
        if (!tech) {
            card->buttonId = -1;
            techqueue::showIcon(card, "");
            techqueue::showColors(card, 0x000000, 0x000000);
            card->setInputEnabled(false);
            time->setText("");
            continue;
        }
        card->buttonId = entry->recordId();
        techqueue::showIcon(card, tech->icon);
        techqueue::showColors(card, 0xFFFFFF, 0x000000);
        card->setInputEnabled(true);
        if (DisplayObject* icon = card->icon()) icon->setColorHex(tech->color);
        time->setText("");
        const float left = team->getResearchTimeLeft(entry->recordId());
        if (left >= 0.0f) {
            if (!timed) {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%.0fs", static_cast<double>(left));
                time->setText(buffer);
                timed = true;
            }
        } else {
            techqueue::showColors(card, kCompletedColor, kCompletedColor);
            if (DisplayObject* icon = card->icon()) icon->setColorHex(kCompletedIconTint);
        }
    }
}

}  // namespace keld

#include "game/panes/common/UITeamPopulation.h"

#include <cstdio>
#include <cstring>

#include "engine/core/object/Event.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/layout/Layout.h"
#include "framework/teams/GameTeam.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
namespace teampopulation {

constexpr int32_t kBackground = 1000;

SpecificFunctor<UITeamPopulation, Event*> frameListener(UITeamPopulation* counter,
                                                        void (UITeamPopulation::*method)(Event*)) {
    return {counter, method};
}

}  // namespace teampopulation
}  // namespace

UITeamPopulation::UITeamPopulation() {
    className_ = "UITeamPopulation";
    row_ = new Layout(1, 0.0f, kSpacing);
    // The hidden wall part takes no room in the row.
    row_->skipInvisible = 1;
    row_->skipEmptyText = 1;
    groundIcon_ = new Sprite("boots_icon", 0.0f, 0.0f);
    groundText_ = new TextField("popCap");
    wallIcon_ = new Sprite("wall_icon", 0.0f, 0.0f);
    wallText_ = new TextField("popCap");
    row_->addChild(groundIcon_);
    row_->addChild(groundText_);
    row_->addChild(wallIcon_);
    row_->addChild(wallText_);
    addChild(row_);
}

UITeamPopulation::~UITeamPopulation() { UITeamPopulation::stopFrameUpdates(); }

void UITeamPopulation::showCount(TextField& field, char (&shown)[32], bool on, int32_t count, int32_t limit) {
    char text[32];
    if (on) {
        std::snprintf(text, sizeof(text), "%d/%d", count, limit);
    } else {
        text[0] = '\0';
    }
    if (std::strcmp(text, shown) == 0) return;
    std::memcpy(shown, text, sizeof(text));
    field.setText(shown);
}

void UITeamPopulation::refresh() {
    GameTeam* t = gameState().getTeam(team);
    if (!t) return;
    showCount(*groundText_, groundShown_, true, t->population, t->populationCap);
    const bool walls = t->wallPopulationCap != 0;
    wallIcon_->alpha = walls ? 1.0f : 0.0f;
    showCount(*wallText_, wallShown_, walls, t->wallPopulation, t->wallPopulationCap);
    row_->arrange();
    // An unchanged row keeps the background it has.
    if (backgroundSet_ && row_->width == backgroundWidth_ && row_->height == backgroundHeight_) return;
    backgroundSet_ = true;
    backgroundWidth_ = row_->width;
    backgroundHeight_ = row_->height;
    setChildColorAlpha(teampopulation::kBackground, 0x000000, 0.0f, row_->width, row_->height);
    // The button takes the background's size: the whole row is the touch area.
    layout();
}

void UITeamPopulation::onPostUpdate(Event*) { refresh(); }

void UITeamPopulation::startFrameUpdates() {
    if (listening_) return;
    listening_ = true;
    GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE,
                                   teampopulation::frameListener(this, &UITeamPopulation::onPostUpdate));
}

void UITeamPopulation::stopFrameUpdates() {
    if (!listening_) return;
    listening_ = false;
    GlobalEvents::removeEventListener(GlobalEvents::POST_UPDATE,
                                      teampopulation::frameListener(this, &UITeamPopulation::onPostUpdate));
}

}  // namespace keld

// Loads arbitrary saved heroes and a selected index into the game's Player,
// as a restart after a cloud download does, then builds both hero panes
// over them: the hero selection pane refreshed and paged through every card,
// the achievements pane paged through every hero (the fade finished at once)
// and every shown reward collected. The input is key and value lines
// (fuzz/KeyValueLines.h): "heroN.K" (N 0 to 2) is the entry K of the packed
// "heroN", "heroN.achID.K" the entry K of the hero's achievement ID inside it,
// a raw "heroN" is used when no entry of it is given, and "selectedHeroIndex"
// is the saved index as it stands; other lines are ignored. Whatever the
// bytes, no more heroes than given are loaded (one in a new profile), the
// selection pane holds at most the heroes and three recruits with its index
// on a card, and the achievements pane one page per hero.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/display/text/TextStyle.h"
#include "engine/files/PngCodec.h"
#include "engine/resources/texture/TextureData.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/lists/List.h"
#include "framework/currency/GameCurrency.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/KeyValueLines.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/Player.h"
#include "game/campaign/world/CampaignServices.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/panes/common/PendingRecruit.h"
#include "game/panes/hero/AchievementListItem.h"
#include "game/panes/hero/UIAchievements.h"
#include "game/panes/hero/UIHeroSelect.h"
#include "game/services/IPaneServices.h"
#include "tests/support/CombatHarness.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/PlayerScope.h"
#include "tests/support/ServiceDoubles.h"

namespace {
namespace hero_panes_fuzz {

using namespace keld;

constexpr int kHeroKeys = 3;
constexpr int kRecruitCards = 3;

int64_t paneClock() { return 9000; }

// "heroN" for N within the saved keys the input may give, else -1.
int heroKey(std::string_view head) {
    if (head.size() != 5 || head.substr(0, 4) != "hero") return -1;
    const int n = head[4] - '0';
    return n >= 0 && n < kHeroKeys ? n : -1;
}

struct PanesSave {
    std::map<std::string, std::string> section;
    int statedHeroes = 0;
};

PanesSave savedFrom(std::string_view text) {
    std::map<std::string, std::string> raw;
    std::map<int, std::map<std::string, std::string>> heroes;
    std::map<int, std::map<std::string, std::map<std::string, std::string>>> achievements;
    std::map<std::string, std::string> data;
    for (auto& [key, value] : fuzzKeyValueLines(text)) {
        const size_t dot = key.find('.');
        const std::string head = key.substr(0, dot);
        const int n = heroKey(head);
        if (key == "selectedHeroIndex") {
            data[key] = value;
        } else if (n >= 0 && dot == std::string::npos) {
            raw[head] = value;
        } else if (n >= 0) {
            const std::string entry = key.substr(dot + 1);
            const size_t inner = entry.find('.');
            if (entry.rfind("ach", 0) == 0 && inner != std::string::npos) {
                achievements[n][entry.substr(0, inner)][entry.substr(inner + 1)] = value;
            } else {
                heroes[n][entry] = value;
            }
        }
    }
    for (auto& [n, entries] : achievements) {
        for (const auto& [id, fields] : entries) heroes[n][id] = packStringMap(fields);
    }
    for (const auto& [n, entries] : heroes) raw["hero" + std::to_string(n)] = packStringMap(entries);
    PanesSave saved;
    // The player's own data: without it the profile would start anew.
    if (data.empty()) data["selectedHeroIndex"] = "0";
    saved.section = raw;
    saved.section["data"] = packStringMap(data);
    while (saved.statedHeroes < kHeroKeys) {
        auto it = raw.find("hero" + std::to_string(saved.statedHeroes));
        if (it == raw.end() || it->second.empty()) break;
        ++saved.statedHeroes;
    }
    return saved;
}

struct PanesFixture {
    std::vector<std::vector<uint8_t>> pictures;
    test::CombatHarness h{2380};
    int writes = 0;
    test::PlayerScope scope{"fz", std::make_unique<test::CountingSaveIO>(&writes)};
    test::AnsweringTopLayer top;
    test::PaneServicesDouble services;
    Player* player = scope.player;
    std::string section = Profile::sectionOf("fz");

    PanesFixture() {
        setEquipmentClock(&paneClock);
        for (const char* style : {"bigHeader", "subHeader", "description", "bigButton", "bigButtonDim", "button",
                                  "crystalCurrencyBig", "bigDescription", "statPaneHeader", "smallDescription"}) {
            registerTextStyle(style, "Arial.ttf", 8, 0xFFFFFF, 2, false, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        }
        for (const char* frame : {"dot", "dot3", "time"}) {
            const uint8_t pixels[12] = {};
            pictures.push_back(encodePng(pixels, 2, 2, false));
            TextureData::loadWithOptions(frame, pictures.back().data(), int64_t(pictures.back().size()), 0, 0, 0);
        }
        h.state.registry = gameGlobals().contentRegistry;
        h.state.local = 2;
        h.state.inBattle = false;
        setPaneServices(&services);
        // The heroes carry the campaign's own achievements.
        installCampaignServices();
    }
};

void pageTo(UIHeroSelect* pane, int32_t index) {
    DataEvent paged(List::PAGED);
    paged.setInt("index", index);
    pane->onListSnapped(&paged);
}

void checkHeroSelect(size_t heroes) {
    auto* pane = new UIHeroSelect(480.0f, 320.0f);
    const int32_t cards = pane->cardList->getItemCount();
    const int32_t most = int32_t(heroes) + kRecruitCards;
    if (cards > most || int32_t(pane->cardViewers.size()) != cards) std::abort();
    if (cards > 0 && (pane->currentIndex < 0 || pane->currentIndex >= cards)) std::abort();
    pane->refresh();
    for (int32_t i = 0; i < cards; ++i) {
        pageTo(pane, i);
        if (pane->currentIndex != i) std::abort();
    }
    pane->refresh();
    if (pane->cardList->getItemCount() != cards) std::abort();
    pane->destroy();
    deleteDeferredObjects();
}

void checkAchievements(const std::vector<HeroData*>& heroes) {
    auto* pane = new UIAchievements(-1.0f, 320.0f);
    pane->refresh();
    if (pane->heroStrip->getItemCount() != int32_t(heroes.size())) std::abort();
    for (int32_t i = 0; i < int32_t(heroes.size()); ++i) {
        DataEvent paged(List::PAGED);
        paged.setInt("index", i);
        pane->onHeroPageChanged(&paged);
        // What the fade's delayed call does when it ends.
        pane->switchHero();
        if (pane->currentHero != heroes[size_t(i)]) std::abort();
        std::vector<AchievementListItem*> rows;
        for (const auto& [id, row] : pane->rowsById) rows.push_back(row);
        for (AchievementListItem* row : rows) {
            if (!row->collectButton->isEnabled()) continue;
            ButtonEvent click(Button::CLICKED);
            row->collectButton->dispatch(click);
        }
    }
    for (HeroData* hero : heroes) pane->showHero(hero);
    pane->destroy(false);
    globalAnimator().endAll(true);
    deleteDeferredObjects();
}

}  // namespace hero_panes_fuzz
}  // namespace

KELD_FUZZ_TARGET(hero_panes_load)(const uint8_t* data, size_t size) {
    using namespace keld;
    using namespace hero_panes_fuzz;
    static PanesFixture* fixture = new PanesFixture;
    const PanesSave saved = savedFrom(std::string_view(reinterpret_cast<const char*>(data), size));

    DataManager::eraseAll();
    for (const auto& [key, value] : saved.section) DataManager::setValue(key, value, fixture->section);
    const bool hadData = fixture->player->load();
    deleteDeferredObjects();
    GameCurrency::setAmount("crystals", 10, GameCurrency::CURRENT_WALLET);
    pendingRecruitType() = kNoPendingRecruit;
    fixture->top.calls.clear();
    fixture->top.confirmed.reset();

    GameGlobals& g = gameGlobals();
    // A save that does not read starts a new profile of one hero.
    if (hadData ? g.heroList.size() > size_t(saved.statedHeroes) : g.heroList.size() != 1) std::abort();
    fixture->h.state.heroes = g.heroList;
    checkHeroSelect(g.heroList.size());
    checkAchievements(g.heroList);
    fixture->h.state.heroes.clear();
    fixture->top.calls.clear();
    fixture->top.confirmed.reset();
    return 0;
}

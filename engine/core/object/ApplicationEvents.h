#pragma once
// The process-wide dispatcher of application, game and UI events. Any object
// may add properties ("paused", the battle's shared values), property
// listeners and event listeners on it. Built on first use, never destroyed.

#include <array>

#include "engine/core/object/EventDispatcher.h"

namespace keld {

EventDispatcher& applicationEvents();

// Event ids posted on applicationEvents(). Each family is a range of ids;
// no two families may share an id.
struct ApplicationEventIds {
    static constexpr int RADAR_TAPPED = 491;
    static constexpr int REVIVE_COUNTDOWN = 928;  // DataEvent, float "timeRemaining"
    static constexpr int REVIVE_ENDED = 929;
    static constexpr int BATTLE_WON = 930;
    static constexpr int BATTLE_LOST = 931;
    static constexpr int WINDOW_CLOSED = 5500;  // data: the window
    static constexpr int WINDOW_OPENED = 5501;  // data: the window
    static constexpr int START_BATTLE = 8000;
    static constexpr int HERO_SELECTED = 8001;
    static constexpr int RAZURE_CHANGED = 8002;
    static constexpr int EQUIPMENT_CHANGED = 8003;
    static constexpr int LEVEL_CHOSEN = 8004;
    static constexpr int ABILITY_CHOSEN = 8005;
    static constexpr int HERO_EDIT_WINDOW_CLOSED = 8006;
    static constexpr int TUTORIAL_CUES_DISMISSED = 12798;
    static constexpr int TARGETING_STARTED = 12902;
    static constexpr int ABILITY_USE_QUEUED = 12903;
    static constexpr int TARGETING_CANCELLED = 12904;
    static constexpr int ABILITY_ATTACK_ENDED = 12905;
    static constexpr int TARGET_REFUSED = 12906;
    static constexpr int ABILITY_EFFECT = 12907;
    static constexpr int QUICK_TURN_REQUESTED = 92800;
    static constexpr int OPTIONS_CHANGED = 95823;
};

struct EventIdFamily {
    const char* name;
    int first;
    int last;
};

// Every family of ids posted on applicationEvents().
inline constexpr std::array<EventIdFamily, 10> applicationEventFamilies{{
    {"radar", ApplicationEventIds::RADAR_TAPPED, ApplicationEventIds::RADAR_TAPPED},
    {"revive", ApplicationEventIds::REVIVE_COUNTDOWN, ApplicationEventIds::REVIVE_ENDED},
    {"battle end", ApplicationEventIds::BATTLE_WON, ApplicationEventIds::BATTLE_LOST},
    {"windows", ApplicationEventIds::WINDOW_CLOSED, ApplicationEventIds::WINDOW_OPENED},
    {"game", ApplicationEventIds::START_BATTLE, ApplicationEventIds::HERO_EDIT_WINDOW_CLOSED},
    {"tutorial", ApplicationEventIds::TUTORIAL_CUES_DISMISSED, ApplicationEventIds::TUTORIAL_CUES_DISMISSED},
    {"ability targeting", ApplicationEventIds::TARGETING_STARTED, ApplicationEventIds::ABILITY_EFFECT},
    {"quick turn", ApplicationEventIds::QUICK_TURN_REQUESTED, ApplicationEventIds::QUICK_TURN_REQUESTED},
    {"options", ApplicationEventIds::OPTIONS_CHANGED, ApplicationEventIds::OPTIONS_CHANGED},
    {"deleted", Event::DELETED, Event::DELETED},
}};

}  // namespace keld

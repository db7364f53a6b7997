#pragma once
// A team's unit population against its limit ("boots_icon" and a count such
// as 12/20), then, while the team has a wall population limit, its walls'
// ("wall_icon" and 3/8). A button, so the whole row can be tapped; its
// owner sets the team and has it refreshed every frame.
#include <cstdint>

#include "engine/ui/button/Button.h"

namespace keld {

class Event;
class Layout;
class Sprite;
class TextField;

class UITeamPopulation : public Button {
public:
    static constexpr float kSpacing = 5.0f;

    UITeamPopulation();
    ~UITeamPopulation() override;

    // Reads the team's counts into the row and makes the row the touch area.
    virtual void refresh();

    // Instead of the button's own frame listener: a refresh after each frame.
    void startFrameUpdates() override;
    void stopFrameUpdates() override;

    int32_t team = 0;
    Layout* row() const { return row_; }
    Sprite* groundIcon() const { return groundIcon_; }
    TextField* groundText() const { return groundText_; }
    Sprite* wallIcon() const { return wallIcon_; }
    TextField* wallText() const { return wallText_; }

private:
    void onPostUpdate(Event* event);
    // Writes the count only when it changed (no text churn every frame).
    static void showCount(TextField& field, char (&shown)[32], bool on, int32_t count, int32_t limit);

    Layout* row_ = nullptr;
    Sprite* groundIcon_ = nullptr;
    TextField* groundText_ = nullptr;
    Sprite* wallIcon_ = nullptr;
    TextField* wallText_ = nullptr;
    char groundShown_[32] = {};
    char wallShown_[32] = {};
    bool listening_ = false;
    bool backgroundSet_ = false;
    float backgroundWidth_ = 0.0f, backgroundHeight_ = 0.0f;
};

}  // namespace keld

#pragma once
// The best-gear prompt: a child of the game screen, made once at start-up, that offers an owned
// piece stronger than the one worn, one card per kind (`BestGear_weapon`, ...) in `BestGearIcons`;
// a tap wears it. It asks the rules for suggestions twice a second and rebuilds its cards only when
// they change. Its drawer `AutoDrawer` holds the auto-cast control `DrawerAuto`, which stands in for
// the other auto-cast controls: every frame the prompt hides them all but its own and the special
// battle frame's.

#include "base/json.h"
#include "engine/control.h"

#include <string>

class Button;
class ScreenHost;
class VBoxContainer;

class BestGearPrompt : public Control {
public:
    static constexpr const char *NAME = "BestGearPrompt";
    static constexpr Vec2 CARD{216, 84};
    static constexpr float SLOT_GAP = 4;
    static constexpr float DRAWER_SIDE = 72;
    static constexpr double REFRESH_SECONDS = 0.5;
    // The gap between the prompt and the arena's right and bottom edges.
    static constexpr float EDGE_GAP = 16;

    explicit BestGearPrompt(ScreenHost &host);
    // Adds the prompt to the host once; the one already there otherwise.
    static BestGearPrompt *install(ScreenHost &host);

    // Asks for the suggestions now and redraws the cards when they changed.
    void refresh();
    const List &suggestions() const { return shown_; }
    int card_builds() const { return card_builds_; }

    void process(double dt) override;

private:
    void build_cards();
    void wear(const Dict &suggestion);
    void hide_other_auto_controls();
    void place();

    ScreenHost &host_;
    VBoxContainer *icons_ = nullptr;
    Control *drawer_ = nullptr;
    List shown_;
    std::string shown_key_;
    double since_refresh_ = 0.0;
    int card_builds_ = 0;
};

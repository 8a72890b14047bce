#include "debug/familiars_scene.h"

#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game/save_mode.h"
#include "progression/familiars.h"
#include "progression/familiars_ui.h"
#include "shell/atlas_main.h"

#include <cmath>
#include <string>

namespace familiars_scene {

void seed(GameState &game) {
    Dict owned{{"fire:5", 1},    {"water:3", 2},  {"wind:0", 4},  {"fox:4", 1},    {"shaman:2", 3},
               {"painter:0", 2}, {"scythe:4", 1}, {"spear:1", 3}, {"sickle:0", 1}, {"earth:7", 1}};
    const ServerClock *clock = game.services().server_clock;
    const int64_t now = clock ? int64_t(std::floor(clock->unix())) : 0;
    Dict record{{"version", 1},
                {"revision", 1},
                {"owned", owned},
                {"equipped", Dict{{"attribute", "fire:5"}, {"battle", "fox:4"}, {"weapon", "scythe:4"}}},
                {"draws", 40},
                {"bonus", 7},
                {"soul", 25000},
                {"sanctuary", Dict{{"key", "water:3"}, {"since", std::max<int64_t>(0, now - 7200)}}},
                {"presets", List{Dict{{"attribute", "fire:5"}, {"battle", "fox:4"}, {"weapon", "scythe:4"}}}},
                {"preset", 0}};
    Dict &edit = game.state().edit();
    edit[familiars::KEY] = record;
    // The gate opens at these.
    edit["level"] = std::max<int64_t>(json::whole(edit, "level"), 30);
    edit["highest_stage"] = std::max<int64_t>(json::whole(edit, "highest_stage"), 60);
    json::rec_mut(edit, "wallets")["diamond"] = 5000;
    game._recalculate();
}

namespace {

// Waits for play: a new player's bearer is awakened with saving off, then the state is seeded once and
// the page opened.
class FamiliarsSceneDriver : public Node {
public:
    FamiliarsSceneDriver(AtlasMain &host, std::string page)
        : Node("FamiliarsSceneDriver"), host_(&host), page_(std::move(page)) {
        set_process(true);
    }
    void process(double) override {
        GameState *game = host_->game();
        if (!game)
            return;
        if (!host_->started()) {
            auto *awaken = dynamic_cast<Button *>(host_->find("AWAKEN"));
            if (awaken && !awaken->disabled() && !pressed_) {
                pressed_ = true;
                // The scene's bearer is never written to the data folder.
                game->set_auto_save_enabled(false);
                if (SaveMode *mode = game->services().save_mode)
                    mode->read_only = true;
                awaken->pressed.emit();
            }
            return;
        }
        if (game->state().empty())
            return;
        set_process(false);
        seed(*game);
        familiars_ui::open_scene(*host_, page_);
    }

private:
    AtlasMain *host_;
    std::string page_;
    bool pressed_ = false;
};

} // namespace

void dress(AtlasMain &host, std::string_view page) {
    host.add_child(std::make_unique<FamiliarsSceneDriver>(host, std::string(page)));
}

} // namespace familiars_scene

#include "debug/monthly_event_scene.h"

#include "composition/scene_seed.h"
#include "debug/host_scene.h"
#include "engine/containers.h"
#include "events/monthly_event.h"
#include "game/game_state.h"
#include "screens/events/monthly_event_ui.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

namespace monthly_event_scene {

namespace {

// The pass half filled: ten tiers reached, the first five of them claimed on the free track, so the
// track shows claimed, ready and locked tiles.
void half_fill(GameState &game) {
    Dict record = monthly_event::view(game.state());
    if (record.empty())
        return;
    const int64_t step = monthly_event::step(monthly_event::doc(game));
    record["earned"] = HALF_TIERS * step;
    record["wallet"] = std::max<int64_t>(json::whole(record, "wallet"), HALF_TIERS * step);
    Dict pass = json::rec(record, "pass");
    List free;
    for (int64_t tier = 1; tier <= HALF_TIERS / 2; ++tier)
        free.push_back(tier);
    pass["free"] = std::move(free);
    record["pass"] = std::move(pass);
    scene_seed::apply(game, Dict{{std::string(monthly_event::KEY), std::move(record)}});
}

Control *open(ScreenHost &host, std::string_view tab) {
    // The event starts only for a hero: a data folder without one gets a new one.
    if (GameState *game = host.session().game(); game && game->state().empty())
        game->new_game("female", "class_muhurcu");
    monthly_event_ui::prepare_sample(host);
    if (tab == "pass")
        if (GameState *game = host.session().game())
            half_fill(*game);
    monthly_event_ui::set_tab(host, tab);
    monthly_event_ui::show(host);
    return host.modals().modal_box();
}

} // namespace

Control *build(ScreenHost &host) {
    return open(host, "tasks");
}

Control *build_pass(ScreenHost &host) {
    return open(host, "pass");
}

void register_scene(Tree &tree) {
    host_scene::register_scene(tree, std::string(SCENE), "MonthlyEventScene", SETTLE_FRAMES, build);
    host_scene::register_scene(tree, std::string(PASS_SCENE), "MonthlyEventPassScene", SETTLE_FRAMES,
                               build_pass);
}

} // namespace monthly_event_scene

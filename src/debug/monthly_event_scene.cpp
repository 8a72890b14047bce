#include "debug/monthly_event_scene.h"

#include "debug/host_scene.h"
#include "engine/containers.h"
#include "game/game_state.h"
#include "screens/events/monthly_event_ui.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

namespace monthly_event_scene {

Control *build(ScreenHost &host) {
    // The event starts only for a hero: a data folder without one gets a new one.
    if (GameState *game = host.session().game(); game && game->state().empty())
        game->new_game("female", "class_muhurcu");
    monthly_event_ui::prepare_sample(host);
    monthly_event_ui::set_tab(host, "tasks");
    monthly_event_ui::show(host);
    return host.modals().modal_box();
}

void register_scene(Tree &tree) {
    host_scene::register_scene(tree, std::string(SCENE), "MonthlyEventScene", SETTLE_FRAMES, build);
}

} // namespace monthly_event_scene

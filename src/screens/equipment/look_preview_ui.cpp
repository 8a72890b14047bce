/*
 * Opens one window for a sword look: the hero posed with it when the look can be drawn, else a
 * reward description under the same window name.
 */
#include "screens/equipment/look_preview_ui.h"

#include "combat/paperdoll_look.h"
#include "engine/containers.h"
#include "game/game_state.h"
#include "presentation/hero_portrait.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/window_kit.h"

namespace look_preview_ui {

void show(ScreenHost &host, const std::string &id) {
    FileSystem *pack = host.session().services().pack;
    GameState *game = host.session().game();
    // The tests run left to right, so the look table is read only when game, pack and id are
    // there.
    if (!game || !pack || id.empty() ||
        !paperdoll_look::swords(paperdoll_look::look(host.session().db())).contains(id)) {
        window_kit::reward_info(host, Dict{{"type", "look"}, {"item", id}}, NAME);
        return;
    }
    VBoxContainer *box = window_kit::window(host, "LOOK", NAME);
    auto body = std::make_unique<hero_portrait::ArmedBody>("LookPreviewBody");
    body->gender = hero_portrait::gender_of(game->state());
    body->garb = hero_portrait::worn_garb(*game);
    body->pd_sword = id;
    body->set_custom_minimum_size({0, 3 * hero_portrait::PD_CONTENT_HEIGHT});
    // The box takes ownership; the returned pointer lets `pose` run after the body has joined the
    // window.
    hero_portrait::ArmedBody *made = static_cast<hero_portrait::ArmedBody *>(box->add_child(std::move(body)));
    made->pose(host);
}

} // namespace look_preview_ui

/*
 * Keeps a HUD button in step with the day's play-time chests. Polling runs _refresh, which works
 * out readiness once and applies it to the caption, dot and halo; process then uses that stored
 * flag each frame to animate, and hides the button when no chest is left. A tap goes to _claim,
 * which picks its chest afresh from the state instead of relying on the flag.
 */
#include "screens/rewards/play_chest_button.h"

#include "base/format.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "rewards/playtime_gifts.h"
#include "ui/claim_reveal.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"

#include <cmath>

namespace play_chest_button {

// A negative wait means no chest is left and zero means one is ready. Otherwise a wait of 125
// seconds gives 125 / 60 = 2 and 125 % 60 = 5, shown as "2:05".
std::string caption(const Dict &state, int64_t today) {
    const int64_t wait = playtime_gifts::next_wait(state, today);
    if (wait < 0)
        return "";
    if (wait == 0)
        return "Claim";
    return fill("%d:%02d", {wait / 60, wait % 60});
}

// Returns the first claimable entry in list order, so the smallest comes first only while the
// milestones are listed in ascending order. Zero stands for none.
int64_t next_ready(const Dict &state, int64_t today) {
    for (const int64_t minutes : playtime_gifts::milestones())
        if (playtime_gifts::claimable(state, minutes, today))
            return minutes;
    return 0;
}

} // namespace play_chest_button

PlayChestButton::PlayChestButton(ScreenHost &host_screen) : HudEntryButton(host_screen, NODE_NAME, ICON, "") {
    tooltip = "Play chest";
    accessible_name = "Play chest";
    poll_at_start_ = true;
    // The icon is looked up by the name it has at this point, so this must come before the
    // renaming below. If it is not found the button works without the pulse.
    _art = dynamic_cast<TextureRect *>(find(std::string(NODE_NAME) + "Icon", false));
    if (_art) {
        _art->set_name("PlayChestArt");
        // A pivot in the middle makes the pulse grow evenly instead of away from a corner.
        _art->set_pivot({SIZE / 2, SIZE / 2});
    }
    if (Label *text = caption())
        text->set_name("PlayChestTime");
    auto *halo = make_child<TextureRect>("PlayChestGlow");
    // From -12 with a size of 88, the halo reaches to 76 on both axes.
    halo->set_position({-12, -12});
    halo->set_size({88, 88});
    halo->set_ignore_texture_size(true);
    halo->set_mouse_filter(MouseFilter::Ignore);
    halo->set_modulate(Color{1.0f, 0.78f, 0.4f, 0.0f});
    halo->set_additive(true);
    halo->set_visible(false);
    if (TextureRef art = widgets::hud_picture(host_screen.kit(), HALO))
        halo->set_texture(std::move(art));
    move_child(halo, 0);
    _halo = halo;
    add_circle_dot("PlayChestDot");
}

// The sync comes first, so the hiding below has the last word on visibility in this frame.
void PlayChestButton::process(double dt) {
    sync(dt);
    GameState *game = host->session().game();
    if (!game || game->state().empty()) {
        set_visible(false);
        return;
    }
    // Every chest of the day opened: nothing to count down to until tomorrow.
    if (playtime_gifts::next_wait(game->state(), playtime_gifts::today(*game)) < 0) {
        set_visible(false);
        return;
    }
    if (_is_ready && is_visible()) {
        // The sine is mapped to 0 to 1, so the halo's alpha moves between 0.35 and 0.80 and the
        // art's scale between 1 and 1.06.
        const double k = 0.5 + 0.5 * std::sin(3.2 * clock());
        if (_halo)
            _halo->set_modulate(Color{1.0f, 0.78f, 0.4f, float(0.35 + 0.45 * k)});
        if (_art)
            _art->set_scale({float(1 + 0.06 * k), float(1 + 0.06 * k)});
    }
}

bool PlayChestButton::poll() {
    _refresh();
    return _is_ready;
}

void PlayChestButton::open() {
    _claim();
}

void PlayChestButton::_refresh() {
    GameState *game = host->session().game();
    if (!game)
        return;
    const int64_t today = playtime_gifts::today(*game);
    _is_ready = playtime_gifts::any_claimable(game->state(), today);
    if (Label *text = caption())
        text->set_text(play_chest_button::caption(game->state(), today));
    if (dot_)
        dot_->set_visible(_is_ready);
    // A halo without a texture stays hidden even when a chest is ready.
    if (_halo)
        _halo->set_visible(_is_ready && bool(_halo->texture()));
    // The pulse stops writing the scale once nothing is ready, so without this reset the art would
    // stay at whatever size it last had.
    if (!_is_ready && _art)
        _art->set_scale({1, 1});
}

void PlayChestButton::_claim() {
    GameState *game = host ? host->session().game() : nullptr;
    if (!game)
        return;
    const int64_t n = play_chest_button::next_ready(game->state(), playtime_gifts::today(*game));
    // A tap while no chest is ready only shows a message and leaves the state alone.
    if (n == 0) {
        host->feedback()._toast_message(playtime_gifts::LONGER);
        return;
    }
    const Dict result = playtime_gifts::claim(*game, n);
    host->session()._update_hud();
    if (!json::flag(result, "ok")) {
        host->feedback()._toast_message(json::text(result, "message"));
        return;
    }
    List rewards;
    for (const Value &v : json::list(result, "rewards"))
        if (const Dict *row = v.if_object())
            rewards.emplace_back(
                Dict{{"type", json::text(*row, "type")}, {"amount", json::num(*row, "amount", 0.0)}});
    claim_reveal::show(*host, "play_chest", std::move(rewards));
    // Refreshing now updates the caption, dot and halo for the next chest without waiting for the
    // next poll.
    _refresh();
}

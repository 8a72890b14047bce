/*
 * Builds the advert button of a summon window and runs the advert behind it. The caller joins the
 * two halves: `add` only wires `spec.tap` to the press, and `play` runs when that handler, or
 * other code, calls it. Neither keeps state between calls, so a button shows the counts its spec
 * held when it was built and does not follow later changes.
 */
#include "ui/advert_summon_button.h"

#include "base/clock.h"
#include "base/format.h"
#include "cloud/game_analytics.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "shop/ad_service.h"
#include "shop/offers.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace advert_summon_button {

Button *add(ScreenHost &host, Control &parent, const Spec &spec) {
    GameState *game = host.session().game();
    const bool ad_free = game && offers::ad_free(*game);
    // An offer is reported once per build, and only when a pull is left to offer. The time goes
    // out in seconds, so 2500 ms is sent as 2.5, and as 0 without a clock.
    if (game && spec.left > 0) {
        const Clock *clock = host.session().services().clock;
        game->analytics().ad_offer(spec.placement, ad_free,
                                   clock ? double(clock->monotonic_ms()) / 1000.0 : 0.0);
    }
    auto made = widgets::small_button(host.kit(), fill("FREE ×1  %d/%d", {spec.left, spec.daily}), spec.tap,
                                      false, spec.width, spec.height);
    made->set_name(spec.name);
    made->set_auto_translate(AutoTranslate::Off);
    made->set_disabled(spec.left <= 0);
    made->set_h_size_flags(SizeFlags{Place::Center, false});
    // The parent owns the button from here on and `made` is empty, so the badge and dot go through
    // the returned pointer.
    Button *button = parent.add(std::move(made));
    if (!ad_free) {
        auto badge = window_kit::_art(window_kit::Icon(AD_BADGE), 28);
        badge->set_name(spec.badge_name);
        badge->set_anchors_and_offsets_preset(LayoutPreset::TopRight);
        button->add_child(std::move(badge));
    }
    if (spec.left > 0)
        ui_kit::red_dot(*button);
    return button;
}

void play(ScreenHost &host, std::string_view placement, std::function<void(ScreenHost &)> earned) {
    if (!ad_service::can_show(host.adverts())) {
        host.feedback()._toast_answer(NO_ADVERT);
        return;
    }
    // The advert may end after the window and its host moved on: the answer finds the host again.
    NodeRef host_ref(&host);
    ad_service::show_at(host.adverts(), placement, [host_ref, earned = std::move(earned)] {
        // A live host is not enough: its session must still have a game, or the callback ends
        // without calling `earned`.
        if (auto *h = host_ref.as<ScreenHost>(); h && h->session().game())
            earned(*h);
    });
}

} // namespace advert_summon_button

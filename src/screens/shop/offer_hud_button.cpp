/*
 * Runs the HUD's offer button and decides when a queued offer popup may open by itself. Each frame
 * `step` advances the scheduler's clock, reports an open modal and places the button; about once a
 * second it also lists the timed offers and tests for a popup. Combat results reach the scheduler
 * through a signal, between those steps. A popup needs both tests to pass: the waiting time is
 * over and the host is at a free moment.
 */
#include "screens/shop/offer_hud_button.h"

#include "base/json.h"
#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "engine/particles.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/tween.h"
#include "game/game_state.h"
#include "screens/shop/shop_packs.h"
#include "shop/offers.h"
#include "ui/host_battle.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/hud_gate.h"
#include "ui/offer_fx.h"
#include "ui/screen_host.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace offer_hud {

bool PopupScheduler::advance(double dt) {
    const double before = clock_;
    // Negative and non-finite frame times count as zero, so the clock never runs backwards or
    // turns into NaN.
    clock_ += std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
    // Going from 0.98 to 1.01 passes a whole second and gives a step. A long frame from 0.4 to 3.6
    // gives one step, not three.
    const bool step = first_ || std::floor(clock_) > std::floor(before);
    first_ = false;
    return step;
}

void PopupScheduler::hold_until(double t) {
    // The wait can only grow: at clock 100 a modal asks for 120, but a popup already set for 400
    // stays at 400.
    next_popup_ = std::max(next_popup_, t);
}

void PopupScheduler::modal_open() {
    hold_until(clock_ + RETRY);
}

void PopupScheduler::competitive_result() {
    // A plain assignment is enough, because the clock never falls and a later result therefore
    // never shortens the calm.
    calm_until_ = clock_ + COMPETITIVE_CALM;
}

void PopupScheduler::shown() {
    next_popup_ = clock_ + OFFER_GAP;
}

bool PopupScheduler::free_moment(const Moment &m) {
    if (!m.started || clock_ < calm_until_)
        return false;
    if (!m.battle_page || m.panel_expanded || m.modal || m.story)
        return false;
    // Tested after the checks above, so the tutorial adds its hold only on an otherwise open
    // battle page. At clock 200 the next popup moves to 260 at the earliest, and a tutorial still
    // running then holds it again.
    if (m.tutorial) {
        hold_until(clock_ + TUTORIAL_HOLD);
        return false;
    }
    return !m.screen_layer && !m.offline_pending && m.field && m.fighting && !m.boss_result_pending;
}

Moment moment_of(ScreenHost &host) {
    Moment m;
    m.started = host.session().started();
    m.battle_page = host.routes().page_index() == HostRoutes::ROUTE_BATTLE;
    m.panel_expanded = host.routes().expanded_panel_route() != -1;
    const Control *overlay = host.modals().overlay();
    // An overlay that exists but is hidden does not count as a modal.
    m.modal = overlay && overlay->is_visible_in_tree();
    m.story = host.routes().story_scene_active();
    m.tutorial = host.routes().tutorial_running();
    m.screen_layer = hud_gate::screen_layer_open(&host);
    // Without a game, `field` and `fighting` stay false, so the free-moment test fails.
    if (const GameState *game = host.session().game()) {
        m.offline_pending = !json::rec(game->state(), "offline_pending").empty();
        m.field = game->combat().mode == FightMode::Field;
        m.fighting = game->combat().phase() == FightPhase::Fighting;
    }
    m.boss_result_pending = host.battle().boss_result_pending();
    return m;
}

std::string countdown(const GameState &game, const std::vector<std::string> &timed) {
    if (timed.empty())
        return "";
    // An id that is not in the catalogue gives an empty text.
    const Dict *first = offers::catalogue(game).find(timed.front());
    return first ? shop_packs::clock_text(offers::seconds_left(game, *first), true) : std::string();
}

} // namespace offer_hud

namespace {

bool competitive(const CombatEvent &event) {
    return std::holds_alternative<WorldBossResultEvent>(event) ||
           std::holds_alternative<GuildBossResultEvent>(event) ||
           std::holds_alternative<ArenaResultEvent>(event);
}

} // namespace

OfferHudButton::OfferHudButton(ScreenHost &host_screen) : HudEntryButton(host_screen, NODE_NAME, "", "") {
    tooltip = "Offers";
    accessible_name = "Personal offer";
    // The child is found by the name the base class gave it and then renamed, so later lookups
    // need the new name. If it is missing, `art_` stays null and the swell animation is left out.
    if (auto *art = dynamic_cast<TextureRect *>(find_child(std::string(NODE_NAME) + "Icon"))) {
        art->set_name("OfferHudArt");
        art_ = art;
        if (FileSystem *pack = host_screen.session().services().pack) {
            const std::string chest = shop_packs::chest(*pack, "timed");
            if (!chest.empty())
                if (TextureRef picture = widgets::hud_picture(host_screen.kit(), chest))
                    art->set_texture(std::move(picture));
        }
    }
    if (auto *caption = dynamic_cast<Label *>(find_child(std::string(NODE_NAME) + "Caption"))) {
        caption->set_name("OfferHudClock");
        caption->add_theme_color_override("font_color", Color::bytes(0xff, 0xe6, 0x9a));
        caption->set_outline(4, Color::bytes(0x5a, 0x10, 0x0a));
        // The clock text is made of digits, not a translation key.
        caption->set_auto_translate(AutoTranslate::Off);
        clock_label_ = caption;
    }
    add_circle_dot("OfferHudDot");
}

void OfferHudButton::_open() {
    // An empty list also leads to the shop, so `front` is read only when there is exactly one
    // offer.
    if (offers_.size() == 1)
        shop_packs::popup(*host, offers_.front());
    else
        shop_packs::view_in_shop(*host);
}

void OfferHudButton::listen(GameState &game) {
    // Called every frame, so it connects again only for another game or after the connection was
    // lost. The handler uses `this`, which is why the connection is kept in a member of the
    // button.
    if (events_game_ == &game && events_.connected())
        return;
    events_game_ = &game;
    events_ = game.combat_event().connect([this](const CombatEvent &event) {
        if (competitive(event))
            scheduler_.competitive_result();
    });
}

void OfferHudButton::second(GameState &game) {
    offers_ = offers::timed_active(game);
    dot_->set_visible(!offers_.empty());
    if (!offers_.empty() && clock_label_)
        clock_label_->set_text(offer_hud::countdown(game, offers_));
    // The cheap time test comes first, so the host's state is gathered only when a popup is due.
    if (!scheduler_.due() || !scheduler_.free_moment(offer_hud::moment_of(*host)))
        return;
    const std::string id = offers::next_popup(game);
    if (id.empty())
        return;
    // Queue changes go with the game's next save.
    offers::pop_popup(game, id);
    // The gap starts before the popup is opened, so it applies even if no window appears.
    scheduler_.shown();
    shop_packs::popup(*host, id);
}

void OfferHudButton::place(GameState &game) {
    if (offers_.empty() || game.combat().mode != FightMode::Field) {
        set_visible(false);
        return;
    }
    // A visible button that has settled is left alone, which saves placing it again each frame.
    if (is_visible() && hud_gate::settled(this, host))
        return;
    if (!hud_gate::place_grid_button(*this, *host, !host->routes().story_scene_active()))
        return;
    _start_animation();
}

void OfferHudButton::add_sparkles() {
    // Set before the checks, so missing art is looked for once and not on every frame.
    sparkles_tried_ = true;
    ResourceCache *files = tree() ? tree()->service<ResourceCache>() : nullptr;
    if (!files || !files->files().exists(offer_hud::SPARKLE))
        return;
    auto *glints = add(offer_fx::sparkles(files, {SIZE * 0.2f, SIZE * 0.15f}, 5));
    glints->set_name("OfferHudSparkles");
    glints->set_position({SIZE * 0.5f, SIZE * 0.5f});
}

void OfferHudButton::step(double dt) {
    if (!sparkles_tried_ && tree())
        add_sparkles();
    // The clock runs even without a game, so time spent before one is loaded counts towards the
    // first popup's wait.
    const bool step = scheduler_.advance(dt);
    if (!host || !host->session().game() || host->session().game()->state().empty())
        return;
    GameState &game = *host->session().game();
    listen(game);
    // Reported on every frame with an open modal, so the 20 seconds count from the last such
    // frame. It comes before `second`, which then finds that no popup is due.
    if (const Control *overlay = host->modals().overlay(); overlay && overlay->is_visible_in_tree())
        scheduler_.modal_open();
    if (step)
        second(game);
    place(game);
}

void OfferHudButton::_start_animation() {
    // The flag keeps a second call from putting more tweens on the same nodes.
    if (animated_ || !tree())
        return;
    animated_ = true;
    // The tweens hold node references and not raw pointers, so a step that finds the node gone
    // does nothing.
    NodeRef art(art_);
    auto swell = [art](double k) {
        if (auto *c = art.as<Control>()) {
            // The pivot is set again at each step, so the art swells about its middle even if its
            // size changes.
            c->set_pivot(c->size() * 0.5f);
            c->set_scale({float(k), float(k)});
        }
    };
    if (art_) {
        auto tween = tree()->create_tween(*art_);
        tween->set_loops(0).set_trans(Trans::Sine).set_ease(Ease::InOut);
        // The two legs run 1.0 to 1.08 and back in 1.2 seconds, ending where they began, so a
        // repeat shows no jump. The dot's blink does the same in 0.9 seconds.
        tween->method(swell, 1.0, 1.08, 0.6);
        tween->method(swell, 1.08, 1.0, 0.6);
    }
    NodeRef dot(dot_);
    auto fade = [dot](double a) {
        if (auto *c = dot.as<Control>())
            c->set_modulate(c->modulate().with_alpha(float(a)));
    };
    auto blink = tree()->create_tween(*dot_);
    blink->set_loops(0).set_trans(Trans::Sine).set_ease(Ease::InOut);
    blink->method(fade, 1.0, 0.35, 0.45);
    blink->method(fade, 0.35, 1.0, 0.45);
}

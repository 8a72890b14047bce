/*
 * Builds the errand window from the game state and the errand document, and rebuilds it when the
 * errand's status moves on. Opening refuses during a fight, starts a due timer, then tries the
 * parked window before building a new one. The build reads status, current errand and time left
 * once, and from these fills the words, clock, portrait, reward and action button. A ticking clock
 * keeps comparing the live status with the one it was built for. The recharge dialog sits beside
 * this flow and leads back into the window on either answer.
 */
#include "screens/trials/raven_errands_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "combat/combat_state.h"
#include "engine/containers.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/actor_portrait.h"
#include "screens/trials/morvane_chronicle_player.h"
#include "screens/trials/morvane_chronicle_ui.h"
#include "shop/dungeon_keys.h"
#include "trials/raven_errands.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <cmath>

namespace raven_errands_ui {

namespace {

namespace wk = window_kit;
namespace re = raven_errands;

constexpr const char *ERRAND_DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
constexpr const char *ERRAND_RECHARGE_TEXT = "%d Diamonds · Time extension";
constexpr const char *ERRAND_CONFIRM_TEXT = "Use %d Diamonds to recharge time.";
constexpr Color ERRAND_PLATE = Color::bytes(0x1c, 0x15, 0x10);

// Only these three fight modes block the window; in any other mode it may open over the running
// combat.
bool errand_busy(const GameState &game) {
    const FightMode mode = game.combat().mode;
    return mode == FightMode::Dungeon || mode == FightMode::Trial || mode == FightMode::Advance;
}

// Without a resource pack the file counts as absent, so the caller falls back to its other
// picture.
bool errand_has(ScreenHost &host, const std::string &path) {
    FileSystem *pack = host.session().services().pack;
    return pack && pack->exists(path);
}

// Starts a due timer and saves it at once, so a restart keeps the window it opened.
void errand_refresh(GameState &game) {
    if (re::refresh(game))
        game.save_game();
}

// Done, Expired and Locked have fixed sentences, while Active and Waiting share the errand's own
// line. The errand may be null: Locked then names stage 1, and the shared line becomes empty text.
std::string errand_words(const Control &near, re::Status s, const re::Errand *e) {
    switch (s) {
    case re::Status::Done:
        return ui_kit::tr_text(near, "Every errand is answered. Rest, bearer.");
    case re::Status::Expired:
        return ui_kit::tr_text(near, "Recharge your time and continue!");
    case re::Status::Locked:
        return fill(ui_kit::tr_text(near, "Clear Stage %d and I will bring word."), {e ? e->stage : 1});
    case re::Status::Active:
    case re::Status::Waiting:
        break;
    }
    return e ? ui_kit::tr_text(near, e->line) : std::string();
}

// The actor of the portrait: the boss, else the first foe, each by its look when it has one.
std::string errand_actor(const ContentDB *db, const re::Errand &e) {
    // A boss outranks the roster. With neither, the id stays empty and is returned as it is,
    // without a lookup.
    const std::string id = !e.boss.empty() ? e.boss : e.roster.empty() ? std::string() : e.roster.front();
    if (id.empty() || !db)
        return id;
    // The table must follow the same choice as the id, since a boss id is looked up among the
    // bosses and a roster id among the enemies. A missing row, or one without a visual_id, leaves
    // the plain id as the actor.
    const Value *row = (!e.boss.empty() ? db->bosses : db->enemies).if_contains(id);
    const std::string look = row && row->is_object() ? json::text(row->get_object(), "visual_id") : "";
    return look.empty() ? id : look;
}

// The one-second tick: a rebuild when the status moved on, else the clock's text.
void errand_tick(ScreenHost &host, Label &clock_label, re::Status built) {
    // The timer repeats each second and becomes a child of the label, so it belongs to the clock
    // it updates and goes away with it.
    auto timer = std::make_unique<Timer>("ErrandClockTick", 1.0, false);
    timer->set_autostart(true);
    Timer *t = timer.get();
    // The callback can fire later than this call returns, so it holds node references and looks
    // both nodes up on each tick, doing nothing when either one or the game is gone.
    NodeRef host_ref(&host);
    NodeRef label_ref(&clock_label);
    t->timeout.connect([host_ref, label_ref, built] {
        auto *h = host_ref.as<ScreenHost>();
        auto *l = label_ref.as<Label>();
        if (!h || !l || !h->session().game())
            return;
        GameState &game = *h->session().game();
        const double now = re::now(game);
        // The layout depends on the status: an Active window carries the Battle button, an Expired
        // one the recharge button. When the status differs from the one built for, new clock text
        // is not enough and the window has to be shown again.
        if (re::status(re::doc(game), game.state(), now) != built) {
            if (Tree *tree = h->tree())
                tree->defer(h, [host_ref] {
                    // The host is looked up again because the deferred call runs after this tick
                    // has ended.
                    if (auto *again = host_ref.as<ScreenHost>())
                        show(*again);
                });
            return;
        }
        l->set_text(clock(re::seconds_left(re::doc(game), game.state(), now)));
    });
    clock_label.add_child(std::move(timer));
}

// Without a picture the whole column is left out, the boss tag included, so the window goes
// straight from the clock to the reward.
void errand_portrait(ScreenHost &host, VBoxContainer &box, const re::Errand &e) {
    TextureRef face = actor_portrait::still(host, errand_actor(host.session().db(), e));
    if (!face)
        return;
    auto column = std::make_unique<VBoxContainer>("ErrandPortraitColumn");
    column->set_h_size_flags(SizeFlags{Place::Center, false});
    column->set_mouse_filter(MouseFilter::Ignore);
    auto frame = wk::icon_frame(host, wk::Icon(face), wk::TILE_RIM, 220);
    frame->set_name("ErrandPortrait");
    column->add(std::move(frame));
    if (!e.boss.empty()) {
        auto tag = wk::chip(host, ui_kit::tr_text(box, "BOSS"), ui_kit::RED);
        tag->set_name("ErrandBossTag");
        tag->set_h_size_flags(SizeFlags{Place::Center, false});
        column->add(std::move(tag));
    }
    box.add(std::move(column));
}

void errand_reward(ScreenHost &host, VBoxContainer &box, const re::Errand &e) {
    auto well = std::make_unique<VBoxContainer>("ErrandRewardWell");
    well->set_mouse_filter(MouseFilter::Ignore);
    auto caption = widgets::label(host.kit(), ui_kit::tr_text(box, "Elimination Rewards"),
                                  ui_kit::FONT_HEADER, ui_kit::GOLD);
    caption->set_horizontal_alignment(TextAlign::Center);
    well->add(std::move(caption));
    auto row = std::make_unique<HBoxContainer>("ErrandRewards");
    row->set_alignment(BoxAlign::Center);
    row->set_mouse_filter(MouseFilter::Ignore);
    // The amount is shortened for display only, while the tooltip set below carries the wallet's
    // readable name.
    auto chip = wk::reward_chip(host, wk::Icon(icon(e.reward)), BigNumber::short_text(double(e.amount)));
    chip->set_name("ErrandReward");
    chip->tooltip = ui_kit::tr_text(box, reward_name(e.reward));
    row->add(std::move(chip));
    well->add(std::move(row));
    box.add(std::move(well));
}

// Only Active and Expired offer an action; in Locked, Waiting and Done no row is added at all.
void errand_actions(ScreenHost &host, VBoxContainer &box, re::Status s) {
    GameState *game = host.session().game();
    if (!game || (s != re::Status::Active && s != re::Status::Expired))
        return;
    auto row = std::make_unique<HBoxContainer>("ErrandActions");
    row->set_alignment(BoxAlign::Center);
    row->set_mouse_filter(MouseFilter::Ignore);
    // The button handlers keep this plain pointer, so the host has to outlive the buttons.
    ScreenHost *h = &host;
    if (s == re::Status::Active) {
        auto battle = widgets::small_button(
            host.kit(), ui_kit::tr_text(box, "Battle"),
            [h] {
                // The window is closed first, so the chronicle player starts without it on top.
                h->modals()._close_modal();
                ChroniclePlayer::play_errand(*h);
            },
            true, 220, 80);
        battle->set_name("ErrandBattle");
        row->add(std::move(battle));
    } else {
        const int64_t price = re::doc(*game).recharge_diamonds;
        // The balance is read when the window is built. The comparison below is strict: with a
        // price of 50, holding 49 counts as short and holding 50 as enough.
        const int64_t held = json::whole(json::rec(game->state(), "wallets"), "diamond");
        row->add(wk::price_button(
            host, fill(ui_kit::tr_text(box, ERRAND_RECHARGE_TEXT), {price}), wk::Icon(ERRAND_DIAMOND_ICON),
            BigNumber::short_text(double(price)), [h] { _recharge(*h); }, true, "ErrandRecharge",
            held < price, 420, 80));
    }
    box.add(std::move(row));
}

void errand_build(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // Has to come before the status is read, since starting a due timer can change both the status
    // and the time left.
    errand_refresh(*game);
    const re::Document &d = re::doc(*game);
    // One reading of the time serves both the status and the first clock text, so the two cannot
    // disagree across a second's boundary.
    const double now = re::now(*game);
    const re::Status s = re::status(d, game->state(), now);
    const re::Errand *e = re::current(d, game->state());
    VBoxContainer *box = wk::window(
        host, e ? fill(ui_kit::tr_text(host, "RAVEN'S ERRAND %d"), {e->n}) : "RAVEN'S ERRAND", NAME);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    if (e) {
        // The height comes from the platform's view, or from the host's own size when it is not in
        // a tree. For a view 1000 high the window gets a top of 100 and a height of 800. Without
        // an errand the window is left unpinned, as it holds little more than the raven and its
        // words.
        const float view_h = host.tree() ? host.tree()->platform().view_size().y : host.size().y;
        wk::pin_top(host, std::floor(view_h * 0.1f));
        wk::lock_size(host, std::floor(view_h * 0.8f));
    }
    auto top = std::make_unique<HBoxContainer>("ErrandTop");
    top->set_mouse_filter(MouseFilter::Ignore);
    top->add_theme_constant_override("separation", wk::ROW_GAP);
    // The large messenger art is preferred, with the small icon standing in when the pack lacks
    // it.
    const std::string art = errand_has(host, RAVEN_ART) ? RAVEN_ART : RAVEN_ICON;
    auto raven = std::make_unique<TextureRect>("ErrandRaven");
    raven->set_texture(widgets::hud_picture(host.kit(), art));
    raven->set_custom_minimum_size(e ? Vec2{200, 228} : Vec2{84, 84});
    raven->set_stretch_mode(StretchMode::KeepAspectCentered);
    raven->set_ignore_texture_size(true);
    raven->set_mouse_filter(MouseFilter::Ignore);
    top->add(std::move(raven));
    auto words = widgets::label(host.kit(), errand_words(*box, s, e), ui_kit::FONT_BODY, ui_kit::BONE);
    words->set_name("ErrandWords");
    words->set_autowrap(TextWrap::Word);
    words->set_h_size_flags(EXPAND_FILL);
    top->add(std::move(words));
    box->add(std::move(top));
    if (!e) {
        // Marked as parked on this early exit too, so that a later opening can find the window
        // under the same id.
        host.routes().window_park_mark(PARK_ID, box);
        return;
    }

    auto plate = std::make_unique<PanelContainer>("ErrandClockPlate");
    plate->add_theme_stylebox_override("panel", ui_kit::flat(ERRAND_PLATE, wk::TILE_RIM, 2, 8));
    plate->set_h_size_flags(SizeFlags{Place::Center, false});
    plate->set_mouse_filter(MouseFilter::Ignore);
    // An expired clock stands at zero in red and gets no tick, as a change from there comes
    // through the recharge dialog, which shows the window again.
    const bool expired = s == re::Status::Expired;
    auto clock_label =
        widgets::label(host.kit(), clock(expired ? 0 : re::seconds_left(d, game->state(), now)), 44,
                       expired ? ui_kit::RED : ui_kit::BONE, "title");
    clock_label->set_name("ErrandClock");
    clock_label->set_horizontal_alignment(TextAlign::Center);
    // Adding hands the label's ownership to the plate; the returned pointer is what the tick below
    // needs.
    Label *clock_node = plate->add(std::move(clock_label));
    box->add(std::move(plate));
    if (!expired)
        errand_tick(host, *clock_node, s);
    if (s == re::Status::Waiting) {
        auto note =
            widgets::label(host.kit(), ui_kit::tr_text(*box, "The raven is on its way."), ui_kit::FONT_SMALL);
        note->set_name("ErrandOnItsWay");
        note->set_horizontal_alignment(TextAlign::Center);
        box->add(std::move(note));
    }
    errand_portrait(host, *box, *e);
    errand_reward(host, *box, *e);
    errand_actions(host, *box, s);
    host.routes().window_park_mark(PARK_ID, box);
}

} // namespace

// Wallets not listed here go to the chronicle's picture choice, which knows diamonds and draws
// hollow jade for the rest. A new wallet therefore needs a line here and one in reward_name, or it
// appears as jade under its raw id.
std::string icon(std::string_view wallet) {
    if (wallet == "skill_ticket")
        return "assets/presentation/icons/errands/skill_ticket.png";
    if (wallet == "class_ticket")
        return "assets/presentation/icons/errands/class_ticket.png";
    if (wallet == "grove_ticket")
        return std::string(dungeon_keys::icon("verdigris"));
    if (wallet == "oath_sigil")
        return "assets/presentation/icons/oath_sigil.png";
    return morvane_chronicle_ui::reward_icon(wallet);
}

// An unknown wallet is returned as its own id, so the tooltip still says something. The names are
// English keys; the caller translates them.
std::string reward_name(std::string_view wallet) {
    if (wallet == "diamond")
        return "Diamonds";
    if (wallet == "hollow_jade")
        return "Hollow Jade";
    if (wallet == "skill_ticket")
        return "Skill Summon Tickets";
    if (wallet == "class_ticket")
        return "Mantle Summon Tickets";
    if (wallet == "grove_ticket")
        return "Grove Candle";
    if (wallet == "oath_sigil")
        return "Oath Sigils";
    return std::string(wallet);
}

// Negative time is held at zero. For example, 90061 seconds gives 25 hours, 1 minute and 1 second,
// shown as "25 : 01 : 01".
std::string clock(int64_t seconds) {
    const int64_t s = std::max<int64_t>(0, seconds);
    return fill("%02d : %02d : %02d", {s / 3600, (s / 60) % 60, s % 60});
}

void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // Tested before the refresh, so a refused opening neither starts a timer nor saves the game.
    if (errand_busy(*game)) {
        host.feedback()._toast_message(ui_kit::tr_text(host, re::CANNOT_START));
        return;
    }
    // Done ahead of the reuse, because a parked window returns without passing through the build
    // and its own refresh.
    errand_refresh(*game);
    if (host.routes().window_reuse(PARK_ID))
        return;
    errand_build(host);
}

void _recharge(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    // The price in the text is read now, but the charge itself is decided by the rules when
    // Confirm is pressed.
    VBoxContainer *box = host.modals()._modal("NOTIFICATION", true);
    if (!box)
        return;
    box->set_name("ErrandRechargeConfirm");
    const int64_t price = re::doc(*game).recharge_diamonds;
    ScreenHost *h = &host;
    wk::confirm(
        host, *box, fill(ui_kit::tr_text(*box, ERRAND_CONFIRM_TEXT), {price}), "Confirm",
        [h] {
            h->modals()._close_modal();
            // The game is fetched again at the press, since the dialog may have stood open for a
            // while. A refusal shows the rules' own message.
            if (GameState *g = h->session().game()) {
                const Dict result = re::recharge(*g);
                if (!json::flag(result, "ok"))
                    h->feedback()._toast_message(json::text(result, "message"));
            }
            // Runs after success and refusal alike, so the player lands back on the errand window
            // with its current status.
            show(*h);
        },
        "Cancel",
        [h] {
            h->modals()._close_modal();
            show(*h);
        },
        "ErrandRechargeOk", "ErrandRechargeCancel");
}

} // namespace raven_errands_ui

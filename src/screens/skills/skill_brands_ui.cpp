/*
 * Draws the brand part of a skill's window and the window for a single brand. card shows the slot,
 * its state and a shelf of brands; a tap there opens detail, which offers the change that is
 * possible now. All three ways to change a brand, removing, paying and watching an advert, end in
 * brand_done, which reports the result, closes the window and calls the reopen callback handed
 * down from the first caller. The handlers ask the session for the game again when they run. The
 * wording for each brand comes from brand_text, whether it is shown in a label or returned as
 * plain text.
 */
#include "screens/skills/skill_brands_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "cloud/plugin.h"
#include "combat/brand_marks.h"
#include "engine/containers.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/skills/skill_mods_ui.h"
#include "shop/ad_service.h"
#include "shop/offers.h"
#include "skills/skill_brands.h"
#include "ui/button_states.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <cmath>
#include <vector>

namespace skill_brands_ui {

namespace {

constexpr float BRAND_SLOT = 104;
constexpr float BRAND_SHELF_TILE = 72;
constexpr float BRAND_DETAIL_ART = 88;
constexpr float BRAND_SHUT_DIM = 0.55f;
constexpr Color BRAND_NO_RIM = Color::bytes(0x6e, 0x52, 0x35);
constexpr Color BRAND_GATE = Color::bytes(0xe6, 0xc2, 0x7a);
constexpr Color BRAND_CURRENT = Color::bytes(0xe6, 0xc0, 0x6a);
constexpr Color BRAND_LIMIT = Color::bytes(0xd0, 0x8a, 0x7a);
constexpr const char *BRAND_REPEAT = "Repeat on the bar: half strength.";

// The pattern and its values stay apart until they are shown: filled_label takes both, while
// effect_line and weak_line join them with fill. An empty pattern means there is nothing to say.
struct BrandText {
    std::string pattern;
    std::vector<FormatArg> values;
};

// The pattern and values of a brand's effect (`limit` false) or limit line.
BrandText brand_text(const ScreenHost &host, std::string_view brand, bool limit) {
    const GameState *game = host.session().game();
    const skill_brands::BrandRow *row = game ? skill_brands::brands(*game).row(brand) : nullptr;
    // No game and an unknown brand give the same empty text, so callers need only one test.
    if (!row)
        return {};
    // Every value goes in as ready text through _number, which is why the patterns use %s even for
    // numbers. "%%" stands for a plain percent sign.
    auto n = [](double v) { return FormatArg(_number(v)); };
    switch (row->kind) {
    case BrandKind::Bleed:
        if (limit)
            return {"Slow. Half on bosses.", {}};
        // The row holds shares of one, so they are multiplied by 100 for display: 0.125 reads as
        // 12.5%.
        return {"Bleeds %s%% of the hit a second, up to %s stacks, %s s.",
                {n(row->per_stack_per_second * 100), n(double(row->max_stacks)), n(row->seconds)}};
    case BrandKind::Daze:
        if (limit)
            return {"No damage. Bosses %s s, then %s s immune.",
                    {n(row->boss_seconds), n(row->immune_seconds)}};
        return {"%s%% chance to halt each target %s s.", {n(row->chance * 100), n(row->seconds)}};
    case BrandKind::Thorns:
        if (limit)
            return {"Only when you are hit. At most your Attack, half on bosses.", {}};
        return {"A foe that hits you takes %s%% of the hit back.", {n(row->reflect * 100)}};
    case BrandKind::Leech:
        if (limit)
            return {"Nothing at full Health. At most %s%% Health a second.", {n(row->per_second_cap * 100)}};
        return {"Heals %s%% of this skill's damage.", {n(row->heal * 100)}};
    case BrandKind::Haste:
        if (limit)
            return {"Basic attacks only. Never stacks.", {}};
        // Unlike the shares in the other brands, attack_speed is shown without the factor of 100,
        // so 20 in the row reads as +20%. Multiplying it like the others would show 2000%.
        return {"Attack speed +%s%% for %s s after a cast.", {n(row->attack_speed), n(row->seconds)}};
    default:
        return {};
    }
}

std::unique_ptr<Label> brand_line(const ScreenHost &host, const BrandText &t, Color color, const char *name) {
    auto line = ui_kit::filled_label(host, t.pattern, t.values, ui_kit::FONT_SMALL, color);
    line->set_name(name);
    line->set_autowrap(TextWrap::Word);
    line->set_h_size_flags(EXPAND_FILL);
    return line;
}

// White is the fallback when the brand's colour text cannot be read as a hex colour.
Color brand_color(const GameState &game, std::string_view brand) {
    return Color::from_hex(skill_brands::color_of(game, brand)).value_or(WHITE);
}

// A content picture path, refused when it could leave the packaged root.
std::string brand_icon(const GameState &game, std::string_view brand) {
    std::string path = skill_brands::icon_of(game, brand);
    // Refuses absolute paths, any ".." even inside a file name, and any colon, which rules out
    // drive letters and schemes. The empty result makes brand_face draw the initial instead.
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find("..") != std::string::npos ||
        path.find(':') != std::string::npos)
        return {};
    return path;
}

// The brand's picture, else its name's initial on its colour; for no brand the dimmed lock.
std::unique_ptr<Control> brand_face(ScreenHost &host, std::string_view brand, float side) {
    // The game is used without a test, so callers must have made sure there is one; card and
    // detail both return early without it.
    GameState &game = *host.session().game();
    if (brand.empty()) {
        auto lock = window_kit::glyph(window_kit::Glyph::Lock, side * 0.5f, ui_kit::MUTED);
        lock->set_modulate(Color(1, 1, 1, 0.4f));
        return lock;
    }
    const std::string path = brand_icon(game, brand);
    // The texture is looked up before the art is built, so a path that leads to no picture falls
    // through to the initial instead of leaving an empty frame.
    if (!path.empty() && window_kit::_tex(host, window_kit::Icon(path)))
        return window_kit::_art(window_kit::Icon(path), side);
    auto face = std::make_unique<PanelContainer>("BrandInitial");
    face->add_theme_stylebox_override("panel",
                                      ui_kit::flat(brand_color(game, brand), Color(0, 0, 0, 0.5f), 1, 6));
    face->set_custom_minimum_size({side, side});
    const std::string name = skill_brands::name_of(game, brand);
    auto letter = ui_kit::plain_label(host, upper_case(name.substr(0, 1)), ui_kit::FONT_HEADER, WHITE);
    letter->set_horizontal_alignment(TextAlign::Center);
    face->add_child(std::move(letter));
    return face;
}

// A square button with the brand's face laid over it. An empty brand gives the lock and no
// tooltip; the caller connects the tap.
std::unique_ptr<Button> brand_tile(ScreenHost &host, std::string_view brand, float side, Color rim,
                                   const std::string &name) {
    auto tile = std::make_unique<Button>(name);
    button_states::one_look(*tile, ui_kit::flat(window_kit::TILE_FILL, rim, 3, 6));
    tile->set_custom_minimum_size({side, side});
    tile->set_meta("compact_marker", Value(true));
    // Shelf tiles of 72 get an inset of 8 and a face of 56; the slot of 104 gets 12 and a face of
    // 80.
    const float inset = side <= 72 ? 8 : 12;
    auto face = brand_face(host, brand, side - 2 * inset);
    // The face covers most of the button, so it has to let the pointer through or the tap would
    // not reach the tile.
    face->set_mouse_filter(MouseFilter::Ignore);
    face->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    face->set_offsets(Sides(inset, inset, -inset, -inset));
    tile->add_child(std::move(face));
    tile->tooltip = brand.empty() ? std::string() : skill_brands::name_of(*host.session().game(), brand);
    return tile;
}

// Shared end of every change. A refused change also closes and reopens the window, with its
// message shown, so the view is rebuilt from the current state; only the sound depends on success.
void brand_done(ScreenHost &host, const Dict &result, const std::function<void()> &reopen) {
    host.feedback()._toast_message(json::text(result, "message"));
    if (json::flag(result, "ok"))
        host.feedback().play_ui_cue("upgrade");
    // Closing must come before reopening, or it would close the window that has just been opened.
    host.modals()._close_modal();
    if (reopen)
        reopen();
}

// The strength the bar gives this skill's brand: below 1 for a repeat of an earlier slot's brand.
double brand_strength(const GameState &game, std::string_view id) {
    const BrandRecord active = skill_brands::active(game, id);
    // A skill with no active brand counts as full strength, so card shows no repeat mark for it.
    return active.empty() ? 1.0 : active.strength;
}

} // namespace

// Writes whole numbers without a decimal and others with at most one: 12.34 becomes 12.3.
std::string _number(double v) {
    // Infinity and NaN have no nearest whole number to print, so they are passed on as they are.
    if (!std::isfinite(v))
        return fill("%s", {v});
    const double whole = std::round(v);
    // The tolerance absorbs floating-point noise from the percentages: 0.07 * 100 comes out
    // slightly above 7 and must still read "7".
    if (std::abs(v - whole) < 1e-6)
        return fill("%d", {whole});
    return trimmed_decimal(std::round(v * 10) / 10, 1);
}

// Plain-text form of the line that detail shows in its window; empty for an unknown brand or
// without a game.
std::string effect_line(const ScreenHost &host, std::string_view brand) {
    const BrandText t = brand_text(host, brand, false);
    return t.pattern.empty() ? std::string() : fill(t.pattern, t.values);
}

std::string weak_line(const ScreenHost &host, std::string_view brand) {
    const BrandText t = brand_text(host, brand, true);
    return t.pattern.empty() ? std::string() : fill(t.pattern, t.values);
}

// Adds nothing at all, not even the header, for a skill that cannot carry a brand. reopen is
// copied into each tap handler, as the handlers outlive this call.
void card(ScreenHost &host, Control &box, const std::string &id, std::function<void()> reopen) {
    GameState *game = host.session().game();
    if (!game || !skill_brands::brandable(*game, id))
        return;
    const std::string current = skill_brands::brand_of(game->state(), id);
    const bool open = skill_brands::slot_open(*game, id);
    window_kit::section_header(box, "BRAND");
    auto *card = box.make_child<VBoxContainer>(CARD);
    card->add_theme_constant_override("separation", 8);
    auto *head = card->make_child<HBoxContainer>("SkillBrandHead");
    head->add_theme_constant_override("separation", 12);
    ScreenHost *h = &host;
    auto slot = brand_tile(host, current, BRAND_SLOT,
                           current.empty() ? BRAND_NO_RIM : brand_color(*game, current), "SkillBrandSlot");
    // A filled slot opens the window of its brand even if the slot counts as closed, and the brand
    // can be removed there.
    if (!current.empty())
        slot->pressed.connect([h, id, current, reopen] { detail(*h, id, current, reopen); });
    else
        // An empty slot only shows where the brand goes: it takes no tap it would not answer.
        slot->set_mouse_filter(MouseFilter::Ignore);
    head->add_child(std::move(slot));
    auto *side = head->make_child<VBoxContainer>("SkillBrandState");
    side->set_h_size_flags(EXPAND_FILL);
    side->set_v_size_flags(SizeFlags{Place::Center, false});
    const int64_t level = skill_brands::unlock_level(*game);
    // Three states, tested in this order: a closed slot shows the level it needs, even if a brand
    // is set; an open empty one invites a choice; an open filled one shows name and effect.
    if (!open) {
        auto gate = ui_kit::plain_label(host, fill("Lv.%d", {level}), ui_kit::FONT_BODY, BRAND_GATE);
        gate->set_name("SkillBrandGate");
        gate->tooltip = fill("Opens at skill Lv. %d", {level});
        side->add_child(std::move(gate));
    } else if (current.empty()) {
        auto pick = ui_kit::label(host, "Pick a Brand", ui_kit::FONT_BODY, ui_kit::MUTED);
        pick->set_name("SkillBrandPick");
        side->add_child(std::move(pick));
    } else {
        auto name = ui_kit::plain_label(host, upper_case(skill_brands::name_of(*game, current)),
                                        ui_kit::FONT_BODY, brand_color(*game, current).lightened(0.2f));
        name->set_name("SkillBrandName");
        side->add_child(std::move(name));
        side->add_child(brand_line(host, brand_text(host, current, false), ui_kit::BONE, "SkillBrandEffect"));
        // Shown only when weakened: a strength of 0.5 reads "×0.5", and full strength adds no
        // label.
        if (const double strength = brand_strength(*game, id); strength < 1.0) {
            auto repeat = ui_kit::plain_label(host, "×" + _number(strength), ui_kit::FONT_SMALL, ui_kit::RED);
            repeat->set_name("SkillBrandRepeat");
            repeat->tooltip = BRAND_REPEAT;
            side->add_child(std::move(repeat));
        }
    }
    auto *shelf = card->make_child<HBoxContainer>("SkillBrandShelf");
    shelf->add_theme_constant_override("separation", 8);
    for (const std::string &brand : skill_brands::brands(*game).order) {
        // The brand in use keeps a bright gold rim, while the others get their own colour
        // darkened, so the current one stands out on the shelf.
        const Color rim = brand == current ? BRAND_CURRENT : brand_color(*game, brand).darkened(0.45f);
        auto tile = brand_tile(host, brand, BRAND_SHELF_TILE, rim, "SkillBrandTile_" + brand);
        // A closed slot dims the tiles but leaves them tappable, so a player can read about the
        // brands before reaching the level.
        if (!open)
            tile->set_modulate(Color(1, 1, 1, BRAND_SHUT_DIM));
        // The brand is captured by value, because the loop variable refers to another entry on the
        // next turn.
        tile->pressed.connect([h, id, brand, reopen] { detail(*h, id, brand, reopen); });
        shelf->add_child(std::move(tile));
    }
}

// Window for one brand on one skill. Content comes first, then exactly one of three button sets:
// remove when this brand is already on the skill, a locked button when the slot is closed, or the
// ways to set it.
void detail(ScreenHost &host, const std::string &id, const std::string &brand, std::function<void()> reopen) {
    GameState *game = host.session().game();
    if (!game || !skill_brands::brands(*game).row(brand))
        return;
    VBoxContainer *box = host.modals()._modal(upper_case(skill_brands::name_of(*game, brand)), true);
    if (!box)
        return;
    box->set_name(NAME);
    box->set_meta("own_controls", Value(true));
    box->add_theme_constant_override("separation", 10);
    // Going back leads to the view the player came from, the same one brand_done opens after a
    // change.
    if (reopen)
        host.modals().set_modal_back(reopen);

    auto *lead = box->make_child<HBoxContainer>("SkillBrandLead");
    lead->add_theme_constant_override("separation", 12);
    auto *frame = lead->make_child<PanelContainer>("SkillBrandArt");
    frame->add_theme_stylebox_override("panel",
                                       ui_kit::flat(window_kit::TILE_FILL, brand_color(*game, brand), 3, 6));
    frame->set_mouse_filter(MouseFilter::Ignore);
    frame->add_child(brand_face(host, brand, BRAND_DETAIL_ART));
    auto *lines = lead->make_child<VBoxContainer>("SkillBrandLines");
    lines->set_h_size_flags(EXPAND_FILL);
    lines->add_child(brand_line(host, brand_text(host, brand, false), ui_kit::BONE, "SkillBrandEffect"));
    lines->add_child(brand_line(host, brand_text(host, brand, true), BRAND_LIMIT, "SkillBrandLimit"));
    lines->add_child(brand_line(host, BrandText{BRAND_REPEAT, {}}, ui_kit::MUTED, "SkillBrandRepeatNote"));

    const int64_t have = skill_brands::sigils(game->state());
    const int64_t price = skill_brands::cost(*game, id);
    auto *cost = box->make_child<HBoxContainer>("SkillBrandCost");
    cost->add_theme_constant_override("separation", 8);
    cost->set_alignment(BoxAlign::Center);
    auto sigil = window_kit::_art(window_kit::Icon("assets/presentation/icons/oath_sigil.png"), 36);
    // The picture takes the pointer itself so that its tip can be called up.
    sigil->set_mouse_filter(MouseFilter::Stop);
    sigil->set_meta(screen_pass::NO_TILE_BACKING, Value(true));
    window_kit::tip(*sigil, window_kit::Icon("assets/presentation/icons/oath_sigil.png"), "Oath Sigils");
    cost->add_child(std::move(sigil));
    // The balance is read when the window is built and turns red if it is below the price. Having
    // exactly the price is enough, as for the button below.
    auto amount = ui_kit::plain_label(
        host, BigNumber::short_text(double(have)) + " / " + BigNumber::short_text(double(price)),
        ui_kit::FONT_BODY, have >= price ? ui_kit::BONE : ui_kit::RED);
    amount->set_name("SkillBrandCostAmount");
    cost->add_child(std::move(amount));

    auto *buttons = box->make_child<HBoxContainer>("SkillBrandButtons");
    buttons->add_theme_constant_override("separation", 8);
    buttons->set_alignment(BoxAlign::Center);
    ScreenHost *h = &host;
    // Hands the button over to the row and returns a plain pointer, which the advert button needs
    // for its badge. A button must be disabled before it comes here, because the hint is stored as
    // the blocked reason only if it already is.
    auto add = [&](std::unique_ptr<Button> b, const std::string &name, const std::string &hint) {
        b->set_name(name);
        b->set_custom_minimum_size({160, ui_kit::CONTROL_LG});
        if (!hint.empty()) {
            b->tooltip = hint;
            if (b->disabled())
                b->set_meta("blocked_reason", Value(hint));
        }
        return static_cast<Button *>(buttons->add_child(std::move(b)));
    };
    // Tested before the slot is, so a brand that is already set can be removed even while the slot
    // is closed.
    if (skill_brands::brand_of(game->state(), id) == brand) {
        add(widgets::small_button(
                host.kit(), "REMOVE",
                [h, id, reopen] {
                    brand_done(*h, skill_brands::clear_brand(*h->session().game(), id), reopen);
                },
                false),
            "SkillBrandRemove", "");
        return;
    }
    if (!skill_brands::slot_open(*game, id)) {
        const int64_t level = skill_brands::unlock_level(*game);
        auto locked = widgets::small_button(
            host.kit(), fill("Lv.%d", {level}), [] {}, false);
        locked->set_disabled(true);
        add(std::move(locked), "SkillBrandLocked", fill("Opens at skill Lv. %d", {level}));
        return;
    }
    const bool can_pay = have >= price;
    auto set = widgets::small_button(
        host.kit(), "SET",
        [h, id, brand, reopen] {
            brand_done(*h, skill_brands::set_brand(*h->session().game(), id, brand), reopen);
        },
        can_pay);
    // The button stays visible when the sigils fall short, and its hint then names the full price.
    set->set_disabled(!can_pay);
    add(std::move(set), "SkillBrandSet", can_pay ? std::string() : fill("Requires %d Oath Sigils.", {price}));
    const bool ad_free = offers::ad_free(*game);
    // The free change does not depend on the sigils: a player who cannot pay still gets this
    // button, provided one is left and an advert can be shown.
    if (skill_brands::ad_left(*game) <= 0 || !ad_service::can_show(host.adverts()))
        return;
    auto free = widgets::small_button(
        host.kit(), "FREE",
        [h, id, brand, reopen] {
            if (!h->session().game())
                return;
            // Asked again at the tap, since the answer may have changed while the window stood
            // open.
            if (!ad_service::can_show(h->adverts())) {
                h->feedback()._toast_message(NO_ADVERT);
                return;
            }
            // The advert may end after this window and its host moved on: the answer finds the host again.
            NodeRef host_ref(h);
            skill_brands::advert_brand(h->adverts(), id, brand, [host_ref, reopen](const Dict &result) {
                if (auto *screen = host_ref.as<ScreenHost>())
                    brand_done(*screen, result, reopen);
            });
        },
        false);
    Button *shown = add(std::move(free), "SkillBrandAd", "One free change a day.");
    // A player with the ad-free purchase sees the button without the advert badge; the tap goes
    // through the same call either way.
    if (!ad_free) {
        auto badge = window_kit::_art(window_kit::Icon(AD_BADGE), 28);
        badge->set_name("SkillBrandAdBadge");
        badge->set_mouse_filter(MouseFilter::Ignore);
        badge->set_anchors_and_offsets_preset(LayoutPreset::TopRight);
        shown->add_child(std::move(badge));
    }
}

void show_sample(ScreenHost &host) {
    GameState *game = host.session().game();
    // The test for an empty order also makes front() valid further down.
    if (!game || skill_brands::brands(*game).order.empty())
        return;
    // The filter limits the choice to skills that can carry a brand. If none is found, no window
    // opens.
    const std::string id = skill_mods_ui::sample_skill(
        *game, [game](std::string_view s) { return skill_brands::brandable(*game, s); });
    if (id.empty())
        return;
    ScreenHost *h = &host;
    // Shows the first brand of the list, and both going back and finishing a change lead to the
    // window of the sample skill.
    detail(host, id, skill_brands::brands(*game).order.front(), [h, id] { skill_mods_ui::show(*h, id); });
}

} // namespace skill_brands_ui

/*
 * Shows a floating card while a button is held and takes it down on release. `attach` listens to
 * the button's gesture signal; a press starts a timer, and a token in the shared `PeekState` tells
 * that timer whether its press is still the current one. `peek_open` then builds the card from the
 * game and content data, adds it to the host and leaves its placement to a deferred step, which
 * measures it and asks `_place` for the spot. The callbacks own the state jointly, so it lives as
 * long as one of them does.
 */
#include "screens/skills/skill_peek.h"

#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "engine/containers.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/skills/skill_brief_ui.h"
#include "skills/skill_rarity.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/scroll_tap_button.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace skill_peek {

namespace {

namespace cat = catalogue_skill_runtime;

// Shared by the callbacks of one button. `token` grows by one with every press or release signal,
// and `card` refers to the open card, or to nothing.
struct PeekState {
    int64_t token = 0;
    NodeRef card;
};

// Works with no card open as well: a reference that yields no node is skipped, and after the reset
// a second call does nothing.
void peek_close(PeekState &s) {
    if (Node *card = s.card.get())
        card->queue_free();
    s.card.reset();
}

std::string peek_seconds(double seconds) {
    char out[32];
    std::snprintf(out, sizeof out, "%.1f s", seconds);
    return out;
}

std::unique_ptr<Control> peek_metric(ScreenHost &host, std::string_view metric, const std::string &value) {
    auto row = std::make_unique<HBoxContainer>(fill("SkillPeekMetric_%s", {std::string(metric)}));
    row->set_mouse_filter(MouseFilter::Ignore);
    row->add_theme_constant_override("separation", 6);
    auto glyph = widgets::hud_glyph(host.kit(), skill_brief_ui::icon(metric), 28);
    glyph->set_mouse_filter(MouseFilter::Ignore);
    row->add_child(std::move(glyph));
    auto text = widgets::label(host.kit(), value, 20, ui_kit::BONE, "body");
    text->set_auto_translate(AutoTranslate::Off);
    text->set_mouse_filter(MouseFilter::Ignore);
    row->add_child(std::move(text));
    return row;
}

void peek_open(ScreenHost &host, ScrollTapButton &button, const std::string &id, PeekState &s) {
    GameState *game = host.session().game();
    const ContentDB *db = host.session().db();
    if (!game || !db)
        return;
    // The state can refer to one card only, so an earlier one has to go first or it would stay on
    // the host with nothing left to close it.
    peek_close(s);
    auto card = std::make_unique<PanelContainer>(NAME);
    card->set_z_index(LAYER);
    card->set_mouse_filter(MouseFilter::Ignore);
    auto style = ui_kit::flat(Color::bytes(0x14, 0x0e, 0x0a), Color::bytes(0x8a, 0x6a, 0x3e), 2, 10);
    style->set_content_margin_all(14);
    card->add_theme_stylebox_override("panel", style);
    card->set_custom_minimum_size({460, 0});
    auto *column = card->make_child<VBoxContainer>("SkillPeekColumn");
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", 8);

    const cat::Row *row = cat::find(*game, id);
    const std::string rarity = row ? row->rarity : std::string();
    // Padding to six digits keeps leading zeros, so 0x00ff10 becomes "00ff10" and not "ff10". A
    // skill without a catalogue row or with an unlisted rarity gets gold.
    const Color title_color =
        skill_rarity::listed(rarity)
            ? Color::from_hex(fill("%06x", {int64_t(skill_rarity::color(rarity))})).value_or(ui_kit::GOLD)
            : ui_kit::GOLD;
    auto title = widgets::label(host.kit(), game->skill_name(id), 24, title_color, "heading");
    title->set_name("SkillPeekName");
    title->set_autowrap(TextWrap::None);
    title->set_auto_translate(AutoTranslate::Off);
    title->set_mouse_filter(MouseFilter::Ignore);
    column->add_child(std::move(title));

    UiContext *u = host.ui();
    const TranslationService *tr = u ? u->translations() : nullptr;
    std::string sentence = skill_brief_ui::describe(*db, tr, id, skill_brief_ui::_rank(host, id));
    if (sentence.empty())
        sentence = skill_brief_ui::summary(host, id);
    auto text = widgets::label(host.kit(), sentence, 20, ui_kit::BONE, "body");
    text->set_name("SkillPeekText");
    text->set_autowrap(TextWrap::Word);
    text->set_auto_translate(AutoTranslate::Off);
    // The card's 460 less its content margin of 14 on both sides: 460 - 28 = 432.
    text->set_custom_minimum_size({432, 0});
    text->set_mouse_filter(MouseFilter::Ignore);
    column->add_child(std::move(text));

    if (!game->is_passive_skill(id)) {
        auto *numbers = column->make_child<HBoxContainer>("SkillPeekNumbers");
        numbers->set_mouse_filter(MouseFilter::Ignore);
        numbers->add_theme_constant_override("separation", 18);
        numbers->add_child(
            peek_metric(host, "mana", fill("%d", {int64_t(std::lround(game->skill_cost(id)))})));
        // A charge skill is readied by strikes and not by time, so its second number is a hit
        // count instead of seconds.
        if (game->is_charge_skill(id))
            numbers->add_child(peek_metric(host, "hits", fill("%d", {game->skill_required_strikes(id)})));
        else
            numbers->add_child(peek_metric(host, "time", peek_seconds(game->skill_cooldown(id))));
    }
    // Marks the press as spent, so the release that hides the card does not count as a tap. It is
    // set only after the checks above: a hold that could show nothing leaves the flag alone.
    button.hold_used = true;
    auto *placed = static_cast<Control *>(host.add_child(std::move(card)));
    s.card = NodeRef(placed);
    // The deferred step holds references instead of raw pointers to the two nodes, since either
    // may be gone by the time it runs; it then does nothing.
    NodeRef tile(&button);
    NodeRef card_ref(placed);
    ScreenHost *h = &host;
    if (Tree *t = host.tree())
        t->defer(placed, [h, tile, card_ref, t] {
            auto *b = tile.as<Control>();
            auto *c = card_ref.as<Control>();
            if (!b || !c)
                return;
            const Vec2 size = c->combined_minimum_size();
            c->set_size(size);
            // `_place` works in screen coordinates, but the card is a child of the host, so the
            // host's own position is taken off.
            c->set_position(_place(b->global_rect(), size, t->platform().view_size()) - h->global_position());
        });
}

} // namespace

// With a 96 x 96 tile at (100, 300), a 460 x 200 card and a 1080 x 1920 view, x is 100 + (96 -
// 460) / 2 = -82, raised to 8, and y is 300 - 8 - 200 = 92, which stays above the tile. With the
// tile at y 250 the top would be 42, so the card goes below, at 250 + 96 + 8 = 354.
Vec2 _place(Rect2 tile, Vec2 card, Vec2 view) {
    constexpr float GAP = 8, TOP = 80, EDGE = 8;
    float x = tile.position.x + (tile.size.x - card.x) / 2;
    float y = tile.position.y - GAP - card.y;
    if (y < TOP)
        y = tile.position.y + tile.size.y + GAP;
    // The inner max keeps the upper bound from falling under the lower one, which `std::clamp`
    // does not allow. A card too large for the view is pinned to the left or top edge.
    x = std::clamp(x, EDGE, std::max(EDGE, view.x - card.x - EDGE));
    y = std::clamp(y, EDGE, std::max(EDGE, view.y - card.y - EDGE));
    return {x, y};
}

void attach(ScreenHost &host, ScrollTapButton &button, const std::string &id) {
    auto state = std::make_shared<PeekState>();
    ScreenHost *h = &host;
    ScrollTapButton *b = &button;
    button.gesture_feedback.connect([h, b, id, state](bool active) {
        // Counted on release too, which makes older timers stale: press, release, press gives 1,
        // 2, 3, and the first timer, still carrying 1, opens nothing.
        const int64_t token = ++state->token;
        if (!active) {
            peek_close(*state);
            return;
        }
        Tree *t = h->tree();
        if (!t)
            return;
        t->after_seconds(b, HOLD_S, [h, b, id, state, token] {
            if (state->token == token && b->is_visible_in_tree())
                peek_open(*h, *b, id, *state);
        });
    });
    // The card is a child of the host, not of the button, so it would not leave together with the
    // button by itself.
    button.exiting.connect([state] { peek_close(*state); });
}

} // namespace skill_peek

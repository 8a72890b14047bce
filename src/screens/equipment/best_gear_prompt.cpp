/*
 * Offers stronger gear as tappable cards over the arena and keeps the AUTO drawer beneath them.
 * `process` drives it each frame: it counts time towards `refresh`, hides the rival auto-cast
 * controls and lets `place` show, size and position the prompt. `refresh` hands a changed list to
 * `build_cards`, whose buttons call `wear`, and `wear` returns to `refresh` by a deferred call.
 * `shown_` ties the two halves together: its entries become the cards and its length sets the
 * height `place` uses.
 */
#include "screens/equipment/best_gear_prompt.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "equipment/best_gear.h"
#include "game/game_state.h"
#include "ui/battle_presets_button.h"
#include "ui/host_battle.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/mobile_touch_targets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>

namespace {

// The tree group `hide_other_auto_controls` walks; the two names below are the members it leaves
// alone.
constexpr const char *AUTO_GROUP = "auto_gear_controls";
constexpr const char *SPECIAL_AUTO = "SpecialBattleAuto";
constexpr const char *DRAWER_AUTO = "DrawerAuto";

// A kind without a row in `TITLES` still gets a readable card through the fallback.
std::string_view best_gear_title(std::string_view kind) {
    for (const auto &[k, title] : best_gear::TITLES)
        if (k == kind)
            return title;
    return "Stronger Gear";
}

// One line of card text, cut with an ellipsis when it is too long. It ignores the mouse so that a
// tap on the words reaches the card's button.
std::unique_ptr<Label> best_gear_text(const Node &near, const std::string &text, int size, Color color,
                                      const char *name) {
    auto label = ui_kit::label(near, text, size, color, 3);
    label->set_name(name);
    label->set_autowrap(TextWrap::None);
    label->set_overrun(TextOverrun::Ellipsis);
    label->set_clip_text(true);
    label->set_mouse_filter(MouseFilter::Ignore);
    return label;
}

} // namespace

// The prompt and its containers ignore the mouse, which leaves the cards and the drawer's buttons
// to take touches and lets the gaps between them through to the arena. The icon column starts
// hidden and is shown by the first build that has a suggestion.
BestGearPrompt::BestGearPrompt(ScreenHost &host) : Control(NAME), host_(host) {
    set_mouse_filter(MouseFilter::Ignore);
    auto *column = make_child<VBoxContainer>("BestGearColumn");
    column->add_theme_constant_override("separation", int(SLOT_GAP));
    column->set_mouse_filter(MouseFilter::Ignore);
    column->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    icons_ = column->make_child<VBoxContainer>("BestGearIcons");
    icons_->add_theme_constant_override("separation", int(SLOT_GAP));
    icons_->set_mouse_filter(MouseFilter::Ignore);
    icons_->set_visible(false);
    auto *drawer = column->make_child<HBoxContainer>("AutoDrawer");
    drawer->set_mouse_filter(MouseFilter::Ignore);
    drawer->set_alignment(BoxAlign::End);
    drawer_ = drawer;
    drawer->add(battle_presets_button::drawer(host_))->set_custom_minimum_size({DRAWER_SIDE, DRAWER_SIDE});
    auto automatic = widgets::button(host_.kit(), "AUTO", [this] { host_.battle()._toggle_skill_auto(); });
    automatic->set_name(DRAWER_AUTO);
    automatic->set_custom_minimum_size({DRAWER_SIDE, DRAWER_SIDE});
    // Ownership moves to the drawer here; the raw pointer is kept for the styling and fitting that
    // follow.
    Button *made = static_cast<Button *>(drawer->add_child(std::move(automatic)));
    host_.battle()._style_auto_control(*made);
    // A finger wide however small the screen.
    mobile_touch_targets::fit(*made, mobile_touch_targets::FINGER);
    set_process(true);
}

// Finds an earlier prompt by name and type, so calling it again adds no second one.
BestGearPrompt *BestGearPrompt::install(ScreenHost &host) {
    if (auto *kept = dynamic_cast<BestGearPrompt *>(host.find_child(NAME)))
        return kept;
    return static_cast<BestGearPrompt *>(host.add_child(std::make_unique<BestGearPrompt>(host)));
}

// The timer restarts before anything else, so a direct call also puts off the next timed one.
// Without a started game the list is empty, which clears cards left from before.
void BestGearPrompt::refresh() {
    since_refresh_ = 0.0;
    GameState *game = host_.session().game();
    List now =
        game && host_.session().started() && !game->state().empty() ? best_gear::suggestions(*game) : List{};
    // The printed list serves as the comparison key: a change in any field of any suggestion, or
    // in their order, counts as a change. It must be printed before `now` is moved away below.
    std::string key = json::print(Value(now)).text;
    if (key == shown_key_)
        return;
    shown_ = std::move(now);
    shown_key_ = std::move(key);
    build_cards();
}

void BestGearPrompt::build_cards() {
    for (Node *old : icons_->children())
        old->queue_free();
    ++card_builds_;
    for (const Value &v : shown_) {
        if (!v.is_object())
            continue;
        // Each button holds its own copy of the suggestion, because `shown_` may be replaced while
        // the card still exists.
        const Dict suggestion = v.get_object();
        const std::string kind = json::text(suggestion, "kind");
        auto card = widgets::button(host_.kit(), "", [this, suggestion] { wear(suggestion); });
        card->set_name(fill("BestGear_%s", {kind}));
        card->set_custom_minimum_size(CARD);
        // The button's caption is empty and its words are child labels, so the spoken name is put
        // together here.
        card->accessible_name =
            fill("%s: %s", {std::string(best_gear_title(kind)), json::text(suggestion, "name")});
        auto *row = card->make_child<HBoxContainer>("BestGearRow");
        row->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        row->set_offsets(Sides(8, 6, -8, -6));
        row->set_mouse_filter(MouseFilter::Ignore);
        row->add_theme_constant_override("separation", 8);
        if (const std::string icon = json::text(suggestion, "icon"); !icon.empty()) {
            auto picture = widgets::hud_glyph(host_.kit(), icon, 64);
            picture->set_name("BestGearIcon");
            picture->set_v_size_flags(SizeFlags{Place::Center, false});
            row->add_child(std::move(picture));
        }
        auto *texts = row->make_child<VBoxContainer>("BestGearTexts");
        texts->set_h_size_flags(EXPAND_FILL);
        texts->set_v_size_flags(SizeFlags{Place::Center, false});
        texts->set_mouse_filter(MouseFilter::Ignore);
        texts->add_child(best_gear_text(host_, std::string(best_gear_title(kind)), ui_kit::FONT_BADGE,
                                        ui_kit::GREEN, "BestGearTitle"));
        texts->add_child(best_gear_text(host_, json::text(suggestion, "name"), ui_kit::FONT_SMALL,
                                        ui_kit::BONE, "BestGearName"));
        icons_->add_child(std::move(card));
    }
    // With no cards the column is hidden and the drawer stands alone.
    icons_->set_visible(!shown_.empty());
}

// Equips the card's piece, then reports it by sound and toast. The new `refresh` is deferred
// because this runs inside the press handler of a card that the refresh would free.
void BestGearPrompt::wear(const Dict &suggestion) {
    GameState *game = host_.session().game();
    if (!game)
        return;
    const Dict result = best_gear::equip(*game, suggestion);
    const bool ok = json::flag(result, "ok");
    host_.feedback().play_ui_cue(ok ? "upgrade" : "error");
    // A weapon's own message names the weapon it took off.
    const std::string said = json::text(suggestion, "kind") == "weapon" ? json::text(result, "message") : "";
    // On success the weapon's message wins, else the piece's name fills the sentence; on failure
    // the rules' message is shown, or the default when there is none.
    host_.feedback()._toast_message(
        ok ? (said.empty() ? fill("%s equipped.", {json::text(suggestion, "name")}) : said)
           : json::text(result, "message", HostFeedback::DEFAULT_FAILURE));
    host_.session().clear_page_signature();
    host_.session()._update_hud();
    // The card goes at once; a later tap never wears a stale suggestion.
    if (Tree *tree = this->tree())
        tree->defer(this, [this] { refresh(); });
}

// Called every frame, so a control that is shown again elsewhere is hidden by the next one.
void BestGearPrompt::hide_other_auto_controls() {
    Tree *tree = this->tree();
    if (!tree)
        return;
    for (Node *node : tree->group(AUTO_GROUP)) {
        auto *control = dynamic_cast<Control *>(node);
        if (!control || node->name() == SPECIAL_AUTO || node->name() == DRAWER_AUTO)
            continue;
        if (control->is_visible())
            control->set_visible(false);
    }
}

// Over the arena's bottom-right corner, the cards above the drawer.
void BestGearPrompt::place() {
    // The prompt shows when all of these hold: a started session, the battle page, a visible arena
    // and no overlay. The null test on `arena` must stay ahead of the visibility call.
    const Control *arena = host_.battle().battle_space();
    const bool battle = host_.session().started() &&
                        host_.routes().page_index() == HostRoutes::ROUTE_BATTLE && arena &&
                        arena->is_visible_in_tree() && !host_.modals().overlay();
    set_visible(battle);
    if (!battle)
        return;
    const int cards = int(shown_.size());
    // Two cards give 72 + 2 * (84 + 4) = 248; without cards the height is the drawer's 72.
    const float height = DRAWER_SIDE + (cards > 0 ? float(cards) * (CARD.y + SLOT_GAP) : 0.0f);
    const Rect2 r = arena->global_rect();
    const Vec2 size{CARD.x, height};
    // Anchored by its bottom-right corner, so more cards grow it upwards. The `max` stops it at
    // the arena's top edge when the stack is taller than the arena, and it then runs over the
    // bottom instead.
    const Vec2 at{r.position.x + r.size.x - size.x - EDGE_GAP,
                  std::max(r.position.y, r.position.y + r.size.y - size.y - EDGE_GAP)};
    // Position and size are written when they differ, so a still prompt is not set again every
    // frame.
    if (position() != at)
        set_position(at);
    if (this->size() != size)
        set_size(size);
}

// Refreshing comes before `place`, so a changed card count reaches the height in the same frame.
// This goes on while the prompt is hidden, since `place` is also what shows it again. A negative
// `dt` counts as zero.
void BestGearPrompt::process(double dt) {
    since_refresh_ += std::max(0.0, dt);
    if (since_refresh_ >= REFRESH_SECONDS)
        refresh();
    hide_other_auto_controls();
    place();
}

/*
 * Builds the soul forge page from fresh snapshots on each `show`: wallet, recipe column, detail
 * card and bottom bar. The controls are made anew, so the selected recipe and the column's scroll
 * offset travel from one build to the next as meta values on the host. A recipe tap writes both
 * marks and calls `show`; forging, equipping and disassembling go through the game and then
 * `forge_after`, which ends in `show` too. `_pick` settles which recipe the card describes, and an
 * empty answer leaves a page with a single line of text.
 */
#include "screens/equipment/soul_forge_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "equipment/engraving.h"
#include "equipment/regional_essence.h"
#include "equipment/soul_weapons.h"
#include "game/game_state.h"
#include "screens/equipment/engraving_ui.h"
#include "screens/equipment/essence_ui.h"
#include "ui/button_states.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace soul_forge_ui {

namespace {

// The sizes nest: a 104 button leaves 4 on either side of the 112 column, and 88 art leaves 8
// inside the button.
constexpr float FORGE_COLUMN_W = 112, FORGE_RECIPE_SIDE = 104, FORGE_RECIPE_ART = 88;
// `FORGE_ART` and `FORGE_ART_FRAME` also serve as a ratio when the detail picture shrinks, so
// change them together.
constexpr float FORGE_ART_FRAME = 370, FORGE_ART = 330, FORGE_ACTION_H = 72, FORGE_DISASSEMBLE_W = 196;
// Known but not forged reads grey; neither known nor forged nearly black.
constexpr Color FORGE_GREY{0.42f, 0.42f, 0.42f, 1};
constexpr Color FORGE_DARK{0.07f, 0.07f, 0.07f, 1};
constexpr Color FORGE_UNOWNED_RIM = Color::bytes(0x4a, 0x32, 0x22);
constexpr const char *FORGE_TIP_LINE = "Souls of this colour forge its weapons.";

// Tells whether the weapon's blueprint is known, by walking the saved list. Entries that are not
// strings are skipped.
bool forge_listed(const Dict &souls, std::string_view id) {
    for (const Value &v : json::list(souls, "blueprints"))
        if (v.is_string() && v.get_string() == id)
            return true;
    return false;
}

// The presence of the key alone makes a weapon owned; the value stored under it is not looked at.
bool forge_owned(const Dict &souls, std::string_view id) {
    return json::rec(souls, "owned").contains(id);
}

std::string forge_short(double v) {
    return BigNumber::short_text(v);
}

// The colour a recipe's picture is drawn in: full when forged (or, on the detail card, known).
Color forge_shade(bool owned, bool known, bool known_is_full) {
    // The recipe column passes false for `known_is_full` and the detail card true. A known but
    // unforged weapon is thus grey in the column and in full colour on the card, while an unknown
    // one is dark in both.
    if (owned || (known && known_is_full))
        return WHITE;
    return known ? FORGE_GREY : FORGE_DARK;
}

void forge_soul_tip(Control &control, const Soul &s) {
    window_kit::tip(control, window_kit::Icon(ESSENCE_ICON), fill("%s Souls", {std::string(s.name)}),
                    FORGE_TIP_LINE);
}

std::unique_ptr<Control> forge_soul_icon(ScreenHost &host, const Soul &s, float px) {
    std::unique_ptr<Control> icon = _art(host, ESSENCE_ICON, px, s.colour);
    // `_art` returns a control that ignores the mouse; without this switch to Stop the pointer
    // would pass through and the tip would not appear.
    icon->set_mouse_filter(MouseFilter::Stop);
    forge_soul_tip(*icon, s);
    return icon;
}

// Whenever the recipe column's place must survive a rebuild: it is put back on its first frames and
// while its range still settles, then left to the player.
class ForgeColumnKeeper : public Node {
public:
    // A negative `offset` means that no place was remembered, and `picked` may be null. Both
    // pointers are borrowed, so the column and the button must live as long as this node keeps
    // processing.
    ForgeColumnKeeper(ScrollContainer &column, float offset, Control *picked)
        : Node("SoulForgeColumnKeeper"), column_(&column), offset_(offset), picked_(picked) {
        set_process(true);
    }
    void process(double) override {
        ++frames_;
        // Zero is a real place, the top of the column, so it counts as remembered.
        if (offset_ >= 0) {
            // The offset is set again on calls 1 to 12 whenever the column has moved off it; the
            // 13th call switches processing off. A scroll by the player within those first frames
            // is undone.
            if (frames_ <= 12 && column_->scroll_vertical() != offset_)
                column_->set_scroll_vertical(offset_);
        } else if (frames_ == 2 && picked_) {
            // With nothing remembered, the picked button is brought into view once, on the second
            // frame, and the column is then left alone.
            column_->ensure_control_visible(picked_);
        }
        if (frames_ > 12)
            set_process(false);
    }

private:
    // Must not be null: `process` uses it without a test.
    ScrollContainer *column_;
    float offset_;
    Control *picked_;
    int frames_ = 0;
};

// Ends a forge action: sound, message, HUD, then a new page. `cue` is played on success only, and
// a message is shown for success as well as failure.
void forge_after(ScreenHost &host, const Dict &result, std::string_view cue) {
    host.feedback().play_ui_cue(json::flag(result, "ok") ? cue : "error");
    if (!json::text(result, "message").empty())
        host.feedback()._toast_message(json::text(result, "message"));
    host.session().clear_page_signature();
    host.session()._update_hud();
    // The rebuild comes last, since it replaces the card whose button was tapped and reads the
    // balances the action has left.
    show(host);
}

void forge_wallet(ScreenHost &host, VBoxContainer &box, const Dict &wallet) {
    auto strip = std::make_unique<HBoxContainer>("SoulWallet");
    strip->add_theme_constant_override("separation", 14);
    strip->set_h_size_flags({Place::Center, false});
    // The loop runs over the fixed soul table, not over the wallet, so the colours keep their
    // order and place whatever the wallet holds.
    for (const Soul &s : SOULS) {
        auto cell = std::make_unique<HBoxContainer>("SoulWallet_" + std::string(s.id));
        cell->add_theme_constant_override("separation", 4);
        cell->add_child(forge_soul_icon(host, s, 40));
        auto amount = ui_kit::plain_label(host, forge_short(double(json::whole(wallet, s.id))),
                                          ui_kit::FONT_BODY, s.colour);
        amount->set_name("SoulWalletAmount");
        amount->set_v_size_flags({Place::Center, false});
        cell->add_child(std::move(amount));
        strip->add_child(std::move(cell));
    }
    box.add_child(std::move(strip));
}

// Makes one square of the recipe column. Its state shows in three ways: the rim for owned or
// picked, the shade of the art for known or forged, and a check mark for the weapon in hand.
std::unique_ptr<Button> forge_recipe_button(ScreenHost &host, const std::string &id, const Dict &recipe,
                                            const Dict &souls, bool picked) {
    const bool owned = forge_owned(souls, id);
    const bool known = forge_listed(souls, id);
    auto button = std::make_unique<Button>("SoulRecipe_" + id);
    button->set_custom_minimum_size({FORGE_RECIPE_SIDE, FORGE_RECIPE_SIDE});
    button->set_h_size_flags({Place::Center, false});
    // A recipe without a name shows its id.
    button->tooltip = json::text(recipe, "name", id);
    button->set_meta("compact_marker", Value(true));
    const Color rim = owned ? soul(json::text(recipe, "soul")).colour : WHITE;
    // Being picked wins over being owned: the rim is then gold and 4 wide. Otherwise it is 2 wide,
    // in the soul's colour when owned and white when not.
    button_states::one_look(
        *button, window_kit::_cell_style(window_kit::TILE_FILL, picked ? ui_kit::GOLD : rim, picked ? 4 : 2));
    auto art = _art(host, host.session().game()->part<SoulWeapons>().icon(id), FORGE_RECIPE_ART,
                    forge_shade(owned, known, false));
    art->set_name("SoulRecipeArt");
    art->set_anchors_and_offsets_preset(LayoutPreset::Center);
    button->add_child(std::move(art));
    if (json::text(souls, "equipped") == id) {
        auto mark = window_kit::glyph(window_kit::Glyph::Check, 24, ui_kit::GREEN);
        mark->set_name("SoulInHandMark");
        mark->set_mouse_filter(MouseFilter::Ignore);
        mark->set_anchors_and_offsets_preset(LayoutPreset::TopRight, 4);
        button->add_child(std::move(mark));
    }
    return button;
}

// Fills `body` with the scrolling recipe list. The returned pointer is borrowed, as `body` owns
// the column.
ScrollContainer *forge_column(ScreenHost &host, HBoxContainer &body, const std::vector<std::string> &order,
                              const Dict &recipes, const Dict &souls, const std::string &picked) {
    auto scroll = std::make_unique<ScrollContainer>("SoulForgeColumn");
    scroll->set_custom_minimum_size({FORGE_COLUMN_W, 0});
    scroll->set_horizontal_mode(ScrollMode::Off);
    scroll->set_vertical_mode(ScrollMode::Never);
    scroll->set_background_drag_enabled(true);
    scroll->set_v_size_flags(EXPAND_FILL);
    // Taken before the column is handed over. Moving the `unique_ptr` does not move the object, so
    // the tap callbacks and the keeper can go on using this pointer.
    ScrollContainer *column = scroll.get();
    auto list = std::make_unique<VBoxContainer>("SoulForgeRecipes");
    list->add_theme_constant_override("separation", 8);
    Control *picked_button = nullptr;
    for (const std::string &id : order) {
        const Dict &recipe = json::rec(recipes, id);
        auto button = forge_recipe_button(host, id, recipe, souls, id == picked);
        Button *b = button.get();
        if (id == picked)
            picked_button = b;
        // Both marks are written before `show`, which reads them while building the new page; the
        // other way round the tap would take effect one rebuild late.
        b->pressed.connect([&host, column, id] {
            host.set_meta(SELECTED_MARK, Value(id));
            host.set_meta(SCROLL_MARK, Value(double(column->scroll_vertical())));
            show(host);
        });
        list->add_child(std::move(button));
    }
    scroll->add_child(std::move(list));
    // The place is read once and then reset to -1, so it serves just the rebuild that follows a
    // recipe tap. After a tap at offset 240 the keeper gets 240; after forging a weapon it gets -1
    // and scrolls to the picked button instead.
    const double remembered = json::number_of(host.get_meta(SCROLL_MARK, Value(-1.0))).value_or(-1.0);
    host.set_meta(SCROLL_MARK, Value(-1.0));
    // The keeper is a child of the column it steers, so the two are freed together. Its third
    // argument stays null if no listed id matched the picked one.
    scroll->add_child(std::make_unique<ForgeColumnKeeper>(*column, float(remembered), picked_button));
    body.add_child(std::move(scroll));
    return column;
}

// Shows what the weapon costs: a bar of souls, then a row for the weapon it consumes and a row for
// the missing blueprint where those apply. It displays the quote and spends nothing.
void forge_cost(ScreenHost &host, VBoxContainer &card, const Dict &recipe, const Dict &preview, bool owned,
                bool known) {
    const Soul &s = soul(json::text(recipe, "soul"));
    const double need = double(json::whole(recipe, "souls"));
    // For a forged weapon the bar is simply full: a need of 500 reads 500 / 500 whatever the
    // wallet holds.
    const double have = owned ? need : double(json::whole(preview, "have"));
    auto need_box = std::make_unique<VBoxContainer>("SoulForgeNeed");
    auto bar_row = std::make_unique<HBoxContainer>("SoulForgeSoulRow");
    bar_row->add_theme_constant_override("separation", 8);
    auto bar = window_kit::value_bar(
        host, have, need, s.colour.darkened(0.25f),
        fill("%s Souls  %s / %s", {std::string(s.name), forge_short(have), forge_short(need)}));
    bar->set_name("SoulForgeSoulBar");
    bar->set_custom_minimum_size({0, 40});
    bar->set_h_size_flags(EXPAND_FILL);
    bar->set_v_size_flags({Place::Center, false});
    bar_row->add_child(std::move(bar));
    bar_row->add_child(forge_soul_icon(host, s, 56));
    need_box->add_child(std::move(bar_row));
    const Dict &weapon = json::rec(preview, "weapon");
    // A preview that names no weapon gets no row, and neither does a weapon already forged.
    if (!owned && !json::text(weapon, "id").empty()) {
        auto row = std::make_unique<HBoxContainer>("SoulForgeWeaponCost");
        row->add_theme_constant_override("separation", 8);
        row->add_child(_art(host, json::text(weapon, "texture"), 48));
        const int64_t spare = json::whole(weapon, "spare"), want = json::whole(weapon, "need");
        // Too few spare copies turn the text orange: 1 / 3 is orange, 3 / 3 is not.
        auto text = ui_kit::label(host, fill("%s  %d / %d", {json::text(weapon, "name"), spare, want}),
                                  ui_kit::FONT_BODY, spare < want ? ui_kit::ORANGE : ui_kit::BONE);
        text->set_name("SoulForgeWeaponText");
        text->set_v_size_flags({Place::Center, false});
        text->set_h_size_flags(EXPAND_FILL);
        row->add_child(std::move(text));
        need_box->add_child(std::move(row));
    }
    // The stage hint is for a weapon neither forged nor known. Once the blueprint is listed the
    // row goes, even if souls are still short.
    if (!owned && !known) {
        auto row = std::make_unique<HBoxContainer>("SoulForgeBlueprint");
        row->add_theme_constant_override("separation", 8);
        row->add_child(window_kit::glyph(window_kit::Glyph::Lock, 28, ui_kit::ORANGE));
        auto text = ui_kit::label(host, fill("Clear Stage %d", {json::whole(recipe, "blueprint_stage")}),
                                  ui_kit::FONT_BODY, ui_kit::ORANGE);
        text->set_name("SoulForgeBlueprintText");
        row->add_child(std::move(text));
        need_box->add_child(std::move(row));
    }
    card.add_child(std::move(need_box));
}

// Builds the button row under the costs. The main button is FORGE for an unowned weapon and EQUIP
// or IN HAND for an owned one; DISASSEMBLE stands beside it in each case, so the row keeps its
// shape.
void forge_actions(ScreenHost &host, VBoxContainer &card, const std::string &id, const Dict &preview,
                   bool owned, bool equipped) {
    GameState &game = *host.session().game();
    auto row = std::make_unique<HBoxContainer>("SoulForgeActions");
    row->add_theme_constant_override("separation", 8);
    std::unique_ptr<Button> main;
    if (!owned) {
        // The forge quotes afresh at the tap; the rules still check every balance it spends.
        main = widgets::small_button(
            host.kit(), "FORGE",
            [&host, id] {
                GameState &g = *host.session().game();
                forge_after(host, g.craft_soul_weapon(id, g.soul_weapon_preview(id)), "forge");
            },
            true, 0, FORGE_ACTION_H);
        main->set_name("SoulForgeCraft");
        // The button follows the quote made when the page was built, and the quote's message
        // becomes the tooltip, so the player can read why it is shut.
        if (!json::flag(preview, "ok")) {
            main->set_disabled(true);
            main->tooltip = json::text(preview, "message");
        }
    } else {
        // The weapon in hand keeps its button, but disabled and with another caption.
        main = widgets::small_button(
            host.kit(), equipped ? "IN HAND" : "EQUIP",
            [&host, id] { forge_after(host, host.session().game()->equip_soul_weapon(id), "equip"); },
            !equipped, 0, FORGE_ACTION_H);
        main->set_name("SoulEquip");
        main->set_disabled(equipped);
    }
    main->set_h_size_flags(EXPAND_FILL);
    row->add_child(std::move(main));
    // The refund is asked for only when the weapon is owned; otherwise the label reads "+" and a
    // zero. The condition `!owned || equipped` passed below singles out a weapon not forged yet or
    // one in hand.
    const int64_t refund = owned ? game.part<SoulWeapons>().refund(game, id) : 0;
    auto take_apart = window_kit::price_button(
        host, "DISASSEMBLE", window_kit::Icon(ESSENCE_ICON), "+" + forge_short(double(refund)),
        [&host, id] {
            GameState &g = *host.session().game();
            forge_after(host, g.part<SoulWeapons>().disassemble(g, id), "upgrade");
        },
        false, "SoulDisassemble", !owned || equipped, FORGE_DISASSEMBLE_W, FORGE_ACTION_H);
    // The icon is reached by node name and as the first child of its row. Each step is tested, so
    // a different layout of the price button would leave the icon untinted and do no other harm.
    if (auto *art = dynamic_cast<CanvasItem *>(take_apart->find("PriceRow")))
        if (Node *icon = art->child_count() ? art->child(0) : nullptr)
            if (auto *c = dynamic_cast<CanvasItem *>(icon))
                c->set_modulate(soul("essence_pale").colour);
    // The price must never be cut: its label is as wide as its text.
    if (auto *amount = dynamic_cast<Label *>(take_apart->find("PriceAmount"))) {
        const FontRef font = ui_kit::label_font(*amount);
        // The width is rounded up with 4 to spare: a text 51.3 wide gets 52 + 4 = 56. Without a
        // font to measure with, 64 is used.
        const float w =
            font ? std::ceil(font->string_width(amount->text(), amount->theme_font_size())) + 4 : 64;
        amount->set_custom_minimum_size({w, 0});
    }
    row->add_child(std::move(take_apart));
    card.add_child(std::move(row));
}

// Builds the card for the picked recipe and adds it to `body` after the column. Owned, known and
// equipped are worked out once here and passed down, so the picture, the costs and the buttons
// agree.
void forge_detail(ScreenHost &host, HBoxContainer &body, const std::string &id, const Dict &recipe,
                  const Dict &souls) {
    GameState &game = *host.session().game();
    const bool owned = forge_owned(souls, id);
    const bool known = forge_listed(souls, id);
    // The equipped id counts only together with ownership, so a leftover id of a weapon no longer
    // owned still gets the FORGE button.
    const bool equipped = owned && json::text(souls, "equipped") == id;
    // One quote serves both the cost rows and the buttons, so they cannot contradict each other on
    // the same page.
    const Dict preview = game.soul_weapon_preview(id);
    auto panel = std::make_unique<PanelContainer>("SoulWeaponDetail");
    panel->add_theme_stylebox_override("panel", window_kit::_cell_style());
    panel->set_h_size_flags(EXPAND_FILL);
    auto card = std::make_unique<VBoxContainer>("SoulWeaponDetailBox");
    card->add_theme_constant_override("separation", 8);
    // A soul weapon is owned or not, so the count reads 0 or 1.
    auto count = ui_kit::label(host, fill("%s : %d", {std::string("Owned"), int64_t(owned ? 1 : 0)}),
                               ui_kit::FONT_SMALL, ui_kit::MUTED);
    count->set_name("SoulOwned");
    count->set_horizontal_alignment(TextAlign::Right);
    card->add_child(std::move(count));
    // The picture shrinks with a narrow screen so the card stays beside the column.
    const float room = std::max(120.0f, host.size().x - FORGE_COLUMN_W - 90);
    // On a host 540 wide the room is 540 - 112 - 90 = 338 and the frame shrinks to it; at 720 the
    // room is 518 and the frame stays at 370. Below a width of 322 the room is held at 120.
    const float frame_side = std::min(FORGE_ART_FRAME, room);
    const Soul &s = soul(json::text(recipe, "soul"));
    auto frame = std::make_unique<PanelContainer>("SoulWeaponFrame");
    frame->add_theme_stylebox_override(
        "panel", window_kit::_cell_style(window_kit::TILE_FILL, owned ? s.colour : FORGE_UNOWNED_RIM, 3));
    frame->set_custom_minimum_size({frame_side, frame_side});
    frame->set_h_size_flags({Place::Center, false});
    // The picture keeps its share of the frame: 330 in a frame of 370, about 301 in one of 338.
    auto art = _art(host, game.part<SoulWeapons>().icon(id), frame_side * FORGE_ART / FORGE_ART_FRAME,
                    forge_shade(owned, known, true));
    art->set_name("SoulWeaponArt");
    art->set_h_size_flags({Place::Center, false});
    art->set_v_size_flags({Place::Center, false});
    frame->add_child(std::move(art));
    card->add_child(std::move(frame));
    auto name = ui_kit::label(host, json::text(recipe, "name", id), ui_kit::FONT_HEADER, ui_kit::GOLD);
    name->set_name("SoulWeaponName");
    card->add_child(std::move(name));
    card->add_child(ui_kit::label(host, "Equip Effect", ui_kit::FONT_SMALL, ui_kit::MUTED));
    auto attack = ui_kit::label(host, fill("ATK +%s", {forge_short(json::num(recipe, "attack", 0.0))}));
    attack->set_name("SoulWeaponAttack");
    card->add_child(std::move(attack));
    forge_cost(host, *card, recipe, preview, owned, known);
    forge_actions(host, *card, id, preview, owned, equipped);
    panel->add_child(std::move(card));
    body.add_child(std::move(panel));
}

// The essence shown on the way to the exchange: the one of the area of the best stage when the wallet
// holds it, else the region's own.
std::string forge_essence_type(GameState &game, const Dict &snapshot) {
    // The stage is raised to at least 1 before the lookup, so a saved 0 or less still asks for a
    // real stage.
    const std::string best = game.part<RegionalEssence>().stage_type(
        std::max<int64_t>(1, json::whole(game.state(), "highest_stage", 1)));
    // The test is for the key, not the amount, so a type listed with zero is still chosen.
    if (json::rec(snapshot, "wallet").contains(best))
        return best;
    return json::text(snapshot, "local");
}

// Adds the way to the essence exchange and the way to engraving to the page's bottom bar. It uses
// the essence snapshot that `show` also took the wallet from, so both show the same balances.
void forge_bar(ScreenHost &host, GameState &game, const Dict &snapshot) {
    // Without an action bar the page stands as it is, without these two buttons.
    HBoxContainer *bar = window_kit::_page_actions(host);
    if (!bar)
        return;
    const std::string type = forge_essence_type(game, snapshot);
    // The bright look of a way on, showing the essence and its amount.
    window_kit::ActionSpec spec{"claim", "ForgeEssenceButton"};
    spec.width = 150;
    spec.height = 80;
    spec.reward = {window_kit::Icon(essence_ui::path(host, type)),
                   window_kit::fmt_num(double(json::whole(json::rec(snapshot, "wallet"), type)))};
    spec.call = [&host] { essence_ui::show(host); };
    auto essence = window_kit::action_button(host, spec);
    essence->set_name("ForgeEssenceButton");
    essence->tooltip = "Regional Essences";
    // The art is coloured only when `tinted` says so for this type; otherwise the picture keeps
    // its own colours.
    if (auto *art = dynamic_cast<CanvasItem *>(essence->find("RewardArt"));
        art && essence_ui::tinted(host, type))
        art->set_modulate(essence_ui::colour(type));
    bar->add_child(std::move(essence));
    // An empty control that takes the free width, which pushes the engraving button to the far
    // end.
    auto gap = std::make_unique<Control>("SoulForgeBarGap");
    gap->set_h_size_flags(EXPAND_FILL);
    gap->set_mouse_filter(MouseFilter::Ignore);
    bar->add_child(std::move(gap));
    // One reading of the lock decides the button's look, its disabled state and whether a reason
    // is attached.
    const bool open = engraving::unlocked(game);
    auto engrave = widgets::small_button(
        host.kit(), "ENGRAVING", [&host] { engraving_ui::show(host); }, open, 240, 80);
    engrave->set_name("OpenEngraving");
    engrave->set_disabled(!open);
    // A tap on the shut door says what opens it.
    if (!open)
        engrave->set_meta("blocked_reason", Value(engraving_ui::locked_reason(game)));
    bar->add_child(std::move(engrave));
}

} // namespace

// Falls back to the fourth entry for an unknown or empty id, so callers can use the reference
// without a test. The soul table must therefore keep at least four entries.
const Soul &soul(std::string_view id) {
    for (const Soul &s : SOULS)
        if (s.id == id)
            return s;
    return SOULS[3];
}

// Chooses in falling order: the selected recipe, the equipped one, the first in `order` that is
// known but not forged, then the first with a recipe. With a forged, b and c known, and nothing
// selected or equipped, the order a, b, c gives b. A selected or equipped id without a recipe is
// passed over, and "" means that nothing in `order` has a recipe.
std::string _pick(const std::vector<std::string> &order, const Dict &recipes, const Dict &souls,
                  std::string_view selected) {
    if (!selected.empty() && recipes.contains(selected))
        return std::string(selected);
    const std::string equipped = json::text(souls, "equipped");
    if (!equipped.empty() && recipes.contains(equipped))
        return equipped;
    for (const std::string &id : order)
        if (recipes.contains(id) && forge_listed(souls, id) && !forge_owned(souls, id))
            return id;
    for (const std::string &id : order)
        if (recipes.contains(id))
            return id;
    return "";
}

// Returns a square picture of side `px`, or a plain plate of the same size when the path is empty
// or the picture cannot be had, so the layout holds either way. Both ignore the mouse, and a
// caller that wants a tip has to change that.
std::unique_ptr<Control> _art(ScreenHost &host, std::string_view path, float px, Color tint) {
    const TextureRef texture = path.empty() ? TextureRef() : widgets::hud_picture(host.kit(), path);
    if (!texture) {
        auto plate = std::make_unique<PanelContainer>("ArtPlate");
        plate->add_theme_stylebox_override(
            "panel", ui_kit::flat(Color{0.5f, 0.5f, 0.5f, 1}, Color{0.85f, 0.85f, 0.85f, 1}, 2, 6));
        // The tint multiplies the plate's colours, so the shades still tell on it: under
        // `FORGE_GREY` its 0.5 fill becomes 0.21.
        plate->set_modulate(tint);
        plate->set_custom_minimum_size({px, px});
        plate->set_mouse_filter(MouseFilter::Ignore);
        return plate;
    }
    auto art = std::make_unique<TextureRect>("Art");
    art->set_texture(texture);
    art->set_ignore_texture_size(true);
    art->set_stretch_mode(StretchMode::KeepAspectCentered);
    art->set_custom_minimum_size({px, px});
    art->set_mouse_filter(MouseFilter::Ignore);
    art->set_modulate(tint);
    return art;
}

// Safe for a missing game only in that it returns early; from there on the parts below rely on a
// loaded state and dereference the session's game without a test.
void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    // The snapshot completes the saved soul weapons (earned blueprints among them) before reading.
    const Dict snapshot = game->soul_weapons_snapshot();
    // `souls` and `recipes` refer into `snapshot`, so it has to stay alive until the page is
    // built.
    const Dict &souls = json::rec(snapshot, "state");
    const Dict &recipes = json::rec(snapshot, "recipes");
    const std::vector<std::string> &order = game->part<SoulWeapons>().order();
    // A mark that is absent or not a string counts as no selection.
    const std::string selected = host.get_meta(SELECTED_MARK, Value("")).is_string()
                                     ? std::string(host.get_meta(SELECTED_MARK, Value("")).get_string())
                                     : std::string();
    const std::string picked = _pick(order, recipes, souls, selected);
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    box->set_meta("own_controls", Value(true));
    window_kit::page_sheet(host);
    box->add_theme_constant_override("separation", window_kit::LIST_GAP);
    help_sheet::button(
        host, *box, "soul_forge", [&host] { show(host); }, {}, "SoulForgeHelp");
    // The window and its help button are already in place here, so an empty forge still has both,
    // but no wallet, card or bottom bar.
    if (picked.empty()) {
        box->add_child(window_kit::_row_label(host, "No soul weapons can be forged yet."));
        return;
    }
    const Dict essences = game->essence_snapshot();
    forge_wallet(host, *box, json::rec(essences, "wallet"));
    auto body = std::make_unique<HBoxContainer>("SoulForgeBody");
    body->add_theme_constant_override("separation", 8);
    body->set_v_size_flags(EXPAND_FILL);
    // The column is added before the card because the box lays its children out in that order.
    forge_column(host, *body, order, recipes, souls, picked);
    forge_detail(host, *body, picked, json::rec(recipes, picked), souls);
    box->add_child(std::move(body));
    // The same reason is attached to the shut engraving button; here it can be read without a tap.
    if (!engraving::unlocked(*game)) {
        auto line =
            ui_kit::label(host, engraving_ui::locked_reason(*game), ui_kit::FONT_SMALL, ui_kit::MUTED);
        line->set_name("EngravingUnlock");
        line->set_horizontal_alignment(TextAlign::Right);
        box->add_child(std::move(line));
    }
    forge_bar(host, *game, essences);
}

// Opens the page on a given weapon by setting the mark a recipe tap would set. An id without a
// recipe falls through to the other choices of `_pick`, and with no scroll offset written the
// column moves to the picked button.
void _detail(ScreenHost &host, const std::string &id) {
    host.set_meta(SELECTED_MARK, Value(id));
    show(host);
}

void _help(ScreenHost &host) {
    help_sheet::open(host, "soul_forge", {}, [&host] { show(host); });
}

} // namespace soul_forge_ui

// The spirit window: the owned count, the three slot cards, the equip effect totals, the copy
// inventory line, the roster tiles with their quick equip plates and the bottom bar.

#include "screens/spirits/bound_lanterns_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "composition/scene_seed.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/spirits/bound_lanterns_parts.h"
#include "screens/spirits/spirit_evolution_ui.h"
#include "screens/spirits/spirit_summon_ui.h"
#include "shop/ad_summons.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"
#include "spirits/spirit_role_rules.h"
#include "spirits/spirit_stats.h"
#include "ui/ally_menu_kit.h"
#include "ui/button_states.h"
#include "ui/content_unlocks_ui.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace bound_lanterns_ui {

namespace wk = window_kit;

namespace {

// Amber rims a tile that can be claimed but is not owned yet; the warning colour marks an
// inventory count with no room left.
constexpr Color AMBER = Color::bytes(0xc9, 0x94, 0x47);
constexpr Color WARNING = Color::bytes(0xff, 0x7a, 0x6a);
constexpr float QUICK_SIDE = 40, BADGE_PX = 30, FOOT_ICON = 26;

// Slot cards.

// Opened, or its stage reached and the wallet holding its price.
bool affordable(const GameState &game, const BoundLanterns &runtime, const Dict &slot) {
    // An opened slot answers true whatever its price, so a caller that wants "can be bought now"
    // must also test that it is closed, as `slot_card` does.
    if (json::flag(slot, "unlocked"))
        return true;
    if (!json::flag(slot, "stage_reached"))
        return false;
    // The currency comes from the content, one for all slots, and the price from the slot itself.
    // Holding exactly the price is enough.
    const std::string currency = json::text(runtime.content(), "slot_unlock_currency", "hollow_jade");
    return json::num(json::rec(game.state(), "wallets"), currency) >= json::num(slot, "price");
}

// Decides from a new snapshot what the press means now, but hands the unlock the revision the card
// was drawn with, so the operation can notice a change in between.
void press_slot(ScreenHost &host, int64_t index, int64_t revision) {
    host.feedback().play_ui_cue("click");
    GameState *game = host.session().game();
    if (!game)
        return;
    BoundLanterns &runtime = game->part<BoundLanterns>();
    const Dict view = parts::snapshot(host);
    const List &slots = json::list(view, "slots");
    // The index is used as a position in the list, so the snapshot must list the slots in index
    // order. The negative test comes before the cast to an unsigned size.
    if (!json::flag(view, "ok") || index < 0 || size_t(index) >= slots.size())
        return;
    const Dict &slot = slots[size_t(index)].get_object();
    // An open slot only opens the picker. Nothing changes yet, so no revision is passed.
    if (json::flag(slot, "unlocked")) {
        _choose(host, index);
        return;
    }
    // Opened slots have left already, so a true answer here means that the stage is reached and
    // the price is held.
    if (affordable(*game, runtime, slot)) {
        _finish(host, runtime.unlock_slot(*game, index, revision));
        return;
    }
    host.feedback().play_ui_cue("error");
    // The stage is reported before the price: a slot that fails both names only the stage, since
    // more currency alone would not open it.
    if (!json::flag(slot, "stage_reached"))
        host.feedback()._toast_message(
            fill(ui_kit::tr_text(host, "Locked until Stage %d."), {json::whole(slot, "unlock_stage")}));
    else
        host.feedback()._toast_message(
            fill("Hollow Jade %s", {BigNumber::short_text(json::num(slot, "price"))}));
}

// Draws one of three faces: a held spirit with its art and level, an open empty slot with a ring
// and a plus, or a closed slot with a lock and its price or stage. The picture and the foot each
// choose their branch from `record` and `open`, so a new state has to be handled in both places.
std::unique_ptr<Button> slot_card(ScreenHost &host, const GameState &game, const BoundLanterns &runtime,
                                  const Dict &view, const Dict &slot) {
    const int64_t index = json::whole(slot, "index");
    const bool open = json::flag(slot, "unlocked");
    const bool can_buy = !open && affordable(game, runtime, slot);
    Dict record = json::rec(slot, "record");
    // A retired spirit is shown as if the slot were empty, and its uid is dropped with the record.
    // `_quick_equip` follows the same rule and may fill such a slot.
    if (runtime.is_retired(json::text(record, "id")))
        record = Dict{};
    const std::string uid = record.empty() ? std::string() : json::text(slot, "uid");

    auto card = std::make_unique<Button>(fill("SpiritSlot%d", {index}));
    card->set_custom_minimum_size({SLOT_W, SLOT_H});
    button_states::one_look(*card, ui_kit::edged(wk::ROW_BG, open ? wk::ROW_EDGE : wk::ROW_DONE_EDGE, 2, 10));
    const std::string caption = parts::slot_caption(index);
    card->accessible_name = caption;
    auto *column = card->make_child<VBoxContainer>("SlotColumn");
    column->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 8);
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", 4);
    // Slot 0 stands out in gold because its holder is the one that gets the partner factor.
    auto head = ui_kit::label(host, caption, ui_kit::FONT_BODY, index == 0 ? ui_kit::GOLD : ui_kit::MUTED);
    head->set_name("SlotCaption");
    head->set_horizontal_alignment(TextAlign::Center);
    column->add_child(std::move(head));

    auto *picture = column->make_child<Control>("SlotPicture");
    picture->set_custom_minimum_size({SLOT_ART, SLOT_ART});
    picture->set_h_size_flags(SizeFlags{Place::Center, false});
    picture->set_v_size_flags(EXPAND_FILL);
    picture->set_mouse_filter(MouseFilter::Ignore);
    // The ring marks a slot that is open or still holds a spirit. In a closed slot that holds one,
    // it is drawn at 40 % opacity.
    if (!record.empty() || open) {
        auto ring = wk::_art(wk::Icon(RING), SLOT_ART);
        ring->set_name("SlotRing");
        ring->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        if (!open)
            ring->set_modulate(Color{1, 1, 1, 0.4f});
        picture->add_child(std::move(ring));
    }
    if (!record.empty()) {
        // The art size matches the inset: 112 less 8 on each side is 96, which is SLOT_ART - 16.
        auto art = parts::spirit_art(host, record, SLOT_ART - 16, "SlotSpiritArt");
        art->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 8);
        picture->add_child(std::move(art));
    } else if (!open) {
        auto lock = wk::glyph(wk::Glyph::Lock, 56, ui_kit::MUTED);
        lock->set_name("SlotLock");
        lock->set_anchors_and_offsets_preset(LayoutPreset::Center);
        // Offsets count from the centre here, so 28 each way makes a 56 square, the size of the
        // glyph.
        lock->set_offsets(Sides(-28, -28, 28, 28));
        picture->add_child(std::move(lock));
    } else {
        auto plus = ui_kit::plain_label(host, "+", 64, ui_kit::BONE);
        plus->set_name("SlotPlus");
        plus->set_horizontal_alignment(TextAlign::Center);
        plus->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        picture->add_child(std::move(plus));
    }

    auto *foot = column->make_child<HBoxContainer>("SlotFoot");
    foot->set_h_size_flags(SizeFlags{Place::Center, false});
    foot->set_mouse_filter(MouseFilter::Ignore);
    // The minimum height keeps the foot's place in an open empty slot, which adds nothing to it,
    // so the cards of a row stay aligned.
    foot->set_custom_minimum_size({0, 30});
    // The order of these cases matters: a held spirit shows its level even in a closed slot. A
    // closed slot shows its price once the stage is reached, even when the wallet is short, and
    // its stage before that.
    if (!record.empty()) {
        const int64_t level = runtime.effective_level(game.state(), uid);
        foot->add_child(ui_kit::plain_label(host, fill(ui_kit::tr_text(host, "Lv.%d"), {level}),
                                            ui_kit::FONT_BODY, ui_kit::BONE))
            ->set_name("SlotLevel");
    } else if (!open && json::flag(slot, "stage_reached")) {
        foot->add_child(wk::_art(wk::Icon(JADE), 28));
        foot->add_child(ui_kit::plain_label(host, BigNumber::short_text(json::num(slot, "price")),
                                            ui_kit::FONT_BODY, ui_kit::GOLD))
            ->set_name("SlotPrice");
    } else if (!open) {
        foot
            ->add_child(ui_kit::plain_label(
                host, fill(ui_kit::tr_text(host, "Stage %d"), {json::whole(slot, "unlock_stage")}),
                ui_kit::FONT_BODY, ui_kit::MUTED))
            ->set_name("SlotStage");
    }
    // The dot means a purchase is possible right now; an opened slot never gets it because
    // `can_buy` excludes it.
    if (can_buy)
        ui_kit::red_dot(*card);

    ScreenHost *h = &host;
    const int64_t revision = json::whole(view, "revision");
    // Index and revision are captured by value, since the snapshot they come from ends with `show`
    // while the card lives on in the window.
    card->pressed.connect([h, index, revision] { press_slot(*h, index, revision); });
    return card;
}

// Roster tiles.

std::unique_ptr<Button> tile(ScreenHost &host, const GameState &game, const BoundLanterns &runtime,
                             const Dict &entry, const Dict &view) {
    const std::string id = json::text(entry, "id");
    const bool owned = json::flag(entry, "owned");
    const bool claimable = json::flag(entry, "claimable");
    // The tile stands for the main Spirit of the row, so art, form, level and quick equip follow
    // its base instance. Copies get cards of their own from `copy_cards`.
    const Dict record = main_record(runtime, entry, view);
    const std::string uid = main_uid(entry);
    const int64_t form = spirit_role_rules::evolution_of(record);
    // `slot_of` answers a negative number when no slot holds the uid.
    const bool slotted = parts::slot_of(view, uid) >= 0;

    auto button = std::make_unique<Button>("SpiritDetail_" + id);
    button->set_custom_minimum_size({TILE, TILE});
    // Ownership is tested first, so an owned spirit shows the rim of its form even if the row is
    // also claimable.
    const Color rim = owned ? grade_rim(form) : claimable ? AMBER : wk::ROW_DONE_EDGE;
    button_states::one_look(*button, ui_kit::edged(wk::TILE_FILL, rim, 3, 10));
    const std::string name = json::text(entry, "name");
    button->accessible_name = name;
    button->tooltip = name;

    auto art = parts::spirit_art(host, record, TILE - 40, "TileArt");
    art->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // On a 116 tile this leaves 116 - 20 - 20 = 76 across and 116 - 8 - 32 = 76 down, the TILE -
    // 40 the art was made for. A change to one of these numbers needs the other changed too.
    art->set_offsets(Sides(20, 8, -20, -32));
    // The dark tint turns the art into a silhouette; full alpha keeps its outline solid.
    if (!owned)
        art->set_modulate(Color{0.08f, 0.08f, 0.08f, 1});
    button->add_child(std::move(art));

    auto foot = std::make_unique<HBoxContainer>("TileFoot");
    foot->set_mouse_filter(MouseFilter::Ignore);
    foot->add_theme_constant_override("separation", 2);
    foot->set_anchors_and_offsets_preset(LayoutPreset::BottomWide);
    // Measured from the bottom edge, the foot runs from 86 to 114 on a 116 tile, just below the
    // art, which ends at 84.
    foot->set_offsets(Sides(4, -30, -4, -2));
    foot->set_alignment(BoxAlign::Center);
    if (owned) {
        if (slotted)
            foot->add_child(ui_kit::plain_label(host, "E", 18, ui_kit::GOLD))->set_name("TileEquipped");
        const CardStat stat = card_stat(runtime, entry, view);
        auto icon = parts::icon(host, stat.icon, FOOT_ICON);
        icon->set_name("TileRole");
        // The role icon is faded while the skill of this record is not open, so the tile shows the
        // role without presenting it as active.
        if (!spirit_role_rules::skill_open(record))
            icon->set_modulate(Color{1, 1, 1, 0.35f});
        foot->add_child(std::move(icon));
        foot
            ->add_child(ui_kit::plain_label(
                host, fill(ui_kit::tr_text(host, "Lv.%d"), {runtime.effective_level(game.state(), uid)}), 18,
                ui_kit::BONE))
            ->set_name("TileLevel");
    } else {
        // A claimable spirit that is not owned shows the lock and stage as well; only its amber
        // rim and red dot set it apart.
        foot->add_child(wk::glyph(wk::Glyph::Lock, 20, ui_kit::MUTED));
        foot->add_child(ui_kit::plain_label(host, fill("%d", {json::whole(entry, "unlock_stage")}), 18,
                                            ui_kit::MUTED))
            ->set_name("TileStage");
    }
    button->add_child(std::move(foot));

    parts::element_badge(*button, json::text(entry, "element"), BADGE_PX);

    ScreenHost *h = &host;
    if (owned) {
        // The plate is a button inside the tile's button and exists on owned spirits only. Its
        // sign reflects the moment of drawing; `_quick_equip` reads a new snapshot at the press
        // and decides there whether to equip or unequip.
        auto quick = widgets::small_button(
            host.kit(), slotted ? "-" : "+", [h, uid] { _quick_equip(*h, uid); }, slotted, QUICK_SIDE,
            QUICK_SIDE);
        quick->set_name("SpiritQuickEquip_" + id);
        quick->accessible_name = slotted ? "Unequip" : "Equip";
        quick->set_custom_minimum_size({QUICK_SIDE, QUICK_SIDE});
        auto placed = parts::corner(std::move(quick), LayoutPreset::TopRight, QUICK_SIDE, 2);
        button->add_child(std::move(placed));
    }
    if (claimable)
        ui_kit::red_dot(*button);
    // The detail is opened by spirit id, not by instance uid, so it also works for spirits not
    // owned yet.
    button->pressed.connect([h, id] {
        h->feedback().play_ui_cue("click");
        _pet_detail(*h, id);
    });
    return button;
}

void totals_strip(ScreenHost &host, const BoundLanterns &runtime, const GameState &game, VBoxContainer &box) {
    auto panel = ally_menu_kit::inset();
    panel->set_name("SpiritTotals");
    panel->tooltip = "Equip effect";
    auto *cells = panel->make_child<HBoxContainer>("SpiritTotalCells");
    cells->add_theme_constant_override("separation", 8);
    const spirit_stats::Totals totals = spirit_stats::totals(runtime, game.state());
    // These values are matched to STAT_ROWS by position, so both must keep the order attack,
    // health, gold, xp. A row added there needs a value here, or the loop reads past the end of
    // this array.
    const double values[] = {totals.attack, totals.health, totals.gold, totals.xp};
    for (size_t i = 0; i < STAT_ROWS.size(); ++i) {
        auto *cell = cells->make_child<HBoxContainer>("SpiritTotal_" + std::string(STAT_ROWS[i].key));
        cell->set_h_size_flags(EXPAND_FILL);
        cell->set_alignment(BoxAlign::Center);
        cell->tooltip = std::string(STAT_ROWS[i].caption);
        cell->add_child(parts::icon(host, STAT_ROWS[i].icon, 28));
        // A zero total stays in the strip, muted, so the four cells keep their places.
        auto value = ui_kit::plain_label(host, "+" + stat_pct(values[i]), ui_kit::FONT_BODY,
                                         values[i] > 0 ? ui_kit::GREEN : ui_kit::MUTED);
        value->set_name("SpiritTotalValue");
        cell->add_child(std::move(value));
    }
    box.add_child(std::move(panel));
}

void inventory_line(ScreenHost &host, const BoundLanterns &runtime, const GameState &game,
                    VBoxContainer &box) {
    // One saved record feeds the merge preview, the counts and the capacity, so the figures on
    // this line agree with each other.
    const Dict saved = runtime._saved(game.state());
    auto *line = box.make_child<HBoxContainer>("SpiritInventoryLine");
    line->set_alignment(BoxAlign::Center);
    line->add_theme_constant_override("separation", 10);
    // One full set is enough to enable the merge button and give it a dot; with none it is
    // disabled.
    const bool merges = json::whole(spirit_growth_rules::merge_all_preview(saved), "sets") > 0;
    ScreenHost *h = &host;
    auto merge = ally_menu_kit::pill(
        host, "MERGE ALL", merges, [h] { merge_all_window(*h); }, "SpiritMergeAllEntry", PILL_W);
    merge->set_disabled(!merges);
    if (merges)
        ui_kit::red_dot(*merge);
    line->add_child(std::move(merge));
    const int64_t used = spirit_growth_rules::used_slots(saved),
                  capacity = spirit_growth_rules::capacity(saved);
    // The warning colour starts at zero free slots and also covers a negative result, when more
    // copies are held than fit.
    auto count = ui_kit::plain_label(host, fill("%d/%d", {used, capacity}), ui_kit::FONT_BODY,
                                     spirit_growth_rules::free_slots(saved) <= 0 ? WARNING : ui_kit::BONE);
    count->set_name("SpiritInventoryCount");
    line->add_child(std::move(count));
    auto more = widgets::small_button(
        host.kit(), "+", [h] { expand_window(*h); }, false, PLUS_SIDE, PLUS_SIDE);
    more->set_name("SpiritInventoryExpand");
    more->tooltip = "Spirit inventory";
    more->accessible_name = "Spirit inventory";
    // Room can be bought only below the fixed maximum; at or above it the button stays visible but
    // disabled.
    more->set_disabled(capacity >= spirit_growth_rules::INVENTORY_MAX);
    line->add_child(std::move(more));
}

// The copy cards after the roster: by grade from the highest, each owned spirit's slotted copies of
// that grade, then its spares.
void copy_cards(ScreenHost &host, const GameState &game, const BoundLanterns &runtime, const Dict &view,
                GridContainer &grid) {
    // The spare counts come from the saved record, while the slotted copies are read from the
    // snapshot's slots and instances.
    const Dict saved = runtime._saved(game.state());
    const Dict &instances = json::rec(view, "instances");
    // Grade is the outer loop, so all spirits of a high grade come before any of a lower one. With
    // A holding a slotted grade 5 copy and two grade 1 spares, and B one grade 3 spare, the order
    // is A5, B3, A1, A1.
    for (int64_t grade = spirit_growth_rules::GRADES; grade >= 1; --grade)
        for (const Value &row : json::list(view, "roster")) {
            if (!row.is_object() || !json::flag(row.get_object(), "owned"))
                continue;
            const Dict &entry = row.get_object();
            const std::string id = json::text(entry, "id");
            for (const Value &slot : json::list(view, "slots")) {
                const std::string uid = slot.is_object() ? json::text(slot.get_object(), "uid") : "";
                const Value *record = uid.empty() ? nullptr : instances.if_contains(uid);
                // The tests run left to right: the pointer, then the object check, and only then
                // the reads from it. Id and grade must both match, so a slotted copy appears once,
                // under its own spirit and grade.
                if (record && record->is_object() && json::text(record->get_object(), "id") == id &&
                    spirit_growth_rules::copy_grade_of(record->get_object()) == grade)
                    grid.add_child(_copy_card(host, runtime, game, entry, grade, 0, uid));
            }
            const int64_t spares = spirit_growth_rules::copy_count(saved, id, grade);
            // Spares are stored as a count without uids, so `k` is what tells their cards apart:
            // three spares give k = 0, 1 and 2. A slotted copy passes its uid instead and leaves
            // `k` at 0.
            for (int64_t k = 0; k < spares; ++k)
                grid.add_child(_copy_card(host, runtime, game, entry, grade, k));
        }
}

} // namespace

// Builds the window from top to bottom out of one snapshot, so the order of the calls below is the
// order on screen. Other views come back here after a change through `_finish`, and the help page
// returns here as well.
void show(ScreenHost &host) {
    GameState *game = host.session().game();
    // The gate check runs last, so it is reached only with a loaded, non-empty game.
    if (!game || game->state().empty() || !content_unlocks_ui::check(host, "spirits"))
        return;
    const BoundLanterns &runtime = game->part<BoundLanterns>();
    const Dict view = parts::snapshot(host);
    VBoxContainer *box = wk::window(host, "SPIRITS", WINDOW_NAME);
    if (!box)
        return;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    // When the snapshot is not ok, the window still opens but holds only the message. Everything
    // below relies on a good snapshot.
    if (!json::flag(view, "ok")) {
        auto message = ui_kit::label(host, json::text(view, "message"), 26, ui_kit::MUTED);
        message->set_name("SpiritUnavailable");
        box->add_child(std::move(message));
        return;
    }
    // This can be null, in which case the two bottom buttons get a row of their own at the end of
    // the box.
    HBoxContainer *actions = wk::page_sheet(host);
    ally_menu_kit::page_body(*box);
    ScreenHost *h = &host;
    _help(host, *box, "spirits", _rule_args(runtime), [h] { show(*h); });

    auto *caption = box->make_child<HBoxContainer>("SpiritSlotsCaption");
    caption->add_theme_constant_override("separation", 12);
    auto lead = ui_kit::label(host, "Accompanying Spirit", ui_kit::FONT_BODY, ui_kit::MUTED);
    lead->set_h_size_flags(EXPAND_FILL);
    caption->add_child(std::move(lead));
    const List &roster = json::list(view, "roster");
    // Counts the owned rows for the left figure; the right one is the size of the whole roster, so
    // 3 owned of 12 reads "3/12".
    const int64_t owned = std::count_if(roster.begin(), roster.end(), [](const Value &row) {
        return row.is_object() && json::flag(row.get_object(), "owned");
    });
    caption
        ->add_child(ui_kit::plain_label(host, fill("%d/%d", {owned, int64_t(roster.size())}),
                                        ui_kit::FONT_BODY, ui_kit::BONE))
        ->set_name("SpiritOwnedCount");
    caption->add_child(ally_menu_kit::pill(
        host, "LEVEL SYNC", false, [h] { _level_sync(*h); }, "SpiritLevelSyncEntry", PILL_W));

    GridContainer *slots = parts::grid(host, *box, "SpiritSlots", 3, SLOT_W);
    for (const Value &slot : json::list(view, "slots"))
        if (slot.is_object())
            slots->add_child(slot_card(host, *game, runtime, view, slot.get_object()));

    totals_strip(host, runtime, *game, *box);
    inventory_line(host, runtime, *game, *box);

    GridContainer *grid = parts::grid(host, *box, "SpiritMainGrid", GRID_COLUMNS, TILE);
    for (const Value &entry : roster)
        if (entry.is_object())
            grid->add_child(tile(host, *game, runtime, entry.get_object(), view));
    // The copies go into the same grid as the tiles, so they continue straight after the last
    // spirit instead of starting a new block.
    copy_cards(host, *game, runtime, view, *grid);

    auto evolution = widgets::small_button(
        host.kit(), "SPIRIT EVOLUTION", [h] { spirit_evolution_ui::show(*h); }, false, 230, 80);
    evolution->set_name("SpiritEvolutionEntry");
    auto summon = widgets::small_button(
        host.kit(), "SUMMON SPIRIT", [h] { spirit_summon_ui::show(*h); }, true, 230, 80);
    summon->set_name("SpiritSummonEntry");
    // The dot on the summon button shows while ad summons of the "spirit" family are left.
    if (ad_summons::family_left(*game, "spirit") > 0)
        ui_kit::red_dot(*summon);
    // Both buttons are built before their place is known, and exactly one branch takes ownership
    // of them.
    if (actions) {
        actions->add_child(std::move(evolution));
        actions->add_child(std::move(summon));
    } else {
        auto *row = box->make_child<HBoxContainer>("SpiritBottomBar");
        row->add_child(std::move(evolution));
        row->add_child(std::move(summon));
    }
}

// Tries four cases in a fixed order, and the first that fits ends the call: take the instance out,
// replace another instance of the same spirit, fill an empty slot, or let the player choose.
void _quick_equip(ScreenHost &host, const std::string &uid) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict view = parts::snapshot(host);
    if (!json::flag(view, "ok"))
        return;
    BoundLanterns &runtime = game->part<BoundLanterns>();
    const int64_t revision = json::whole(view, "revision");
    const List &slots = json::list(view, "slots");
    // Equipping an empty uid clears the slot. This comes first, so pressing the plate of a slotted
    // spirit takes it out instead of equipping it again.
    if (const int64_t here = parts::slot_of(view, uid); here >= 0) {
        _finish(host, runtime.equip_slot(*game, "", here, revision));
        return;
    }
    const Value *found = json::rec(view, "instances").if_contains(uid);
    // A uid without an instance in the snapshot is taken as the spirit id itself.
    const std::string id = found && found->is_object() ? json::text(found->get_object(), "id") : uid;
    // This pass must come before the search for an empty slot. With A in slot 0, B in slot 1 and
    // slot 2 empty, equipping another copy of A replaces slot 0; searching for room first would
    // put A in two slots.
    for (const Value &slot : slots) {
        const Dict &s = slot.get_object();
        if (!json::text(s, "uid").empty() && json::text(json::rec(s, "record"), "id") == id) {
            _finish(host, runtime.equip_slot(*game, uid, json::whole(s, "index"), revision));
            return;
        }
    }
    for (const Value &slot : slots) {
        const Dict &s = slot.get_object();
        // A slot held by a retired spirit counts as empty, matching what `slot_card` draws. Closed
        // slots are passed over even though they are empty.
        const bool empty =
            json::text(s, "uid").empty() || runtime.is_retired(json::text(json::rec(s, "record"), "id"));
        if (json::flag(s, "unlocked") && empty) {
            _finish(host, runtime.equip_slot(*game, uid, json::whole(s, "index"), revision));
            return;
        }
    }
    // Every open slot holds a different spirit, so nothing is equipped here and the player picks
    // which one gives way.
    _choose_active(host, uid);
}

std::string sample_id(const GameState &game) {
    // An empty catalogue, or a first entry that is no object, gives an empty id, and `sample` then
    // leaves the game untouched.
    const List &catalog = json::list(game.part<BoundLanterns>().content(), "catalog");
    return catalog.empty() || !catalog.front().is_object() ? std::string()
                                                           : json::text(catalog.front().get_object(), "id");
}

std::string sample(GameState &game, bool copies) {
    const BoundLanterns &runtime = game.part<BoundLanterns>();
    const std::string id = sample_id(game);
    if (id.empty())
        return "";
    Dict instances;
    // The instance is stored under the spirit id itself, so the same string serves as id and uid
    // in `owned` and `slots` below.
    instances[id] = runtime._record(id);
    // A minimal record: one owned spirit in slot 0, the other two slots empty, no cooldowns
    // running.
    Dict record{{"version", 2},
                {"revision", 0},
                {"owned", List{id}},
                {"instances", std::move(instances)},
                {"slots", List{id, "", ""}},
                {"cooldowns", Dict{}},
                {"equipped", ""},
                {"cooldown_remaining", 0.0}};
    if (copies) {
        // The record is placed in a copy of the state, so that `_saved` can read it without the
        // game changing. The copies are added to what `_saved` returns, and the game receives the
        // result only at the end.
        Dict probe = game.state().view();
        probe[std::string(BoundLanterns::NAMESPACE)] = record;
        record = runtime._saved(probe);
        // Five counts, one for each grade. Four copies make a merge, so the 5 and the 4 each hold
        // one full set, which gives the merge controls something to show.
        record["copies"] = Dict{{id, List{5, 4, 0, 0, 1}}};
    }
    // Only the spirits' own namespace is handed over for seeding.
    scene_seed::apply(game, Dict{{std::string(BoundLanterns::NAMESPACE), std::move(record)}});
    return id;
}

} // namespace bound_lanterns_ui

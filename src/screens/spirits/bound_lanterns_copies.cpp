// Spare copies: their cards in the spirit window, equipping one, a copy's window with its merge,
// merging every full set at once, and buying inventory room.

#include "base/ascii_case.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/spirits/bound_lanterns_parts.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"
#include "ui/button_states.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace bound_lanterns_ui {

namespace wk = window_kit;

namespace {

// Draws the spare-copy windows and turns their taps into game calls. Each window starts from a
// snapshot and returns without opening when there is no game or the snapshot is not ok. Button
// callbacks outlive the function that built them, so they hold the host pointer and plain values
// and fetch the game again on a press. Changes go to the game with a revision number, and its
// answer decides between the error cue and a redraw. Counts and prices are fixed while a window is
// built, so a successful merge or purchase reopens a window to show new ones.
constexpr float COPY_TILE = 160, SIDE_TILE = 84, SIDE_W = 250, BAG_TILE = 180, QUICK = 40;
constexpr Color FULL_TINT = Color::bytes(0xff, 0x7a, 0x6a);

std::unique_ptr<PanelContainer> copy_tile(ScreenHost &host, const Dict &record, float side, Color rim,
                                          const std::string &name) {
    // The art child is named after the tile, so SpiritCopyTile holds SpiritCopyTileArt.
    auto tile = std::make_unique<PanelContainer>(name);
    tile->set_mouse_filter(MouseFilter::Ignore);
    tile->set_h_size_flags(SizeFlags{Place::Center, false});
    tile->add_theme_stylebox_override("panel", ui_kit::edged(wk::TILE_FILL, rim, 3, 8));
    tile->add_child(parts::spirit_art(host, record, side, name + "Art"));
    return tile;
}

// The spirits' revision at this moment, not the one a window was built on.
int64_t revision_now(const GameState &game) {
    return json::whole(game.part<BoundLanterns>()._saved(game.state()), "revision");
}

// Back to the spirit window after a refusal or a merge of every set.
void back_with_toast(ScreenHost &host, const std::string &message) {
    // The window is shown first and the toast sent after it; an empty message sends none.
    show(host);
    if (!message.empty())
        host.feedback()._toast_message(message);
}

// One half of a merge line: the tile in the grade's colour, the tier name and a count. The caller
// draws it twice, for the copies used up and for the copies gained one grade higher.
std::unique_ptr<Control> merge_side(ScreenHost &host, const BoundLanterns &runtime, const std::string &id,
                                    int64_t grade, int64_t count) {
    auto side = std::make_unique<VBoxContainer>(fill("SpiritMergeSide%d", {grade}));
    side->set_custom_minimum_size({SIDE_W, 0});
    // Like the tile inside it, the column takes no mouse input; it is only a picture of the merge.
    side->set_mouse_filter(MouseFilter::Ignore);
    side->add_child(
        copy_tile(host, preview_record(runtime, id, grade), SIDE_TILE, inv_color(grade), "MergeSideTile"));
    auto name = ui_kit::plain_label(host, ui_kit::tr_text(host, inv_tier(grade)), ui_kit::FONT_BODY,
                                    inv_color(grade));
    name->set_horizontal_alignment(TextAlign::Center);
    side->add_child(std::move(name));
    auto amount = ui_kit::plain_label(host, fill("×%d", {count}), ui_kit::FONT_BODY, ui_kit::BONE);
    amount->set_name("MergeSideCount");
    amount->set_horizontal_alignment(TextAlign::Center);
    side->add_child(std::move(amount));
    return side;
}

} // namespace

// An empty `equipped` means a spare copy; otherwise it is the uid of the spirit in a slot. That
// one argument decides the node name, the "E" mark, the level source and what the corner button
// does.
std::unique_ptr<Button> _copy_card(ScreenHost &host, const BoundLanterns &runtime, const GameState &game,
                                   const Dict &entry, int64_t grade, int64_t k, const std::string &equipped) {
    const std::string id = json::text(entry, "id");
    // `k` keeps the node names of several spares of the same spirit and grade apart; the equipped
    // card's name goes without it.
    const std::string name = equipped.empty() ? fill("SpiritCopy_%s_%d_%d", {id, grade, k})
                                              : fill("SpiritCopyEquipped_%s_%d", {id, grade});
    auto card = std::make_unique<Button>(name);
    card->set_custom_minimum_size({TILE, TILE});
    button_states::one_look(*card, ui_kit::edged(wk::TILE_FILL, inv_color(grade), 3, 10));
    const std::string label = json::text(entry, "name") + " · " + ui_kit::tr_text(host, inv_tier(grade));
    card->accessible_name = label;
    card->tooltip = label;
    auto art = parts::spirit_art(host, preview_record(runtime, id, grade), TILE - 40, "CopyArt");
    art->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // Insets of 20 on the left and right match the art's side of TILE - 40, and the 32 at the
    // bottom keeps the art clear of the foot, which starts 30 above the card's edge.
    art->set_offsets(Sides(20, 8, -20, -32));
    card->add_child(std::move(art));
    auto foot = std::make_unique<HBoxContainer>("CopyFoot");
    // The foot lies over the card, so it lets the mouse through and a tap on the level still opens
    // the copy's window.
    foot->set_mouse_filter(MouseFilter::Ignore);
    foot->set_anchors_and_offsets_preset(LayoutPreset::BottomWide);
    foot->set_offsets(Sides(4, -30, -4, -2));
    foot->set_alignment(BoxAlign::Center);
    if (!equipped.empty())
        foot->add_child(ui_kit::plain_label(host, "E", 18, ui_kit::GOLD))->set_name("CopyEquipped");
    // A spare is shown at level 1; an equipped spirit shows its effective level, looked up by uid.
    const int64_t level = equipped.empty() ? 1 : runtime.effective_level(game.state(), equipped);
    foot->add_child(
            ui_kit::plain_label(host, fill(ui_kit::tr_text(host, "Lv.%d"), {level}), 18, ui_kit::BONE))
        ->set_name("CopyLevel");
    card->add_child(std::move(foot));
    parts::element_badge(*card, json::text(entry, "element"), 30);
    ScreenHost *h = &host;
    // The corner button acts at once, without opening the copy's window: "+" equips this spare by
    // id and grade, "-" hands the equipped uid to _quick_equip.
    auto quick = widgets::small_button(
        host.kit(), equipped.empty() ? "+" : "-",
        [h, id, grade, equipped] {
            if (equipped.empty())
                _quick_copy(*h, id, grade);
            else
                _quick_equip(*h, equipped);
        },
        !equipped.empty(), QUICK, QUICK);
    quick->set_name(fill("SpiritCopyQuick_%s_%d", {id, grade}));
    quick->accessible_name = equipped.empty() ? "Equip" : "Unequip";
    quick->set_custom_minimum_size({QUICK, QUICK});
    card->add_child(parts::corner(std::move(quick), LayoutPreset::TopRight, QUICK, 2));
    // A press on the rest of the card opens the window for this id and grade, for a spare and an
    // equipped card alike.
    card->pressed.connect([h, id, grade] {
        h->feedback().play_ui_cue("click");
        copy_detail(*h, id, grade);
    });
    return card;
}

// Picks the slot in three steps: the one already holding this spirit, then the first unlocked free
// one, then the player's own choice. Each way ends in equip_spirit_copy, with its result passed to
// _finish.
void _quick_copy(ScreenHost &host, const std::string &id, int64_t grade) {
    GameState *game = host.session().game();
    const Dict view = parts::snapshot(host);
    if (!game || !json::flag(view, "ok"))
        return;
    // Taken from the same snapshot as the slots below, so the equip call names the state on which
    // the slot was chosen.
    const int64_t revision = json::whole(view, "revision");
    const BoundLanterns &runtime = game->part<BoundLanterns>();
    int64_t target = -1;
    // The same spirit in a slot wins at any grade, even over a free slot. With slot 0 free and
    // slot 2 holding this id, the target is 2.
    for (const Value &slot : json::list(view, "slots")) {
        const Dict &s = slot.get_object();
        if (!json::text(s, "uid").empty() && json::text(json::rec(s, "record"), "id") == id) {
            target = json::whole(s, "index");
            break;
        }
    }
    for (const Value &slot : json::list(view, "slots")) {
        const Dict &s = slot.get_object();
        // A slot whose spirit is retired counts as free, so it can be filled without asking.
        const bool empty =
            json::text(s, "uid").empty() || runtime.is_retired(json::text(json::rec(s, "record"), "id"));
        // The `target < 0` test keeps the first match and turns this loop into a no-op when the
        // loop above has found the spirit.
        if (target < 0 && json::flag(s, "unlocked") && empty)
            target = json::whole(s, "index");
    }
    if (target >= 0) {
        _finish(host, game->equip_spirit_copy(id, grade, target, revision));
        return;
    }
    ScreenHost *h = &host;
    // No slot fits, so the player picks one. The choice comes later, so its callback fetches the
    // game again and uses the revision handed to it, not the one read above.
    parts::slot_choice(
        host, "AssignSpiritSlot", "",
        [h, id, grade](int64_t index, int64_t rev) {
            if (GameState *g = h->session().game())
                _finish(*h, g->equip_spirit_copy(id, grade, index, rev));
        },
        [h] { show(*h); });
}

// Shows how many copies of one spirit and grade are held and merges one set per press. It calls
// itself after a merge, so the count and the button follow the new total.
void copy_detail(ScreenHost &host, const std::string &id, int64_t grade) {
    GameState *game = host.session().game();
    const Dict view = parts::snapshot(host);
    if (!game || !json::flag(view, "ok"))
        return;
    const Dict *entry = parts::roster_row(view, id);
    if (!entry)
        return;
    const BoundLanterns &runtime = game->part<BoundLanterns>();
    VBoxContainer *box = parts::view_window(host, ascii_case::upper(json::text(*entry, "name")), COPY_NAME);
    if (!box)
        return;
    ScreenHost *h = &host;
    auto tier = ui_kit::label(host, std::string(inv_tier(grade)), ui_kit::FONT_BODY, inv_color(grade));
    tier->set_name("SpiritCopyTier");
    box->add_child(std::move(tier));
    box->add_child(
        copy_tile(host, preview_record(runtime, id, grade), COPY_TILE, inv_color(grade), "SpiritCopyTile"));
    const Dict saved = runtime._saved(game->state());
    const int64_t n = spirit_growth_rules::copy_count(saved, id, grade);
    const int64_t ratio = spirit_growth_rules::COPY_RATIO;
    // The count may pass the ratio: with a ratio of 4, nine copies read "9 / 4" in green and three
    // read "3 / 4" in the muted colour.
    auto count = ui_kit::plain_label(host, _glue(fill(ui_kit::tr_text(host, "Copies · %d / %d"), {n, ratio})),
                                     ui_kit::FONT_BODY, n >= ratio ? ui_kit::GREEN : ui_kit::MUTED);
    count->set_name("SpiritCopyCount");
    count->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(count));
    // GRADES is the highest grade. There is no grade + 1 to name or merge into there, so the line
    // and the button are left out.
    if (grade < spirit_growth_rules::GRADES) {
        auto line = ui_kit::plain_label(host,
                                        fill("%s → %s", {ui_kit::tr_text(host, inv_tier(grade)),
                                                         ui_kit::tr_text(host, inv_tier(grade + 1))}),
                                        ui_kit::FONT_BODY, inv_color(grade + 1));
        line->set_name("SpiritMergeLine");
        line->set_horizontal_alignment(TextAlign::Center);
        box->add_child(std::move(line));
        auto *row = box->make_child<HBoxContainer>("SpiritMergeRow");
        row->set_alignment(BoxAlign::Center);
        Button *merge = _act(
            host, *row, "MERGE", "SpiritMerge",
            [h, id, grade] {
                GameState *g = h->session().game();
                if (!g)
                    return;
                // The revision is read at the press, so a change made while the window stood open
                // does not leave an old number in the call.
                const Dict result = g->merge_spirit_copies(id, grade, revision_now(*g));
                // A refusal leaves the window as it is, with the game's message as a toast.
                if (!json::flag(result, "ok")) {
                    h->feedback().play_ui_cue("error");
                    h->feedback()._toast_message(json::text(result, "message"));
                    return;
                }
                h->feedback().play_ui_cue("upgrade");
                copy_detail(*h, id, grade);
            },
            n >= ratio, ACT_W);
        // The same test lights the button and unlocks it; `n` is the count at build time.
        merge->set_disabled(n < ratio);
    }
    wk::help_note(host, *box, COPY_NOTE);
}

// Lists what a merge of every full set would do, one line per grade. Nothing changes until MERGE
// is pressed, and the game then works on its state at that moment, not on this preview.
void merge_all_window(ScreenHost &host) {
    GameState *game = host.session().game();
    const Dict view = parts::snapshot(host);
    if (!game || !json::flag(view, "ok"))
        return;
    const BoundLanterns &runtime = game->part<BoundLanterns>();
    const Dict saved = runtime._saved(game->state());
    const Dict preview = spirit_growth_rules::merge_all_preview(saved);
    VBoxContainer *box = parts::view_window(host, "MERGE ALL", MERGE_ALL_NAME);
    if (!box)
        return;
    ScreenHost *h = &host;
    const Dict &copies = json::rec(saved, "copies");
    for (const Value &row : json::list(preview, "rows")) {
        // A row is a pair of grade and number of sets; anything shorter is skipped, since both
        // places are read next.
        if (!row.is_array() || row.get_array().size() < 2)
            continue;
        const int64_t grade = json::whole(row.get_array()[0], 0), sets = json::whole(row.get_array()[1], 0);
        // The spirit with the most sets at that grade, the first of equals.
        std::string face;
        int64_t most = 0;
        for (const auto &spirit : copies) {
            // Whole division counts full sets only: at a ratio of 4, eleven copies are 2 sets and
            // three are 0. A spirit with 0 sets never becomes the face.
            const int64_t held =
                spirit_growth_rules::copy_count(saved, spirit.key(), grade) / spirit_growth_rules::COPY_RATIO;
            if (held > most) {
                most = held;
                face = std::string(spirit.key());
            }
        }
        auto *line = box->make_child<HBoxContainer>(fill("SpiritMergeRow_%d", {grade}));
        line->set_alignment(BoxAlign::Center);
        line->add_theme_constant_override("separation", 8);
        // Copies in, copies out: 3 sets at a ratio of 4 draw ×12 on the left and ×3 one grade
        // higher on the right. The number is the preview's for the whole row, while the picture is
        // just the one spirit chosen above.
        line->add_child(merge_side(host, runtime, face, grade, sets * spirit_growth_rules::COPY_RATIO));
        line->add_child(ui_kit::plain_label(host, "→", 32, ui_kit::GOLD));
        line->add_child(merge_side(host, runtime, face, grade + 1, sets));
    }
    auto note =
        ui_kit::label(host,
                      fill(ui_kit::tr_text(host, "Merge %d sets of four? New copies merge on the next tap."),
                           {json::whole(preview, "sets")}),
                      ui_kit::FONT_BODY, ui_kit::BONE);
    note->set_name("SpiritMergeAllNote");
    box->add_child(std::move(note));
    auto *row = box->make_child<HBoxContainer>("SpiritMergeAllRow");
    row->set_alignment(BoxAlign::Center);
    _act(
        host, *row, "MERGE", "SpiritMergeAllOk",
        [h] {
            GameState *g = h->session().game();
            if (!g)
                return;
            // Both outcomes leave this window for the spirit window, unlike the single merge. The
            // number of sets in the success toast comes from the result, not from the preview.
            const Dict result = g->merge_all_spirit_copies(revision_now(*g));
            if (!json::flag(result, "ok")) {
                h->feedback().play_ui_cue("error");
                back_with_toast(*h, json::text(result, "message"));
                return;
            }
            h->feedback().play_ui_cue("upgrade");
            back_with_toast(*h, fill(ui_kit::tr_text(*h, "%d sets merged"), {json::whole(result, "sets")}));
        },
        true, ACT_W);
}

// Shows used places against capacity with one buy button per currency, and opens itself again
// after a purchase so that places and prices are read anew.
void expand_window(ScreenHost &host) {
    GameState *game = host.session().game();
    const Dict view = parts::snapshot(host);
    if (!game || !json::flag(view, "ok"))
        return;
    const BoundLanterns &runtime = game->part<BoundLanterns>();
    VBoxContainer *box = parts::view_window(host, "SPIRIT INVENTORY", INVENTORY_NAME);
    if (!box)
        return;
    ScreenHost *h = &host;
    const Dict saved = runtime._saved(game->state());
    const int64_t used = spirit_growth_rules::used_slots(saved),
                  capacity = spirit_growth_rules::capacity(saved);
    auto lead = std::make_unique<VBoxContainer>("SpiritInventoryLead");
    lead->set_h_size_flags(SizeFlags{Place::Center, false});
    auto bag = wk::_art(wk::Icon(EFFECT_ICON), BAG_TILE);
    bag->set_name("SpiritInventoryBag");
    bag->set_h_size_flags(SizeFlags{Place::Center, false});
    lead->add_child(std::move(bag));
    // The count turns red once no place is free; the test is `<= 0`, so a negative number would
    // count as full too.
    auto count = ui_kit::plain_label(host, fill("%d / %d", {used, capacity}), 28,
                                     spirit_growth_rules::free_slots(saved) <= 0 ? FULL_TINT : ui_kit::BONE);
    count->set_name("SpiritInventoryPlaces");
    count->set_horizontal_alignment(TextAlign::Center);
    lead->add_child(std::move(count));
    box->add_child(std::move(lead));
    auto *row = box->make_child<HBoxContainer>("SpiritInventoryBuy");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 12);
    const Dict &wallets = json::rec(game->state(), "wallets");
    for (std::string_view currency : INV_CURRENCIES) {
        const int64_t price = spirit_growth_rules::expand_price(saved, currency);
        // Ready needs both a wallet that covers the price and room below INVENTORY_MAX. At the
        // maximum the buttons show as pending however much the player holds.
        const bool ready =
            json::num(wallets, currency) >= double(price) && capacity < spirit_growth_rules::INVENTORY_MAX;
        // An owned copy of the currency's name, for the button's name and for the callback that
        // runs later.
        const std::string key(currency);
        wk::ActionSpec spec{
            ready ? "claim" : "pending",
            "SpiritInventoryExpand_" + key,
            "",
            wk::Reward{wk::Icon(currency == "diamond" ? DIAMOND_ICON : JADE),
                       fill("+%d · %s", {spirit_growth_rules::INVENTORY_STEP, wk::fmt_num(double(price))})},
            190,
            80,
            [h, key] {
                GameState *g = h->session().game();
                if (!g)
                    return;
                // The game gets the currency, not the price shown, and answers for itself whether
                // the purchase goes through.
                const Dict result = g->expand_spirit_inventory(key, revision_now(*g));
                if (!json::flag(result, "ok")) {
                    h->feedback().play_ui_cue("error");
                    h->feedback()._toast_message(json::text(result, "message"));
                    return;
                }
                h->feedback().play_ui_cue("upgrade");
                // The purchase was paid from a wallet, so the HUD is refreshed before this window
                // is rebuilt.
                h->session()._update_hud();
                expand_window(*h);
            }};
        row->add_child(wk::action_button(host, spec));
    }
    wk::help_note(host, *box, COPY_NOTE);
}

} // namespace bound_lanterns_ui

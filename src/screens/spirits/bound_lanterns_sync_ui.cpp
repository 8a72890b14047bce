// Level Sync: the sync slots with their purchase, the picker that places a main Spirit into one, and
// the reset of the lowest Higher Spirit.

#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/spirits/bound_lanterns_parts.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "spirits/bound_lanterns.h"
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

// Toasts the answer and opens the sync window again from the state after it.
void sync_answer(ScreenHost &host, const Dict &result) {
    // The window is rebuilt before the toast goes up, and this happens for a refused operation
    // too, so buttons that carried an old revision are replaced by ones built from a new snapshot.
    // An answer without a message rebuilds the window silently.
    _level_sync(host);
    const std::string message = json::text(result, "message");
    if (!message.empty())
        host.feedback()._toast_message(message);
}

// A sync card: a picker card with the slot's number in its corner; an empty record's art is taken
// out for what the caller puts in its place. `spoken` is its accessible name.
std::unique_ptr<Button> sync_card(ScreenHost &host, const Dict &record, const std::string &caption,
                                  const std::string &name, const std::string &corner,
                                  std::function<void()> call, bool disabled, const std::string &spoken) {
    auto card = parts::pick_card(host, record, caption, std::move(call), name, disabled, spoken);
    // With the art gone, the column has room for the lock of a closed slot or the enlarged "+" of
    // an open empty one. Picker cards pass a filled record and keep their art.
    if (record.empty())
        if (Node *art = card->find("PickArt"))
            if (Node *parent = art->parent())
                parent->remove_child(art);
    // The picker passes an empty corner, so its cards carry no number.
    if (!corner.empty()) {
        auto number = ui_kit::plain_label(host, corner, 18, ui_kit::MUTED);
        number->set_name("SyncNumber");
        // The preset goes first because it sets offsets as well as anchors. The explicit box then
        // spans (8, 4) to (48, 28), 40 wide and 24 high.
        number->set_anchors_and_offsets_preset(LayoutPreset::TopLeft);
        number->set_offsets(Sides(8, 4, 48, 28));
        card->add_child(std::move(number));
    }
    return card;
}

// An instance record is matched to its roster row by id, because the name is read from that row. A
// record without a row gives an empty string.
std::string spoken_name(const Dict &view, const Dict &record) {
    const Dict *row = parts::roster_row(view, json::text(record, "id"));
    return row ? json::text(*row, "name") : std::string();
}

// Returns a reference, so the card must contain a VBoxContainer named "PickColumn", and the result
// is good only while the card lives.
VBoxContainer &column_of(Button &card) {
    return *dynamic_cast<VBoxContainer *>(card.find("PickColumn"));
}

} // namespace

// Draws the whole window from one snapshot. Purchases and the reset end in `sync_answer`, which
// calls this again, and the picker's way back leads here too.
void _level_sync(ScreenHost &host) {
    GameState *game = host.session().game();
    // `sync` and `instances` below are references read out of this local snapshot, so no handler
    // may capture them; the handlers take the index and revision by value instead.
    const Dict view = parts::snapshot(host);
    if (!game || !json::flag(view, "ok"))
        return;
    VBoxContainer *box = parts::view_window(host, "LEVEL SYNC", SYNC_NAME);
    if (!box)
        return;
    BoundLanterns &runtime = game->part<BoundLanterns>();
    ScreenHost *h = &host;
    _help(host, *box, "spirit_sync", Dict{}, [h] { _level_sync(*h); });
    const Dict &sync = json::rec(view, "sync");
    auto header =
        ui_kit::label(host, fill(ui_kit::tr_text(host, "Sync Lv. %d"), {json::whole(sync, "source_level")}),
                      26, ui_kit::GOLD);
    header->set_name("SpiritSyncHeader");
    box->add_child(std::move(header));
    // The revision of the drawn state goes with each unlock and with the reset, so the operation
    // can tell which state the player was looking at.
    const int64_t revision = json::whole(view, "revision");
    const Dict &state = game->state();
    const std::string currency = json::text(sync, "currency", "hollow_jade");
    const double held = json::num(json::rec(state, "wallets"), currency);
    const Dict &instances = json::rec(view, "instances");
    GridContainer *grid = parts::grid(host, *box, "SpiritSyncGrid", PICK_COLUMNS, CARD_W);
    for (const Value &row : json::list(sync, "slots")) {
        if (!row.is_object())
            continue;
        const Dict &slot = row.get_object();
        // Names, numbers and operations use the slot's own index field, not the loop position.
        // Index 0 is shown as 1.
        const int64_t index = json::whole(slot, "index");
        const std::string uid = json::text(slot, "uid");
        const std::string name = fill("SpiritSyncSlot%d", {index});
        const std::string corner = fill("%d", {index + 1});
        if (!json::flag(slot, "unlocked")) {
            const double price = json::num(slot, "price");
            // Both conditions are needed, and an exact amount is enough: a price of 300 with 300
            // held enables the card, with 299 it stays disabled.
            const bool can = json::flag(slot, "stage_reached") && held >= price;
            auto card = sync_card(
                host, Dict{}, fill("%d", {json::whole(slot, "stage")}), name, corner,
                [h, index, revision] {
                    // The game is fetched again at the press instead of capturing `game`, and
                    // without a game the press does nothing.
                    if (GameState *g = h->session().game())
                        sync_answer(*h, g->part<BoundLanterns>().unlock_sync_slot(*g, index, revision));
                },
                !can, fill("SYNC %d", {index + 1}));
            VBoxContainer &column = column_of(*card);
            auto lock = wk::glyph(wk::Glyph::Lock, 56, ui_kit::MUTED);
            lock->set_name("SyncLock");
            lock->set_h_size_flags(SizeFlags{Place::Center, false});
            column.add_child(std::move(lock));
            // add_child appends at the end, so the lock is moved to the top afterwards. Ownership
            // has already passed to the column, which is why the lock is found again by its name.
            column.move_child(column.find_child("SyncLock"), 0);
            auto *cost = column.make_child<HBoxContainer>("SyncPrice");
            cost->set_alignment(BoxAlign::Center);
            // The price row ignores the mouse so that a press on it reaches the card.
            cost->set_mouse_filter(MouseFilter::Ignore);
            cost->add_child(wk::_art(wk::Icon(JADE), 26));
            cost->add_child(
                    ui_kit::plain_label(host, BigNumber::short_text(price), ui_kit::FONT_BODY, ui_kit::GOLD))
                ->set_name("SyncPriceAmount");
            grid->add_child(std::move(card));
            continue;
        }
        // A uid that is not among the instances is treated like an empty slot, so the card shows
        // "+" and still opens the picker.
        const Value *instance = uid.empty() ? nullptr : instances.if_contains(uid);
        const bool held_one = instance && instance->is_object();
        const std::string caption =
            held_one ? fill(ui_kit::tr_text(host, "Lv. %d"), {runtime.effective_level(state, uid)}) : "+";
        auto card = sync_card(
            host, held_one ? instance->get_object() : Dict{}, caption, name, corner,
            [h, index] { _sync_pick(*h, index); }, false, fill("SYNC %d", {index + 1}));
        // The "+" stands where a caption would, so its font is enlarged to fill the card left
        // without art.
        if (!held_one)
            if (auto *plus = dynamic_cast<Label *>(card->find("PickCaption")))
                plus->add_theme_font_size_override("font_size", 64);
        grid->add_child(std::move(card));
    }
    // The button exists only while the saved record offers a candidate, so a window without one
    // has no disabled button in its place.
    if (!runtime.reset_candidate(runtime._saved(state)).empty()) {
        auto reset = widgets::small_button(host.kit(), "RESET LOWEST HIGHER SPIRIT", [h, revision] {
            if (GameState *g = h->session().game())
                sync_answer(*h, g->part<BoundLanterns>().reset_higher_level(*g, revision));
        });
        reset->set_name("SpiritHigherReset");
        _add_action(host, *box, std::move(reset));
    }
}

// Offers the base instance of each mastery entry for one sync slot. Placing or clearing leads back
// to the Level Sync window through `sync_answer`, not to this picker.
void _sync_pick(ScreenHost &host, int64_t index) {
    GameState *game = host.session().game();
    const Dict view = parts::snapshot(host);
    if (!game || !json::flag(view, "ok"))
        return;
    ScreenHost *h = &host;
    VBoxContainer *box =
        parts::view_window(host, fill("SYNC %d", {index + 1}), SYNC_PICKER_NAME, [h] { _level_sync(*h); });
    if (!box)
        return;
    const BoundLanterns &runtime = game->part<BoundLanterns>();
    const Dict saved = runtime._saved(game->state());
    const int64_t revision = json::whole(view, "revision");
    const List &slots = json::list(json::rec(view, "sync"), "slots");
    // An index outside the list, or a row that is no object, gives an empty `here`. No card then
    // counts as already placed, and the clear button is disabled.
    const std::string here = index >= 0 && size_t(index) < slots.size() && slots[size_t(index)].is_object()
                                 ? json::text(slots[size_t(index)].get_object(), "uid")
                                 : std::string();
    const Dict &instances = json::rec(view, "instances");
    GridContainer *grid = parts::grid(host, *box, "SpiritSyncPickGrid", PICK_COLUMNS, CARD_W);
    for (const auto &entry : json::rec(json::rec(saved, "development"), "mastery")) {
        if (!entry.value().is_object())
            continue;
        const std::string uid = json::text(entry.value().get_object(), "base_uid");
        // Entries without a base uid, or whose uid has no instance in the snapshot, get no card.
        // Every uid offered below is therefore non-empty and cannot match an empty `here`.
        const Value *instance = uid.empty() ? nullptr : instances.if_contains(uid);
        if (!instance || !instance->is_object())
            continue;
        const Dict &record = instance->get_object();
        // The caption shows the stored normal level, 1 when absent, whereas the slot cards show
        // the effective level. The spirit already in this slot is drawn disabled.
        grid->add_child(sync_card(
            host, record, fill(ui_kit::tr_text(host, "Lv. %d"), {json::whole(record, "normal_level", 1)}),
            "SyncSpirit_" + uid, "",
            [h, uid, index, revision] {
                if (GameState *g = h->session().game())
                    sync_answer(*h, g->part<BoundLanterns>().sync_place(*g, uid, index, revision));
            },
            uid == here, spoken_name(view, record)));
    }
    // Clearing is the same operation as placing, with an empty uid.
    auto clear = widgets::small_button(host.kit(), "EMPTY THIS SLOT", [h, index, revision] {
        if (GameState *g = h->session().game())
            sync_answer(*h, g->part<BoundLanterns>().sync_place(*g, "", index, revision));
    });
    clear->set_name("ClearSyncSlot");
    clear->set_disabled(here.empty());
    _add_action(host, *box, std::move(clear));
}

} // namespace bound_lanterns_ui

// The mantle detail's second tab (combining, copy protection, awakening), the batch combine window and
// the daily mantle window.
#include "base/format.h"
#include "cloud/reset_clock.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "mantles/seal_mantles.h"
#include "screens/mantles/seal_mantles_parts.h"
#include "screens/mantles/seal_mantles_ui.h"
#include "shop/ad_service.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/reward_reveal.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <memory>

namespace seal_mantles_parts {

namespace {

namespace wk = window_kit;
namespace ui = seal_mantles_ui;

// FLOW_TILE is the side of the two portraits in the combine tab, KEPT_TILE that of the kept strip
// and the step rows in the batch window. DAILY_TILE also sizes the single portrait shown when a
// batch is refused.
constexpr float FLOW_TILE = 96, DAILY_TILE = 128, KEPT_TILE = 72;
constexpr const char *CHEST_ICON = "assets/presentation/icons/events/flow_reveal_chest.png";

// Linear search by id. The result points into the view passed in, so it is good only while that
// view lives, and null means the view has no such row.
const Dict *row_of(const Dict &view, std::string_view id) {
    for (const Value &v : json::list(view, "rows"))
        if (v.is_object() && json::text(v.get_object(), "id") == id)
            return &v.get_object();
    return nullptr;
}

// A mantle with a row in the view gets its portrait; one without gets a lock tile. The grade
// argument matters only for the lock tile, because the portrait reads its grade from the row: a
// missing grade 8 mantle shows a lock with G8.
std::unique_ptr<PanelContainer> tile_of(ScreenHost &host, const GameState &game, const Dict &view,
                                        std::string_view id, int64_t grade, float px,
                                        const std::string &name) {
    if (const Dict *row = row_of(view, id))
        return portrait_tile(host, game, *row, px, wk::TILE_RIM, name);
    return lock_tile(host, px, name, fill("G%d", {grade}));
}

// The row ignores the mouse, so a child that needs a tooltip must set its own filter, as the chest
// in daily does.
HBoxContainer *centred_row(VBoxContainer &box, const std::string &name) {
    auto *row = box.make_child<HBoxContainer>(name);
    row->set_alignment(BoxAlign::Center);
    row->set_mouse_filter(MouseFilter::Ignore);
    row->add_theme_constant_override("separation", 10);
    return row;
}

void text_cell(ScreenHost &host, HBoxContainer &row, const std::string &text, const std::string &name) {
    auto label = ui_kit::plain_label(host, text, ui_kit::FONT_BODY, ui_kit::BONE);
    label->set_name(name);
    row.add_child(std::move(label));
}

void awaken_block(ScreenHost &host, VBoxContainer &box, GameState &game) {
    const SealMantles &mantles = game.part<SealMantles>();
    // This quote feeds the texts and is then copied into the button's handler, so awaken is given
    // the same figures the player was shown.
    const Dict quote = mantles.awaken_quote(game);
    const int64_t step = json::whole(quote, "step");
    const bool done = json::text(quote, "reason") == "max";
    auto head = ui_kit::plain_label(
        host,
        done ? std::string("FULLY AWAKENED")
             : fill("AWAKEN  ★%d  ·  ALL MANTLE LV %d → %d",
                    {step, json::whole(quote, "cap_before"), json::whole(quote, "cap_after")}),
        ui_kit::FONT_BODY, ui_kit::GOLD);
    head->set_name("MantleAwakenTitle");
    head->set_horizontal_alignment(TextAlign::Center);
    box.add_child(std::move(head));
    if (done)
        return;
    std::string need = fill("%d × G19", {json::whole(quote, "dark_rain")});
    // The shard part is left out when the price has none. With dark_rain 2, light_shards 0 and
    // have 1 the line reads 2 × G19   (1 / 2).
    if (const int64_t shards = json::whole(quote, "light_shards"); shards > 0)
        need += fill("  +  %s Light Shards", {wk::fmt_num(double(shards))});
    need += fill("   (%d / %d)", {json::whole(quote, "have"), json::whole(quote, "dark_rain")});
    auto line = wk::_row_label(host, need, ui_kit::FONT_SMALL, ui_kit::BONE);
    line->set_name("MantleAwakenNeed");
    line->set_horizontal_alignment(TextAlign::Center);
    box.add_child(std::move(line));
    ScreenHost *h = &host;
    wk::footer_button(
        host, &box, "AWAKEN",
        [h, quote] {
            if (GameState *g = h->session().game())
                ui::_result(*h, g->part<SealMantles>().awaken(*g, quote), true);
        },
        true, "MantleAwaken", !json::flag(quote, "ok"));
}

// The lock flag and the reserve are written together by set_copy_protection, so each button sends
// both: the one it changes and the one it leaves as it was.
void protection_row(ScreenHost &host, VBoxContainer &box, const Dict &view, const Dict &row,
                    const Dict &protection) {
    const std::string id = json::text(row, "id");
    const bool locked = json::flag(protection, "locked");
    const int64_t reserved = json::whole(protection, "reserved");
    const int64_t copies = json::whole(row, "copies");
    // The revision comes from the view this row was drawn from and travels with the edit, so the
    // change is tied to the state the player was looking at.
    const int64_t revision = json::whole(view, "revision");
    const bool off = !found(row);
    ScreenHost *h = &host;
    // Makes a tap handler with its values fixed when the row is built. With the lock off and 3
    // reserved, the +5 button sends lock false and keep 8, however much later it is tapped.
    auto edit = [h, id, revision](bool lock, int64_t keep) {
        return [h, id, revision, lock, keep] {
            GameState *g = h->session().game();
            if (!g)
                return;
            // The scroll offset is read before the edit and put back after it. The container is
            // fetched a second time because handling the result may replace the window, and the
            // first pointer would then be stale.
            ScrollContainer *scroll = h->modals().modal_scroll();
            const float at = scroll ? scroll->scroll_vertical() : 0;
            ui::_result(*h, g->part<SealMantles>().set_copy_protection(*g, id, lock, keep, revision), true,
                        "confirm");
            if (ScrollContainer *again = h->modals().modal_scroll())
                again->set_scroll_vertical(at);
        };
    };
    std::vector<wk::ButtonSpec> specs;
    specs.push_back(
        {locked ? "UNLOCK COPIES" : "LOCK COPIES", edit(!locked, reserved), "MantleLockCopies", false, off});
    // A step is refused when it would reserve more than the player holds. With 7 copies and 3
    // reserved, +1 gives 4 and stays live, while +5 gives 8 and is disabled.
    for (int64_t n : {int64_t(1), int64_t(5)})
        specs.push_back({fill("+%d", {n}), edit(locked, reserved + n), fill("MantleReserve%d", {n}), false,
                         off || reserved + n > copies});
    specs.push_back({"×", edit(locked, 0), "MantleReserveClear", false, off || reserved == 0});
    wk::action_row(host, box, specs, 56);
}

} // namespace

// For grade 20 the awakening block takes the place of the flow row. The protection row and the
// Combine button follow in both cases.
void combine_tab(ScreenHost &host, VBoxContainer &box, const Dict &view, const Dict &row) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const SealMantles &mantles = game->part<SealMantles>();
    const std::string id = json::text(row, "id");
    const int64_t grade = json::whole(row, "grade");
    if (grade == 20)
        awaken_block(host, box, *game);
    else {
        HBoxContainer *flow = centred_row(box, "MantleFlow");
        flow->add_child(tile_of(host, *game, view, id, grade, FLOW_TILE, "FlowSource"));
        text_cell(host, *flow, "×5  →", "FlowCost");
        // A grade 4 source looks up the mantle of grade 5. If the view has no row for it, tile_of
        // draws the lock tile with G5, so the player still sees where the copies lead.
        flow->add_child(tile_of(host, *game, view, mantles.mantle_of_grade(grade + 1), grade + 1, FLOW_TILE,
                                "FlowTarget"));
        text_cell(host, *flow, "×1", "FlowGain");
    }
    const Dict protection = mantles.copy_protection(json::rec(game->state(), seal_mantles::KEY), id);
    HBoxContainer *keep = centred_row(box, "MantleKeep");
    keep->add_child(wk::glyph(wk::Glyph::Lock, 28, wk::GLOW_GOLD));
    text_cell(host, *keep,
              fill("%d / %d", {json::whole(protection, "protected"), json::whole(protection, "spare")}),
              "MantleKeepCount");
    protection_row(host, box, view, row, protection);
    const Dict quote = mantles.combine_quote(*game, id);
    const std::string reason = json::text(quote, "reason");
    // The caption starts as progress, such as 3 / 5 for three spare copies, and any refusal other
    // than the two named below keeps it. The 5 is written out here and in the flow row, while
    // copies_column uses COMBINE_COST, so a change of cost must reach them all.
    std::string caption = fill("%d / 5", {json::whole(quote, "spare")});
    if (json::flag(quote, "ok"))
        caption = "Combine";
    else if (reason == "locked")
        caption = "LOCKED";
    else if (reason == "unpublished")
        caption = "MAX";
    ScreenHost *h = &host;
    wk::footer_button(
        host, &box, caption,
        [h, quote] {
            if (GameState *g = h->session().game())
                ui::_result(*h, g->part<SealMantles>().combine(*g, quote), true);
        },
        true, "MantleCombine", !json::flag(quote, "ok"));
}

// A refusal goes to the common result handler and stops there. On success the HUD and the main
// mantle window are refreshed first and the reveal is presented last, so that the redraw does not
// come after it.
void batch_done(ScreenHost &host, GameState &game, const Dict &result) {
    if (!json::flag(result, "ok")) {
        ui::_result(host, result);
        return;
    }
    host.feedback().play_ui_cue("upgrade");
    host.session()._update_hud();
    ui::show(host);
    ResultSheet sheet;
    sheet.name = ui::BATCH_REVEAL;
    sheet.outcome = "rewards";
    const SealMantles &mantles = game.part<SealMantles>();
    // Each step becomes its own reward, in step order, and the amount is what was created, not
    // what was consumed. Two steps with the same target stay two entries.
    for (const Value &v : json::list(result, "steps")) {
        if (!v.is_object())
            continue;
        const std::string target = json::text(v.get_object(), "target");
        const Dict *record = mantles.record(target);
        sheet.rewards.emplace_back(Dict{{"type", "mantle"},
                                        {"item", target},
                                        {"amount", json::whole(v.get_object(), "created")},
                                        {"icon", seal_mantles::portrait(game, target)},
                                        {"grade", record ? json::whole(*record, "grade") : int64_t(0)}});
    }
    reward_reveal::present(host, std::move(sheet));
}

std::string batch_reason(std::string_view reason) {
    if (reason == "capacity")
        return "A resulting grade would exceed copy storage. Nothing will be consumed.";
    if (reason == "record_cap")
        return "The collection record is full.";
    if (reason == "top_grade")
        return "These copies are already at the highest released grade.";
    if (reason == "copies")
        return "No released grade has five spare copies.";
    return "Batch Combine is unavailable.";
}

// Builds the window around a single quote: the steps listed are the steps the confirm button
// sends. When the quote is refused, one portrait and the reason take the place of the steps.
void batch(ScreenHost &host) {
    GameState *game = playing(host);
    VBoxContainer *box = game ? open_window(host, ui::BATCH_TITLE, ui::BATCH_NAME) : nullptr;
    if (!box)
        return;
    const SealMantles &mantles = game->part<SealMantles>();
    const Dict quote = mantles.batch_combine_quote(*game);
    ScreenHost *h = &host;
    host.modals().set_modal_back([h] { ui::show(*h); });
    help_button(host);
    const Dict view = mantles.snapshot(game->state(), published(*game));
    const Dict &sub = json::rec(game->state(), seal_mantles::KEY);
    auto *kept = box->make_child<HBoxContainer>("BatchKept");
    kept->set_alignment(BoxAlign::Center);
    kept->set_mouse_filter(MouseFilter::Ignore);
    kept->add_theme_constant_override("separation", 8);
    for (const Value &v : json::list(view, "rows")) {
        if (!v.is_object())
            continue;
        const Dict &row = v.get_object();
        const Dict p = mantles.copy_protection(sub, json::text(row, "id"));
        const bool locked = found(row) && json::flag(p, "locked");
        const int64_t reserved = json::whole(p, "reserved");
        if (!locked && reserved <= 0)
            continue;
        auto tile =
            portrait_tile(host, *game, row, KEPT_TILE, wk::TILE_RIM, "BatchKept_" + json::text(row, "id"));
        // The lock takes precedence: a mantle that is locked and has 3 reserved gets the lock
        // glyph and no KEEP 3 tooltip.
        if (locked)
            tile->add_child(wk::glyph(wk::Glyph::Lock, 24, wk::GLOW_GOLD));
        else
            tile->tooltip = fill("KEEP %d", {reserved});
        kept->add_child(std::move(tile));
    }
    if (kept->children().empty())
        kept->set_visible(false);
    if (json::flag(quote, "ok")) {
        int n = 0;
        for (const Value &v : json::list(quote, "steps")) {
            if (!v.is_object())
                continue;
            const Dict &s = v.get_object();
            HBoxContainer *line = centred_row(*box, "BatchStep" + std::to_string(++n));
            const std::string source = json::text(s, "source"), target = json::text(s, "target");
            const Dict *rs = mantles.record(source);
            const Dict *rt = mantles.record(target);
            line->add_child(tile_of(host, *game, view, source, rs ? json::whole(*rs, "grade") : 0, KEPT_TILE,
                                    "BatchSource"));
            text_cell(host, *line, fill("×%s", {wk::fmt_num(double(json::whole(s, "consumed")))}),
                      "BatchConsumed");
            text_cell(host, *line, "→", "BatchArrow");
            line->add_child(tile_of(host, *game, view, target, rt ? json::whole(*rt, "grade") : 0, KEPT_TILE,
                                    "BatchTarget"));
            text_cell(host, *line, fill("×%s", {wk::fmt_num(double(json::whole(s, "created")))}),
                      "BatchCreated");
        }
    } else {
        const std::string first = mantles.first_id();
        if (const Dict *row = row_of(view, first))
            box->add_child(portrait_tile(host, *game, *row, DAILY_TILE, wk::TILE_RIM, "BatchArt"));
        auto why = wk::_row_label(host, batch_reason(json::text(quote, "reason")));
        why->set_name("BatchReason");
        why->set_horizontal_alignment(TextAlign::Center);
        box->add_child(std::move(why));
    }
    // One request per built window, however fast the taps come.
    auto sent = std::make_shared<bool>(false);
    // The flag is held by shared pointer because the handler may be copied: copies then share one
    // flag, where a plain captured bool would give each its own. A rebuilt window gets a new flag
    // along with its new quote.
    wk::footer_button(
        host, nullptr, "BATCH COMBINE",
        [h, quote, sent] {
            GameState *g = h->session().game();
            // With no game the tap does not use up the request. The flag is set before
            // batch_combine runs, so a second tap during the call is refused too.
            if (!g || *sent)
                return;
            *sent = true;
            batch_done(*h, *g, g->part<SealMantles>().batch_combine(*g, quote));
        },
        true, "BatchCombineConfirm", !json::flag(quote, "ok"));
    ui::_watch(host, *box, [h] { batch(*h); });
}

// Shows progress towards the daily mantle and the button that claims it. The claim itself happens
// in the callback given to the ad service, not at the tap.
void daily(ScreenHost &host) {
    GameState *game = playing(host);
    VBoxContainer *box = game ? open_window(host, ui::DAILY_TITLE, ui::DAILY_NAME) : nullptr;
    if (!box)
        return;
    const SealMantles &mantles = game->part<SealMantles>();
    const Dict d = mantles.daily_snapshot(game->state(), published(*game));
    ScreenHost *h = &host;
    host.modals().set_modal_back([h] { ui::show(*h); });
    const std::string first = mantles.first_id();
    const Dict *record = mantles.record(first);
    const std::string name = record ? json::text(*record, "name") : first;
    auto title = wk::_row_label(host, name, ui_kit::FONT_HEADER, ui_kit::GOLD);
    title->set_name("DailyName");
    title->set_horizontal_alignment(TextAlign::Center);
    box->add_child(std::move(title));
    // The record is copied and marked discovered because portrait_tile dims rows that were not
    // found; without the mark, a player who has none yet could see the reward greyed out.
    Dict row = record ? *record : Dict{};
    row["discovered"] = true;
    auto tile = portrait_tile(host, *game, row, DAILY_TILE, wk::TILE_RIM, "DailyTile");
    wk::tip(*tile, wk::Icon(seal_mantles::portrait(*game, first)), name,
            "One a day: watch an ad to claim it.");
    tile->set_h_size_flags(SizeFlags{Place::Center, false});
    box->add_child(std::move(tile));
    HBoxContainer *task = centred_row(*box, "DailyTask");
    auto chest = wk::_art(wk::Icon(CHEST_ICON), 48);
    chest->set_mouse_filter(MouseFilter::Stop);
    wk::tip(*chest, wk::Icon(CHEST_ICON), "Field chests", "Open after a full field cycle at Stage 20+.");
    task->add_child(std::move(chest));
    text_cell(host, *task, "Field chests", "DailyTaskCaption");
    const int64_t cycles = json::whole(d, "cycles"), target = json::whole(d, "target");
    auto bar = wk::value_bar(host, double(cycles), double(target), COPY_BAR);
    bar->set_name("DailyBar");
    bar->set_custom_minimum_size({220, 28});
    task->add_child(std::move(bar));
    const bool claimable = json::flag(d, "claimable");
    const bool claimed = json::flag(d, "claimed");
    const int64_t revision = json::whole(d, "revision");
    // Claimable is tested first, so it wins if both flags are set; with neither the phase is
    // pending.
    const char *phase = claimable ? "claim" : claimed ? "claimed" : "pending";
    wk::ActionSpec spec{phase, "DailyAction", claimable ? "WATCH" : "CLAIM"};
    spec.call = [h, claimable, cycles, target, revision] {
        // A tap that cannot claim changes nothing and answers with the count from when the window
        // was built, such as FIELD CHESTS 2 / 3.
        if (!claimable) {
            h->feedback()._toast_message(fill("FIELD CHESTS %d / %d", {cycles, target}));
            return;
        }
        // The ad may finish after the screen host is gone, so its callback holds a NodeRef in
        // place of the raw pointer and checks both host and game before claiming.
        NodeRef ref(h);
        ad_service::show_at(h->adverts(), ui::DAILY_PLACEMENT, [ref, revision] {
            auto *hh = ref.as<ScreenHost>();
            GameState *g = hh ? hh->session().game() : nullptr;
            if (g)
                ui::_result(*hh, g->part<SealMantles>().claim_daily(*g, revision), false, "reward");
        });
    };
    auto action = wk::action_button(host, spec);
    action->set_h_size_flags(SizeFlags{Place::Center, false});
    if (claimable)
        ui_kit::red_dot(*action);
    box->add_child(std::move(action));
    auto note =
        ui_kit::filled_label(host,
                             "Complete three world field chests at Stage 20+, then claim one Ash Linen a day "
                             "(new day at %s). This Morvane daily claim is independent of manual Mantle "
                             "summons.",
                             {reset_clock::utc_day_time()}, ui_kit::FONT_SMALL, ui_kit::MUTED);
    note->set_name("DailyNote");
    note->set_autowrap(TextWrap::Word);
    box->add_child(std::move(note));
    ui::_watch(host, *box, [h] { daily(*h); });
}

} // namespace seal_mantles_parts

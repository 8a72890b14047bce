/*
 * Runs the mine's side of the story map: its marker and chips, the lobby page, a run fought over
 * the map and the handing out of the reward. An entry button goes through begin_series() to
 * start(); tick() then advances and redraws the run until the trial ends, and finish() settles it,
 * rebuilds the map and either chains the next repeat or reveals the loot. Changes to the record go
 * through CinderMineRuntime, and claims and recoveries hand back the revision read from a
 * snapshot. `active` and `held` gate the flow: tick() and leave() do nothing without a run or
 * while a refused save waits for its retry.
 */
#include "screens/adventure/cinder_mine_ui.h"

#include "adventure/adventure_schema.h"
#include "adventure/cinder_mine_runtime.h"
#include "adventure/cinder_mine_schema.h"
#include "adventure/cinder_mine_trial.h"
#include "base/ascii_case.h"
#include "base/big_number.h"
#include "base/format.h"
#include "combat/combat_state.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "presentation/special_battle_frame.h"
#include "screens/adventure/adventure_story_map.h"
#include "ui/dungeon_kit.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/proto_audio.h"
#include "ui/reward_reveal.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace {

namespace dk = dungeon_kit;
namespace cms = cinder_mine_schema;
namespace cmr = cinder_mine_runtime;

constexpr const char *MINE_CHEST = "assets/presentation/icons/events/flow_reveal_chest.png";
constexpr const char *MINE_ENCOUNTER = "assets/presentation/ui/icons_px/encounter_clock.png";
constexpr const char *MINE_HEALTH = "assets/presentation/ui/icons_px/glyph_character.png";

// The mine's picture is an icon, not a scene: shown whole and centred in the frame, never cropped
// to cover it.
void mine_tunnel(Control &box) {
    constexpr float INSET = 24;
    dk::scene_panel(box, {}, dk::Icon(CinderMineUi::TUNNEL_ART), dk::SCENE_MIN_H - INSET, dk::SCENE_MIN_H,
                    "CinderTunnel");
}

} // namespace

// The map is kept twice: as a reference for use, and as a NodeRef that can tell whether it still
// exists. Handlers copy the NodeRef and test it before touching `this`; the map owns this object
// through `mine_ui`, so a live map stands for a live `this`.
CinderMineUi::CinderMineUi(AdventureStoryMap &screen) : screen_(screen), screen_ref_(&screen) {}

// The combat handler captures `this`, so the link has to go before the object does.
CinderMineUi::~CinderMineUi() {
    link_.disconnect();
}

// The reference must not be followed once the map is gone, so the NodeRef is asked first. Null
// means either a dead map or a map without a host, and callers treat both as nothing to do.
ScreenHost *CinderMineUi::host() const {
    return screen_ref_.alive() ? screen_.host : nullptr;
}

// Made on first use and kept for later calls. Making it follows host() and its game without a
// test, so a caller must have checked both beforehand, as snapshot(), start() and tick() do.
CinderMineRuntime &CinderMineUi::runtime() {
    if (!runtime_)
        runtime_ = std::make_unique<CinderMineRuntime>(*host()->session().game());
    return *runtime_;
}

// Without a host or a game the answer is a bare `ok` = false, so callers test `ok` before reading
// other fields. An `ok` answer therefore also means that the host and the game were there.
Dict CinderMineUi::snapshot() {
    ScreenHost *h = host();
    if (!h || !h->session().game())
        return Dict{{"ok", false}};
    return runtime().snapshot(*h->session().game());
}

bool CinderMineUi::busy() {
    const Dict snap = snapshot();
    return json::flag(snap, "ok") &&
           (!json::rec(snap, "active").empty() || !json::rec(snap, "pending").empty());
}

// Marks the mine on the map and adds at most one action chip. An interrupted run comes before an
// unclaimed reward: with an active run the method returns after RECOVER BOXES and offers no claim.
void CinderMineUi::decorate() {
    ScreenHost *h = host();
    const Dict snap = snapshot();
    if (!h || !json::flag(snap, "ok"))
        return;
    const content_unlocks::Gates &gates = content_unlocks::gates(*h->session().db());
    const std::string gate = content_unlocks::label(gates, cmr::CONTENT_GATE, h->session().db());
    for (adventure_map::Marker *marker : screen_.markers())
        if (marker->name() == "MapNode_cinder_mine") {
            const int64_t floor = std::max<int64_t>(1, json::whole(snap, "open_floor"));
            if (json::flag(snap, "unlocked"))
                screen_.set_node_access(*marker, fill("FLOOR %d", {floor}), "current");
            else
                screen_.set_node_access(*marker, ascii_case::upper(gate), "locked");
            // Areas come five to a floor, and a part floor counts as a whole one: 23 published
            // areas give (23 + 4) / 5 = 5 floors.
            const int64_t floors = (json::whole(snap, "published_areas") + 4) / 5;
            marker->accessible_name =
                fill("Cinder Mine. Floor %d of %d open. Opens at %s. 1 to 3 Ash Candles "
                     "multiply every drop; leaving forfeits.",
                     {floor, floors, gate});
        }
    // The chips keep the revision read while drawing and hand it to recover() or collect() on a
    // press, so the runtime is told which state of the record the player was looking at.
    const int64_t revision = json::whole(snap, "revision");
    NodeRef map = screen_ref_;
    if (!json::rec(snap, "active").empty()) {
        screen_._add_map_action(screen_._button("RECOVER BOXES", "RecoverCinderMine", [this, map, revision] {
            ScreenHost *h2 = map.alive() ? host() : nullptr;
            if (!h2 || !h2->session().game())
                return;
            screen_._show_transaction_result(runtime().recover(*h2->session().game(), revision));
        }));
        return;
    }
    const Dict &pending = json::rec(snap, "pending");
    if (pending.empty())
        return;
    // A reward can be pending with no boxes in it, in which case the chip reads plain CLAIM
    // instead of counting zero.
    const int64_t boxes = int64_t(json::list(pending, "boxes").size());
    auto claim = screen_._button(boxes > 0 ? fill("CLAIM BOXES %d", {boxes}) : std::string("CLAIM"),
                                 "ClaimCinderMine", [this, map, revision] {
                                     if (map.alive())
                                         collect(revision);
                                 });
    claim->set_icon(widgets::hud_picture(h->kit(), MINE_CHEST));
    claim->tooltip =
        fill("%s. Collected boxes; full reward must fit.", {cmr::reward_text(json::rec(pending, "reward"))});
    screen_._add_map_action(std::move(claim));
}

// Builds the lobby page from a fresh snapshot. The pickers don't alter widgets in place: they
// change `selected_area` or `repeat_on` and call this method again, so whatever must outlast a
// press has to live in a member.
void CinderMineUi::details() {
    ScreenHost *h = host();
    if (!h || !h->session().game())
        return;
    GameState &game = *h->session().game();
    const Dict snap = snapshot();
    const bool ok = json::flag(snap, "ok");
    const bool unlocked = ok && json::flag(snap, "unlocked");
    const bool is_busy = ok && (json::flag(snap, "busy"));
    const bool clock = ok && json::flag(snap, "clock_ok");
    // Entry needs all four: a readable record, the gate passed, nothing unresolved and an
    // acceptable device date. If one fails, the page shows a claim plate or a reason in place of
    // the pickers.
    const bool open = ok && unlocked && !is_busy && clock;
    const int64_t stock = json::whole(snap, "stock");
    NodeRef map = screen_ref_;

    dk::Lobby lobby = dk::lobby_page(*h, "CINDER MINE", WINDOW, BACKDROP, dk::DIM);
    VBoxContainer &box = *lobby.box;
    if (open) {
        auto chip = dk::info_chip(*h, "quill", std::to_string(stock), ui_kit::BONE, "Ash Candles");
        chip->set_name("CinderStock");
        box.add(std::move(chip));
    }
    help_sheet::button(
        *h, box, "cinder_mine",
        [this, map] {
            if (map.alive())
                details();
        },
        Dict{{"seconds", int64_t(CinderMineTrial::TIME_LIMIT)}});
    dk::pinned_note(*h, "Gives gold, element stones and treasure boxes.");

    const auto note = [&](const std::string &text) {
        auto line = widgets::label(h->kit(), text, ui_kit::FONT_BODY);
        line->set_name("CinderNote");
        line->set_autowrap(TextWrap::Word);
        line->set_horizontal_alignment(TextAlign::Center);
        box.add(std::move(line));
    };
    if (!open) {
        mine_tunnel(box);
        // Busy covers more than this case: the claim plate appears just for a finished mine run
        // whose reward waits. With a run still active, the note below sends the player to the map.
        const bool claimable =
            ok && unlocked && json::rec(snap, "active").empty() && !json::rec(snap, "pending").empty();
        if (claimable) {
            const int64_t revision = json::whole(snap, "revision");
            HBoxContainer *row = dk::centered_row(box, "CinderActions");
            row->add(dk::enter_plate(
                *h, "CLAIM", "",
                [this, map, revision] {
                    ScreenHost *h2 = map.alive() ? host() : nullptr;
                    if (!h2)
                        return;
                    // The page is closed before collecting, so the reward sheet or a refusal opens
                    // over the map and not over a stale lobby.
                    h2->modals()._close_modal();
                    collect(revision);
                },
                true, "CinderClaimPending"));
            return;
        }
        const content_unlocks::Gates &gates = content_unlocks::gates(*h->session().db());
        // The order of the tests matters. `unlocked` and `is_busy` are also false when the
        // snapshot failed, so `!ok` has to come first or a broken record would be reported as a
        // locked mine. What is left at the end is the clock.
        note(!ok         ? std::string("Mine rules or record unavailable.")
             : !unlocked ? content_unlocks::message(gates, cmr::CONTENT_GATE, h->session().db())
             : is_busy   ? std::string("Resolve the current Adventure entry or reward on the map first.")
                         : std::string("Device date is earlier than the accepted day."));
        return;
    }

    const cms::AreaTable &t = cms::areas(h->session().db());
    const int64_t next_area = std::max<int64_t>(1, json::whole(snap, "next_area"));
    // The area picked on this page wins, then the last one from the record, then area 1. The clamp
    // keeps the result within 1 to `next_area`: a stored 14 with `next_area` 13 shows 13.
    int64_t area = selected_area > 0 ? selected_area : json::whole(snap, "last_area");
    area = std::clamp<int64_t>(area > 0 ? area : 1, 1, next_area);
    const int64_t floor = cms::floor_of(area);
    const int64_t last_floor = cms::floor_of(next_area);
    mine_tunnel(box);

    // Makes the handler for a jump to floor `f`, which may lie out of range because the handler
    // clamps it. Back ten from floor 4 asks for -6 and lands on floor 1, area 1; floor 3 selects
    // area (3 - 1) * 5 + 1 = 11.
    const auto go_floor = [this, map, next_area](int64_t f) {
        return [this, map, next_area, f] {
            if (!map.alive())
                return;
            const int64_t to = std::clamp<int64_t>(f, 1, cms::floor_of(next_area));
            selected_area = std::min(next_area, (to - 1) * 5 + 1);
            details();
        };
    };
    HBoxContainer *floors = dk::centered_row(box, "CinderFloorPicker", 8);
    const auto step = [&](const char *text, const char *name, int64_t to, bool can) {
        auto b = widgets::small_button(h->kit(), text, go_floor(to), false, 64, 64);
        b->set_name(name);
        b->set_disabled(!can);
        floors->add(std::move(b));
    };
    step("«", "CinderFloorBack10", floor - 10, floor > 1);
    step("‹", "CinderFloorBack", floor - 1, floor > 1);
    // The plate has an empty handler: it shows the current floor, and its tooltip gives the
    // highest one open.
    auto plate = widgets::small_button(h->kit(), fill("FLOOR %d", {floor}), {}, false, 160, 64);
    plate->set_name("CinderFloorPlate");
    plate->tooltip = fill("%d / %d", {floor, last_floor});
    floors->add(std::move(plate));
    step("›", "CinderFloorNext", floor + 1, floor < last_floor);
    step("»", "CinderFloorNext10", floor + 10, floor < last_floor);
    if (last_floor > 1) {
        HBoxContainer *jumps = dk::centered_row(box, "CinderFloorJumps", 8);
        auto first =
            widgets::small_button(h->kit(), fill("FLOOR %d", {int64_t(1)}), go_floor(1), false, 160, 56);
        first->set_name("CinderFloorFirst");
        first->set_disabled(floor == 1);
        jumps->add(std::move(first));
        auto top = widgets::small_button(h->kit(), fill("FLOOR %d", {last_floor}), go_floor(last_floor),
                                         false, 160, 56);
        top->set_name("CinderFloorTop");
        top->set_disabled(floor == last_floor);
        jumps->add(std::move(top));
    }

    HBoxContainer *areas = dk::centered_row(box, "CinderAreaPicker", 8);
    for (int64_t place = 1; place <= 5; ++place) {
        // Places 1 to 5 become running area numbers: place 4 on floor 3 is (3 - 1) * 5 + 4 = 14.
        // With `next_area` 13 that button is drawn but disabled, so the open floor still shows
        // what comes next.
        const int64_t n = (floor - 1) * 5 + place;
        auto b = widgets::small_button(
            h->kit(), cms::is_boss_area(t, n) ? std::string("BOSS") : std::to_string(place),
            [this, map, n] {
                if (!map.alive())
                    return;
                selected_area = n;
                details();
            },
            n == area, 88, 64);
        b->set_name(fill("CinderArea_%d", {place}));
        b->set_disabled(n > next_area);
        b->tooltip = fill("Floor %d · Area %d", {floor, place});
        areas->add(std::move(b));
    }

    HBoxContainer *info = dk::centered_row(box, "CinderInfo", 8);
    const std::vector<double> &row = cms::area_row(t, area);
    // A row too short to hold the monster column counts as 0 per wave instead of being read past
    // its end.
    const int64_t per_wave = row.size() > size_t(cms::C_MONSTERS) ? int64_t(row[size_t(cms::C_MONSTERS)]) : 0;
    info->add(dk::info_chip(*h, MINE_ENCOUNTER,
                            fill("%d×%d%s", {cms::waves_of(t, area), per_wave,
                                             std::string(cms::is_boss_area(t, area) ? " + BOSS" : "")})));
    auto repeat = widgets::small_button(
        h->kit(),
        fill("REPEAT ×%d · %s", {json::whole(snap, "repeat_limit"), std::string(repeat_on ? "ON" : "OFF")}),
        [this, map, area] {
            if (!map.alive())
                return;
            repeat_on = !repeat_on;
            // The shown area may have come from the record and not from a pick, so it is stored
            // before the redraw to keep the page on it.
            selected_area = area;
            details();
        },
        repeat_on, 0, 56);
    repeat->set_name("CinderRepeat");
    repeat->tooltip = "Re-enter after each clear while Ash Candles last.";
    info->add(std::move(repeat));

    const Dict &scroll = json::rec(snap, "scroll");
    // A missing multiplier reads as 1.0, so an absent scroll and one without effect both show the
    // note.
    if (json::num(scroll, "gold", 1.0) <= 1.0)
        note("Gold scroll not in use");

    HBoxContainer *enter = dk::centered_row(box, "CinderEnterRow", 8);
    for (int64_t count = 1; count <= 3; ++count) {
        // One quote is taken for each candle count, and its button carries that copy into
        // begin_series(). An empty quote or too few candles disables the button: with a stock of
        // 2, ×3 can't be pressed.
        const Dict quote = runtime().quote(game, area, count);
        const bool usable = !quote.empty() && stock >= count;
        const std::string tip =
            fill("Ash Candles %d. Rewards ×%d. Leaving forfeits loot and Candles.", {stock, count});
        auto b = dk::entry_action(
            *h, fill("×%d", {count}),
            [this, map, quote] {
                if (map.alive())
                    begin_series(quote);
            },
            usable, fill("EnterCinder%d", {count}), !usable, "quill");
        b->tooltip = tip;
        b->accessible_name = fill("ENTER · ×%d. ", {count}) + tip;
        enter->add(std::move(b));
    }
    note("Rewards multiply by the candles used. Leaving loses the candles.");
}

// Resets the series counters before the first run. That run counts as number 1, so `repeat_left`
// holds the ones after it: a limit of 5 with repeat on gives 1 done and 4 left, shown as 1/5.
void CinderMineUi::begin_series(const Dict &quote) {
    ScreenHost *h = host();
    if (!h)
        return;
    h->modals()._close_modal();
    repeat_runs = 1;
    repeat_total = Dict{};
    const int64_t limit = json::whole(snapshot(), "repeat_limit");
    repeat_left = repeat_on ? std::max<int64_t>(0, limit - 1) : 0;
    start(quote);
}

// Opens a run from a quote and puts the battle over the map; begin_series() calls it for the first
// run and chain() for the later ones. A refusal returns false before `active`, the hold or the
// map's contents have been touched.
bool CinderMineUi::start(const Dict &quote) {
    ScreenHost *h = host();
    GameState *game = h ? h->session().game() : nullptr;
    if (!game)
        return false;
    // The runtime pauses the world's fight as it opens the run; the map gives the flag back.
    const bool prior = game->combat().paused;
    const Dict r = runtime().begin(*game, quote);
    if (!json::flag(r, "ok")) {
        screen_._show_transaction_result(r);
        return false;
    }
    CinderMineTrial *trial = runtime().trial();
    active = true;
    held = false;
    result_timer_ = 0;
    area_ = json::whole(quote, "area");
    candles_ = json::whole(quote, "count");
    // This is the map's own `_hold`, which takes the pause flag read before begin(); finish()
    // undoes it with `_release`. It is unrelated to this class's `_hold`, which shows a refused
    // save.
    screen_._hold(prior);
    screen_._set_nav_hold(true);
    screen_._presence = 0;
    screen_.trial = trial;
    game->record_foreground_presence();
    screen_._clear();
    if (ProtoAudio *audio = h->feedback().audio_mixer())
        audio->set_context(MUSIC);

    SpecialBattleFrame *frame =
        SpecialBattleFrame::attach(*h, screen_, trial, cmr::ARENA_STAGE, "dungeon_hollow_cave");
    screen_.battle_frame = frame;
    screen_.battle = frame->battle;
    frame->set_banner("CINDER MINE", cmr::area_name(area_));
    NodeRef map = screen_ref_;
    Button *quit = frame->add_quit(
        [this, map] {
            if (map.alive())
                leave();
        },
        "LeaveCinderMine", "Leave · forfeits boxes and Candles");
    (void)quit;
    auto *chips = frame->make_child<HBoxContainer>("CinderHud");
    chips->add_theme_constant_override("separation", 8);
    chips->set_mouse_filter(MouseFilter::Ignore);
    chips->tooltip = "CINDER MINE · " + cmr::area_name(area_);
    const char *icons[4] = {"assets/presentation/map_v2/icons/mine.png", MINE_ENCOUNTER, MINE_CHEST,
                            MINE_HEALTH};
    // The chips start without text. draw_battle() finds them by these names and fills them in the
    // order of `hud`, so names, icons and `hud` indexes have to change together.
    for (int i = 0; i < 4; ++i) {
        auto chip = dk::info_chip(*h, icons[i], "");
        chip->set_name(fill("CinderHudChip%d", {int64_t(i)}));
        chips->add(std::move(chip));
    }
    chips->set_anchors_preset(LayoutPreset::CenterTop);
    chips->set_offsets(
        Sides(-220, SpecialBattleFrame::STRIP_TOP + 70, 220, SpecialBattleFrame::STRIP_TOP + 118));
    auto status = std::make_unique<Label>("CinderStatus");
    // The label is hidden, yet draw_battle() keeps writing the run's state into it as text.
    status->set_visible(false);
    screen_.score_label = frame->add(std::move(status));
    // finish() drops this link once the settlement is accepted, and the destructor drops it if the
    // object goes first.
    link_ = trial->combat_event().connect([this, map](const CombatEvent &event) {
        if (map.alive())
            screen_._event(event);
    });
    draw_battle();
    return true;
}

// Advances the run by `seconds`. A refused answer goes to _hold(), whose `held` flag then stops
// further ticks until a retry succeeds. Once the trial has ended, its last state stays on screen
// for RESULT_HOLD seconds before finish() is called.
void CinderMineUi::tick(double seconds) {
    ScreenHost *h = host();
    GameState *game = h ? h->session().game() : nullptr;
    if (held || !active || !game || !runtime().trial())
        return;
    const Dict r = runtime().tick(*game, seconds);
    if (!json::flag(r, "ok")) {
        _hold(r);
        return;
    }
    draw_battle();
    if (!runtime().trial()->ended_by().empty()) {
        result_timer_ += seconds;
        if (result_timer_ >= RESULT_HOLD) {
            // Cleared before finish(), which may start the next run of a series before it returns;
            // nothing may follow that call here.
            result_timer_ = 0;
            finish();
        }
    }
}

// Redraws the HUD from two sources: wave, health and time come from the live trial, boxes and
// kills from the saved run. It tests `runtime_` directly, so drawing doesn't create a runtime.
void CinderMineUi::draw_battle() {
    ScreenHost *h = host();
    CinderMineTrial *trial = runtime_ ? runtime_->trial() : nullptr;
    if (!h || !trial || !screen_.battle_frame)
        return;
    const cms::AreaTable &t = cms::areas(h->session().db());
    const Dict run =
        json::rec(json::rec(adventure_schema::view(h->session().game()->state().view()), "mine"), "active");
    const int64_t waves = std::max<int64_t>(1, cms::waves_of(t, area_));
    const CombatState &c = trial->combat();
    const bool boss = cms::is_boss_area(t, area_);
    // The combat's wave counter is kept within the area's waves for display: a counter of 4 in an
    // area of 3 shows 3/3.
    const int64_t wave = std::clamp<int64_t>(c.wave, 1, waves);
    const int64_t boxes = int64_t(json::list(run, "boxes").size());
    // Shown just for a series. The total is runs begun plus runs left, so it holds steady as
    // chain() moves one across: 2 begun and 3 left read 2/5.
    const std::string series = repeat_runs > 1 || repeat_left > 0
                                   ? fill("  %d/%d", {repeat_runs, repeat_runs + repeat_left})
                                   : std::string();
    hud[0] = std::to_string(area_);
    hud[1] = fill("%d/%d", {wave, waves}) + (boss ? " +B" : "");
    hud[2] = fill("%d ×%d", {boxes, candles_}) + series;
    // Health is rounded up so that a hero still standing on 0.3 reads 1 and not 0.
    hud[3] = BigNumber::short_text(std::ceil(std::max(0.0, c.hero_hp)));
    for (int i = 0; i < 4; ++i)
        if (auto *chip = screen_.battle_frame->find(fill("CinderHudChip%d", {int64_t(i)})))
            if (auto *text = dynamic_cast<Label *>(chip->find("InfoChipText")))
                text->set_text(hud[i]);
    if (screen_.score_label) {
        std::string status = fill("WAVE %d/%d", {wave, waves}) + (boss ? " +BOSS" : "") +
                             fill(" BOXES %d ×%d", {boxes, candles_});
        if (repeat_runs + repeat_left > 1)
            status += fill(" RUN %d/%d", {repeat_runs, repeat_runs + repeat_left});
        status += "\nHP " + BigNumber::short_text(std::ceil(std::max(0.0, c.hero_hp))) + "/" +
                  BigNumber::short_text(std::ceil(c.hero_max_hp));
        screen_.score_label->set_text(status);
    }
    const std::vector<double> &row = cms::area_row(t, area_);
    // A row this short lacks the columns the gauges rely on, so they are hidden.
    if (row.size() < 11) {
        screen_.battle_frame->hide_gauges();
    } else {
        const double left = std::max(0.0, CinderMineTrial::TIME_LIMIT - trial->active_seconds());
        // The total is kept at 1 or more because it divides below, and kills are capped at it so
        // the bar can't go negative. With 3 waves and 5 monsters the total is 3 * 5 * 4 = 60; 15
        // seen leave 45 / 60 = 0.75 of the bar.
        const int64_t total = std::max<int64_t>(1, waves * int64_t(row[size_t(cms::C_MONSTERS)]) * 4);
        const int64_t kills = std::min<int64_t>(total, int64_t(json::list(run, "seen").size()));
        screen_.battle_frame->set_gauges(
            left / CinderMineTrial::TIME_LIMIT, fill("%d s", {int64_t(std::ceil(left))}),
            double(total - kills) / double(total), fill("%d / %d", {kills, total}));
    }
    screen_.battle_frame->push(
        Dict{{"low_effects", json::flag(json::rec(trial->state().view(), "settings"), "low_effects")},
             {"terminal_kind", ""}});
    screen_.battle_frame->refresh();
}

// Freezes the run when a tick or a settlement is refused, and shows the message with a retry. The
// trial, the frame and the link stay as they are, so the run can go on from the same point.
void CinderMineUi::_hold(const Dict &result) {
    held = true;
    VBoxContainer *column = screen_._panel("SAVE HELD");
    auto text = ui_kit::label(screen_, json::text(result, "message"), 24, ui_kit::BONE, 0);
    text->set_name("CinderSaveHeldMessage");
    text->set_autowrap(TextWrap::Word);
    column->add(std::move(text));
    NodeRef map = screen_ref_;
    auto retry = screen_._button("RETRY SAVE", "RetryCinderSave", [this, map] {
        ScreenHost *h = map.alive() ? host() : nullptr;
        if (!h || !h->session().game())
            return;
        const Dict r = runtime().checkpoint(*h->session().game());
        // A retry that fails again comes back here with the new message, and `held` stays set.
        if (!json::flag(r, "ok")) {
            _hold(r);
            return;
        }
        screen_._dismiss();
        held = false;
        // The refusal may have come from the settlement or from a tick after the end. In that case
        // the run goes straight on to finish(); otherwise ticking resumes.
        if (runtime().trial() && !runtime().trial()->ended_by().empty())
            finish();
        else
            draw_battle();
    });
    retry->set_custom_minimum_size(Vec2(240, 64));
    retry->set_h_size_flags(SizeFlags{::Place::Center, false});
    column->add(std::move(retry));
    if (screen_.detail)
        screen_.detail->set_z_index(SpecialBattleFrame::MODAL_FLOOR);
}

// Settles the ended run and gives the map back. If the settlement is refused, nothing is torn
// down, and the retry in _hold() leads here again.
void CinderMineUi::finish() {
    ScreenHost *h = host();
    GameState *game = h ? h->session().game() : nullptr;
    if (!game)
        return;
    // The outcome is read before settling, and nothing below asks the trial again.
    const std::string outcome = runtime().trial() ? runtime().trial()->ended_by() : std::string();
    const Dict r = runtime().settle(*game);
    if (!json::flag(r, "ok")) {
        _hold(r);
        return;
    }
    link_.disconnect();
    active = false;
    held = false;
    // These pointers are cleared before the map is rebuilt; draw_battle() tests the frame and the
    // label, so a late call finds nothing to draw on.
    screen_.trial = nullptr;
    screen_.battle_frame = nullptr;
    screen_.score_label = nullptr;
    game->record_foreground_presence();
    if (ProtoAudio *audio = h->feedback().audio_mixer())
        audio->set_context("");
    screen_._set_nav_hold(false);
    screen_._release();
    screen_._map();
    const Dict snap = snapshot();
    const Dict &pending = json::rec(snap, "pending");
    if (pending.empty()) {
        end_series();
        screen_._show_transaction_result(r);
        return;
    }
    const bool won = outcome == "won";
    // Kept in a member because chain() needs it after the claim, to add it to the series total.
    last_reward_ = json::rec(pending, "reward");
    if (won && repeat_left > 0) {
        chain();
        return;
    }
    // The run count and the total are taken before end_series(), which clears both.
    const int64_t runs = repeat_runs;
    Dict total = last_reward_;
    // Earlier runs were claimed by chain() and sit in `repeat_total`; the last one is added for
    // display. Gold 300 from before and 150 now show as 450. Entries that aren't numbers keep the
    // last run's value.
    if (runs > 1)
        for (const auto &[key, value] : repeat_total)
            if (value.is_number())
                total[key] = json::num(total, key) + value.to_number<double>();
    end_series();
    reveal(total, won, runs);
}

// Claims the run just won and enters the same area again with the same candles. The claim comes
// first because an unclaimed reward blocks a new entry. If it is refused, the series ends and the
// reward is shown through reveal(), which tries the claim again on closing.
void CinderMineUi::chain() {
    ScreenHost *h = host();
    GameState *game = h ? h->session().game() : nullptr;
    if (!game)
        return;
    const Dict before = snapshot();
    const Dict claimed = runtime().claim(*game, json::whole(before, "revision"));
    if (!json::flag(claimed, "ok")) {
        const int64_t runs = repeat_runs;
        end_series();
        reveal(last_reward_, true, runs);
        return;
    }
    for (const auto &[key, value] : last_reward_)
        if (value.is_number())
            repeat_total[key] = json::num(repeat_total, key) + value.to_number<double>();
    const Dict quote = runtime().quote(*game, area_, candles_);
    // Running out of candles is how a series normally ends: say what it collected instead of
    // refusing the next entry.
    if (quote.empty() || json::whole(snapshot(), "stock") < candles_) {
        const std::string text =
            fill("%d runs. Collected %s.", {repeat_runs, cmr::reward_text(repeat_total)});
        end_series();
        h->feedback()._toast_message(text);
        screen_._map();
        return;
    }
    // Moved before start(), which draws the HUD: 1/5 must already read 2/5 when the new run
    // appears.
    repeat_left -= 1;
    repeat_runs += 1;
    if (!start(quote))
        end_series();
}

void CinderMineUi::end_series() {
    repeat_left = 0;
    repeat_runs = 0;
    repeat_total = Dict{};
}

// Gives up the run at the player's wish; ignored while a save is held. The series is ended before
// finish(), so no repeat follows, and what earlier runs collected has already been claimed.
void CinderMineUi::leave() {
    if (!active || held)
        return;
    ScreenHost *h = host();
    if (!h || !runtime().trial())
        return;
    screen_._dismiss();
    end_series();
    runtime().trial()->abandon();
    finish();
}

// Claims first and shows the sheet afterwards, the reverse of reveal(), so closing this sheet just
// dismisses it.
void CinderMineUi::collect(int64_t revision) {
    ScreenHost *h = host();
    GameState *game = h ? h->session().game() : nullptr;
    if (!game)
        return;
    // Read before the claim, so the sheet doesn't depend on what the record holds afterwards.
    const Dict stored = json::rec(json::rec(snapshot(), "pending"), "reward");
    const Dict r = runtime().claim(*game, revision);
    if (!json::flag(r, "ok") || stored.empty()) {
        screen_._show_transaction_result(
            json::flag(r, "ok") ? Dict{{"ok", false}, {"message", cmr::NO_REWARD}} : r);
        return;
    }
    screen_._map();
    h->feedback().play_ui_cue("chest");
    ResultSheet sheet;
    sheet.outcome = "rewards";
    sheet.name = "mine_claim";
    sheet.rewards = reveal_rows(stored);
    NodeRef map = screen_ref_;
    sheet.owner = map;
    sheet.on_close = [this, map] {
        if (map.alive())
            screen_._dismiss();
    };
    reward_reveal::present(*h, std::move(sheet));
}

// Shows the result while the reward is still pending and claims it when the sheet closes. Until
// then it stays in the record, where decorate() finds it and offers the claim chip.
void CinderMineUi::reveal(const Dict &stored, bool won, int64_t runs) {
    ScreenHost *h = host();
    if (!h)
        return;
    ResultSheet sheet;
    sheet.outcome = won ? "clear" : "defeat";
    sheet.name = "mine_result";
    sheet.sub = "Cinder Mine";
    sheet.rewards = reveal_rows(stored);
    if (runs > 1)
        sheet.badge = fill("x%d", {runs});
    NodeRef map = screen_ref_;
    sheet.owner = map;
    sheet.on_close = [this, map] {
        ScreenHost *h2 = map.alive() ? host() : nullptr;
        if (!h2 || !h2->session().game())
            return;
        screen_._dismiss();
        // The revision is read at closing time and not when the sheet was built, since the record
        // may have moved on meanwhile. A refusal becomes a toast, and the map is redrawn either
        // way, so a reward still pending gets its chip.
        const Dict r = runtime().claim(*h2->session().game(), json::whole(snapshot(), "revision"));
        if (!json::flag(r, "ok"))
            h2->feedback()._toast_message(json::text(r, "message"));
        screen_._map();
    };
    reward_reveal::present(*h, std::move(sheet));
}

// Same precedence as the chips in decorate(): an interrupted run is recovered first, and a waiting
// reward is collected just when there is no such run.
void CinderMineUi::resolve_pending() {
    const Dict snap = snapshot();
    ScreenHost *h = host();
    if (!h || !json::flag(snap, "ok"))
        return;
    const int64_t revision = json::whole(snap, "revision");
    if (!json::rec(snap, "active").empty())
        screen_._show_transaction_result(runtime().recover(*h->session().game(), revision));
    else if (!json::rec(snap, "pending").empty())
        collect(revision);
}

// Turns a reward into sheet rows in a fixed order, leaving out amounts of zero; keys not named
// here get no row. The stone kinds are merged: 3 of one and 2 of another become a single row of 5.
List CinderMineUi::reveal_rows(const Dict &reward) {
    List rows;
    for (const char *type : {"gold", "xp", "cubes", "hollow_jade", "diamond"}) {
        const double amount = json::num(reward, type);
        // `type` is a plain C string, so it is wrapped in a string_view to compare the text and
        // not the pointers.
        if (amount > 0)
            rows.push_back(Dict{{"type", std::string_view(type) == "cubes" ? "soul_splinter" : type},
                                {"amount", amount}});
    }
    double stones = 0;
    for (std::string_view stone : cms::STONES)
        stones += json::num(reward, stone);
    if (stones > 0)
        rows.push_back(Dict{{"type", "element_stones"}, {"amount", stones}});
    return rows;
}

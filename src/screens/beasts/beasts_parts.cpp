/*
 * Builds the pieces the beast windows share and animates the farm. Windows are opened through open
 * or from_lair, and the result of an operation goes through answer, which tells the player and
 * then redraws. card turns a beast's content row and owned record into a button. farm picks the
 * walkers and their sheets once; from then on FarmView moves them on each visible frame and draws
 * them. Positions are fractions of the view, so a resize needs only a redraw.
 */
#include "screens/beasts/beasts_parts.h"

#include "base/format.h"
#include "engine/canvas.h"
#include "engine/containers.h"
#include "engine/texture.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/beasts/beasts_ui.h"
#include "ui/ally_menu_kit.h"
#include "ui/button_states.h"
#include "ui/dungeon_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/letter_plate.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace beasts_parts {

namespace wk = window_kit;

// A loaded game with an empty state counts as no game, so callers need only one null check.
GameState *playing(ScreenHost &host) {
    GameState *game = host.session().game();
    return game && !game->state().empty() ? game : nullptr;
}

VBoxContainer *open(ScreenHost &host, const std::string &title, const std::string &name, bool system) {
    VBoxContainer *box = wk::window(host, title, name);
    if (!box)
        return nullptr;
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    // The system screen is made only when none is up, and it comes before page_sheet, which lays
    // the page out for it.
    if (system) {
        if (!host.modals().system_screen())
            host.modals().make_system_screen();
        wk::page_sheet(host);
    }
    return box;
}

Opened from_lair(ScreenHost &host, const std::string &title, const std::string &name, bool system) {
    GameState *game = playing(host);
    // Without a game no window is opened at all, so a null box covers both failures for the
    // caller.
    VBoxContainer *box = game ? open(host, title, name, system) : nullptr;
    if (!box)
        return {};
    // The handler outlives this call, so it holds a pointer to the host and not the local
    // reference. It is set only once the window is open; a failure leaves the earlier back handler
    // in place.
    ScreenHost *h = &host;
    host.modals().set_modal_back([h] { beasts_ui::show(*h); });
    return {game, box};
}

GridContainer *grid(Control &parent, const std::string &name, int columns, int gap) {
    auto *made = parent.make_child<GridContainer>(name);
    made->set_columns(columns);
    made->add_theme_constant_override("h_separation", gap);
    made->add_theme_constant_override("v_separation", gap);
    return made;
}

// Runs for failures as well as successes: a refused operation plays "error" instead of the cue,
// yet still refreshes the HUD and rebuilds. The rebuild comes last because it may replace the
// window whose button is being handled.
void answer(ScreenHost &host, const Dict &result, const std::function<void()> &rebuild,
            std::string_view cue) {
    const bool ok = json::flag(result, "ok");
    host.feedback().play_ui_cue(ok ? cue : "error");
    const std::string message = json::text(result, "message");
    if (!message.empty())
        host.feedback()._toast_message(message);
    host.session()._update_hud();
    if (rebuild)
        rebuild();
}

Color kind_colour(std::string_view kind) {
    if (kind == "Wild")
        return Color::bytes(0xd0, 0x6a, 0x2a);
    if (kind == "Flying")
        return Color::bytes(0x4a, 0xa8, 0xe8);
    if (kind == "Magic")
        return Color::bytes(0x8a, 0x5a, 0xd0);
    if (kind == "Dragon")
        return Color::bytes(0xc8, 0x3a, 0x3a);
    // A kind without its own colour falls back to gold, so a new kind still gets a visible rim.
    return ui_kit::GOLD;
}

// The record holds the steps already taken, and the next row of the table holds the price in
// copies. With 8 rows and awaken 2, row 3 sets the need; at awaken 7 the test 7 < 7 fails and
// there is nothing left to take.
bool can_awaken(const beasts::Content &c, const Dict &record) {
    if (record.empty() || c.awaken.empty())
        return false;
    const int64_t step = std::max<int64_t>(0, json::whole(record, "awaken"));
    // The size is cast before 1 is taken off, so the sum is signed and cannot wrap. The bound is
    // tested first, which keeps the index step + 1 inside the table.
    return step < int64_t(c.awaken.size()) - 1 &&
           json::whole(record, "copies") >= c.awaken[size_t(step + 1)].need;
}

// An index without content still makes a card, with "?" for its name and the locked rim. An empty
// owned record is what marks a beast as not owned.
std::unique_ptr<Button> card(ScreenHost &host, const beasts::Content &c, const Dict &state, int64_t index,
                             bool selected, std::function<void()> tap, const std::string &name) {
    const beasts::Beast *b = c.beast(index);
    const Dict record = beasts::owned(state, index);
    const bool has = !record.empty();
    auto button = std::make_unique<Button>(name);
    button_states::bare(*button);
    button->set_custom_minimum_size({beasts_ui::CARD_PX, beasts_ui::CARD_PX + 30});
    if (tap)
        button->pressed.connect(std::move(tap));
    button->tooltip = b ? b->name : "";
    auto *column = button->make_child<VBoxContainer>("BeastCardColumn");
    // The column covers the whole button. It and its children ignore the mouse, so that a press
    // reaches the button beneath.
    column->set_mouse_filter(MouseFilter::Ignore);
    column->set_anchors_preset(LayoutPreset::FullRect);
    column->add_theme_constant_override("separation", 2);
    // Selection wins over ownership: a selected card has the selected rim even when the beast is
    // locked.
    const Color rim = selected ? SELECTED_RIM : has && b ? kind_colour(b->kind) : LOCKED_RIM;
    auto tile =
        letter_plate::tile(host, beasts_ui::icon_path(c, index), b ? b->name : "?", beasts_ui::CARD_PX,
                           has ? fill("Lv.%d", {json::whole(record, "level", 1)}) : std::string());
    tile->set_name("BeastTile");
    tile->set_mouse_filter(MouseFilter::Ignore);
    tile->add_theme_stylebox_override("panel", wk::_cell_style(wk::TILE_FILL, rim, 3));
    if (!has)
        tile->set_modulate(Color(0.45f, 0.45f, 0.45f, 1));
    if (has && json::whole(json::rec(state, beasts::KEY), "partner") == index)
        wk::corner_badge(host, *tile, "E");
    // The badge above has to be placed before this move, because tile is empty afterwards.
    column->add_child(std::move(tile));
    auto *stars = column->make_child<HBoxContainer>("BeastStars");
    stars->set_mouse_filter(MouseFilter::Ignore);
    stars->set_alignment(BoxAlign::Center);
    stars->add_theme_constant_override("separation", 0);
    // The row keeps its height with no stars in it, so cards with and without stars line up in a
    // grid.
    stars->set_custom_minimum_size({0, 24});
    // The clamp bounds the number of icons whatever the record holds: 9 draws 7 stars and -1 draws
    // none.
    const int64_t steps = has ? std::clamp<int64_t>(json::whole(record, "awaken"), 0, 7) : 0;
    for (int64_t i = 0; i < steps; ++i)
        stars->add_child(ally_menu_kit::tex(ally_menu_kit::STAR_ICON, 14));
    // The marks sit on the card itself: a container would stretch them over the tile.
    if (!has) {
        constexpr float side = 36;
        auto lock = wk::glyph(wk::Glyph::Lock, side, ui_kit::MUTED);
        lock->set_name("BeastLock");
        lock->set_mouse_filter(MouseFilter::Ignore);
        lock->set_position({(beasts_ui::CARD_PX - side) / 2, (beasts_ui::CARD_PX - side) / 2});
        button->add_child(std::move(lock));
    }
    if (has && can_awaken(c, record))
        dungeon_kit::red_dot(*button);
    return button;
}

// The farm.

FarmView::FarmView(TextureRef backdrop, std::vector<Walker> walkers)
    : Control("BeastFarm"), backdrop_(std::move(backdrop)), walkers_(std::move(walkers)),
      rng_(uint64_t(beasts_ui::FARM_SEED)) {
    set_mouse_filter(MouseFilter::Ignore);
    // Each keeps its lane, spread evenly; a single one walks the middle of the band.
    const size_t n = walkers_.size();
    for (size_t i = 0; i < n; ++i) {
        Walker &w = walkers_[i];
        // Three walkers get lanes 0.68, 0.805 and 0.93, and start at about 0.23, 0.5 and 0.77 of
        // the width. The single case is split off because n - 1 would be zero there.
        w.lane = n == 1 ? 0.805f : 0.68f + 0.25f * float(i) / float(n - 1);
        w.x = 0.1f + 0.8f * (float(i) + 0.5f) / float(n);
        w.goal = w.x;
        // Random first rests keep the walkers from all setting off at once.
        w.rest = rng_.randf_range(0.0, 2.0);
    }
    // Nearer lanes draw on top.
    std::stable_sort(walkers_.begin(), walkers_.end(),
                     [](const Walker &a, const Walker &b) { return a.lane < b.lane; });
    set_process(true);
}

// The drawn size grows with the lane to give depth: for a 64 px cell it is 84 px at lane 0.66 and
// 160 px at 0.92. Larger cells scale it up in proportion, so a 128 px cell doubles it.
float FarmView::body_px(const Walker &w) const {
    const double cell = w.ride ? w.ride->cell : 64.0;
    return float((84.0 + 76.0 * (double(w.lane) - 0.66) / 0.26) * cell / 64.0);
}

void FarmView::choose_goal(Walker &w) {
    float goal = float(rng_.randf_range(0.1, 0.9));
    // A goal nearer than 0.2 would make a barely visible walk, so it becomes 0.3 towards the
    // roomier side: from 0.45 a draw of 0.5 turns into 0.75.
    if (std::fabs(goal - w.x) < 0.2f)
        goal = std::clamp(w.x + (w.x < 0.5f ? 0.3f : -0.3f), 0.1f, 0.9f);
    w.goal = goal;
    w.left = goal < w.x;
    w.walking = true;
}

// Each walker alternates between resting and walking, and its clock runs in both states to drive
// the frames. A walking one reads its ride row directly, so the walkers passed in need one.
void FarmView::step(double dt) {
    // The floor of one pixel avoids a division by zero before the view has been laid out.
    const float width = std::max(1.0f, size().x);
    for (Walker &w : walkers_) {
        w.clock += dt;
        if (!w.walking) {
            w.rest -= dt;
            if (w.rest <= 0)
                choose_goal(w);
            continue;
        }
        const beasts::RideClip &run = w.ride->run;
        // The lower bounds keep missing clip data from dividing by zero. With 8 frames at 10 fps
        // the cycle is 8 / (10 * 0.6), about 1.33 seconds.
        const double cycle = std::max(0.05, double(std::max(1, run.frames)) / (std::max(0.1, run.fps) * 0.6));
        // Half a body a run cycle.
        const double speed = 0.5 * double(body_px(w)) / cycle / double(width);
        const float move = float(speed * dt);
        // A step that would reach or pass the goal lands exactly on it, so a long frame cannot
        // overshoot.
        if (std::fabs(w.goal - w.x) <= move) {
            w.x = w.goal;
            w.walking = false;
            w.rest = rng_.randf_range(1.2, 3.5);
        } else {
            w.x += w.goal < w.x ? -move : move;
        }
    }
    queue_redraw();
}

void FarmView::process(double dt) {
    if (is_visible_in_tree())
        step(dt);
}

void FarmView::draw(Canvas &canvas) {
    const Vec2 area = size();
    if (area.x <= 0 || area.y <= 0)
        return;
    if (backdrop_)
        canvas.draw_texture_rect(backdrop_, Rect2({0, 0}, area));
    else
        canvas.draw_rect(Rect2({0, 0}, area), Color::bytes(0x2a, 0x33, 0x22));
    for (const Walker &w : walkers_) {
        if (!w.sheet || !w.ride)
            continue;
        const beasts::RideClip &clip = w.walking ? w.ride->run : w.ride->idle;
        const double fps = clip.fps > 0 ? clip.fps : 6.0;
        const int tick = int(std::floor(w.clock * fps));
        int frame = 0;
        // The idle clip may list its frames in a set order; the run clip, or an idle one without a
        // list, simply counts through its frames. With neither a list nor frames, frame 0 stays.
        if (!w.walking && !clip.order.empty())
            frame = clip.order[size_t(tick) % clip.order.size()];
        else if (clip.frames > 0)
            frame = tick % clip.frames;
        const float cell = float(w.ride->cell);
        const float px = body_px(w);
        Rect2 source({float(frame) * cell, float(clip.row) * cell}, {cell, cell});
        if (w.left) {
            // Starting at the cell's right edge with a negative width covers the same pixels from
            // right to left, which mirrors the beast.
            source.position.x += cell;
            source.size.x = -cell;
        }
        // The lane marks the feet, so the body is drawn upwards from that point and centred on it.
        const Vec2 foot(w.x * area.x, w.lane * area.y);
        canvas.draw_texture_region(w.sheet, Rect2({foot.x - px / 2, foot.y - px}, {px, px}), source);
    }
}

// farm_order returns only beasts with a ride row, so ride is used here without a null check. With
// no tree or cache every walker is skipped, and the farm is an empty view on a flat colour.
std::unique_ptr<FarmView> farm(ScreenHost &host, const GameState &game) {
    const beasts::Content &c = beasts::content(game);
    const beasts::Rides &rides = beasts::rides(*game.data());
    Tree *tree = host.tree();
    ResourceCache *files = tree ? tree->service<ResourceCache>() : nullptr;
    std::vector<Walker> walkers;
    for (const int64_t index : beasts_ui::farm_order(c, rides, game.state())) {
        const beasts::RideRow *ride = rides.find(index);
        if (!files || !beasts_ui::packaged(ride->sheet) || !files->exists(ride->sheet))
            continue;
        Walker w;
        w.index = index;
        w.ride = ride;
        w.sheet = files->texture(ride->sheet);
        if (w.sheet)
            walkers.push_back(std::move(w));
    }
    TextureRef backdrop =
        files && files->exists(beasts_ui::BACKDROP) ? files->texture(beasts_ui::BACKDROP) : TextureRef();
    auto view = std::make_unique<FarmView>(std::move(backdrop), std::move(walkers));
    return view;
}

} // namespace beasts_parts

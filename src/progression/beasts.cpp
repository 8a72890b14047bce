/*
 * Reads how a beast is drawn under its rider from a document, and answers the game's beast hooks
 * with no effect. The hero hooks at the end pass parts of the game state to the plain functions
 * above them, so a rule put into those reaches the hero's stats and walking speed without a change
 * to the callers.
 */
#include "progression/beasts.h"
#include "base/files.h"
#include "base/validator_kit.h"
#include "game/content_cache.h"
#include "game/game_state.h"

namespace beasts {
// No beast can be owned yet: no step, no trigger, no speed.
void tick(GameState & /*game*/, double /*dt*/) {}
void on_trigger(GameState & /*game*/, std::string_view /*kind*/) {}
double move_speed_bonus(const Dict & /*state*/, const CombatState & /*combat*/) {
    return 0.0;
}
} // namespace beasts

void beasts::apply_to_stats(HeroStats & /*stats*/, const Dict & /*state*/, int64_t /*stage*/) {}
void beasts::apply_buff(HeroStats & /*stats*/, const CombatState & /*combat*/) {}

std::vector<int64_t> beasts::mounts(const Dict & /*state*/) {
    return {};
}

namespace beasts {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace beasts

namespace beasts {

namespace {

int small_whole(const Dict &d, std::string_view key, int fallback) {
    const std::optional<double> n = json::finite_of(d, key);
    // The range is tested before the cast, because casting a double that int cannot hold is
    // undefined. A fraction is cut: 7.9 gives 7.
    return n && *n >= 0.0 && *n <= 4096.0 ? int(*n) : fallback;
}

RideClip clip_of(const Dict &clips, std::string_view name) {
    RideClip c;
    const Dict &d = json::rec(clips, name);
    c.row = small_whole(d, "row", 0);
    c.frames = small_whole(d, "frames", 0);
    if (const std::optional<double> fps = json::finite_of(d, "fps"); fps && *fps > 0.0)
        c.fps = *fps;
    for (const Value &v : json::list(d, "order")) {
        const std::optional<double> n = json::finite_of(&v);
        // Needs `frames` read first. With 4 frames, an order of 0, 3, 4 keeps 0 and 3, so no kept
        // entry points past the last frame.
        if (n && *n >= 0.0 && *n < double(c.frames))
            c.order.push_back(int(*n));
    }
    return c;
}

} // namespace

RideRow ride_row(const Dict &doc, int64_t index) {
    RideRow r;
    const Dict &row = json::rec(json::rec(doc, "beasts"), std::to_string(index));
    const std::string sheet = json::text(row, "sheet");
    const std::optional<double> cell = json::finite_of(row, "cell");
    // Without a usable sheet path and a cell size above 0 the default row is returned whole, never
    // a half-filled one. The later fields are optional and keep their defaults when missing or
    // unusable.
    if (sheet.empty() || !path_ok(sheet) || !cell || !(*cell > 0.0))
        return r;
    r.sheet = sheet;
    r.cell = *cell;
    if (const std::optional<double> scale = json::finite_of(row, "scale"); scale && *scale > 0.0)
        r.scale = *scale;
    const Dict &clips = json::rec(row, "clips");
    r.idle = clip_of(clips, "idle");
    r.run = clip_of(clips, "run");
    r.attack = clip_of(clips, "attack");
    if (const std::optional<double> stride = json::finite_of(row, "stride_world"); stride && *stride > 0.0)
        r.stride_world = *stride;
    const List &seat = json::list(row, "seat");
    if (seat.size() == 2) {
        const std::optional<double> x = json::finite_of(&seat[0]), y = json::finite_of(&seat[1]);
        // Both coordinates are taken or neither, so a seat never mixes a read value with a
        // default.
        if (x && y) {
            r.seat_x = *x;
            r.seat_y = *y;
        }
    }
    r.foot_y = json::finite_of(row, "foot_y").value_or(0.0);
    r.shadow = std::max(0.0, json::finite_of(row, "shadow").value_or(0.0));
    // Stays optional, so a reader can tell a missing value from 0.
    r.front_px = json::finite_of(row, "front_px");
    return r;
}

RideRow ride_row(FileSystem &pack, int64_t index) {
    return ride_row(*content_cache::document(pack, RIDE_PATH), index);
}

double walk_bonus(const GameState &game) {
    return move_speed_bonus(game.state(), game.combat());
}

} // namespace beasts

namespace beasts {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_to_stats(stats, game.state(), json::whole(game.state(), "highest_stage"));
}

void apply_buff_to_hero(GameState &game, HeroStats &stats) {
    apply_buff(stats, game.combat());
}

} // namespace beasts

/*
 * Rolls gems, keeps them in a pouch, lets them be placed on soul weapon boards and turns a board
 * into hero stats. `parse` builds the `Rules` from the content document and keeps its problems
 * beside the data; the saved part is one record under `KEY`. Player operations check a copy of
 * that record, take a snapshot, edit the copy and pass both to `commit`, while `on_kill` edits the
 * live record. `totals` and `apply` read the equipped weapon's board, and `valid_against` checks a
 * saved record against the same shapes and masks that placing uses.
 */
#include "equipment/engraving.h"
#include "combat/combat_events.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "equipment/economy_hooks.h"
#include "equipment/soul_weapons.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/content_loaders.h"
#include "game/game_state.h"
#include "game/server_time.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace engraving {

namespace {

constexpr const char *WHOLE_MESSAGE = "The engraving could not be saved. Nothing changed.";
// Largest distance from zero for a shape cell's coordinate in the content, which keeps turns and
// sums with a stored corner far inside 64 bits.
constexpr double CELL_BOUND = 1000.0;

// Brings any rotation to 0 to 3. The remainder keeps the sign in C++, hence the added 4: -1 gives
// -1, then 3; 5 gives 1.
int64_t turn(int64_t rot) {
    return ((rot % 4) + 4) % 4;
}

// A placement's corner as stored; far-off values are pulled in so adding a shape cell cannot overflow
// (they stay off every board).
int64_t coord(const Dict &placement, std::string_view key) {
    return std::clamp<int64_t>(json::whole(placement, key), -int64_t(NUMBER_LIMIT), int64_t(NUMBER_LIMIT));
}

// Takes a 128-bit sum so that it can be compared with the cap before it is narrowed.
int64_t capped(__int128 v, int64_t cap) {
    return v > cap ? cap : v < 0 ? 0 : static_cast<int64_t>(v);
}

// A positive whole number, or nothing.
std::optional<int64_t> at_least_one(const Dict &doc, std::string_view key) {
    const Value *v = doc.if_contains(key);
    if (!validator_kit::whole_in(v, 1.0, NUMBER_LIMIT))
        return std::nullopt;
    return json::whole(*v);
}

// After a bad entry the result still holds the weights read before it, so callers must look at
// `ok` as well. An empty list passes as ok; callers catch it by its size or sum.
std::vector<double> weights(const Value *v, bool &ok) {
    std::vector<double> out;
    ok = v && v->is_array();
    if (!ok)
        return out;
    for (const Value &w : v->get_array()) {
        if (!validator_kit::number_in(&w, 0.0, 1e300)) {
            ok = false;
            return out;
        }
        out.push_back(*json::number_of(w));
    }
    return out;
}

double sum(const std::vector<double> &v) {
    double s = 0.0;
    for (double x : v)
        s += x;
    return s;
}

// Each quarter turn maps (x, y) to (-y, x); the cells are then shifted so that the smallest x and
// y are 0. One turn of (0,0), (0,1) gives (0,0), (-1,0), shifted to (1,0), (0,0). `can_place`
// relies on this zero start.
std::vector<Cell> turned(std::vector<Cell> cells, int64_t rot) {
    for (int64_t i = 0; i < turn(rot); ++i)
        for (Cell &c : cells)
            c = {-c.second, c.first};
    // The minimum below starts from the first cell, so an empty shape must leave here.
    if (cells.empty())
        return cells;
    int64_t min_x = cells[0].first, min_y = cells[0].second;
    for (const Cell &c : cells) {
        min_x = std::min(min_x, c.first);
        min_y = std::min(min_y, c.second);
    }
    for (Cell &c : cells)
        c = {c.first - min_x, c.second - min_y};
    return cells;
}

// Collects every problem it meets instead of stopping at the first, and fills the rules as far as
// it can. Only a missing document ends it early, with `loaded` still false.
Rules parse(const Dict &doc, bool present, FileSystem &files) {
    Rules r;
    r.doc = doc;
    auto error = [&r](const std::string &field, std::string_view what) {
        r.errors.push_back(content_error::line(PATH, field, what));
    };
    if (!present) {
        error("file", "missing");
        return r;
    }
    // An ill-formed path is a content error. A well-formed path whose file is absent just becomes
    // empty text, so a missing picture does not make the rules faulty.
    auto image = [&](const std::string &field, const std::string &path) {
        if (!path.empty() && !path_ok(path))
            error(field, "not a packaged path");
        else if (!path.empty() && !files.exists(path))
            return std::string();
        return path;
    };
    r.unlock_index = json::whole(doc, "unlock_index");
    if (!validator_kit::whole_in(doc.if_contains("unlock_index"), 0, 1e9))
        error("unlock_index", "must be a whole number");

    // Rarities first: the odds and factors are counted by them.
    const List &rarities = json::list(doc, "rarities");
    for (size_t i = 0; i < rarities.size(); ++i) {
        if (!rarities[i].is_string())
            error("rarities[" + std::to_string(i) + "]", "must be a name");
        // A bad entry still takes its place as an empty name, because a gem stores its rarity as a
        // position in this list.
        r.rarities.push_back(rarities[i].is_string() ? std::string(rarities[i].get_string()) : "");
    }
    if (r.rarities.empty())
        error("rarities", "needs at least one name");
    bool ok = false;
    r.rarity_factor = weights(doc.if_contains("rarity_factor"), ok);
    // `piece_value` indexes the factors by rarity, so the two lists must have equal length. The
    // negated comparison also refuses a NaN sum.
    if (!ok || r.rarity_factor.size() != r.rarities.size() || !(sum(r.rarity_factor) > 0.0))
        error("rarity_factor", "needs one number per rarity with a positive sum");

    const List &levels = json::list(doc, "chaos_levels");
    for (size_t i = 0; i < levels.size(); ++i) {
        const Dict *row = levels[i].if_object();
        Rules::Level level;
        const std::string where = "chaos_levels[" + std::to_string(i) + "]";
        if (!row) {
            error(where, "must be a record");
            continue;
        }
        // Costs are bounded by CHAOS_LIMIT because the balance is held to the same limit; a higher
        // cost could not be paid.
        bool whole_costs = true;
        for (const char *key : {"cost", "level_up_cost"})
            if (!validator_kit::whole_in(row->if_contains(key), 0, double(CHAOS_LIMIT))) {
                error(where + "." + key, "must be a whole number of at least 0");
                whole_costs = false;
            }
        if (!whole_costs)
            continue;
        level.cost = json::whole(*row, "cost");
        level.level_up_cost = json::whole(*row, "level_up_cost");
        level.odds = weights(row->if_contains("odds"), ok);
        level.odds_sum = sum(level.odds);
        // `roll` scales its random number by this sum, so a zero or infinite sum would leave no
        // usable draw.
        if (!ok || level.odds.size() != r.rarities.size() || !(level.odds_sum > 0.0) ||
            !std::isfinite(level.odds_sum))
            error(where + ".odds", "needs one weight per rarity with a positive sum");
        r.levels.push_back(std::move(level));
    }
    if (r.levels.empty())
        error("chaos_levels", "needs at least one row");

    for (const auto &kv : json::rec(doc, "shapes")) {
        const std::string id(kv.key());
        const Dict *row = kv.value().if_object();
        const std::string where = "shapes." + id;
        if (!row) {
            error(where, "must be a record");
            continue;
        }
        for (const char *key : {"label", "gem"})
            if (const Value *v = row->if_contains(key); v && !v->is_string())
                error(where + "." + key, "must be a text");
        Rules::Shape shape;
        shape.id = id;
        shape.label = json::text(*row, "label", id);
        shape.gem = image(where + ".gem", json::text(*row, "gem"));
        const std::string stat = json::text(*row, "stat");
        const auto *found = std::find(std::begin(STATS), std::end(STATS), stat);
        if (found == std::end(STATS))
            error(where + ".stat", stat + " is not a stat key");
        // The remainder keeps the index inside the array in `totals` even when the stat was not
        // found and the position is past the last key.
        shape.stat = size_t(found - std::begin(STATS)) % STAT_COUNT;
        if (!validator_kit::number_in(row->if_contains("base"), 0.0, 1e300))
            error(where + ".base", "must be a number of at least 0");
        shape.base = json::num(*row, "base");
        std::vector<Cell> cells;
        bool whole = true;
        for (const Value &c : json::list(*row, "cells")) {
            const List *xy = c.if_array();
            if (!xy || xy->size() != 2 || !validator_kit::whole_in(&(*xy)[0], -CELL_BOUND, CELL_BOUND) ||
                !validator_kit::whole_in(&(*xy)[1], -CELL_BOUND, CELL_BOUND)) {
                whole = false;
                break;
            }
            cells.emplace_back(json::whole((*xy)[0]), json::whole((*xy)[1]));
        }
        // One bad pair empties the whole shape, so a partly read outline is not used. `can_place`
        // refuses a shape without cells.
        if (!whole || cells.empty()) {
            error(where + ".cells", "needs whole [x, y] pairs");
            cells.clear();
        }
        // All four turns are worked out once here; placing, covering and validating then only pick
        // one by rotation.
        for (int64_t rot = 0; rot < 4; ++rot)
            shape.turned[size_t(rot)] = turned(cells, rot);
        // The size is read before the push, so it is the position the new shape is about to take.
        r.shape_index[id] = r.shapes.size();
        r.shapes.push_back(std::move(shape));
    }
    if (r.shapes.empty())
        error("shapes", "needs at least one shape");

    for (const auto &kv : json::rec(doc, "boards")) {
        const std::string weapon(kv.key());
        const Dict *row = kv.value().if_object();
        const std::string where = "boards." + weapon;
        if (!row) {
            error(where, "must be a record");
            continue;
        }
        Rules::Board board;
        const List &mask = json::list(*row, "mask");
        for (size_t i = 0; i < mask.size(); ++i)
            if (!mask[i].is_string())
                error(where + ".mask[" + std::to_string(i) + "]", "must be a text");
        board.height = int64_t(mask.size());
        // The width is the longest row, and shorter rows leave their tail closed. Rows "##" and
        // "#" give width 2, mask 1, 1, 1, 0 and cells (0,0), (1,0), (0,1).
        for (const Value &line : mask)
            board.width =
                std::max<int64_t>(board.width, line.is_string() ? int64_t(line.get_string().size()) : 0);
        board.mask.assign(size_t(board.width * board.height), 0);
        for (int64_t y = 0; y < board.height; ++y) {
            // A row that is not a text counts as empty but keeps its number, so the rows below it
            // do not move up.
            const std::string_view line = mask[size_t(y)].is_string()
                                              ? std::string_view(mask[size_t(y)].get_string())
                                              : std::string_view();
            for (int64_t x = 0; x < int64_t(line.size()); ++x)
                if (line[size_t(x)] == '#') {
                    board.mask[size_t(y * board.width + x)] = 1;
                    board.cells.emplace_back(x, y);
                }
        }
        if (board.cells.empty())
            error(where + ".mask", "needs at least one cell");
        for (const char *key : {"atk_bonus", "hp_bonus"})
            if (!validator_kit::number_in(row->if_contains(key), 0.0, 1e6))
                error(where + "." + key, "must be a number of at least 0");
        board.atk_bonus = json::num(*row, "atk_bonus");
        board.hp_bonus = json::num(*row, "hp_bonus");
        if (!validator_kit::whole_in(row->if_contains("chaos_souls"), 0, double(CHAOS_LIMIT)))
            error(where + ".chaos_souls", "must be a whole number");
        // Clamped even after an error was recorded, so the payment in `on_kill` starts from a
        // number in range.
        board.chaos_souls = std::clamp<int64_t>(json::whole(*row, "chaos_souls"), 0, CHAOS_LIMIT);
        r.boards.emplace(weapon, std::move(board));
    }

    for (const char *key : {"level_value_step", "level_cost_base"})
        if (!validator_kit::number_in(doc.if_contains(key), 0.0, 1e300))
            error(key, "must be a number of at least 0");
    // With a growth of at least 1, the price of a gem level cannot fall as the level rises.
    if (!validator_kit::number_in(doc.if_contains("level_cost_growth"), 1.0, 1e6))
        error("level_cost_growth", "must be a number of at least 1");
    r.level_value_step = json::num(doc, "level_value_step");
    r.level_cost_base = json::num(doc, "level_cost_base");
    r.level_cost_growth = json::num(doc, "level_cost_growth", 1.0);
    // A zero here would divide by zero or make every gem unplaceable.
    for (auto [key, into] :
         {std::pair{"max_level", &r.max_level}, std::pair{"inventory_slots", &r.inventory_slots},
          std::pair{"chaos_kill_gate", &r.chaos_kill_gate},
          std::pair{"piece_drop_kills", &r.piece_drop_kills}}) {
        // A refused value leaves the field as `Rules` set it up.
        if (auto v = at_least_one(doc, key))
            *into = *v;
        else
            error(key, "must be a whole number of at least 1");
    }
    // Means that a document was there and was parsed, not that it had no problems. Code that needs
    // faultless rules tests `errors` too, as `on_kill` does.
    r.loaded = true;
    return r;
}

const Dict &sub(const Dict &state) {
    return json::rec(state, KEY);
}

// A gem on a board still has its record in `pieces`, so the pouch list is what tells a loose gem
// from a placed one.
bool in_pouch(const Dict &e, std::string_view uid) {
    for (const Value &v : json::list(e, "inventory"))
        if (v.is_string() && v.get_string() == uid)
            return true;
    return false;
}

void remove_from_pouch(Dict &e, std::string_view uid) {
    List &pouch = json::list_mut(e, "inventory");
    for (auto it = pouch.begin(); it != pouch.end(); ++it)
        if (it->is_string() && it->get_string() == uid) {
            // Erasing invalidates the iterator, so the loop must end here; a valid pouch names a
            // gem only once.
            pouch.erase(it);
            return;
        }
}

// The pointer leads into `e`, so it must be used before that gem's record is replaced or erased.
const Dict *gem_of(const Dict &e, std::string_view uid) {
    const Value *v = json::rec(e, "pieces").if_contains(uid);
    return v ? v->if_object() : nullptr;
}

int64_t chaos_of(const Dict &e) {
    return std::clamp<int64_t>(json::whole(e, "chaos"), 0, CHAOS_LIMIT);
}

// Two draws of the game's generator: the shape, then the rarity.
Dict roll(GameState &game, const Rules &r, const Rules::Level &level, int64_t keep_level) {
    const int64_t shape = game.rng().randi_range(0, int64_t(r.shapes.size()) - 1);
    // Walks the weights until the scaled number drops below zero. With odds 70, 25, 5 and a draw
    // of 0.8, 80 falls to 10, then to -15, so rarity 1 is chosen. A weight of 0 is never picked by
    // this step, and if rounding leaves nothing below zero the rarity stays 0.
    double left = game.rng().randf() * level.odds_sum;
    int64_t rarity = 0;
    for (size_t i = 0; i < level.odds.size(); ++i) {
        left -= level.odds[i];
        if (left < 0.0) {
            rarity = int64_t(i);
            break;
        }
    }
    Dict gem;
    // Needs at least one shape. Forging and rerolling test for that, and `on_kill` goes on only
    // with rules free of errors, which have one.
    gem["shape"] = r.shapes[size_t(std::clamp<int64_t>(shape, 0, int64_t(r.shapes.size()) - 1))].id;
    gem["rarity"] = rarity;
    gem["level"] = keep_level;
    return gem;
}

// The counter only rises, so a shattered gem's uid is not handed out again below the limit; from
// an empty record the first gem is gem_1. The gem goes into `pieces` and the pouch together, as
// validation requires. Room in the pouch is the caller's check.
std::string add_gem(Dict &e, Dict gem) {
    const int64_t seq = std::min<int64_t>(json::whole(e, "seq") + 1, int64_t(NUMBER_LIMIT));
    e["seq"] = seq;
    const std::string uid = "gem_" + std::to_string(seq);
    json::rec_mut(e, "pieces")[uid] = std::move(gem);
    json::list_mut(e, "inventory").emplace_back(uid);
    return uid;
}

// A rarity outside the list gives an empty name and an unknown shape shows its id, so the text can
// be built for any record.
std::string gem_text(const Rules &r, const Dict &gem) {
    const int64_t rarity = json::whole(gem, "rarity");
    const std::string name =
        rarity >= 0 && rarity < int64_t(r.rarities.size()) ? r.rarities[size_t(rarity)] : "";
    const Rules::Shape *shape = r.shape(json::text(gem, "shape"));
    return fill("%s %s gem", {name, shape ? shape->label : json::text(gem, "shape")});
}

// The shared commit of the player operations: the generator is not rewound on a failed save.
Dict commit(GameState &game, Dict snapshot, Dict edited, const std::string &message) {
    // `edited` started as a copy of the stored record, so this moves the revision on by one for
    // each committed operation and stops at the limit.
    edited["revision"] = std::min<int64_t>(json::whole(edited, "revision") + 1, int64_t(NUMBER_LIMIT));
    game.state()[KEY] = std::move(edited);
    game.recalculate();
    // The snapshot must date from before the record was replaced above, since it is the only
    // earlier state this step receives.
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, WHOLE_MESSAGE);
    return game.result(true, message);
}

bool open_for(const GameState &game) {
    return unlocked(game);
}

} // namespace

// The rules keep their own copy of the problems: a game over them refuses to save the sub-state.
std::shared_ptr<const void> load_content(FileSystem &files, std::vector<std::string> &errors) {
    std::vector<std::string> unread;
    content_cache::Document d = content_error::read(files, PATH, unread);
    auto r = std::make_shared<Rules>();
    if (unread.empty())
        *r = parse(d.doc, d.ok(), files);
    else
        r->errors = std::move(unread);
    // Problems reach the shared list only when a document was parsed. For a missing or unreadable
    // one they stay in the rules' own list.
    if (r->loaded)
        errors.insert(errors.end(), r->errors.begin(), r->errors.end());
    return r;
}

// Boards are keyed by soul weapon id. Whether such a recipe exists can only be asked with the
// content database at hand, so this is apart from `parse`.
void resolve_content(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    const SoulWeapons souls(&db);
    for (const auto &[weapon, board] : content_document::of<Rules>(loaded).boards)
        if (!souls.recipe(weapon))
            errors.push_back(
                content_error::line(PATH, "boards." + weapon, "belongs to no soul weapon recipe"));
}

const Rules &rules_in(const ContentDB *db) {
    return content_loaders::packaged_or_stand_in<Rules>(db, CONTENT, "Engraving");
}

int64_t today(const GameState &game) {
    return server_time::day(game);
}

const Rules &rules(const GameState &game) {
    return game.part<const Rules>();
}

const Dict &doc(const GameState &game) {
    return rules(game).doc;
}

Dict empty() {
    Dict d;
    d["version"] = 1;
    d["revision"] = 0;
    d["chaos"] = 0;
    d["seq"] = 0;
    d["kills"] = 0;
    d["pieces"] = Dict{};
    d["inventory"] = List{};
    d["boards"] = Dict{};
    d["chaos_level"] = 1;
    // -1 stands for no day yet. It differs from any day number from 0 up, so the first kill starts
    // a fresh count and the first payment is open.
    d["kill_day"] = -1;
    d["day_kills"] = 0;
    d["paid_day"] = -1;
    return d;
}

// Answers a copy, so an operation can edit it freely and a refusal leaves the game's record alone.
// A value that is not a record is treated like an absent one.
Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty();
}

int64_t chaos_level(const GameState &game, const Dict &state) {
    // At least 1 even without rows, because `std::clamp` needs its upper bound not to be below the
    // lower one.
    const int64_t rows = std::max<int64_t>(1, int64_t(rules(game).levels.size()));
    return std::clamp<int64_t>(json::whole(sub(state), "chaos_level", 1), 1, rows);
}

// Levels count from 1 and rows from 0, so level 1 reads row 0. The fallback row is static so that
// the returned reference outlives the call.
const Rules::Level &level_row(const GameState &game, const Dict &state) {
    static const Rules::Level none;
    const Rules &r = rules(game);
    return r.levels.empty() ? none : r.levels[size_t(chaos_level(game, state) - 1)];
}

int64_t roll_cost(const GameState &game, const Dict &state) {
    return level_row(game, state).cost;
}

// Answers an empty text unless the weapon in hand both has a board in the content and is owned in
// `state`.
std::string equipped_board(const GameState &game, const Dict &state) {
    const SoulWeapons &souls = game.part<SoulWeapons>();
    const std::string id = souls.equipped_id(state);
    return rules(game).board(id) && souls.owned(state, id) ? id : "";
}

bool unlocked(const GameState &game) {
    return game.part<SoulWeapons>().best_index(game.state()) >= rules(game).unlock_index;
}

std::vector<std::string> owned_boards(const GameState &game) {
    std::vector<std::string> out;
    for (const std::string &id : game.part<SoulWeapons>().order())
        if (rules(game).board(id) && game.part<SoulWeapons>().owned(game.state(), id))
            out.push_back(id);
    return out;
}

std::vector<Cell> shape_cells(const Rules &r, std::string_view shape, int64_t rot) {
    const Rules::Shape *s = r.shape(shape);
    return s ? s->turned[size_t(turn(rot))] : std::vector<Cell>{};
}

std::vector<Cell> board_cells(const Rules &r, std::string_view weapon) {
    const Rules::Board *b = r.board(weapon);
    return b ? b->cells : std::vector<Cell>{};
}

// Maps each covered cell to the uid of its gem. A placement whose gem has no record is skipped,
// cells beyond the board are included, and where two gems overlap the later one is named.
std::map<Cell, std::string> occupied(const Rules &r, const Dict &state, std::string_view weapon) {
    std::map<Cell, std::string> out;
    const Dict &e = sub(state);
    for (const Value &v : json::list(json::rec(e, "boards"), weapon)) {
        const Dict *p = v.if_object();
        const std::string uid = p ? json::text(*p, "uid") : "";
        const Dict *gem = p ? gem_of(e, uid) : nullptr;
        if (!gem)
            continue;
        const int64_t x = coord(*p, "x"), y = coord(*p, "y");
        for (const Cell &c : shape_cells(r, json::text(*gem, "shape"), json::whole(*p, "rot")))
            out[{x + c.first, y + c.second}] = uid;
    }
    return out;
}

// An unknown board, or one without open cells, is never complete; otherwise the final loop would
// find nothing uncovered and answer true.
bool complete(const Rules &r, const Dict &state, std::string_view weapon) {
    const Rules::Board *b = r.board(weapon);
    if (!b || b->cells.empty())
        return false;
    // Boards are a few cells: a mask of the covered ones answers without building the map.
    std::vector<char> covered(b->mask.size(), 0);
    const Dict &e = sub(state);
    for (const Value &v : json::list(json::rec(e, "boards"), weapon)) {
        const Dict *p = v.if_object();
        const Dict *gem = p ? gem_of(e, json::text(*p, "uid")) : nullptr;
        const Rules::Shape *shape = gem ? r.shape(json::text(*gem, "shape")) : nullptr;
        if (!shape)
            continue;
        const int64_t x = coord(*p, "x"), y = coord(*p, "y");
        // The cell test must come before the index: a stored corner may lie off the board, and its
        // position would fall outside `covered`.
        for (const Cell &c : shape->turned[size_t(turn(json::whole(*p, "rot")))])
            if (b->cell(x + c.first, y + c.second))
                covered[size_t((y + c.second) * b->width + x + c.first)] = 1;
    }
    for (const Cell &c : b->cells)
        if (!covered[size_t(c.second * b->width + c.first)])
            return false;
    return true;
}

// Looks at the `state` it is given, and takes only rules and soul weapon lookups from `game`. The
// gem must be in the pouch, so one already on a board has to be lifted before it can move.
bool can_place(const GameState &game, const Dict &state, std::string_view weapon, std::string_view uid,
               Cell at, int64_t rot) {
    const Rules &r = rules(game);
    const Dict &e = sub(state);
    const Rules::Board *b = r.board(weapon);
    const Dict *gem = gem_of(e, uid);
    if (!in_pouch(e, uid) || !gem || !b || !game.part<SoulWeapons>().owned(state, weapon))
        return false;
    // Shape cells start at 0, so a corner outside the board's box never fits (and cannot overflow).
    if (at.first < 0 || at.second < 0 || at.first >= b->width || at.second >= b->height)
        return false;
    const std::vector<Cell> cells = shape_cells(r, json::text(*gem, "shape"), rot);
    if (cells.empty())
        return false;
    // Both tests are needed for each cell: the mask knows the board's outline, this map knows the
    // gems already there.
    const std::map<Cell, std::string> taken = occupied(r, state, weapon);
    for (const Cell &c : cells) {
        const Cell at_cell{at.first + c.first, at.second + c.second};
        if (!b->cell(at_cell.first, at_cell.second) || taken.contains(at_cell))
            return false;
    }
    return true;
}

// Base times rarity factor, raised by one step for each level above the first. Base 0.02, factor
// 2, step 0.1 and level 3 give 0.04 * 1.2 = 0.048. An unknown shape or a rarity outside the
// factors is worth 0.
double piece_value(const Rules &r, const Dict &piece) {
    const Rules::Shape *shape = r.shape(json::text(piece, "shape"));
    const int64_t rarity = json::whole(piece, "rarity");
    if (!shape || rarity < 0 || rarity >= int64_t(r.rarity_factor.size()))
        return 0.0;
    const double level = double(std::clamp<int64_t>(json::whole(piece, "level", 1), 1, r.max_level));
    return shape->base * r.rarity_factor[size_t(rarity)] * (1.0 + r.level_value_step * (level - 1.0));
}

// The price of leaving the current level. Base 100 and growth 1.5 give 100 at level 1, 150 at
// level 2 and 225 at level 3.
int64_t level_cost(const Rules &r, const Dict &piece) {
    const double level = double(std::clamp<int64_t>(json::whole(piece, "level", 1), 1, r.max_level));
    const double cost = std::ceil(r.level_cost_base * std::pow(r.level_cost_growth, level - 1.0));
    // Tested before the conversion, because turning a double too large for `int64_t`, or a NaN,
    // into one is undefined.
    if (!std::isfinite(cost) || cost >= double(COST_CAP))
        return COST_CAP;
    return std::max<int64_t>(0, int64_t(cost));
}

// Only the board of the weapon in hand counts; gems on other boards add nothing. Every stat key is
// written even when its sum is 0.
Dict totals(const GameState &game, const Dict &state) {
    double t[STAT_COUNT] = {};
    int64_t whole = 0;
    const Rules &r = rules(game);
    const std::string weapon = state.contains(KEY) ? equipped_board(game, state) : "";
    if (!weapon.empty()) {
        const Dict &e = sub(state);
        for (const Value &v : json::list(json::rec(e, "boards"), weapon)) {
            const Dict *p = v.if_object();
            const Dict *gem = p ? gem_of(e, json::text(*p, "uid")) : nullptr;
            const Rules::Shape *shape = gem ? r.shape(json::text(*gem, "shape")) : nullptr;
            if (shape)
                t[shape->stat] += piece_value(r, *gem);
        }
        if (complete(r, state, weapon)) {
            const Rules::Board &b = *r.board(weapon);
            const Dict *recipe = game.part<SoulWeapons>().recipe(weapon);
            const std::string soul = recipe ? json::text(*recipe, "soul") : "";
            // The companions' bonus for this weapon's soul scales only the whole-board bonus, not
            // the gems: with 0.2 from them, a bonus of 0.5 counts as 0.6.
            const double amp =
                1.0 + json::num(shipped_economy_hooks().companion_totals(game, state), "board_bonus:" + soul);
            whole = 1;
            // Slots 0 and 1 take the attack and health bonuses, so this relies on `STATS`
            // beginning with those two keys.
            t[0] += b.atk_bonus * amp;
            t[1] += b.hp_bonus * amp;
        }
    }
    Dict out;
    for (size_t i = 0; i < STAT_COUNT; ++i)
        out[STATS[i]] = t[i];
    out["complete"] = whole;
    return out;
}

void apply(const GameState &game, const Dict &state, HeroStats &stats) {
    // NaN is handled first because `std::clamp` would pass it through.
    auto bounded = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1e300); };
    const Dict t = totals(game, state);
    if (const double p = json::num(t, "attack_percent"); p > 0.0)
        stats.attack = bounded(stats.attack * (1.0 + p));
    if (const double p = json::num(t, "health_percent"); p > 0.0)
        stats.health = bounded(stats.health * (1.0 + p));
    // Must follow the health line, since the regeneration is a share of the raised health: 1000
    // health with 0.2 more and a ratio of 0.01 gives 12, not 10.
    if (const double p = json::num(t, "hp_regen_ratio"); p > 0.0)
        stats.inscription_hp_regen = bounded(stats.inscription_hp_regen + stats.health * p);
    stats.crit_multiplier += json::num(t, "crit_multiplier");
    stats.inscription_gold += json::num(t, "gold_ratio");
    stats.accuracy += json::num(t, "accuracy");
    stats.dodge += json::num(t, "dodge");
    stats.engraving = t;
}

// Counts a kill, pays the daily chaos and drops gems, writing straight into the live record
// without raising the revision or saving. It does nothing while locked or when the rules have
// errors; that second test also guarantees a drop interval of at least 1 for the remainder below.
void on_kill(GameState &game) {
    if (!unlocked(game))
        return;
    const Rules &r = rules(game);
    if (!r.loaded || !r.errors.empty())
        return;
    Value *present = game.state().if_contains(KEY);
    if (!present || !present->is_object()) {
        game.state()[KEY] = empty();
        // The lookup is repeated because the earlier pointer is null or was taken before the
        // record was replaced.
        present = game.state().if_contains(KEY);
    }
    Dict &e = present->get_object();
    const int64_t day = today(game);
    e["kills"] = std::min<int64_t>(json::whole(e, "kills") + 1, int64_t(NUMBER_LIMIT));
    // Any change of day restarts the count, and this comes before the increment, so the first kill
    // of a day counts as 1.
    if (json::whole(e, "kill_day", -1) != day) {
        e["kill_day"] = day;
        e["day_kills"] = 0;
    }
    e["day_kills"] = std::min<int64_t>(json::whole(e, "day_kills") + 1, DAY_KILLS_LIMIT);
    const std::string hand = equipped_board(game, game.state());
    // The gate uses "at least", not "equal", so a hero who passes it without a board in hand is
    // still paid on the first later kill with one. `paid_day` limits this to one payment a day.
    if (!hand.empty() && json::whole(e, "day_kills") >= r.chaos_kill_gate &&
        json::whole(e, "paid_day", -1) != day) {
        e["paid_day"] = day;
        const EconomyHooks &hooks = shipped_economy_hooks();
        const double boost = 1.0 + hooks.companion_bonus(game, "chaos_gain") +
                             hooks.star_gain(game.data().get(), game.state(), "", "chaos");
        // Rounded up: 10 souls with bonuses of 0.15 and 0.1 give 12.5, paid as 13.
        const double raw = std::ceil(double(r.board(hand)->chaos_souls) * boost);
        const int64_t gain = std::isnan(raw) ? 0 : int64_t(std::clamp(raw, 0.0, double(CHAOS_LIMIT)));
        e["chaos"] = capped(static_cast<__int128>(chaos_of(e)) + gain, CHAOS_LIMIT);
        game.emit_combat(combat_events::engraving_payment(gain));
    }
    // The edits above may have moved the record; look it up again before rolling.
    Dict &live = game.state()[KEY].get_object();
    // Counts kills across days: with an interval of 50, kills 50 and 100 drop a gem. If the pouch
    // is full at that kill the drop is lost, and the next chance is the next multiple.
    if (json::whole(live, "kills") % r.piece_drop_kills == 0 &&
        int64_t(json::list(live, "inventory").size()) < r.inventory_slots) {
        add_gem(live, roll(game, r, level_row(game, game.state()), 1));
        game.emit_combat(combat_events::engraving_gem());
    }
}

Dict forge_piece(GameState &game) {
    const Rules &r = rules(game);
    Dict e = view(game.state());
    if (!open_for(game) || r.shapes.empty())
        return game.result(false, "Forge a board weapon first.");
    if (int64_t(json::list(e, "inventory").size()) >= r.inventory_slots)
        return game.result(false, "The gem pouch is full.");
    const Rules::Level &level = level_row(game, game.state());
    if (chaos_of(e) < level.cost)
        return game.result(false, fill("Requires %d Chaos Ash.", {level.cost}));
    // Taken after every check, so a refusal costs no ash and draws no random numbers.
    Dict snapshot = game.path_transaction_snapshot();
    e["chaos"] = chaos_of(e) - level.cost;
    Dict gem = roll(game, r, level, 1);
    // Built before the gem is moved into the record, as `gem` is empty of use afterwards.
    const std::string message = gem_text(r, gem);
    add_gem(e, std::move(gem));
    return commit(game, std::move(snapshot), std::move(e), message);
}

// Replaces the shape and rarity of a loose gem at the price of a forge, keeping its uid and level.
// A placed gem is refused because a new shape might no longer fit its board.
Dict reroll(GameState &game, std::string_view uid) {
    const Rules &r = rules(game);
    Dict e = view(game.state());
    const Dict *old = gem_of(e, uid);
    if (!old || !in_pouch(e, uid) || r.shapes.empty())
        return game.result(false, "Lift the gem from its board first.");
    const Rules::Level &level = level_row(game, game.state());
    if (chaos_of(e) < level.cost)
        return game.result(false, fill("Requires %d Chaos Ash.", {level.cost}));
    Dict snapshot = game.path_transaction_snapshot();
    e["chaos"] = chaos_of(e) - level.cost;
    // `old` points at the record that is overwritten below, so its level has to be read here.
    Dict gem = roll(game, r, level, std::max<int64_t>(1, json::whole(*old, "level", 1)));
    const std::string message = gem_text(r, gem);
    json::rec_mut(e, "pieces")[uid] = std::move(gem);
    return commit(game, std::move(snapshot), std::move(e), message);
}

// Asks only that the gem exists, so one on a board can be levelled in place; its shape, and so its
// fit, does not change.
Dict level_up(GameState &game, std::string_view uid) {
    const Rules &r = rules(game);
    Dict e = view(game.state());
    const Dict *gem = gem_of(e, uid);
    if (!gem)
        return game.result(false, "Unknown gem.");
    const int64_t level = json::whole(*gem, "level", 1);
    if (level >= r.max_level)
        return game.result(false, "This gem is fully carved.");
    const int64_t cost = level_cost(r, *gem);
    if (chaos_of(e) < cost)
        return game.result(false, fill("Requires %d Chaos Ash.", {cost}));
    Dict snapshot = game.path_transaction_snapshot();
    e["chaos"] = chaos_of(e) - cost;
    json::rec_mut(json::rec_mut(e, "pieces"), uid)["level"] = level + 1;
    return commit(game, std::move(snapshot), std::move(e), fill("Gem Lv. %d", {level + 1}));
}

// The price is in the row of the current level. At the last level the peak check returns first, so
// that row's `level_up_cost` is never charged.
Dict raise_chaos_level(GameState &game) {
    const Rules &r = rules(game);
    Dict e = view(game.state());
    if (!open_for(game))
        return game.result(false, "Forge a board weapon first.");
    const int64_t level = chaos_level(game, game.state());
    if (level >= int64_t(r.levels.size()))
        return game.result(false, "The chaos level is at its peak.");
    const int64_t cost = level_row(game, game.state()).level_up_cost;
    if (chaos_of(e) < cost)
        return game.result(false, fill("Requires %d Chaos Ash.", {cost}));
    Dict snapshot = game.path_transaction_snapshot();
    e["chaos"] = chaos_of(e) - cost;
    e["chaos_level"] = level + 1;
    return commit(game, std::move(snapshot), std::move(e), fill("Chaos Lv. %d", {level + 1}));
}

// Only a loose gem can go, and it must leave both the pouch and `pieces`, or validation would find
// a gem without a place. No ash is given back.
Dict discard(GameState &game, std::string_view uid) {
    Dict e = view(game.state());
    if (!in_pouch(e, uid))
        return game.result(false, "Lift the gem from its board first.");
    Dict snapshot = game.path_transaction_snapshot();
    remove_from_pouch(e, uid);
    json::erase_stable(json::rec_mut(e, "pieces"), uid);
    return commit(game, std::move(snapshot), std::move(e), "Gem shattered.");
}

Dict place(GameState &game, std::string_view weapon, std::string_view uid, Cell at, int64_t rot) {
    if (!can_place(game, game.state(), weapon, uid, at, rot))
        return game.result(false, "The gem does not fit there.");
    Dict e = view(game.state());
    Dict snapshot = game.path_transaction_snapshot();
    // Leaving the pouch and joining the board happen in the same edit, because a gem may be listed
    // in only one of them.
    remove_from_pouch(e, uid);
    Dict placement;
    placement["uid"] = std::string(uid);
    placement["x"] = at.first;
    placement["y"] = at.second;
    // Stored as 0 to 3, the only values validation accepts; a request of -1 is saved as 3.
    placement["rot"] = turn(rot);
    json::list_mut(json::rec_mut(e, "boards"), weapon).emplace_back(std::move(placement));
    // `complete` expects a whole state with the record under `KEY`, so the edited copy is wrapped
    // to ask about the board before it is committed.
    Dict probe;
    probe[KEY] = e;
    const bool whole = complete(rules(game), probe, weapon);
    return commit(game, std::move(snapshot), std::move(e), whole ? "The board is whole." : "Gem engraved.");
}

// Finds the placement in the copy, so a refusal leaves the game's boards untouched. The gem keeps
// its level, and its board may stop being whole.
Dict lift(GameState &game, std::string_view weapon, std::string_view uid) {
    Dict e = view(game.state());
    List &placements = json::list_mut(json::rec_mut(e, "boards"), weapon);
    auto it = std::find_if(placements.begin(), placements.end(), [uid](const Value &v) {
        return v.is_object() && json::text(v.get_object(), "uid") == uid;
    });
    if (uid.empty() || it == placements.end() || !gem_of(e, uid))
        return game.result(false, "Unknown gem.");
    // The gem returns to the pouch, so it needs a free slot there just as a forged one does.
    if (int64_t(json::list(e, "inventory").size()) >= rules(game).inventory_slots)
        return game.result(false, "The gem pouch is full.");
    Dict snapshot = game.path_transaction_snapshot();
    placements.erase(it);
    json::list_mut(e, "inventory").emplace_back(std::string(uid));
    return commit(game, std::move(snapshot), std::move(e), "Gem lifted.");
}

// Without a game the record is checked against default rules, which hold no shapes and no boards.
bool valid(const Dict &state, SaveCheck &check) {
    static const Rules none;
    const Rules &r = check.game ? check.game->part<const Rules>() : none;
    return valid_against(r, state, check);
}

// Stops at the first broken rule. An absent record passes; a present one has its plain fields
// checked first, then the gems, the pouch and the boards, as each later step relies on the earlier
// ones.
bool valid_against(const Rules &r, const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    if (!configured_record_or_absent(state, KEY, r.loaded && r.errors.empty(), check))
        return false;
    const Value *v = state.if_contains(KEY);
    if (!v)
        return true;
    const Dict &e = v->get_object();
    auto broken = [&check](std::string_view rule) { return fail(check, KEY, rule); };
    auto number = [](const Value *n) { return whole_in(n, 0.0, NUMBER_LIMIT); };
    if (!whole_in(e.if_contains("version"), 1, 1))
        return broken("version must be 1");
    for (const char *key : {"revision", "chaos", "seq", "kills"})
        if (!number(e.if_contains(key)))
            return broken(std::string(key) + " must be a whole number from 0 to 1e15");
    // This field and the day fields may be absent, and readers then use their defaults; when
    // present they must be in range.
    if (const Value *l = e.if_contains("chaos_level");
        l && (!number(l) || json::whole(*l) < 1 || json::whole(*l) > int64_t(r.levels.size())))
        return broken("chaos_level must lie within the chaos levels");
    if (const Value *k = e.if_contains("day_kills"); k && !number(k))
        return broken("day_kills must be a whole number");
    for (const char *key : {"kill_day", "paid_day"})
        if (const Value *d = e.if_contains(key); d && !number(d) && !whole_in(d, -1, -1))
            return broken(std::string(key) + " must be a day number or -1");
    if (!is_record(e.if_contains("pieces")) || !is_record(e.if_contains("boards")) ||
        !is_list(e.if_contains("inventory")))
        return broken("pieces, boards and inventory must be records and a list");
    const Dict &pieces = e.at("pieces").get_object();
    const List &pouch = e.at("inventory").get_array();
    if (int64_t(pouch.size()) > r.inventory_slots)
        return broken("inventory holds more gems than the pouch");
    for (const auto &kv : pieces) {
        const Dict *gem = kv.value().if_object();
        // The upper bound is the last rarity's position. With no rarities it is -1, so no gem can
        // pass.
        if (!gem || !r.shape(json::text(*gem, "shape")) ||
            !whole_in(gem->if_contains("rarity"), 0, double(r.rarities.size()) - 1) ||
            !whole_in(gem->if_contains("level"), 1, double(r.max_level)))
            return broken("gem " + std::string(kv.key()) + " needs a known shape, rarity and level");
    }
    // Shared by the pouch and all the boards, so a uid met a second time is caught wherever the
    // first one was.
    std::set<std::string, std::less<>> seen;
    for (const Value &id : pouch)
        if (!id.is_string() || !pieces.contains(id.get_string()) || !seen.emplace(id.get_string()).second)
            return broken("inventory names a missing gem or one gem twice");
    for (const auto &kv : e.at("boards").get_object()) {
        const Rules::Board *b = r.board(kv.key());
        if (!b || !kv.value().is_array())
            return broken("board " + std::string(kv.key()) + " has no board in the content");
        // Starts afresh for each board, since cells of different boards cannot overlap.
        std::vector<char> covered(b->mask.size(), 0);
        for (const Value &pv : kv.value().get_array()) {
            const Dict *p = pv.if_object();
            const std::string uid = p ? json::text(*p, "uid") : "";
            if (!p || !pieces.contains(uid) || !seen.emplace(uid).second)
                return broken("a placement names a missing gem or one already placed");
            if (!number(p->if_contains("x")) || !number(p->if_contains("y")) ||
                !whole_in(p->if_contains("rot"), 0, 3))
                return broken("placement " + uid + " needs whole x, y and rot from 0 to 3");
            const int64_t x = coord(*p, "x"), y = coord(*p, "y");
            // Can be dereferenced because the loop over `pieces` has already refused any gem with
            // an unknown shape.
            const Rules::Shape &shape = *r.shape(json::text(pieces.at(uid).get_object(), "shape"));
            for (const Cell &c : shape.turned[size_t(json::whole(*p, "rot"))]) {
                const int64_t cx = x + c.first, cy = y + c.second;
                if (!b->cell(cx, cy))
                    return broken("placement " + uid + " leaves the board");
                char &cell = covered[size_t(cy * b->width + cx)];
                if (cell)
                    return broken("placement " + uid + " overlaps another gem");
                cell = 1;
            }
        }
    }
    // Every uid in `seen` is a known gem and is there once, so equal sizes mean each gem has
    // exactly one place. Three gems with one in the pouch and one on a board give 2 against 3 and
    // fail.
    if (seen.size() != pieces.size())
        return broken("every gem must be in the pouch or on a board");
    return true;
}

} // namespace engraving

// Looks the rules up through the game's content database, whereas `rules` answers the part the
// game holds.
const engraving::Rules &engraving::runtime_rules(const GameState &game) {
    return rules_in(game.data().get());
}

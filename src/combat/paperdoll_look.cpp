/*
 * Works out which sword and garb art a paperdoll hero can show, which swords a player owns, and
 * where each piece is drawn. The data files are read once into a Look, which holds the garb ranks
 * found, the swords whose art is complete and the event looks that may be granted; the later
 * queries take that Look as const. Ownership lives in the game state instead: discovered weapon
 * types map to swords through a rarity and grade grid, and granted looks name theirs directly. The
 * last functions are plain geometry and frame arithmetic for drawing, with no state of their own.
 */
#include "combat/paperdoll_look.h"

#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace paperdoll_look {
namespace {

// The order of the tests matters: the pack is asked only about a path that is not empty and that
// path_ok accepts.
bool image_exists(FileSystem &pack, std::string_view path) {
    return !path.empty() && path_ok(path) && pack.exists(path);
}

// One incomplete angle rules out the whole sword: each needs an image in the pack and a grip of
// exactly two entries. A sword with no angles is not ready either, which the loop alone would let
// through.
bool row_ready(FileSystem &pack, const Dict &sword) {
    const Dict &angles = json::rec(sword, "angles");
    if (angles.empty())
        return false;
    for (const auto &kv : angles) {
        const Dict *row = kv.value().if_object();
        if (!row || !image_exists(pack, json::text(*row, "png")) || json::list(*row, "grip").size() != 2)
            return false;
    }
    return true;
}

// A "discovered" key decides alone when it is present, so false, or a value that is not a bool,
// means undiscovered whatever "copies" says. Rows without the key count as discovered once they
// hold a copy.
bool discovered(const Dict &row) {
    if (const Value *d = row.if_contains("discovered"))
        return d->is_bool() && d->get_bool();
    return json::num(row, "copies") > 0;
}

// A present value at `key` that is no number is an error; the readers take a missing one as their
// own default.
void look_number(const Dict &row, std::string_view key, const std::string &where,
                 std::vector<std::string> &errors) {
    // The parsed value is thrown away; the call is made only for the error it may add.
    double unused = 0.0;
    content_error::finite(row, key, unused, SWORDS_PATH, where, errors);
}

// Reports bad numbers but removes nothing, and row_ready does not look at these fields, so a sword
// named in an error here can still end up among the ready ones.
void check_swords_doc(const Dict &doc, std::vector<std::string> &errors) {
    for (const auto &kv : json::rec(doc, "swords")) {
        const Dict *sword = kv.value().if_object();
        if (!sword)
            continue;
        const std::string where = "swords." + std::string(kv.key()) + ".";
        for (std::string_view key : {"rarity_row", "grade_col", "icon_angle"})
            look_number(*sword, key, where, errors);
    }
    const Dict &slash = json::rec(doc, "slash");
    for (std::string_view key : {"shown_frames", "first_sheet_frame"})
        look_number(slash, key, "slash.", errors);
    for (const auto &kv : json::rec(slash, "combos"))
        if (const Dict *combo = kv.value().if_object())
            look_number(*combo, "start_frame", "slash.combos." + std::string(kv.key()) + ".", errors);
}

// The garb ranks among the paperdoll folder's names, `hero_pd_<rank>.json` or
// `hero_pd_f<rank>.json`, only as the rank prints.
void list_paperdoll_garbs(FileSystem &pack, Look &look) {
    // No listing leaves both rank lists empty, and manifest_path then falls back to the base
    // manifest for every rank.
    const std::optional<std::vector<std::string>> names = pack.list("data/combat/paperdoll");
    if (!names)
        return;
    for (const std::string &name : *names) {
        std::string_view rest = name;
        if (!rest.starts_with("hero_pd_") || !rest.ends_with(".json"))
            continue;
        // Cuts the 8 characters of "hero_pd_" and the 5 of ".json", so "hero_pd_f12.json" leaves
        // "f12", and then "12" in the female list.
        rest = rest.substr(8, rest.size() - 8 - 5);
        const bool female = rest.starts_with('f');
        if (female)
            rest.remove_prefix(1);
        // A leading zero is refused because garb_file prints the rank without one and would name a
        // different file. The limit of three digits also keeps std::stoll within range.
        if (rest.empty() || rest.size() > 3 || rest[0] == '0' ||
            !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        (female ? look.female_garbs : look.male_garbs).push_back(std::stoll(std::string(rest)));
    }
    // manifest_path runs binary searches on these lists, so they must stay in ascending order.
    std::sort(look.male_garbs.begin(), look.male_garbs.end());
    std::sort(look.female_garbs.begin(), look.female_garbs.end());
}

std::string garb_file(int64_t rank, bool female) {
    return std::string(female ? "data/combat/paperdoll/hero_pd_f" : "data/combat/paperdoll/hero_pd_") +
           std::to_string(rank) + ".json";
}

// Copies each sword whose art is complete, under its own id. Membership in the result is what the
// ownership and grant checks test, so a sword with missing art can be neither owned nor granted.
Dict ready_in(FileSystem &pack, const Dict &swords_doc) {
    Dict ready;
    for (const auto &kv : json::rec(swords_doc, "swords")) {
        const Dict *sword = kv.value().if_object();
        if (sword && row_ready(pack, *sword))
            ready[kv.key()] = *sword;
    }
    return ready;
}

} // namespace

Dict ready_swords(FileSystem &pack) {
    if (!PAPERDOLL_HERO)
        return {};
    // Read errors are dropped here; read() is the path that reports them.
    std::vector<std::string> ignored;
    return ready_in(pack, content_error::read(pack, SWORDS_PATH, ignored).doc);
}

// With PAPERDOLL_HERO off this returns an untouched Look before opening a file, so no errors are
// added either.
Look read(FileSystem &pack, std::vector<std::string> &errors) {
    Look look;
    if (!PAPERDOLL_HERO)
        return look;
    look.male_base = pack.exists(MALE_BASE);
    look.female_base = pack.exists(FEMALE_BASE);
    list_paperdoll_garbs(pack, look);
    look.swords_doc = content_error::read(pack, SWORDS_PATH, errors).doc;
    check_swords_doc(look.swords_doc, errors);
    // Has to come before the event looks are walked, since a sword look is grantable only if its
    // sword is in this set.
    look.ready = ready_in(pack, look.swords_doc);
    look.events = content_error::read(pack, EVENT_LOOKS_PATH, errors).doc;
    for (const auto &kv : json::rec(look.events, "looks")) {
        const Dict *row = kv.value().if_object();
        if (!row)
            continue;
        const std::string kind = json::text(*row, "kind");
        // A sword look without a "sword_id" stands for the sword of its own key, the same default
        // look_sword uses. A garb look needs only its icon to exist, and a row of another kind is
        // never grantable.
        if ((kind == "sword" && look.ready.contains(json::text(*row, "sword_id", kv.key()))) ||
            (kind == "garb" && image_exists(pack, json::text(*row, "icon"))))
            look.grantable.emplace(kv.key());
    }
    return look;
}

// The type is erased for the caller, yet the shared pointer still destroys a Look properly.
// Whoever takes the pointer back must cast it to const Look.
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return std::make_shared<const Look>(read(files, errors));
}

// Only the male base manifest counts here; available() answers for one gender.
bool enabled(const Look &look) {
    return PAPERDOLL_HERO && look.male_base;
}

// Every gender string other than exactly "female" is treated as male, as in base_manifest and
// manifest_path.
bool available(const Look &look, std::string_view gender) {
    return PAPERDOLL_HERO && (gender == "female" ? look.female_base : look.male_base);
}

std::string base_manifest(std::string_view gender) {
    return gender == "female" ? FEMALE_BASE : MALE_BASE;
}

// Picks the manifest for a garb rank: the exact file if there is one, else the nearest lower rank,
// else the base. With ranks 3, 10 and 25 on file, rank 12 gets 10 and rank 2 gets the base. A rank
// of zero or less means no garb.
std::string manifest_path(const Look &look, int64_t garb_rank, std::string_view gender) {
    if (garb_rank <= 0)
        return base_manifest(gender);
    const bool female = gender == "female";
    const std::vector<int64_t> &ranks = female ? look.female_garbs : look.male_garbs;
    const int64_t rank = std::min(garb_rank, GARB_RANK_MAX);
    if (std::binary_search(ranks.begin(), ranks.end(), rank))
        return garb_file(rank, female);
    // Rank 25's file is never a fallback for a higher rank.
    const int64_t below = rank > 25 ? 24 : rank - 1;
    // upper_bound gives the first rank above the limit, so the entry before it is the highest one
    // allowed. With 3, 10 and 25 on file and a rank of 26 after the cap, the limit is 24 and 10 is
    // chosen, not 25.
    auto it = std::upper_bound(ranks.begin(), ranks.end(), below);
    if (it != ranks.begin())
        return garb_file(*std::prev(it), female);
    return base_manifest(gender);
}

const Dict &swords(const Look &look) {
    return look.ready;
}

// Maps a weapon id to its row and column in the sword grid. The row is the rarity's index in
// RARITIES, so reordering that list moves every weapon to other swords. An id that does not parse
// gives a default Cell, and sword_for_weapon takes a negative row as no match.
Cell weapon_cell(std::string_view id) {
    if (id == IMMORTAL_WEAPON)
        return {6, 3};
    // Exactly "weapon", a rarity word and "g1".."g4", split at underscores.
    const size_t first = id.find('_');
    if (first == std::string_view::npos || id.substr(0, first) != "weapon")
        return {};
    const std::string_view rest = id.substr(first + 1);
    const size_t second = rest.find('_');
    if (second == std::string_view::npos)
        return {};
    const std::string_view rarity = rest.substr(0, second);
    const std::string_view grade = rest.substr(second + 1);
    // The grade is everything after the second underscore, so an id with a further part fails the
    // length test.
    if (grade.size() != 2 || grade[0] != 'g' || grade[1] < '1' || grade[1] > '4')
        return {};
    for (size_t r = 0; r < RARITIES.size(); ++r) {
        // Columns run against the grades: g4 is column 0 and g1 is column 3.
        if (RARITIES[r] == rarity)
            return {int64_t(r), 4 - (grade[1] - '0')};
    }
    return {};
}

// Finds the sword that stands for a weapon: the row must match exactly, while the column may be
// off. Returns an empty string when the id has no cell or the pool has no sword in that row.
std::string sword_for_weapon(std::string_view weapon_id, const Dict &pool) {
    const Cell cell = weapon_cell(weapon_id);
    if (cell.row < 0)
        return "";
    std::string best;
    int64_t best_distance = 0, best_column = 0;
    for (const auto &kv : pool) {
        const Dict *sword = kv.value().if_object();
        // Event swords are left out, so they are reached through granted looks and never through
        // an ordinary weapon. A missing rarity_row reads as -1 and matches no row.
        if (!sword || sword->contains("event") || json::whole(*sword, "rarity_row", -1) != cell.row)
            continue;
        const int64_t col = json::whole(*sword, "grade_col", -1);
        const int64_t distance = std::llabs(col - cell.column);
        // The nearest column wins; on a tie the higher one; on a full tie the earlier entry.
        if (best.empty() || distance < best_distance || (distance == best_distance && col > best_column)) {
            best = std::string(kv.key());
            best_distance = distance;
            best_column = col;
        }
    }
    return best;
}

std::string sword_for_weapon(const Look &look, std::string_view weapon_id) {
    return sword_for_weapon(weapon_id, look.ready);
}

namespace {

// The sword a granted look owns: its row's `sword_id`, else the look id itself.
std::string look_sword(const Dict &looks, const std::string &look) {
    if (const Value *row = looks.if_contains(look); row && row->is_object()) {
        std::string named = json::text(row->get_object(), "sword_id");
        if (!named.empty())
            return named;
    }
    return look;
}

// The pointer refers into the state itself, so it must not be kept across a change to that state.
// Null means there is no usable collection.
const Dict *collection_types(const Dict &state) {
    const Value *ec = state.if_contains("equipment_collection");
    if (!ec || !ec->is_object())
        return nullptr;
    const Value *types = ec->get_object().if_contains("types");
    return types && types->is_object() ? &types->get_object() : nullptr;
}

// Whether `sword` is among the owned swords, without listing and sorting them all: the snapshot asks
// this every time it is built.
bool owns(const Look &look, const Dict &state, std::string_view sword) {
    const Dict &ready = look.ready;
    if (!ready.contains(sword))
        return false;
    const Dict &looks = json::rec(look.events, "looks");
    for (const std::string &look : granted(state))
        if (look_sword(looks, look) == sword)
            return true;
    if (const Dict *types = collection_types(state))
        for (const auto &kv : *types) {
            const Dict *row = kv.value().if_object();
            if (row && discovered(*row) && sword_for_weapon(kv.key(), ready) == sword)
                return true;
        }
    return false;
}

} // namespace

// Lists each owned sword once, from discovered weapon types and from granted looks. Several
// weapons can map to the same sword, hence the duplicate check in add.
std::vector<std::string> owned_swords(const Look &look, const Dict &state) {
    const Dict &ready = look.ready;
    std::vector<std::string> owned;
    auto add = [&](const std::string &id) {
        if (!id.empty() && std::find(owned.begin(), owned.end(), id) == owned.end())
            owned.push_back(id);
    };
    if (const Dict *types = collection_types(state))
        for (const auto &kv : *types) {
            const Dict *row = kv.value().if_object();
            if (row && discovered(*row))
                add(sword_for_weapon(kv.key(), ready));
        }
    const Dict &looks = json::rec(look.events, "looks");
    // A granted look is not checked against the art when it is read from the state, so one whose
    // sword is not ready, or that is a garb, is dropped here.
    for (const std::string &look : granted(state))
        if (std::string sword = look_sword(looks, look); ready.contains(sword))
            add(sword);
    auto order = [&](const std::string &id) {
        const Dict &s = json::rec(ready, id);
        // Row 2, column 3 sorts as 23. The rows stay apart as long as columns remain within 0 to
        // 9; equal keys are ordered by id.
        return json::whole(s, "rarity_row", 0) * 10 + json::whole(s, "grade_col", 0);
    };
    std::stable_sort(owned.begin(), owned.end(), [&](const std::string &x, const std::string &y) {
        const int64_t ox = order(x), oy = order(y);
        return ox != oy ? ox < oy : x < y;
    });
    return owned;
}

std::string look_weapon(const Dict &state) {
    return json::text(json::rec(state, "player_profile"), "look_weapon");
}

// The player's chosen look wins only while it is still owned. Otherwise the active weapon decides,
// with bare hands standing in for none; the stored choice is left in place and counts again once
// the sword is owned.
std::string resolve_sword(const Look &look, const Dict &state, std::string_view active_weapon_id) {
    const std::string chosen = look_weapon(state);
    if (!chosen.empty() && owns(look, state, chosen))
        return chosen;
    return sword_for_weapon(look, active_weapon_id.empty() ? BARE_HANDS_WEAPON : active_weapon_id);
}

// Stores the chosen sword and saves at once; an empty id clears the choice and needs no ownership.
// The profile is put back if the save fails, so memory does not keep a choice the caller was told
// had failed.
Dict set_look_weapon(GameState *game, std::string_view sword_id) {
    if (!game || game->state().empty() || !game->services().pack)
        return Dict{{"ok", false}, {"message", "Create a character first."}};
    if (!sword_id.empty() && !owns(look(game->data().get()), game->state(), sword_id))
        return Dict{{"ok", false}, {"message", "Not owned."}};
    // Must be copied before rec_mut opens the profile for writing. An empty value records that
    // there was no profile, and the rollback then erases the key instead of restoring it.
    std::optional<Value> kept;
    if (const Value *p = game->state().if_contains("player_profile"))
        kept = *p;
    Dict &profile = json::rec_mut(game->state(), "player_profile");
    if (sword_id.empty())
        json::erase_stable(profile, "look_weapon");
    else
        profile["look_weapon"] = sword_id;
    Dict saved = game->save_game(false);
    if (!json::flag(saved, "ok")) {
        if (kept)
            game->state()["player_profile"] = *kept;
        else
            json::erase_stable(game->state(), "player_profile");
        return saved;
    }
    // Listeners are told only after the save has succeeded; a failed save returns its own result
    // without a signal.
    game->changed().emit();
    return Dict{{"ok", true}, {"message", ""}};
}

// Returns the stored look ids in their saved order, skipping entries that are not strings, ids
// longer than LOOK_ID_MAX and repeats.
std::vector<std::string> granted(const Dict &state) {
    std::vector<std::string> ids;
    for (const Value &v : json::list(json::rec(state, "player_profile"), "looks_owned")) {
        if (!v.is_string() || v.get_string().size() > LOOK_ID_MAX)
            continue;
        std::string id(v.get_string());
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(std::move(id));
    }
    return ids;
}

bool grantable(const Look &look, std::string_view look_id) {
    return look.grantable.contains(look_id);
}

// Adds a look to the state and returns true also when it was already there; false means the look
// cannot be granted and the state is untouched. Nothing is saved here, so that is left to the
// caller.
bool grant(const Look &look, Dict &state, std::string_view look_id) {
    if (!grantable(look, look_id))
        return false;
    std::vector<std::string> ids = granted(state);
    if (std::find(ids.begin(), ids.end(), look_id) == ids.end())
        ids.emplace_back(look_id);
    List stored;
    for (const std::string &id : ids)
        stored.emplace_back(id);
    // The list is rebuilt from what granted() accepted, so a grant also drops invalid and repeated
    // entries from the stored one.
    json::rec_mut(state, "player_profile")["looks_owned"] = std::move(stored);
    return true;
}

// Returns copies of the grantable garb rows, each with its key added as "look_id", so a row can be
// used away from the table it came from.
List event_garbs(const Look &look) {
    List garbs;
    for (const auto &kv : json::rec(look.events, "looks")) {
        const Dict *row = kv.value().if_object();
        if (!row || json::text(*row, "kind") != "garb" || !grantable(look, kv.key()))
            continue;
        Dict copy = *row;
        copy["look_id"] = kv.key();
        garbs.emplace_back(std::move(copy));
    }
    return garbs;
}

double icon_angle(const Look &look, std::string_view sword_id) {
    const Value *row = look.ready.if_contains(sword_id);
    if (!row || !row->is_object())
        return 0.0;
    const std::string icon = json::text(row->get_object(), "icon");
    // An icon with this file name takes a fixed angle, and the row's own "icon_angle" is ignored.
    if (icon.ends_with("/fwd.png"))
        return -0.7853981634;
    return json::num(row->get_object(), "icon_angle");
}

// Smallest difference between two directions in degrees, from 0 to 180, whichever way round. For
// 350 and 10 the sum is 520, which wraps to 160 and gives 20.
double angle_gap(double a, double b) {
    double m = std::fmod(a - b + 180.0, 360.0);
    // std::fmod keeps the sign of its first argument: 10 against 350 gives -160, which becomes 200
    // and again a gap of 20.
    if (m < 0)
        m += 360.0;
    return std::abs(m - 180.0);
}

// Returns the key of the angle row closest to the given direction, the earlier one on a tie, and
// an empty string if there are no rows. A row that is not an object is measured as 0 degrees.
std::string nearest_angle(const Dict &angles, double degrees) {
    std::string best;
    double best_gap = 0.0;
    for (const auto &kv : angles) {
        const Dict *row = kv.value().if_object();
        const double gap = angle_gap(row ? json::num(*row, "angle_deg") : 0.0, degrees);
        if (best.empty() || gap < best_gap) {
            best = std::string(kv.key());
            best_gap = gap;
        }
    }
    return best;
}

// Picks the effect frame for a clock time, looping through "fx". The plain "png" is used when
// there are no frames, the clock is not finite or the chosen entry is not a string.
std::string angle_png(const Dict &angle_row, double clock) {
    const List &fx = json::list(angle_row, "fx");
    if (fx.empty() || !std::isfinite(clock))
        return json::text(angle_row, "png");
    const auto n = int64_t(fx.size());
    const double frame = std::floor(clock * ANGLE_FX_FPS);
    int64_t i = int64_t(std::fmod(frame, double(n)));
    // A clock below zero leaves a negative remainder: with 4 frames, frame -1 becomes index 3, so
    // the loop runs on smoothly through zero.
    if (i < 0)
        i += n;
    const Value &v = fx[size_t(i)];
    return v.is_string() ? std::string(v.get_string()) : json::text(angle_row, "png");
}

// Top-left position that puts the art's grip on the body's grip: a body grip at (40, 60) and an
// art grip at (8, 30) give (32, 30).
Pixel art_origin(Pixel body_grip, Pixel art_grip) {
    return {body_grip.x - art_grip.x, body_grip.y - art_grip.y};
}

// Covers a disc with rectangles one pixel high, clipped to the image. Centre (5, 5) with radius 2
// gives widths 1, 3, 5, 3 and 1 for rows 3 to 7. A negative radius gives no rows, because top then
// lies below bottom.
std::vector<RowRect> disc_rows(Pixel centre, double radius, int width, int height) {
    std::vector<RowRect> rows;
    if (std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(radius) && width > 0 &&
        height > 0) {
        const double top = std::max(0.0, std::ceil(centre.y - radius));
        const double bottom = std::min(double(height - 1), std::floor(centre.y + radius));
        for (double y = top; y <= bottom; y += 1.0) {
            // Rounding at the disc's edge can push the difference slightly under zero, and the
            // clamp keeps the square root from returning NaN.
            const double half = std::sqrt(std::max(0.0, radius * radius - (y - centre.y) * (y - centre.y)));
            const double x0 = std::max(0.0, std::ceil(centre.x - half));
            const double x1 = std::min(double(width - 1), std::floor(centre.x + half));
            // A row can be empty when the disc lies beside the image or its edge falls between two
            // pixel columns.
            if (x1 >= x0)
                rows.push_back({int(x0), int(y), int(x1 - x0) + 1, 1});
        }
    }
    return rows;
}

// Turns a combo's animation frame into a cell of the slash sheet. With start_frame 3 and the
// defaults of 4 shown frames and first sheet frame 1, frames 3 to 6 give cells 1 to 4, and frames
// outside that range give a default SlashCell.
SlashCell slash_cell(const Dict &slash, std::string_view combo, int64_t frame) {
    const Value *row = json::rec(slash, "combos").if_contains(combo);
    if (!row || !row->is_object())
        return {};
    const int64_t i = frame - json::whole(row->get_object(), "start_frame", 0);
    if (i < 0 || i >= json::whole(slash, "shown_frames", 4))
        return {};
    return {true, json::whole(slash, "first_sheet_frame", 1) + i, json::flag(row->get_object(), "flip_v")};
}

SlashCell slash_cell(const Look &look, std::string_view combo, int64_t frame) {
    return slash_cell(json::rec(look.swords_doc, "slash"), combo, frame);
}

} // namespace paperdoll_look

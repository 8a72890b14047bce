#include "combat/paperdoll_look.h"

#include "game/content_cache.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace paperdoll_look {
namespace {

// What one packaged root has answered so far; documents themselves stay in the content cache.
struct RootAnswers {
    std::optional<bool> enabled;
    std::map<std::string, Value, std::less<>> derived; // "__available_male", "__garb_f12", ...
    std::unique_ptr<Dict> ready;
};

std::mutex roots_mutex;

RootAnswers &answers(FileSystem &pack) {
    static std::map<std::string, RootAnswers, std::less<>> roots;
    std::lock_guard lock(roots_mutex);
    return roots[content_cache::root_key(pack)];
}

const Dict &document(FileSystem &pack, std::string_view path) {
    // The content cache keeps each document for the process, so the reference stays valid.
    return *content_cache::document(pack, path);
}

bool image_exists(FileSystem &pack, std::string_view path) {
    return !path.empty() && path_ok(path) && pack.exists(path);
}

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

std::string garb_file(int64_t rank, bool female) {
    char name[80];
    std::snprintf(name, sizeof name,
                  female ? "data/combat/paperdoll/hero_pd_f%lld.json"
                         : "data/combat/paperdoll/hero_pd_%lld.json",
                  static_cast<long long>(rank));
    return name;
}

bool discovered(const Dict &row) {
    if (const Value *d = row.if_contains("discovered"))
        return d->is_bool() && d->get_bool();
    return json::num(row, "copies") > 0;
}

} // namespace

bool enabled(FileSystem &pack) {
    if (!PAPERDOLL_HERO)
        return false;
    RootAnswers &a = answers(pack);
    if (!a.enabled)
        a.enabled = pack.exists(MALE_BASE);
    return *a.enabled;
}

bool available(FileSystem &pack, std::string_view gender) {
    if (!PAPERDOLL_HERO)
        return false;
    const bool female = gender == "female";
    RootAnswers &a = answers(pack);
    const std::string key = female ? "__available_female" : "__available_male";
    auto it = a.derived.find(key);
    if (it == a.derived.end())
        it = a.derived.emplace(key, pack.exists(base_manifest(gender))).first;
    return it->second.is_bool() && it->second.get_bool();
}

std::string base_manifest(std::string_view gender) {
    return gender == "female" ? FEMALE_BASE : MALE_BASE;
}

std::string manifest_path(FileSystem &pack, int64_t garb_rank, std::string_view gender) {
    if (garb_rank <= 0)
        return base_manifest(gender);
    const bool female = gender == "female";
    const int64_t rank = std::min(garb_rank, GARB_RANK_MAX);
    RootAnswers &a = answers(pack);
    const std::string key = std::string("__garb_") + (female ? "f" : "") + std::to_string(rank);
    if (auto it = a.derived.find(key); it != a.derived.end())
        return std::string(it->second.as_string());
    std::string found;
    if (pack.exists(garb_file(rank, female))) {
        found = garb_file(rank, female);
    } else {
        // Rank 25's file is never a fallback for a higher rank.
        for (int64_t r = rank > 25 ? 24 : rank - 1; r >= 1 && found.empty(); --r) {
            if (pack.exists(garb_file(r, female)))
                found = garb_file(r, female);
        }
    }
    if (found.empty())
        found = base_manifest(gender);
    a.derived.emplace(key, found);
    return found;
}

const Dict &swords_doc(FileSystem &pack) {
    return document(pack, SWORDS_PATH);
}

const Dict &swords(FileSystem &pack) {
    RootAnswers &a = answers(pack);
    if (!a.ready) {
        auto ready = std::make_unique<Dict>();
        for (const auto &kv : json::rec(swords_doc(pack), "swords")) {
            const Dict *sword = kv.value().if_object();
            if (sword && row_ready(pack, *sword))
                (*ready)[kv.key()] = *sword;
        }
        a.ready = std::move(ready);
    }
    return *a.ready;
}

const Dict &event_doc(FileSystem &pack) {
    return document(pack, EVENT_LOOKS_PATH);
}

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
    if (grade.size() != 2 || grade[0] != 'g' || grade[1] < '1' || grade[1] > '4')
        return {};
    for (size_t r = 0; r < RARITIES.size(); ++r) {
        if (RARITIES[r] == rarity)
            return {int64_t(r), 4 - (grade[1] - '0')};
    }
    return {};
}

std::string sword_for_weapon(std::string_view weapon_id, const Dict &pool) {
    const Cell cell = weapon_cell(weapon_id);
    if (cell.row < 0)
        return "";
    std::string best;
    int64_t best_distance = 0, best_column = 0;
    for (const auto &kv : pool) {
        const Dict *sword = kv.value().if_object();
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

std::string sword_for_weapon(FileSystem &pack, std::string_view weapon_id) {
    return sword_for_weapon(weapon_id, swords(pack));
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

const Dict *collection_types(const Dict &state) {
    const Value *ec = state.if_contains("equipment_collection");
    if (!ec || !ec->is_object())
        return nullptr;
    const Value *types = ec->get_object().if_contains("types");
    return types && types->is_object() ? &types->get_object() : nullptr;
}

// Whether `sword` is among the owned swords, without listing and sorting them all: the snapshot asks
// this every time it is built.
bool owns(FileSystem &pack, const Dict &state, std::string_view sword) {
    const Dict &ready = swords(pack);
    if (!ready.contains(sword))
        return false;
    const Dict &looks = json::rec(event_doc(pack), "looks");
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

std::vector<std::string> owned_swords(FileSystem &pack, const Dict &state) {
    const Dict &ready = swords(pack);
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
    const Dict &looks = json::rec(event_doc(pack), "looks");
    for (const std::string &look : granted(state))
        if (std::string sword = look_sword(looks, look); ready.contains(sword))
            add(sword);
    auto order = [&](const std::string &id) {
        const Dict &s = json::rec(ready, id);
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

std::string resolve_sword(FileSystem &pack, const Dict &state, std::string_view active_weapon_id) {
    const std::string chosen = look_weapon(state);
    if (!chosen.empty() && owns(pack, state, chosen))
        return chosen;
    return sword_for_weapon(pack, active_weapon_id.empty() ? BARE_HANDS_WEAPON : active_weapon_id);
}

Dict set_look_weapon(GameState *game, std::string_view sword_id) {
    if (!game || game->state().empty() || !game->services().pack)
        return Dict{{"ok", false}, {"message", "Create a character first."}};
    FileSystem &pack = *game->services().pack;
    if (!sword_id.empty() && !owns(pack, game->state(), sword_id))
        return Dict{{"ok", false}, {"message", "Not owned."}};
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
    game->changed().emit();
    return Dict{{"ok", true}, {"message", ""}};
}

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

bool grantable(FileSystem &pack, std::string_view look_id) {
    const Value *row = json::rec(event_doc(pack), "looks").if_contains(look_id);
    if (!row || !row->is_object())
        return false;
    const Dict &look = row->get_object();
    const std::string kind = json::text(look, "kind");
    if (kind == "sword")
        return swords(pack).contains(json::text(look, "sword_id", look_id));
    if (kind == "garb")
        return image_exists(pack, json::text(look, "icon"));
    return false;
}

bool grant(FileSystem &pack, Dict &state, std::string_view look_id) {
    if (!grantable(pack, look_id))
        return false;
    std::vector<std::string> ids = granted(state);
    if (std::find(ids.begin(), ids.end(), look_id) == ids.end())
        ids.emplace_back(look_id);
    List stored;
    for (const std::string &id : ids)
        stored.emplace_back(id);
    json::rec_mut(state, "player_profile")["looks_owned"] = std::move(stored);
    return true;
}

List event_garbs(FileSystem &pack) {
    List garbs;
    for (const auto &kv : json::rec(event_doc(pack), "looks")) {
        const Dict *row = kv.value().if_object();
        if (!row || json::text(*row, "kind") != "garb" || !grantable(pack, kv.key()))
            continue;
        Dict copy = *row;
        copy["look_id"] = kv.key();
        garbs.emplace_back(std::move(copy));
    }
    return garbs;
}

double icon_angle(FileSystem &pack, std::string_view sword_id) {
    const Value *row = swords(pack).if_contains(sword_id);
    if (!row || !row->is_object())
        return 0.0;
    const std::string icon = json::text(row->get_object(), "icon");
    if (icon.ends_with("/fwd.png"))
        return -0.7853981634;
    return json::num(row->get_object(), "icon_angle");
}

double angle_gap(double a, double b) {
    double m = std::fmod(a - b + 180.0, 360.0);
    if (m < 0)
        m += 360.0;
    return std::abs(m - 180.0);
}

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

std::string angle_png(const Dict &angle_row, double clock) {
    const List &fx = json::list(angle_row, "fx");
    if (fx.empty() || !std::isfinite(clock))
        return json::text(angle_row, "png");
    const auto n = int64_t(fx.size());
    const double frame = std::floor(clock * ANGLE_FX_FPS);
    int64_t i = int64_t(std::fmod(frame, double(n)));
    if (i < 0)
        i += n;
    const Value &v = fx[size_t(i)];
    return v.is_string() ? std::string(v.get_string()) : json::text(angle_row, "png");
}

Pixel art_origin(Pixel body_grip, Pixel art_grip) {
    return {body_grip.x - art_grip.x, body_grip.y - art_grip.y};
}

const std::vector<RowRect> &disc_rows(Pixel centre, double radius, int width, int height) {
    static std::map<std::string, std::vector<RowRect>, std::less<>> cache;
    char key[160];
    std::snprintf(key, sizeof key, "%.2f,%.2f,%.1f,%d,%d", centre.x, centre.y, radius, width, height);
    std::lock_guard lock(roots_mutex);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    std::vector<RowRect> rows;
    if (std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(radius) && width > 0 &&
        height > 0) {
        const double top = std::max(0.0, std::ceil(centre.y - radius));
        const double bottom = std::min(double(height - 1), std::floor(centre.y + radius));
        for (double y = top; y <= bottom; y += 1.0) {
            const double half = std::sqrt(std::max(0.0, radius * radius - (y - centre.y) * (y - centre.y)));
            const double x0 = std::max(0.0, std::ceil(centre.x - half));
            const double x1 = std::min(double(width - 1), std::floor(centre.x + half));
            if (x1 >= x0)
                rows.push_back({int(x0), int(y), int(x1 - x0) + 1, 1});
        }
    }
    return cache.emplace(key, std::move(rows)).first->second;
}

SlashCell slash_cell(const Dict &slash, std::string_view combo, int64_t frame) {
    const Value *row = json::rec(slash, "combos").if_contains(combo);
    if (!row || !row->is_object())
        return {};
    const int64_t i = frame - json::whole(row->get_object(), "start_frame", 0);
    if (i < 0 || i >= json::whole(slash, "shown_frames", 4))
        return {};
    return {true, json::whole(slash, "first_sheet_frame", 1) + i, json::flag(row->get_object(), "flip_v")};
}

SlashCell slash_cell(FileSystem &pack, std::string_view combo, int64_t frame) {
    return slash_cell(json::rec(swords_doc(pack), "slash"), combo, frame);
}

} // namespace paperdoll_look

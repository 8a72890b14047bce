#pragma once
// The paper-doll hero look: the body manifest of a gender and worn garb, the ready swords, the sword a
// hero shows, the looks the player owns, and the small geometry every paper-doll drawer shares.
//
// The swords and event looks documents, and which body manifests the paperdoll folder holds, are read
// once with the content database into a `Look`; answers that depend on the saved state
// (`resolve_sword`, `owned_swords`) are worked out from it on each call.

#include "base/files.h"
#include "base/json.h"
#include "game/content_loaders.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace paperdoll_look {

// Build switch of the whole look.
inline constexpr bool PAPERDOLL_HERO = true;
inline constexpr std::array<std::string_view, 7> RARITIES = {"common",    "great",  "rare",    "epic",
                                                             "legendary", "mythic", "immortal"};
inline constexpr std::string_view IMMORTAL_WEAPON = "weapon_immortal";
inline constexpr std::string_view BARE_HANDS_WEAPON = "weapon_common_g1";
inline constexpr double FIST_RADIUS = 6.0;
inline constexpr double HANDLE_RADIUS = 15.0;
inline constexpr double ANGLE_FX_FPS = 10.0;
// Saved look ids longer than this are dropped.
inline constexpr size_t LOOK_ID_MAX = 48;

inline constexpr const char *MALE_BASE = "data/combat/paperdoll/hero_pd_base.json";
inline constexpr const char *FEMALE_BASE = "data/combat/paperdoll/hero_pd_f_base.json";
inline constexpr const char *SWORDS_PATH = "data/equipment/paperdoll_swords_v1.json";
inline constexpr const char *EVENT_LOOKS_PATH = "data/equipment/paperdoll_event_looks_v1.json";
// Garb ranks are clamped to this before they go into a file name.
inline constexpr int64_t GARB_RANK_MAX = 999;

struct Cell {
    int64_t row = -1;
    int64_t column = -1;
    bool operator==(const Cell &) const = default;
};
struct Pixel {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Pixel &) const = default;
};
struct RowRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 1;
    bool operator==(const RowRect &) const = default;
};
struct SlashCell {
    bool found = false;
    int64_t cell = 0;
    bool flip = false;
};

// What the packaged root holds of the look, read once.
struct Look {
    bool male_base = false;
    bool female_base = false;
    // Garb ranks with a body manifest of their own, ascending.
    std::vector<int64_t> male_garbs;
    std::vector<int64_t> female_garbs;
    // The swords document whole (its slash and glint rows too).
    Dict swords_doc;
    // The ready swords by id, in document order: every angle row's image exists and its grip has two
    // numbers.
    Dict ready;
    Dict events;
    // Event look ids whose sword is ready or whose garb icon exists.
    std::set<std::string, std::less<>> grantable;
};

// Reads the look of `pack`; a document that is there but malformed, or a number of a sword or of the
// slash row that is no number, is one line of `errors` naming its file and field.
Look read(FileSystem &pack, std::vector<std::string> &errors);
// The `ready` swords of the look of `pack` alone, for a reader that needs nothing else of it: the
// swords document and its angle images, without the folder, the bodies and the event looks.
Dict ready_swords(FileSystem &pack);
std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument CONTENT{SWORDS_PATH, load, nullptr};
// The database's look; an empty one without a database.
inline constexpr content_loaders::Lookup<Look, CONTENT> look{};

// The ready swords of `look`.
const Dict &swords(const Look &look);

bool enabled(const Look &look);
// Every gender other than "female" counts as male.
bool available(const Look &look, std::string_view gender = "male");
std::string base_manifest(std::string_view gender);
std::string manifest_path(const Look &look, int64_t garb_rank, std::string_view gender);

// Rarity row and grade column of an equipment weapon; (-1, -1) for any other id.
Cell weapon_cell(std::string_view weapon_id);
// The sword drawn for a collection weapon, picked among `pool` (which must be non-empty to count);
// "" when none fits. Event swords are never picked.
std::string sword_for_weapon(std::string_view weapon_id, const Dict &pool);
std::string sword_for_weapon(const Look &look, std::string_view weapon_id);

std::vector<std::string> owned_swords(const Look &look, const Dict &state);
std::string look_weapon(const Dict &state);
std::string resolve_sword(const Look &look, const Dict &state, std::string_view active_weapon_id);
// Stores the chosen look weapon ("" follows the equipped weapon) and saves at once; a failed save
// puts the profile back. {ok, message}.
Dict set_look_weapon(GameState *game, std::string_view sword_id);

std::vector<std::string> granted(const Dict &state);
bool grantable(const Look &look, std::string_view look_id);
// Adds a grantable look to the owned looks; does not save.
bool grant(const Look &look, Dict &state, std::string_view look_id);
List event_garbs(const Look &look);

double icon_angle(const Look &look, std::string_view sword_id);
double angle_gap(double a, double b);
std::string nearest_angle(const Dict &angles, double degrees);
std::string angle_png(const Dict &angle_row, double clock);
Pixel art_origin(Pixel body_grip, Pixel art_grip);
std::vector<RowRect> disc_rows(Pixel centre, double radius, int width, int height);
SlashCell slash_cell(const Look &look, std::string_view combo, int64_t frame);
SlashCell slash_cell(const Dict &slash, std::string_view combo, int64_t frame);

} // namespace paperdoll_look

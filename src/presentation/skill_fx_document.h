#pragma once
// The catalogue skills' effects document, read once with the screens' content set
// (src/ui/screen_content.h) into one typed record: the element pictures, the sheet layouts, how each
// skill's sheet is placed, the flash, the shake, the glow and the looping buff auras. Every field is
// checked. A missing document or one switched off reads as none with nothing said; a broken one
// reads as none too, with one problem per fault naming the file, the row and the field, so only the
// skill effects stay off.
//
// The atlas battle view hands the record to its `CatalogueSkillFx`; the render warm-up and the
// worker prefetch take their pictures from it. The tests drive `read` with inline documents.

#include "base/files.h"
#include "base/json.h"
#include "engine/geometry.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace skill_fx_document {

inline constexpr const char *PATH = "data/presentation/skill_fx_v1.json";

// One sheet's cells: frame f at column f mod columns, row f div columns.
struct Layout {
    std::string texture;
    int frames = 1;
    double fps = 12.0;
    Vec2 cell{64.0f, 64.0f};
    int columns = 1;
    Vec2 anchor;
    std::optional<double> ground_y;
    // `impact` and `aura` only.
    double world_size = 48.0;
    double seconds = 1.4;
    Rect2 region(int frame) const;
    double length() const { return double(frames) / fps; }
};

// How one skill's sheet is placed.
struct Entry {
    std::string id;
    std::string sheet;
    std::string place;
    double front = 34.0;
    bool hero_body = false;
    bool ground = false;
    bool once = false;
    double stagger = 0.045;
    double lead = 0.0;
    int max = 6;
    std::optional<double> world_height;
    double body_lift = 0.45;
    Color tint = WHITE;
    std::optional<Color> light;
    std::optional<Color> flash;
    double flash_alpha = 0.5;
    double flash_seconds = 0.6;
    bool sky = false;
    double ground_scale = 1.0;
    // Whether it stands on the ground (unless the impact is lifted to the body).
    bool ground_place() const { return place == "foot" || place == "hero" || place == "self"; }
};

// An element's impact and aura pictures and the colour of its flash.
struct Element {
    std::string impact;
    std::string aura;
    Color light = WHITE;
};

// A looping buff aura drawn under the hero.
struct AuraKind {
    std::string texture;
    Vec2 cell{64.0f, 64.0f};
    double fps = 8.0;
    int frames = 1;
    int columns = 1;
    double world_height = 40.0;
    Vec2 anchor;
    Color tint = WHITE;
    double alpha = 0.85;
};

// The flash a cast throws over the screen never goes past this.
inline constexpr double FLASH_ALPHA_CAP = 0.42;
// A sheet's play-out: how many frames and impacts one may have at most.
inline constexpr int MAX_FRAMES = 4096;
inline constexpr int MAX_IMPACTS = 28;

struct Effects {
    std::map<std::string, Element, std::less<>> elements;
    std::map<std::string, Layout, std::less<>> sheets;
    Layout impact;
    Layout aura;
    std::map<std::string, Entry, std::less<>> per_skill;
    std::set<std::string, std::less<>> replace_legend;
    // A file without a flash or a shake still gets the usual quick ones.
    double flash_seconds = 0.16;
    double flash_alpha = 0.22;
    double shake_single = 3.0;
    double shake_multi = 3.0;
    double shake_seconds = 0.28;
    double glow_scale = 1.6;
    // Which buff aura a raised stat shows; the dodge buff shows `evade_aura`.
    std::string evade_aura = "ward";
    std::map<std::string, std::string, std::less<>> aura_by_stat;
    std::map<std::string, AuraKind, std::less<>> aura_kinds;

    // Every element's impact and aura picture, each once, in the file's order.
    std::vector<std::string> element_pictures() const;
};

// Reads a parsed document; none when it is switched off or has a fault. Each fault adds one
// "file: table[row].field: what" line to `errors`.
std::optional<Effects> read(const Dict &doc, std::vector<std::string> &errors, std::string_view file = PATH);
// Reads the packaged document; logs nothing, the content set does.
std::optional<Effects> load(FileSystem &pack, std::vector<std::string> &errors);

} // namespace skill_fx_document

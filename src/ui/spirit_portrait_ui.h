#pragma once
// Spirit portraits for the spirit screens and the battle presets: the art of a spirit (a bound
// lantern) at its evolution stage, and the portrait widget large spirit views show. The staged art
// follows the packaged path rules of src/spirits/spirit_portrait.h; `lantern_lumen_01` always wears
// its own fixed art; a spirit without staged art may take the first region of its pet form, when the
// pet forms document is enabled and the form agrees with its image. The battle HUD's chips keep using
// `spirit_portrait::frame` itself.
//
// The pet forms document is read once with the screens' content at start-up. The images, the
// portrait regions by form key and the forms are kept for the run with the resource cache; a
// failure is kept too, so a spirit without art costs one look-up after the first.

#include "base/files.h"
#include "base/json.h"
#include "engine/texture.h"
#include "engine/widgets.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class ResourceCache;

namespace spirit_portrait_ui {

inline constexpr std::string_view FIXED_ID = "lantern_lumen_01";
inline constexpr std::string_view FIXED_ART = "assets/presentation/icons/spirit_ui/wick_of_mercy.png";
inline constexpr std::string_view PETS_PATH = "data/presentation/spirit_pets_v1.json";
inline constexpr double PORTRAIT_DP = 112.0;

// The pet forms document: forms by key (spirit id, ":e", stored evolution stage).
struct PetForm {
    int64_t visual_evolution_stage = 0;
    std::string texture;
    Vec2i atlas_size;
    Rect2 portrait; // the first of `rects`
};
struct PetForms {
    bool enabled = false;
    std::map<std::string, PetForm, std::less<>> forms;
    std::vector<std::string> errors;
};
// A missing document leaves the forms off; a present one must be a record whose `enabled` is a
// truth value and whose `forms` entries are whole, packaged paths and rectangles inside their
// atlas. Any problem is reported by file, form and field and leaves every form off.
PetForms load_pet_forms(FileSystem &pack);
PetForms parse_pet_forms(const Dict &doc);

// The images by path and the portrait regions by form key, failures included.
struct Caches {
    std::map<std::string, TextureRef, std::less<>> images;
    std::map<std::string, TextureRegion, std::less<>> portraits;
    // How often a file was asked of the resource cache.
    size_t asks = 0;
};
Caches &caches(ResourceCache &art);

// The evolution stage a record is drawn at (the spirits' own rule) and its stored stage (-1 when
// missing or no whole number).
int64_t stage_of(const Dict &record);
int64_t stored_stage(const Dict &record);
std::string form_key(std::string_view id, int64_t stage);

// The staged art of the record's evolution stage; none when that image is not packaged.
TextureRef stage_texture(ResourceCache &art, const Dict &record);
// The staged art, else the portrait region of the record's pet form, else nothing.
TextureRegion frame(ResourceCache &art, const PetForms &forms, const Dict &record);

// The portrait widget: shows 112 density units on screen whatever the scale of its canvas.
class Portrait : public TextureRect {
public:
    Portrait();
    // Sets the minimum size for the current screen.
    void fit();

protected:
    void notification(Notice notice) override;

private:
    bool fitted_ = false;
};

// The attack clips of the spirit detail: a strip of square cells in one row, keyed by spirit id and
// form ("%s_e%d"). A row with a fault is reported by file, row and field and only that clip is off.
inline constexpr std::string_view ATTACK_PATH = "data/presentation/spirit_attack_v1.json";
inline constexpr int64_t CLIP_CELL_MAX = 1024, CLIP_FRAMES_MAX = 64;
struct AttackClip {
    std::string texture;
    int64_t cell = 0;
    int64_t frames = 0;
};
struct AttackClips {
    std::map<std::string, AttackClip, std::less<>> clips;
    std::vector<std::string> errors;
};
AttackClips load_attack_clips(FileSystem &pack);
AttackClips parse_attack_clips(const Dict &doc);
std::string clip_key(std::string_view id, int64_t form);

// Adds a `Portrait` of the record to `parent` with its metas and the spirit aura; false, adding
// nothing, when the record has no portrait.
bool add(Control &parent, ResourceCache &art, const PetForms &forms, const Dict &record);

} // namespace spirit_portrait_ui

#pragma once
// The documents of three battle layers, each read once into a typed record: the spirit pets, the
// region ambience rows and the sealstrike contact frames. Every field is checked; a document that
// is missing or switched off reads as none, and one with a fault reads as none too, with one problem
// per fault naming the file, the row and the field, so only that layer stays off.
//
// They belong to the screens' content set (src/ui/screen_content.h), read with it on the loading
// screen; the atlas battle view hands each layer its record. The tests drive the `read_*` functions
// with inline documents.

#include "base/files.h"
#include "base/json.h"
#include "engine/geometry.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace battle_layer_documents {

inline constexpr const char *SPIRIT_PETS = "data/presentation/spirit_pet_view_v1.json";
inline constexpr const char *REGION_AMBIENT = "data/presentation/region_ambient_v1.json";
inline constexpr const char *SEALSTRIKE = "data/presentation/skill19_contact_v01.json";

// One problem of a document: the row ("" for the top level), the field and what is wrong.
struct Fault {
    std::string row;
    std::string field;
    std::string what;
};
// "file row field: what" as the log and the tests read it.
std::string describe(std::string_view file, const Fault &fault);

// Up to three pets float beside the hero, one per slotted spirit. Lengths are world units.
struct SpiritPets {
    double size = 0.0;
    // Where each slot's pet rests from the hero's foot.
    std::array<Vec2, 3> offsets{};
    // The float: its height and the seconds of one rise and fall.
    double bob_height = 0.0;
    double bob_seconds = 1.0;
    // The jump toward the target when its spirit strikes: how far and for how long.
    double lunge_distance = 0.0;
    double lunge_seconds = 0.1;
};

// One row of ambient sprites: frames of `cell` side by side in `texture`, laid every `spacing` units
// at height `y`, drifting `drift` units a second.
struct AmbientRow {
    std::string texture;
    Vec2 cell;
    int frames = 1;
    double fps = 0.0;
    double y = 0.0;
    double spacing = 1.0;
    double drift = 0.0;
    double alpha = 1.0;
};
struct RegionAmbient {
    std::map<std::string, std::vector<AmbientRow>, std::less<>> regions;
};

// The sealstrike's frames: a grid of `columns` cells in each sheet, one every `frame_ms`.
struct Sealstrike {
    Vec2 cell;
    int frames = 0;
    int columns = 0;
    int frame_ms = 0;
    std::string sheet;
    std::string sheet_low;
};

std::optional<SpiritPets> read_spirit_pets(const Dict &doc, std::vector<Fault> &faults);
std::optional<RegionAmbient> read_region_ambient(const Dict &doc, std::vector<Fault> &faults);
std::optional<Sealstrike> read_sealstrike(const Dict &doc, std::vector<Fault> &faults);

// The three documents as the screens' content set holds them: none for a layer that is off.
struct Set {
    std::optional<SpiritPets> spirit_pets;
    std::optional<RegionAmbient> region_ambient;
    std::optional<Sealstrike> sealstrike;
    // Every fault as `describe` words it, in the order the documents are read.
    std::vector<std::string> errors;
};
// Reads the packaged documents at their paths; logs nothing, the content set does.
Set load(FileSystem &pack);

} // namespace battle_layer_documents

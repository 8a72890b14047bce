#pragma once
// The region ambient layers' documents, each read once into a typed record: the belfry's patches,
// its lantern and its props, and the mire's objects. Every field is checked; a document that is
// missing or switched off reads as none, and one with a fault reads as none too, with one problem
// per fault (`file: table[row].field: what`), so only the layer it drives stays off.
//
// They belong to the screens' content set (src/ui/screen_content.h), read with it on the loading
// screen; the layers load the pictures the rows name when they bind (belfry_ambient_layer.h). The
// tests drive the `read_*` functions with inline documents.

#include "base/files.h"
#include "base/json.h"
#include "engine/geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace ambient_scene_documents {

inline constexpr const char *BELFRY_PATCHES = "data/presentation/belfry_ambient_v1.json";
inline constexpr const char *BELFRY_LANTERN = "data/presentation/belfry_lantern_v1.json";
inline constexpr const char *BELFRY_OBJECTS = "data/presentation/belfry_objects_v1.json";
inline constexpr const char *MIRE_OBJECTS = "data/presentation/mire_ambient_objects_v1.json";
// The belfry's props are drawn in cells of this size, at this rate unless their file gives one.
inline constexpr Vec2 BELFRY_PROP_CELL{128.0f, 128.0f};
inline constexpr double BELFRY_PROPS_FPS = 6.0;
// The mire objects' tick rate unless their file gives one.
inline constexpr double MIRE_TICK_FPS = 8.0;

// How an animated sprite stands in its scene: its picture, the scene point it hangs on and its own
// point there, its scale and its frames.
struct SpritePlacement {
    std::string texture;
    Vec2 anchor;
    Vec2 pivot;
    double source_scale = 1.0;
    double fps = 0.0;
    int64_t frame_count = 1;
};

// One animated sprite of an `items` row: frames of `cell` side by side in a picture of `atlas_size`.
struct ObjectRow : SpritePlacement {
    std::string id;
    Vec2 atlas_size;
    Vec2 cell;
    std::vector<int64_t> stages;
};

// The animated patches painted over the first region's scene.
struct BelfryPatches {
    std::string texture;
    std::string scene;
    double fps = 0.0;
    int64_t frame_count = 17;
    double alpha = 1.0;
    // Left out, the low-effects alpha is the usual one.
    std::optional<double> low_alpha;
    std::vector<Rect2> source_rects;
};

// The swinging lantern: one object drawn over the scene named `source_scene`.
struct BelfryLantern : SpritePlacement {
    std::string source_scene;
};

// Objects standing in a scene, shown only over the painting whose file and digest they were placed on.
struct SceneObjects {
    std::string source_scene;
    std::string source_scene_sha256;
    double fps = 0.0;
    // The stages the whole set stands on (the mire's; the belfry's rows list their own).
    std::vector<int64_t> stages;
    std::vector<ObjectRow> items;
};

std::optional<BelfryPatches> read_belfry_patches(const Dict &doc, std::string_view file,
                                                 std::vector<std::string> &errors);
std::optional<BelfryLantern> read_belfry_lantern(const Dict &doc, std::string_view file,
                                                 std::vector<std::string> &errors);
// Rows take `cell` when it is given, else each names its own; `fps` is the set's rate when left out.
std::optional<SceneObjects> read_scene_objects(const Dict &doc, std::string_view file, Vec2 cell, double fps,
                                               std::vector<std::string> &errors);

// The four documents as the screens' content set holds them: none for a layer that is off.
struct Set {
    std::optional<BelfryPatches> belfry_patches;
    std::optional<BelfryLantern> belfry_lantern;
    std::optional<SceneObjects> belfry_objects;
    std::optional<SceneObjects> mire_objects;
    std::vector<std::string> errors;
};
// Reads the packaged documents at their paths; logs nothing, the content set does.
Set load(FileSystem &pack);

} // namespace ambient_scene_documents

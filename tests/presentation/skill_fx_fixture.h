/*
 * Builds a battle view that can play skill effects without shipped art. The effects document and
 * the sheets it refers to are written into a scratch folder, and the stage then loads from that
 * folder, so the files must be there before the loader is made. The stage ties game, loader,
 * platform, device and view together through one tree and takes them apart in the reverse
 * direction. Small builders supply the targets and cast events that tests feed to the view's
 * effects.
 */
#pragma once
// What the skill effect tests share: a small effects document with solid-cell sheets on a scratch
// packaged root, a game whose catalogue holds rows of each rarity and effect the casts look up,
// and an atlas view over both whose painters run onto the recording backend.

#include "atlas_fixture.h"
#include "atlas_sheets.h"
#include "pack_fixture.h"

#include "base/device.h"
#include "combat/combat_events.h"
#include "engine/platform.h"
#include "support/combat_content.h"

#include <memory>
#include <string>

namespace skill_fx_test {

using presentation_test::Loads;
using presentation_test::PackFolder;

// The using declarations stand in the public section, so tests can name these inherited members
// directly. That works only while the bases keep them at least protected.
class FxView : public view_probe::ProbeOf<AtlasBattleView> {
public:
    using AtlasBattleView::_camera_mode;
    using AtlasBattleView::_visual_camera_offset;
    using BattleView::_lane_offset;
    using BattleView::_spell_effects;
};

inline List pair(double x, double y) {
    return List{x, y};
}

// The effects document of the tests; `edit` changes it before it is written.
inline Dict effects() {
    // Each call builds a new document, so a test may change its copy before passing it on. Frame
    // counts and columns have to agree with the images drawn in write_effects: burst has 12 frames
    // in 4 columns, hence a sheet of 3 rows.
    const std::string d = "assets/fx/";
    // Some entries lead nowhere: skill_nosheet names a sheet that is not listed, skill_ghost uses
    // a texture that write_effects does not draw, and skill_forced is listed under replace_legend
    // without a per_skill row. Adding those pieces would change what casts of these skills
    // exercise.
    return Dict{
        {"enabled", true},
        {"elements",
         Dict{
             {"wind",
              Dict{{"impact", d + "impact_wind.png"}, {"aura", d + "aura_wind.png"}, {"light", "#80ff80"}}},
             {"fire",
              Dict{{"impact", d + "impact_fire.png"}, {"aura", d + "aura_fire.png"}, {"light", "#ff8000"}}}}},
        {"impact", Dict{{"frames", 4},
                        {"fps", 10},
                        {"cell", pair(32, 32)},
                        {"columns", 2},
                        {"anchor", pair(16, 16)},
                        {"world_size", 20}}},
        {"aura", Dict{{"frames", 4},
                      {"fps", 10},
                      {"cell", pair(32, 32)},
                      {"columns", 2},
                      {"anchor", pair(16, 28)},
                      {"world_size", 32},
                      {"seconds", 1.0}}},
        {"sheets",
         Dict{{"lance", Dict{{"texture", d + "lance.png"},
                             {"frames", 4},
                             {"fps", 10},
                             {"cell", pair(32, 16)},
                             {"columns", 4},
                             {"anchor", pair(4, 12)}}},
              {"burst", Dict{{"texture", d + "burst.png"},
                             {"frames", 12},
                             {"fps", 24},
                             {"cell", pair(16, 16)},
                             {"columns", 4},
                             {"anchor", pair(8, 14)}}},
              {"bolt", Dict{{"texture", d + "bolt.png"},
                            {"frames", 2},
                            {"fps", 4},
                            {"cell", pair(16, 32)},
                            {"columns", 2},
                            {"anchor", pair(8, 30)},
                            {"ground_y", 20}}},
              {"ghost",
               Dict{{"texture", d + "ghost.png"}, {"frames", 2}, {"fps", 10}, {"cell", pair(16, 16)}}}}},
        {"per_skill",
         Dict{{"skill_lance",
               Dict{{"sheet", "lance"}, {"place", "hero"}, {"world_height", 16}, {"front", 30}}},
              {"skill_burst", Dict{{"sheet", "burst"}, {"place", "foot"}, {"world_height", 16}}},
              {"skill_once",
               Dict{{"sheet", "burst"}, {"place", "body"}, {"once", true}, {"world_height", 16}}},
              {"skill_bolt", Dict{{"sheet", "bolt"}, {"place", "foot"}, {"sky", true}, {"world_height", 32}}},
              {"skill_self", Dict{{"sheet", "burst"}, {"place", "self"}, {"world_height", 16}}},
              {"skill_tinted", Dict{{"sheet", "burst"},
                                    {"place", "body"},
                                    {"world_height", 16},
                                    {"light", "#0000ff"},
                                    {"flash", "#ff00ff"}}},
              {"skill_ghost", Dict{{"sheet", "ghost"}, {"place", "foot"}}},
              {"skill_nosheet", Dict{{"sheet", "nowhere"}, {"place", "foot"}}},
              {"skill_07", Dict{{"sheet", "burst"}, {"place", "foot"}, {"world_height", 16}}}}},
        {"replace_legend", List{"skill_forced"}},
        {"flash", Dict{{"seconds", 0.2}, {"alpha", 0.3}}},
        {"shake", Dict{{"single", 2.0}, {"multi", 4.0}, {"seconds", 0.3}}},
        {"buff_auras", Dict{{"by_stat", Dict{{"attack", "fury"}}},
                            {"kinds", Dict{{"ward", Dict{{"texture", d + "ward.png"},
                                                         {"cell", pair(16, 16)},
                                                         {"fps", 4},
                                                         {"frames", 2},
                                                         {"columns", 2},
                                                         {"world_height", 32},
                                                         {"anchor", pair(8, 16)}}},
                                           {"fury", Dict{{"texture", d + "fury.png"},
                                                         {"cell", pair(16, 16)},
                                                         {"fps", 4},
                                                         {"frames", 2},
                                                         {"columns", 2},
                                                         {"world_height", 32},
                                                         {"anchor", pair(8, 16)}}}}}}}};
}

// Steel hit sheets of `frames` 20-pixel frames, 50 ms each.
inline std::string hit_frames(int frames) {
    // Frames lie side by side in one row: four of them start at x 0, 20, 40 and 60, and last 200
    // ms together. A count of zero gives an empty list.
    List list;
    for (int f = 0; f < frames; ++f)
        list.push_back(Dict{{"frame", Dict{{"x", 20 * f}, {"y", 0}, {"w", 20}, {"h", 20}}},
                            {"pivot", Dict{{"x", 0.5}, {"y", 0.5}}},
                            {"duration", 50}});
    return json::print(Value(Dict{{"frames", list}})).text;
}

// The image paths are fixed here and not read from `doc`, so a texture added to the document also
// needs a line below. Passing false for `hits` leaves out the hit sheets and their frame files.
inline void write_effects(PackFolder &folder, const Dict &doc, bool hits = true) {
    folder.put(CatalogueSkillFx::PATH, json::print(Value(doc)).text);
    for (const char *name : {"impact_wind", "aura_wind", "impact_fire", "aura_fire"})
        folder.put_image(std::string("assets/fx/") + name + ".png", atlas_sheets::sheet({32, 32}, 2, 2));
    folder.put_image("assets/fx/lance.png", atlas_sheets::sheet({32, 16}, 4, 1));
    folder.put_image("assets/fx/burst.png", atlas_sheets::sheet({16, 16}, 4, 3));
    // The bolt: an opaque column at x 4 in row 2, slanting to x 10 by row 19, and a solid burst.
    Image bolt(32, 32);
    // Both 16-pixel cells of the bolt get the same drawing, the second one shifted by 16.
    for (int cell = 0; cell < 2; ++cell) {
        for (int y = 2; y < 20; ++y) {
            // Integer division moves the column right by one pixel about every three rows: y 2 to
            // 4 give x 4, y 5 gives 5, y 10 gives 6 and y 19 gives 4 + 17 * 6 / 17 = 10.
            const int x = 4 + (y - 2) * 6 / 17;
            bolt.set_pixel(16 * cell + x, y, WHITE);
        }
        // The block fills the cell's full width from row 20 to 31. Its top row equals the ground_y
        // of the bolt sheet in effects(), so the two numbers have to change together.
        bolt.fill_rect(Rect2i{16 * cell, 20, 16, 12}, Color(1, 0, 0, 1));
    }
    folder.put_image("assets/fx/bolt.png", bolt);
    folder.put_image("assets/fx/ward.png", atlas_sheets::sheet({16, 16}, 2, 1));
    folder.put_image("assets/fx/fury.png", atlas_sheets::sheet({16, 16}, 2, 1));
    if (hits)
        for (const auto &[name, base] : CatalogueSkillFx::HIT_SHEETS) {
            // The picture has four 20-pixel cells in a row, and the frame file beside it must
            // describe the same four.
            folder.put_image(std::string(base) + ".png", atlas_sheets::sheet({20, 20}, 4, 1));
            folder.put(std::string(base) + ".json", hit_frames(4));
        }
}

// The catalogue rows the casts look up, by rarity and effect.
inline void catalogue_rows(fixture::Root &root) {
    // Only id, rarity and effect vary. All other values are shared, so a difference between two
    // rows' casts comes from those three.
    auto row = [](const char *id, const char *rarity, const char *effect) {
        return Value(Dict{{"id", id},
                          {"name_en", id},
                          {"kind", "active"},
                          {"element", "fire"},
                          {"rarity", rarity},
                          {"mp_cost", 10},
                          {"trigger", Dict{{"type", "cooldown"}, {"value", 5}}},
                          {"effect", effect},
                          {"base_percent", 100}});
    };
    // Replaces the whole document, so the game sees just these rows. The rarity is spelt both
    // "common" and "Common". The heavy shake of 9 differs from the 2 and 4 in effects(), which
    // lets a test tell the sources apart.
    root.doc("data/combat/catalogue_skills_v1.json") = Dict{
        {"rules", Dict{{"shake_px", Dict{{"heavy", 9.0}}}}},
        {"skills", List{row("skill_a", "common", "damage"), row("skill_plain", "Common", "damage"),
                        row("skill_top", "Immortal", "damage"), row("skill_epic", "Epic", "damage"),
                        row("skill_buff", "Rare", "buff_attack"), row("skill_mana", "Rare", "mana_regen"),
                        row("skill_burst", "Common", "damage")}}};
}

// An atlas view of 320 by 200 over the effects root, with a game and a recording device.
struct FxStage {
    // Members are destroyed in reverse order, so the tree and its view go first, while the game,
    // folder, loader, platform and device they use still exist. Keep the tree declared after them.
    test_support::CombatGame cg{catalogue_rows};
    PackFolder folder;
    // Held by pointer because it is made in the constructor body, once the folder has been filled;
    // a direct member would be built before that.
    std::unique_ptr<Loads> loads;
    FixedPlatform platform;
    RecordingDevice device;
    Tree tree;
    FxView *view = nullptr;

    // With `art` false nothing is written and `doc` is ignored, which gives a view over a folder
    // without effects.
    explicit FxStage(const Dict &doc = effects(), bool art = true, bool headless = true,
                     BattleSnapshot first = atlas_test::fight({view_probe::foe("a", 200),
                                                               view_probe::foe("b", 230)})) {
        if (art)
            write_effects(folder, doc);
        loads = std::make_unique<Loads>(folder.pack());
        // Set before the tree receives the platform, so nothing in the tree sees another value
        // first.
        platform.is_headless = headless;
        tree.set_platform(&platform);
        loads->attach(tree);
        tree.set_service<Device>(&device);
        // The view joins the tree only after platform, loader and device are in place. The tree
        // owns it; `view` is just a borrowed pointer.
        view = tree.root().make_child<FxView>();
        atlas_test::hand_screen_documents(*view, folder.pack());
        view->set_world(&cg.g(), nullptr);
        view->set_size({320, 200});
        // The snapshot comes last, when documents, world and size are already set.
        view->set_snapshot(std::move(first));
    }
    // Takes the loader and device out of the tree before any member is destroyed.
    ~FxStage() {
        Loads::detach(tree);
        tree.set_service<Device>(nullptr);
    }
    // The tree holds the addresses of this object's platform and device, so a copy would point
    // into the original.
    FxStage(const FxStage &) = delete;
    FxStage &operator=(const FxStage &) = delete;
    CatalogueSkillFx &fx() { return view->skill_fx; }
};

inline Enemy target(const std::string &uid, double x) {
    Enemy e;
    e.uid = uid;
    e.position = Point{x, 160.0};
    return e;
}

// The first two are called "a" and "b", like the foes of the stage's default snapshot, and later
// ones "t" plus their index. Three targets are a at 200, b at 210 and t2 at 220; a count of zero
// gives an empty list.
inline std::vector<Enemy> targets(int n, double from = 200.0) {
    std::vector<Enemy> out;
    for (int i = 0; i < n; ++i)
        out.push_back(
            target(i < 2 ? std::string(1, char('a' + i)) : "t" + std::to_string(i), from + 10.0 * i));
    return out;
}

// `id` selects the skill, while `uid` marks this one cast. The element is fire, as in the
// catalogue rows, and without `hit` the cast has no targets.
inline SkillEvent cast(const std::string &id, const std::string &uid, std::vector<Enemy> hit = {}) {
    SkillEvent p;
    p.id = id;
    p.skill_action_uid = uid;
    p.element = "fire";
    p.targets = std::move(hit);
    return p;
}

// Works on its own copy, so the event passed in can be reused. "wind" is the other element that
// effects() describes.
inline SkillEvent with_element(SkillEvent cast, std::string element) {
    cast.element = std::move(element);
    return cast;
}

} // namespace skill_fx_test

#pragma once
// A packaged root for the atlas view's sprite tests: the fixture manifest, attachments, weapon art
// and appearance rules of tests/fixtures/atlas, with sheets written here in solid cells (one colour
// per row and frame, so the region a painter drew tells which frame it chose), and an atlas view in
// a tree over that root.

#include "atlas_fixture.h"
#include "pack_fixture.h"

#include "engine/platform.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace atlas_sheets {

using presentation_test::Loads;
using presentation_test::PackFolder;

class SheetView : public view_probe::ProbeOf<AtlasBattleView> {
public:
    using AtlasBattleView::_actor_clocks;
    using AtlasBattleView::_art_request;
    using AtlasBattleView::_art_stage;
    using AtlasBattleView::_boss_reveal_age;
    using AtlasBattleView::_forced_enemy_actions;
    using AtlasBattleView::_gait_native_distance;
    using AtlasBattleView::_hero_dead_age;
    using AtlasBattleView::_hurt_timers;
    using AtlasBattleView::_minion_attack_age;
    using AtlasBattleView::_rime_hurt_timers;
    using BattleView::_sparks;
};

// The colour of one cell of a generated sheet.
inline Color cell_colour(int row, int frame) {
    return Color::bytes(20 + 20 * frame, 20 + 25 * row, 200);
}

// A sheet of `columns` by `rows` solid cells of `cell` texels.
inline Image sheet(Vec2i cell, int columns, int rows) {
    Image img(cell.x * columns, cell.y * rows);
    for (int r = 0; r < rows; ++r)
        for (int f = 0; f < columns; ++f)
            img.fill_rect(Rect2i{f * cell.x, r * cell.y, cell.x, cell.y}, cell_colour(r, f));
    return img;
}

inline std::string fixture_text(const std::string &name) {
    std::ifstream in(std::string(DRAVIK_FIXTURES) + "/atlas/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixture pack: documents, sheets, weapon images, the spell sheet, the mimic and the icons.
inline void write_pack(PackFolder &folder, bool mimic = true) {
    folder.put(std::string(actor_manifest::PATH), fixture_text("manifest.json"));
    folder.put(AtlasBattleView::ATTACHMENTS, fixture_text("attachments.json"));
    folder.put(AtlasBattleView::WEAPON_ART, fixture_text("weapon_art_v01.json"));
    folder.put(AtlasBattleView::APPEARANCE_RULES, fixture_text("appearance_rules.json"));
    folder.put_image("assets/presentation/actors/ira.png", sheet({48, 64}, 6, 6));
    folder.put_image("assets/presentation/actors/skeleton.png", sheet({40, 48}, 6, 6));
    folder.put_image("assets/presentation/actors/bell_devourer.png", sheet({96, 96}, 4, 8));
    for (const auto &[family, icon] : AtlasBattleView::WEAPON_ICONS)
        folder.put_image(std::string("assets/presentation/icons/") + icon + ".png", Image(32, 32, WHITE));
    folder.put_image("assets/presentation/weapons/blade_01.png", Image(32, 32, WHITE));
    folder.put_image(AtlasBattleView::SPELLS_ART, sheet({64, 64}, 4, 8));
    if (mimic)
        folder.put_image(AtlasBattleView::MIMIC_ART, sheet({64, 80}, 4, 1));
    for (const char *icon :
         {AtlasBattleView::GOLD_ICON, AtlasBattleView::IRON_ICON, AtlasBattleView::EMBER_ICON})
        folder.put_image(icon, Image(18, 18, WHITE));
}

// An atlas view of 320 by 200 over the fixture pack (or an empty root), headless unless asked.
struct SheetStage {
    PackFolder folder;
    std::unique_ptr<Loads> loads;
    FixedPlatform platform;
    Tree tree;
    SheetView *view = nullptr;

    explicit SheetStage(bool art = true, bool headless = true, BattleSnapshot first = atlas_test::fight({}),
                        bool mimic = true) {
        if (art)
            write_pack(folder, mimic);
        loads = std::make_unique<Loads>(folder.pack());
        platform.is_headless = headless;
        tree.set_platform(&platform);
        loads->attach(tree);
        view = tree.root().make_child<SheetView>();
        view->set_size({320, 200});
        view->set_snapshot(std::move(first));
    }
    ~SheetStage() { Loads::detach(tree); }
    SheetStage(const SheetStage &) = delete;
    SheetStage &operator=(const SheetStage &) = delete;
};

// The source regions of the painted textures, in order.
inline std::vector<Rect2> sources(const view_probe::Painted &p) {
    std::vector<Rect2> out;
    for (const auto &call : p.calls)
        if (call.kind == DrawKind::Texture)
            out.push_back(call.source);
    return out;
}

} // namespace atlas_sheets

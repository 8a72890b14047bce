#pragma once
// The placeholder sprite art of the battle: a sheet per actor the shipped content draws, the actor
// manifest that describes them, and the rime sheet with its frame map. Every cell is painted by the
// battle view's own procedural figures (headless, on the software renderer), one cell per pose of
// each clip, so the atlas view's look is the procedural look, animated by the sheets. The bounds of
// each frame are measured from its pixels.
//
// artgen calls `run`; tests call `write` on a scratch root, with frame tabs when they read frames
// back from a sheet.

#include "base/files.h"
#include "base/json.h"
#include "combat/enemy.h"
#include "engine/geometry.h"
#include "presentation/actor_manifest.h"
#include "presentation/atlas_battle_view.h"

#include <string>
#include <utility>
#include <vector>

namespace artgen_actors {

// Where the battle view looks for what this draws.
inline const std::string MANIFEST(actor_manifest::PATH);
inline constexpr const char *SHEET_DIR = "assets/presentation/actors";
inline constexpr const char *RIME_SHEET = AtlasBattleView::RIME_SHEET;
inline constexpr const char *RIME_MAP = AtlasBattleView::RIME_MAP;
inline constexpr const char *RIME_DIR = "assets/presentation/skill_fx";
inline constexpr int RIME_CELL = 64;
inline constexpr int RIME_FRAMES = AtlasBattleView::RIME_FRAMES;

// The clips of every actor, in sheet order.
struct Clip {
    const char *name;
    int count;
    double fps;
    bool loop;
};
inline constexpr Clip CLIPS[] = {{"idle", 4, 6.0, true},     {"move", 6, 10.0, true},
                                 {"attack", 4, 10.0, false}, {"cast", 3, 8.0, false},
                                 {"hurt", 2, 10.0, false},   {"death", 5, 8.0, false}};

// Which procedural figure paints an actor. The drill dummy is no fighter of the battle view: it is
// painted here, a straw target on a post that only sways and takes hits.
enum class Figure { Hero, Minion, Enemy, Guardian, Boss, Dummy };

// The refinement grounds' and the drill yard's straw target.
inline constexpr const char *DRILL_DUMMY = "drill_dummy";
inline constexpr Color DUMMY_STRAW = Color::bytes(0xc8, 0xa2, 0x5a);
inline constexpr Color DUMMY_WOOD = Color::bytes(0x6a, 0x4a, 0x2c);
inline constexpr Color DUMMY_MARK = Color::bytes(0xb0, 0x30, 0x24);

struct Actor {
    Actor() = default;
    Actor(std::string name_, Figure figure_, std::string gender_ = "", EnemyKind kind_ = EnemyKind::Normal,
          std::string emblem_ = "")
        : name(std::move(name_)), figure(figure_), gender(std::move(gender_)), kind(kind_),
          emblem(std::move(emblem_)) {}
    std::string name;
    Figure figure = Figure::Enemy;
    // Hero: "male" or "female". Enemy and guardian: the figure's kind. Guardian: its emblem's look.
    std::string gender;
    EnemyKind kind = EnemyKind::Normal;
    std::string emblem;
};

// The actor drawn with `texel_scale` 2 and frames wrapped after `WRAP_COLUMNS` columns.
inline constexpr const char *TEXEL_ACTOR = "wraith";
inline constexpr int TEXEL_SCALE = 2;
inline constexpr int WRAP_COLUMNS = 3;

struct Options {
    // A small tab in each cell's top-left corner whose colour encodes the clip and the frame. Only
    // sheets that tests make have it; it is not counted in the frame's bounds.
    bool frame_tabs = false;
};

// The tab colour of frame `frame` of clip `clip` (its index in CLIPS).
Color frame_tab(int clip, int frame);
// Cell pixels of a tab's side.
inline constexpr int TAB = 2;

// The actors the content of a data folder draws: both hero bodies, the minion, `bell_devourer`,
// the drill dummy, the look of every enemy and boss row and every leader actor. In a fixed order, no
// name twice.
std::vector<Actor> shipped_actors(FileSystem &data);

// Paints the sheets of `actors` and the rime sheet under the packaged root `root` and writes the
// manifest. "" on success, else what failed.
std::string write(const std::vector<Actor> &actors, const std::string &root, const Options &options = {});

// artgen's part: the shipped actors of `data_dir` into `root`, with a stamp in each folder it fills.
// Skips the drawing when the stamps show the same figures were drawn already. The exit status.
int run(const std::string &data_dir, const std::string &root);

} // namespace artgen_actors

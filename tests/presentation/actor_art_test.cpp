// The placeholder actor art: every actor the shipped stages draw has a sheet in the packaged root,
// and a sheet holds each frame where the manifest's sheet layout says, with bounds that fit its
// pixels.

#include "artgen_actors.h"
#include "combat/art_metrics.h"
#include "combat/leader_actors.h"
#include "engine/image.h"
#include "game/content_db.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

const Dict &object_at(const Dict &d, std::string_view key) {
    return json::rec(d, key);
}

// An unreadable manifest and one that fails to parse both come back as an empty Dict, so a caller
// that needs to tell a missing manifest from a valid one must check for emptiness itself.
Dict manifest_of(FileSystem &pack) {
    const auto text = pack.read_text(artgen_actors::MANIFEST);
    if (!text)
        return {};
    json::Parsed doc = json::parse_object(*text);
    return doc.ok() ? doc.value.get_object() : Dict{};
}

// A frame's region in texture pixels, by the manifest's sheet layout.
Rect2i sheet_region(const Dict &entry, const Dict &clip, int frame) {
    // The cell size is in unscaled units and texel_scale turns it into texture pixels. With a
    // 48x64 cell, scale 2, 4 columns and a clip on row 2, frame 5 wraps to row 3, column 1, giving
    // x 96, y 384, w 96, h 128.
    const List &cell = json::list(entry, "cell");
    const double ts = json::num(entry, "texel_scale", 1.0);
    const int64_t columns = int64_t(json::num(entry, "columns", 0.0));
    int64_t row = int64_t(json::num(clip, "row")), col = frame;
    // With no column count the clip stays on its own row and the frame index is the column. The
    // test on columns also keeps the division and remainder below from dividing by zero.
    if (ts > 0.0 && columns > 0) {
        row += col / columns;
        col %= columns;
    }
    const double w = cell.at(0).to_number<double>(), h = cell.at(1).to_number<double>();
    // Each offset is rounded from the whole product, not summed from rounded cell widths, so a
    // fractional scaled cell does not drift further off with each column.
    return Rect2i{int(std::lround(double(col) * w * ts)), int(std::lround(double(row) * h * ts)),
                  int(std::lround(w * ts)), int(std::lround(h * ts))};
}

// The names the game draws for the stages of `db`: wave enemies by their look, terminals by the
// leader table, else the boss's or terminal enemy's look; the hero bodies, the minion and the
// belfry boss's own actor.
std::set<std::string> drawn_actors(const ContentDB &db) {
    std::set<std::string> out = {"arel", "ira", "wraith", "bell_devourer"};
    // Falls back to the id itself when the table has no row for it or the row has no visual_id. An
    // unknown id therefore still lands in the set and shows up later as an actor without a
    // manifest entry.
    auto look = [&](const Dict &table, const std::string &id) {
        const Value *row = table.if_contains(id);
        return row && row->is_object() ? json::text(row->get_object(), "visual_id", id) : id;
    };
    // Authored rows are copied into shared records so that both sources go through the one loop
    // below. A stage reached from both costs nothing but time, since the set drops repeated names.
    std::vector<StageRecord> stages;
    for (const auto &[id, row] : db.stages)
        stages.emplace_back(std::make_shared<const Dict>(row.as_object()));
    // Generated stages are made of the authored ones; a run of them past the authored end.
    for (int n = 1; n <= std::min(db.max_stage(), 400); ++n)
        if (db.has_stage(n))
            stages.push_back(db.stage(n));
    for (const StageRecord &stage : stages) {
        for (const Value &wave : json::list(*stage, "waves"))
            if (wave.is_object())
                for (const Value &spawn : json::list(wave.get_object(), "spawns"))
                    if (spawn.is_object())
                        out.insert(look(db.enemies, json::text(spawn.get_object(), "enemy_id")));
        // A stage without a terminal still contributes its wave enemies, which were inserted just
        // above.
        const Dict &terminal = json::rec(*stage, "terminal");
        if (terminal.empty())
            continue;
        // The order of these branches decides the name: a leader actor wins and is used as it
        // stands, then a terminal whose id is in the boss table, and only then its enemy_id. The
        // last two go through look, so a visual_id can replace the id.
        if (std::string leader = leader_actors::actor(db, terminal); !leader.empty())
            out.insert(leader);
        else if (db.bosses.contains(json::text(terminal, "id")))
            out.insert(look(db.bosses, json::text(terminal, "id")));
        else
            out.insert(look(db.enemies, json::text(terminal, "enemy_id")));
    }
    return out;
}

// Packs the colour as 0xRRGGBB, the form a pixel has once its alpha byte is shifted out: bytes
// 0x12, 0x34, 0x56 give 0x123456.
uint32_t rgb(Color c) {
    return uint32_t(Color::to_byte(c.r)) << 16 | uint32_t(Color::to_byte(c.g)) << 8 |
           uint32_t(Color::to_byte(c.b));
}

} // namespace

TEST(ShippedActorArt, EveryActorTheShippedStagesDrawHasASheet) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ContentDB db(pack);
    // The message operand is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    // Held in a local because the references taken from it below must not outlive it.
    const Dict manifest = manifest_of(pack);
    const Dict &actors = object_at(manifest, "actors");
    ASSERT_FALSE(actors.empty()) << "no actor manifest in the packaged root";
    std::set<std::string> drawn = drawn_actors(db);
    // And the actors the view asks for before any snapshot names them.
    drawn.insert(AtlasBattleView::FIRST_ACTORS.begin(), AtlasBattleView::FIRST_ACTORS.end());
    // Keeps the loop from passing with next to nothing to check if the walk over the stages finds
    // few names.
    EXPECT_GT(drawn.size(), 10u);
    bool wrapped = false;
    for (const std::string &name : drawn) {
        SCOPED_TRACE(name);
        // A missing entry ends the whole test here, so names later in the set go unchecked until
        // this one is mended; the trace tells which actor it was.
        const Value *found = actors.if_contains(name);
        ASSERT_TRUE(found && found->is_object());
        const Dict &entry = found->get_object();
        const std::string file = json::text(entry, "file");
        ASSERT_TRUE(pack.exists(file)) << file;
        const auto bytes = pack.read_text(file);
        ASSERT_TRUE(bytes);
        const std::optional<Image> sheet = Image::decode(*bytes);
        ASSERT_TRUE(sheet);
        // Remembers whether at least one entry sets a column count. Without one, the wrapping
        // branch of sheet_region would go unexercised on the packaged sheets and the check after
        // the loop fails.
        wrapped = wrapped || json::num(entry, "columns", 0.0) > 0.0;
        const List &cell = json::list(entry, "cell");
        // The size has to be settled before the unchecked indexing on the next line; the same goes
        // for the frame list and the bounds further down.
        ASSERT_EQ(cell.size(), 2u);
        const double cw = cell[0].to_number<double>(), ch = cell[1].to_number<double>();
        for (const artgen_actors::Clip &c : artgen_actors::CLIPS) {
            SCOPED_TRACE(c.name);
            const Dict &clip = object_at(object_at(entry, "animations"), c.name);
            ASSERT_EQ(json::num(clip, "count"), c.count);
            const List &frames = json::list(clip, "frames");
            ASSERT_EQ(frames.size(), size_t(c.count));
            for (int f = 0; f < c.count; ++f) {
                const Rect2i region = sheet_region(entry, clip, f);
                // The region is in texture pixels, so it is held against the decoded image. The
                // bounds below are in cell units and are held against the cell size instead,
                // whatever the texel scale.
                EXPECT_LE(region.x + region.w, sheet->width());
                EXPECT_LE(region.y + region.h, sheet->height());
                const List &b = json::list(frames[size_t(f)].as_object(), "alpha_bounds");
                ASSERT_EQ(b.size(), 4u);
                EXPECT_GE(b[0].to_number<double>(), 0.0);
                EXPECT_GE(b[1].to_number<double>(), 0.0);
                // Bounds run left, top, right, bottom with the far edges exclusive. The strict
                // comparison rejects an empty box, while a right edge equal to the cell width is
                // still allowed.
                EXPECT_LT(b[0].to_number<double>(), b[2].to_number<double>());
                EXPECT_LT(b[1].to_number<double>(), b[3].to_number<double>());
                EXPECT_LE(b[2].to_number<double>(), cw);
                EXPECT_LE(b[3].to_number<double>(), ch);
            }
        }
    }
    EXPECT_TRUE(wrapped) << "no actor wraps its frames";
    // The rime sheet and its eight frames.
    EXPECT_TRUE(pack.exists(artgen_actors::RIME_SHEET));
    const auto map = pack.read_text(artgen_actors::RIME_MAP);
    ASSERT_TRUE(map);
    json::Parsed doc = json::parse_object(*map);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(json::list(doc.value.get_object(), "frames").size(), size_t(artgen_actors::RIME_FRAMES));
}

// Actors drawn into a scratch root with frame tabs: the wrapped one, plain ones and the dummy.
TEST(ActorArt, EachFrameLiesWhereTheLayoutSaysWithBoundsOfItsOwnPixels) {
    test_support::ScratchDir dir;
    using artgen_actors::Figure;
    const std::vector<artgen_actors::Actor> actors = {
        {artgen_actors::TEXEL_ACTOR, Figure::Minion},
        {"skeleton", Figure::Enemy, "", EnemyKind::Normal},
        {"arel", Figure::Hero, "male"},
        {artgen_actors::DRILL_DUMMY, Figure::Dummy},
    };
    artgen_actors::Options options;
    // Each frame gets a corner mark coloured by its clip and frame index, which lets the loop
    // below notice a frame drawn in the wrong place.
    options.frame_tabs = true;
    ASSERT_EQ(artgen_actors::write(actors, dir.str(), options), "");
    RealFileSystem pack(dir.str());
    const Dict manifest = manifest_of(pack);
    for (const artgen_actors::Actor &a : actors) {
        SCOPED_TRACE(a.name);
        const Dict &entry = object_at(object_at(manifest, "actors"), a.name);
        const auto bytes = pack.read_text(json::text(entry, "file"));
        ASSERT_TRUE(bytes);
        const std::optional<Image> sheet = Image::decode(*bytes);
        ASSERT_TRUE(sheet);
        const double ts = json::num(entry, "texel_scale", 1.0);
        // Only one actor in the list is drawn at double scale, so the pixel arithmetic below is
        // tried both with and without scaling.
        EXPECT_EQ(ts, a.name == artgen_actors::TEXEL_ACTOR ? 2.0 : 1.0);
        const List &pivot = json::list(entry, "pivot");
        for (size_t c = 0; c < std::size(artgen_actors::CLIPS); ++c) {
            const Dict &clip = object_at(object_at(entry, "animations"), artgen_actors::CLIPS[c].name);
            const List &frames = json::list(clip, "frames");
            for (int f = 0; f < artgen_actors::CLIPS[c].count; ++f) {
                SCOPED_TRACE(std::string(artgen_actors::CLIPS[c].name) + " " + std::to_string(f));
                const Rect2i region = sheet_region(entry, clip, f);
                // The shift drops the alpha byte, leaving the same layout that rgb builds.
                EXPECT_EQ(sheet->get_rgba(region.x, region.y) >> 8, rgb(artgen_actors::frame_tab(int(c), f)));
                const List &b = json::list(frames[size_t(f)].as_object(), "alpha_bounds");
                // Turns edges in cell units into a position and size in pixels: at scale 2, bounds
                // 3, 4, 11, 20 become x 6, y 8, w 16, h 32.
                const Rect2i box{int(b[0].to_number<double>() * ts), int(b[1].to_number<double>() * ts),
                                 int((b[2].to_number<double>() - b[0].to_number<double>()) * ts),
                                 int((b[3].to_number<double>() - b[1].to_number<double>()) * ts)};
                // Every drawn pixel outside the tab lies in the bounds, and the bounds are tight.
                Image cell = sheet->cropped(region);
                // The tab must be cleared before measuring. Left in, it would stretch the opaque
                // bounds to the cell's corner and the containment checks would fail for a figure
                // that starts further in.
                cell.fill_rect(Rect2i{0, 0, int(artgen_actors::TAB * ts), int(artgen_actors::TAB * ts)},
                               Color(0, 0, 0, 0));
                // Measured on the cropped cell, so these coordinates start at the frame's own
                // corner, as the bounds do.
                const Rect2i drawn = cell.opaque_bounds();
                ASSERT_FALSE(drawn.empty());
                EXPECT_LE(box.x, drawn.x);
                EXPECT_LE(box.y, drawn.y);
                EXPECT_GE(box.x + box.w, drawn.x + drawn.w);
                EXPECT_GE(box.y + box.h, drawn.y + drawn.h);
                // The left and top edges may lie at most one cell unit outside the drawn pixels,
                // which is 2 pixels at scale 2.
                EXPECT_LE(drawn.x - box.x, int(ts));
                EXPECT_LE(drawn.y - box.y, int(ts));
            }
        }
        // The standing figure is as tall as the actor tables say.
        const List &idle = json::list(object_at(object_at(entry, "animations"), "idle"), "frames");
        // Pivot and bounds are both in cell units, so no scale is applied. A pivot at 90 with the
        // top edge at 20 gives a height of 70, which passes for a body height from 67 to 73.
        const double top = json::list(idle[0].as_object(), "alpha_bounds")[1].to_number<double>();
        EXPECT_NEAR(pivot[1].to_number<double>() - top, art_metrics::body_height(a.name), 3.0);
    }
}

TEST(ActorArt, TheShippedListHasEveryLookOnce) {
    RealFileSystem data(std::string(DRAVIK_SOURCE_DIR) + "/data");
    const std::vector<artgen_actors::Actor> actors = artgen_actors::shipped_actors(data);
    std::set<std::string> names;
    // insert reports false for a name already in the set, so a duplicate fails under its own name.
    for (const artgen_actors::Actor &a : actors)
        EXPECT_TRUE(names.insert(a.name).second) << a.name;
    for (const char *name : {"arel", "ira", "wraith", "bell_devourer", "drill_dummy", "skeleton", "hound",
                             "guardian", "acolyte"})
        EXPECT_TRUE(names.contains(name)) << name;
    EXPECT_EQ(actors[0].figure, artgen_actors::Figure::Hero);
}

// artgen redraws only what changed: a second run over the same figures leaves the sheets alone, and
// a removed sheet or stamp brings the drawing back.
TEST(ActorArt, ARunOverTheSameFiguresDrawsNothing) {
    test_support::ScratchDir dir;
    const std::string data = std::string(DRAVIK_SOURCE_DIR) + "/data";
    RealFileSystem pack(dir.str());
    ASSERT_EQ(artgen_actors::run(data, dir.str()), 0);
    const std::string sheet = std::string(artgen_actors::SHEET_DIR) + "/skeleton.png";
    const std::string stamp = std::string(artgen_actors::SHEET_DIR) + "/.artgen";
    // These bytes are the reference for the redraws below, which must reproduce them exactly.
    const auto drawn = pack.read_text(sheet);
    ASSERT_TRUE(drawn);
    // The marker is not an image, so it survives only if the next run leaves the sheet untouched.
    // It also means that altered sheet contents alone must not trigger a redraw.
    ASSERT_TRUE(pack.write_text(sheet, "kept"));
    ASSERT_EQ(artgen_actors::run(data, dir.str()), 0);
    EXPECT_EQ(pack.read_text(sheet), std::optional<std::string>("kept"));
    // Removing a different actor's sheet must bring back the skeleton sheet too, so one missing
    // file redraws more than itself. The first pass ends with everything restored, which leaves
    // the stamp as the only thing missing in the second.
    for (const std::string &removed : {std::string(artgen_actors::SHEET_DIR) + "/hound.png", stamp}) {
        SCOPED_TRACE(removed);
        // The marker is written again in each pass because the pass before replaced it with the
        // real drawing.
        ASSERT_TRUE(pack.write_text(sheet, "kept"));
        ASSERT_TRUE(pack.remove(removed));
        ASSERT_EQ(artgen_actors::run(data, dir.str()), 0);
        EXPECT_EQ(pack.read_text(sheet), drawn);
        EXPECT_TRUE(pack.exists(removed));
    }
}

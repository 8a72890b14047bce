// The shipped effects file against the packaged root the build makes: every picture it names is
// there in the layout the file gives it, its skills are catalogue rows, and the module is on.

#include "combat/catalogue_skill_runtime.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "presentation/catalogue_skill_fx.h"
#include "presentation/elemental_contact_view.h"
#include "presentation/poison_contact_view.h"

#include "base/clock.h"
#include "base/files.h"

#include <gtest/gtest.h>

namespace {

// Reads the effects document once for a test and keeps the pack for the pictures it names. When
// the file is missing or does not parse, doc stays empty, which the first test asserts against
// before it walks the entries. The pack is mutable so that helpers given a const Shipped can still
// read from it.
struct Shipped {
    mutable PackFileSystem pack{DRAVIK_PACK_DIR};
    Dict doc;
    Shipped() {
        const auto text = pack.read_text(CatalogueSkillFx::PATH);
        const json::Parsed parsed = text ? json::parse_object(*text) : json::Parsed{};
        if (parsed.ok())
            doc = parsed.value.get_object();
    }
};

// The frame tabs along a cell's bottom edge: one per frame index plus one.
int tabs(const Image &img, Rect2i cell) {
    // Probes the bottom pixel row at offsets 1, 4, 7 and so on, and stops at the first pixel that
    // is not mostly opaque. Frame 2 has tabs at 1, 4 and 7 and a gap at 10, which gives 3.
    int n = 0;
    while (img.get_pixel(cell.x + 1 + 3 * n, cell.y + cell.h - 1).a > 0.5f)
        ++n;
    return n;
}

// Returns void because the ASSERT macros leave the function with a bare return. A broken sheet
// therefore ends only its own check, and the caller goes on to the next one.
void expect_sheet(const Shipped &s, const std::string &path, const Dict &layout) {
    SCOPED_TRACE(path);
    const auto bytes = s.pack.read_text(path);
    ASSERT_TRUE(bytes);
    const std::optional<Image> img = Image::decode(*bytes);
    ASSERT_TRUE(img);
    const List &cell = json::list(layout, "cell");
    ASSERT_EQ(cell.size(), 2u);
    const int w = int(json::whole(cell[0])), h = int(json::whole(cell[1]));
    // A layout that names neither value describes a single picture: one column, one frame.
    const int columns = int(json::whole(layout, "columns", 1)),
              frames = int(json::whole(layout, "frames", 1));
    // The width must match exactly, while the height may exceed the rows needed. Rows are rounded
    // up: 8 frames in 3 columns give (8 + 2) / 3 = 3 rows, so 64-pixel cells need a sheet 192 wide
    // and at least 192 high.
    EXPECT_EQ(img->width(), w * columns);
    EXPECT_GE(img->height(), h * ((frames + columns - 1) / columns));
    // Frames run left to right, then down. In 3 columns of 64-pixel cells, frame 5 lies at (128,
    // 64) and must show 6 tabs, so a swapped or missing frame is caught, not just a wrong size.
    for (int f = 0; f < frames; ++f)
        EXPECT_EQ(tabs(*img, Rect2i{(f % columns) * w, (f / columns) * h, w, h}), f + 1) << "frame " << f;
}

} // namespace

TEST(SkillFxShipped, EveryPictureTheFileNamesIsPackagedInItsLayout) {
    Shipped s;
    ASSERT_FALSE(s.doc.empty());
    EXPECT_TRUE(json::flag(s.doc, "enabled"));
    const Dict &elements = json::rec(s.doc, "elements");
    // The elements differ in pictures and light only; the cell layout is shared and comes from the
    // document's top-level "impact" and "aura".
    for (const char *name : {"fire", "water", "wind", "earth", "void"}) {
        SCOPED_TRACE(name);
        const Dict &e = json::rec(elements, name);
        expect_sheet(s, json::text(e, "impact"), json::rec(s.doc, "impact"));
        expect_sheet(s, json::text(e, "aura"), json::rec(s.doc, "aura"));
        EXPECT_TRUE(Color::from_hex(json::text(e, "light")));
    }
    // Here texture and layout sit in the same object, so it is passed for both.
    for (const auto &[id, v] : json::rec(s.doc, "sheets"))
        expect_sheet(s, json::text(v.get_object(), "texture"), v.get_object());
    for (const auto &[kind, v] : json::rec(json::rec(s.doc, "buff_auras"), "kinds"))
        expect_sheet(s, json::text(v.get_object(), "texture"), v.get_object());
    // The contact sheets are named by the views and not by the document, so their layout is
    // spelled out here.
    const Dict contact{{"cell", List{64, 64}}, {"columns", 3}, {"frames", 8}};
    for (const char *path : {PoisonContactView::SHEET, ElementalContactView::DETONATION_SHEET,
                             ElementalContactView::RELAY_SHEET})
        expect_sheet(s, path, contact);
    // A hit sheet is named by its path without extension: the picture and its frame list share
    // that base.
    for (const auto &[name, base] : CatalogueSkillFx::HIT_SHEETS) {
        EXPECT_TRUE(s.pack.exists(std::string(base) + ".png"));
        const auto frames = s.pack.read_text(std::string(base) + ".json");
        ASSERT_TRUE(frames);
        const json::Parsed parsed = json::parse_object(*frames);
        ASSERT_TRUE(parsed.ok());
        EXPECT_FALSE(json::list(parsed.value.get_object(), "frames").empty());
    }
}

TEST(SkillFxShipped, ItsSkillsAreCatalogueRowsAndTheModuleIsOn) {
    Shipped s;
    std::vector<std::string> errors;
    const auto catalogue = catalogue_skill_runtime::load(s.pack, errors);
    ASSERT_TRUE(catalogue);
    std::set<std::string> places;
    // Gathered over all the entries: no single skill needs every placement or flag, but the
    // shipped file as a whole has to use each at least once.
    bool sky = false, once = false, tinted = false;
    const Dict &sheets = json::rec(s.doc, "sheets");
    for (const auto &[id, v] : json::rec(s.doc, "per_skill")) {
        SCOPED_TRACE(std::string(id));
        EXPECT_TRUE(catalogue->find(id));
        const Dict &entry = v.get_object();
        EXPECT_TRUE(sheets.contains(json::text(entry, "sheet")));
        EXPECT_GT(json::num(entry, "world_height"), 0.0);
        places.insert(json::text(entry, "place"));
        sky = sky || json::flag(entry, "sky");
        once = once || json::flag(entry, "once");
        tinted = tinted || entry.contains("tint") || entry.contains("light");
    }
    EXPECT_TRUE(places.contains("hero") && places.contains("self") && places.contains("foot"));
    EXPECT_TRUE(sky && once && tinted);
    for (const Value &id : json::list(s.doc, "replace_legend"))
        EXPECT_TRUE(catalogue->find(id.as_string()));

    ManualClock clock;
    ResourceCache cache(s.pack, clock);
    std::vector<std::string> problems;
    const std::optional<skill_fx_document::Effects> effects = skill_fx_document::load(s.pack, problems);
    // The message is evaluated only on failure, so an empty problem list is never asked for its
    // front after a good load.
    ASSERT_TRUE(effects) << problems.front();
    CatalogueSkillFx fx;
    // The module is handed the addresses of the effects and the cache; both are declared before it
    // and so outlive it.
    fx.load(&*effects, &cache, true, nullptr);
    EXPECT_TRUE(fx.ready);
    for (size_t i = 0; i < CatalogueSkillFx::HIT_SHEETS.size(); ++i)
        EXPECT_TRUE(fx.hit_sheet(i).texture);
    for (const auto &[id, v] : json::rec(s.doc, "per_skill"))
        EXPECT_TRUE(fx.skill_entry(id)) << std::string(id);
}

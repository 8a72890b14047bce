// Icons and their explanations: the shipped explanation and stat tables cover the content, the
// readers report bad entries by file, row and field and a broken table is off (so is a broken battle
// layer's document of the same content set), stat and relic icons fall back as they should, tight
// cut-outs, skill icons with and without packaged art, framed art and the unknown glyph.

#include "base/clock.h"
#include "base/files.h"
#include "base/log.h"
#include "combat/paperdoll_look.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "game/content_db.h"
#include "ui/framed_icon_art.h"
#include "ui/full_tile_icon_frame.h"
#include "ui/icon_explain.h"
#include "ui/icon_fit.h"
#include "ui/relic_icons.h"
#include "ui/screen_content.h"
#include "ui/skill_icon.h"
#include "ui/stat_icons.h"
#include "ui/window_kit.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A packaged root of its own (content documents are cached per root), with pictures and tables.
struct Root {
    fs::path dir;
    std::unique_ptr<RealFileSystem> writer;
    std::unique_ptr<PackFileSystem> pack;
    Root() {
        static int n = 0;
        // The process id keeps test processes running side by side apart, and the counter does the
        // same for several roots within one process.
        dir = fs::temp_directory_path() /
              ("dravik_icons_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        // Process ids get reused, so a folder left by a run that ended early could still be here
        // with its old pictures.
        fs::remove_all(dir);
        fs::create_directories(dir);
        writer = std::make_unique<RealFileSystem>(dir.string());
        pack = std::make_unique<PackFileSystem>(dir.string());
    }
    // The folder goes with the object, so whatever reads through `pack` has to be finished with it
    // by then.
    ~Root() { fs::remove_all(dir); }
    void picture(const std::string &path, const Image &image) {
        // A failed ASSERT in these two writers leaves the writer only. The test continues without
        // the document, with the failure recorded.
        auto png = image.encode_png();
        ASSERT_TRUE(png);
        ASSERT_TRUE(writer->write_text(path, *png));
    }
    void text(const std::string &path, const std::string &body) {
        ASSERT_TRUE(writer->write_text(path, body));
    }
};

// Bad JSON is recorded as a failure and comes back as an empty record, so callers can go on
// without checking.
Dict parsed(std::string_view text) {
    auto p = json::parse_object(text);
    EXPECT_TRUE(p.ok()) << text;
    return p.value.is_object() ? p.value.get_object() : Dict();
}

// Every reward type the shipped content pays, and every stat id it names.
std::set<std::string> content_reward_types(FileSystem &pack) {
    std::set<std::string> out;
    // A `std::function` rather than `auto`, because the lambda calls itself through the captured
    // name.
    std::function<void(const Value &)> walk = [&](const Value &v) {
        if (const Dict *d = v.if_object()) {
            for (const auto &e : *d) {
                const std::string key(e.key());
                // Two reward shapes are understood. Under these keys the record maps a type
                // straight to its amount, so {"gold": 50} yields "gold".
                if ((key == "reward" || key == "first_clear_extra") && e.value().is_object())
                    for (const auto &r : e.value().get_object())
                        if (json::is_number(r.value())) // an `item_id` names gear, which has its own art
                            out.insert(std::string(r.key()));
                // Here the type is a value instead: each row of the list names it in its own
                // "type" field, and rows without one are passed over.
                if (key == "rewards" && e.value().is_array())
                    for (const Value &row : e.value().get_array())
                        if (const Dict *r = row.if_object(); r && r->contains("type"))
                            out.insert(json::text(*r, "type"));
                // The walk also descends into values already matched above. The set absorbs the
                // repeats, and rewards nested at any depth are reached.
                walk(e.value());
            }
        } else if (const List *l = v.if_array()) {
            for (const Value &x : *l)
                walk(x);
        }
    };
    for (const char *doc : {"data/stages.json", "data/progression/stage_cycles_v1.json"}) {
        auto text = pack.read_text(doc);
        EXPECT_TRUE(text) << doc;
        walk(json::parse_object(text.value_or("{}")).value);
    }
    // The regional essences are added from their own name table, whether or not a stage pays them.
    const Dict essence = parsed(pack.read_text("data/economy/regional_essence.json").value_or("{}"));
    for (const auto &e : json::rec(essence, "names"))
        out.insert(std::string(e.key()));
    return out;
}

std::set<std::string> content_stat_ids(FileSystem &pack) {
    // These two ids are required in any case, even if none of the documents below mentions them.
    std::set<std::string> out = {"dodge", "accuracy"};
    const Dict balance = parsed(pack.read_text("data/balance.json").value_or("{}"));
    for (const auto &e : json::rec(balance, "hero"))
        out.insert(std::string(e.key()));
    const Dict items = parsed(pack.read_text("data/items.json").value_or("{}"));
    // Stats are gathered from three places: the keys of the hero's record, the keys of each item's
    // base stats, and the "id" field of each affix in the loot pools.
    for (const Value &row : json::list(items, "items"))
        if (const Dict *r = row.if_object())
            for (const auto &e : json::rec(*r, "base_stats_at_level_min"))
                out.insert(std::string(e.key()));
    const Dict loot = parsed(pack.read_text("data/loot.json").value_or("{}"));
    for (const auto &pool : json::rec(loot, "affix_pools"))
        if (pool.value().is_array())
            for (const Value &affix : pool.value().get_array())
                if (const Dict *a = affix.if_object())
                    out.insert(json::text(*a, "id"));
    return out;
}

TEST(IconTables, TheShippedTablesLoadCleanAndCoverTheContent) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    // The sink has to exist before the load, or the lines logged during it would be missed.
    log_line::TestSink sink;
    const ScreenContent content = ScreenContent::load(pack);
    // The streamed message is evaluated only when the check fails, so `front()` is not reached on
    // an empty list.
    EXPECT_TRUE(content.errors().empty()) << content.errors().front();
    EXPECT_FALSE(sink.contains("MORVANE_CONTENT"));
    EXPECT_TRUE(content.battle_layers.spirit_pets && content.battle_layers.region_ambient &&
                content.battle_layers.sealstrike)
        << "every battle layer's document is shipped switched on";
    EXPECT_TRUE(content.skill_effects && content.legend_skills.ready)
        << "the skill effects and the legend visuals are shipped switched on";
    const icon_explain::Table &explain = content.icon_explanations;
    const std::set<std::string> types = content_reward_types(pack);
    // Guards the loop below: if the content changed shape and the walk found nothing, the loop
    // would pass without checking a type.
    EXPECT_TRUE(types.contains("gold") && types.contains("diamond"))
        << "the walk finds the content's rewards";
    for (const std::string &type : types) {
        SCOPED_TRACE(type);
        const std::string icon = icon_explain::reward_icon(explain, type);
        // From type to icon and from icon to explanation: both steps must succeed. They are
        // ASSERTs because the next step uses the result, so the first uncovered type ends the
        // test, and the trace names it.
        ASSERT_FALSE(icon.empty());
        auto known = icon_explain::find(explain, icon);
        ASSERT_TRUE(known);
        EXPECT_FALSE(known->title.empty());
        EXPECT_FALSE(known->line.empty());
    }
    for (const std::string &id : content_stat_ids(pack)) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(content.stat_icons.stats.contains(id));
        EXPECT_FALSE(stat_icons::line(content.stat_icons, id).empty());
    }
}

TEST(IconTables, BadEntriesAreReportedAndTheTableIsOff) {
    // "gold" and "a.png" are sound, yet they are dropped with the rest. "gems" is reported
    // although b.png is listed, since an entry without its line doesn't count as an explanation.
    // Icon problems come before reward problems.
    icon_explain::Table t = icon_explain::parse(parsed(R"({
        "icons": {"a.png": {"title": "A", "line": "Fine."}, "b.png": {"title": "B"}, "c.png": 3},
        "rewards": {"gold": "a.png", "gems": "b.png", "odd": 7}})"),
                                                "x.json");
    EXPECT_TRUE(t.icons.empty()) << "never half read";
    EXPECT_TRUE(t.rewards.empty());
    EXPECT_EQ(t.errors, (std::vector<std::string>{"x.json: icons[b.png].line: missing",
                                                  "x.json: icons[c.png]: not a record",
                                                  "x.json: rewards[gems]: its icon b.png has no explanation",
                                                  "x.json: rewards[odd]: not a text"}));
    EXPECT_EQ(icon_explain::parse(parsed("{}"), "y.json").errors,
              (std::vector<std::string>{"y.json: icons: missing", "y.json: rewards: missing"}));

    // One row can yield several problems: "dodge" has an empty icon and no line, and both are
    // reported. The sound "attack" row goes as well.
    stat_icons::Table s = stat_icons::parse(parsed(R"({"stats": {"attack": {"icon": "a.png", "line": "Hits."},
        "dodge": {"icon": ""}}})"),
                                            "s.json");
    EXPECT_TRUE(s.stats.empty());
    EXPECT_EQ(s.errors, (std::vector<std::string>{"s.json: stats[dodge].icon: empty",
                                                  "s.json: stats[dodge].line: missing"}));
}

// Every screens' document, shipped but for one number put where a text belongs or one required field
// taken out: start-up logs the file, the row and the field, that document's table is off, and the
// others still load.
TEST(IconTables, ABrokenScreensDocumentIsLoggedAndTurnsOnlyItsEffectOff) {
    namespace layers = battle_layer_documents;
    namespace ambient = ambient_scene_documents;
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    // Each document, the table whose first key names the spoilt row ("" where rows have no key),
    // and whether what it drives is on.
    struct Doc {
        std::string path;
        const char *table;
        std::function<bool(const ScreenContent &)> on;
    };
    // The order is that of the enum below, which indexes this array. Each `on` looks at the loaded
    // content itself, not at the error list, so it tells whether the effect really is available.
    const Doc docs[] = {
        {std::string(icon_explain::PATH), "icons",
         [](const ScreenContent &c) {
             return !c.icon_explanations.icons.empty() || !c.icon_explanations.rewards.empty();
         }},
        {std::string(stat_icons::PATH), "stats",
         [](const ScreenContent &c) { return !c.stat_icons.stats.empty(); }},
        {layers::SPIRIT_PETS, "",
         [](const ScreenContent &c) { return c.battle_layers.spirit_pets.has_value(); }},
        {layers::REGION_AMBIENT, "regions",
         [](const ScreenContent &c) { return c.battle_layers.region_ambient.has_value(); }},
        {layers::SEALSTRIKE, "",
         [](const ScreenContent &c) { return c.battle_layers.sealstrike.has_value(); }},
        {skill_fx_document::PATH, "per_skill",
         [](const ScreenContent &c) { return c.skill_effects.has_value(); }},
        {LegendSkillView::PATH, "skills", [](const ScreenContent &c) { return c.legend_skills.ready; }},
        {ambient::BELFRY_PATCHES, "",
         [](const ScreenContent &c) { return c.ambient_scenes.belfry_patches.has_value(); }},
        {ambient::BELFRY_LANTERN, "",
         [](const ScreenContent &c) { return c.ambient_scenes.belfry_lantern.has_value(); }},
        {ambient::BELFRY_OBJECTS, "",
         [](const ScreenContent &c) { return c.ambient_scenes.belfry_objects.has_value(); }},
        {ambient::MIRE_OBJECTS, "",
         [](const ScreenContent &c) { return c.ambient_scenes.mire_objects.has_value(); }},
        {paperdoll_look::MALE_BASE, "",
         [](const ScreenContent &c) { return !c.paperdoll.manifest(paperdoll_look::MALE_BASE).empty(); }},
    };
    // Positions in `docs`, so a document added there needs its name at the same place here. A
    // mismatch would spoil one document and expect another to be off.
    enum {
        EXPLANATIONS,
        STATS,
        PETS,
        AMBIENT,
        SEAL,
        SKILL_FX,
        LEGEND,
        PATCHES,
        LANTERN,
        PROPS,
        MIRE,
        FIGURE
    };
    // The reference return type is spelled out because a lambda's deduced type would be a copy,
    // and a spoilt copy would leave the document unchanged.
    auto first_item = [](Dict &d) -> Dict & { return d["items"].as_array()[0].as_object(); };
    // Returns an owned string, so the key stays usable while the caller goes on to change the
    // document. The table must have at least one row.
    auto first_key = [](const Dict &d, const char *table) {
        return std::string(json::rec(d, table).begin()->key());
    };
    // Regions hold lists rather than records, so this goes one level deeper: the first row of the
    // first region, matching the "%s[0]" in the expected lines.
    auto first_ambient_row = [&](Dict &d) -> Dict & {
        const std::string region = first_key(d, "regions");
        return d["regions"].as_object()[region].as_array()[0].as_object();
    };
    struct Row {
        const char *what;
        int doc;
        std::function<void(Dict &)> spoil;
        // "%s" stands for the table's first key.
        std::string logged;
    };
    // Documents come in pairs of rows, one with a value of the wrong kind and one with a required
    // field removed. The expected wording differs between documents because each reader phrases
    // its own problems, down to the colon after the path, and the texts are matched exactly.
    const Row rows[] = {
        {"an explanation's title is a number", EXPLANATIONS,
         [&](Dict &d) {
             // The key is looked up rather than written out, so the rows survive changes to the
             // shipped entries.
             const std::string key = first_key(d, "icons");
             d["icons"].as_object()[key].as_object()["title"] = 7;
         },
         "data/ui/icon_explanations_v1.json: icons[%s].title: not a text"},
        {"an explanation without its line", EXPLANATIONS,
         [&](Dict &d) {
             const std::string key = first_key(d, "icons");
             d["icons"].as_object()[key].as_object().erase("line");
         },
         "data/ui/icon_explanations_v1.json: icons[%s].line: missing"},
        {"a stat's icon is a number", STATS,
         [&](Dict &d) {
             const std::string key = first_key(d, "stats");
             d["stats"].as_object()[key].as_object()["icon"] = 3.5;
         },
         "data/ui/stat_icons_v1.json: stats[%s].icon: not a text"},
        {"a stat without its line", STATS,
         [&](Dict &d) {
             const std::string key = first_key(d, "stats");
             d["stats"].as_object()[key].as_object().erase("line");
         },
         "data/ui/stat_icons_v1.json: stats[%s].line: missing"},
        // The pets have no text: a number stands where the bob's record belongs.
        {"the pets' bob is a number", PETS, [](Dict &d) { d["bob"] = 2; },
         "data/presentation/spirit_pet_view_v1.json bob: is not a record"},
        {"the pets without their size", PETS, [](Dict &d) { d.erase("size"); },
         "data/presentation/spirit_pet_view_v1.json size: is missing"},
        {"an ambient row's texture is a number", AMBIENT,
         [&](Dict &d) { first_ambient_row(d)["texture"] = 4; },
         "data/presentation/region_ambient_v1.json %s[0] texture: is not a path inside the packaged root"},
        {"an ambient row without its alpha", AMBIENT, [&](Dict &d) { first_ambient_row(d).erase("alpha"); },
         "data/presentation/region_ambient_v1.json %s[0] alpha: is missing"},
        {"the sealstrike's sheet is a number", SEAL, [](Dict &d) { d["sheet"] = 5; },
         "data/presentation/skill19_contact_v01.json sheet: is not a path inside the packaged root"},
        {"the sealstrike without its frame time", SEAL, [](Dict &d) { d.erase("frame_ms"); },
         "data/presentation/skill19_contact_v01.json frame_ms: is missing"},
        {"a skill effect's height is a text", SKILL_FX,
         [&](Dict &d) {
             const std::string key = first_key(d, "per_skill");
             d["per_skill"].as_object()[key].as_object()["world_height"] = "tall";
         },
         "data/presentation/skill_fx_v1.json: per_skill[%s].world_height: not a number from 0 to 1e+06"},
        {"a skill effect without its sheet", SKILL_FX,
         [&](Dict &d) {
             const std::string key = first_key(d, "per_skill");
             d["per_skill"].as_object()[key].as_object().erase("sheet");
         },
         "data/presentation/skill_fx_v1.json: per_skill[%s].sheet: missing"},
        {"a legend skill's duration is a text", LEGEND,
         [&](Dict &d) {
             const std::string key = first_key(d, "skills");
             d["skills"].as_object()[key].as_object()["duration"] = "long";
         },
         "data/presentation/skills_legendary_v1.json: skills[%s].duration: not a usable number"},
        {"a legend skill without its colour", LEGEND,
         [&](Dict &d) {
             const std::string key = first_key(d, "skills");
             d["skills"].as_object()[key].as_object().erase("color");
         },
         "data/presentation/skills_legendary_v1.json: skills[%s].color: missing or not a colour"},
        {"the belfry patches' alpha is a text", PATCHES, [](Dict &d) { d["alpha"] = "bright"; },
         "data/presentation/belfry_ambient_v1.json: alpha: not a number"},
        {"the belfry patches without their atlas", PATCHES, [](Dict &d) { d.erase("texture"); },
         "data/presentation/belfry_ambient_v1.json: texture: missing"},
        {"the lantern's frame rate is a text", LANTERN, [](Dict &d) { d["fps"] = "fast"; },
         "data/presentation/belfry_lantern_v1.json: fps: not a number"},
        {"the lantern without its scene", LANTERN, [](Dict &d) { d.erase("source_scene"); },
         "data/presentation/belfry_lantern_v1.json: source_scene: missing"},
        {"a belfry prop's scale is a text", PROPS,
         [&](Dict &d) { first_item(d)["uniform_source_scale"] = "small"; },
         "data/presentation/belfry_objects_v1.json: items[0].uniform_source_scale: not a number"},
        {"a belfry prop without its id", PROPS, [&](Dict &d) { first_item(d).erase("id"); },
         "data/presentation/belfry_objects_v1.json: items[0].id: missing"},
        {"a mire object's frame count is a text", MIRE,
         [&](Dict &d) { first_item(d)["frame_count"] = "four"; },
         "data/presentation/mire_ambient_objects_v1.json: items[0].frame_count: not a number"},
        {"a mire object without its cell", MIRE, [&](Dict &d) { first_item(d).erase("cell"); },
         "data/presentation/mire_ambient_objects_v1.json: items[0].cell: missing"},
        {"a figure's run stride is a text", FIGURE,
         [](Dict &d) { json::rec_mut(json::rec_mut(d, "clips"), "run")["stride_world"] = "far"; },
         "data/combat/paperdoll/hero_pd_base.json: clips[run].stride_world: not a number above 0"},
        {"a figure without its contact spark", FIGURE,
         [](Dict &d) { json::rec_mut(d, "effects").erase("contact-spark"); },
         "data/combat/paperdoll/hero_pd_base.json: effects[contact-spark]: missing"},
    };
    // The legend visuals check their sheets are packaged.
    std::vector<std::string> legend_sheets;
    // The sheet paths are collected from every field that can hold one, in skills and variants
    // alike. One missing from the root would turn the legend visuals off in rows meant to spoil
    // something else.
    const Dict legend = parsed(shipped.read_text(LegendSkillView::PATH).value_or("{}"));
    for (const char *table : {"skills", "variants"})
        for (const auto &row : json::rec(legend, table))
            if (const Dict *r = row.value().if_object())
                for (const char *key : {"path", "giant_path", "curtain_path", "strike_path", "prepare_path"})
                    if (const std::string p = json::text(*r, key); !p.empty())
                        legend_sheets.push_back(p);
    // The figure's effect atlases are read with it.
    std::vector<std::string> figure_atlases;
    // Unlike the sheets, these atlases are copied with their real text, because their content is
    // parsed during the load.
    const Dict figure = parsed(shipped.read_text(paperdoll_look::MALE_BASE).value_or("{}"));
    for (const auto &effect : json::rec(figure, "effects"))
        if (const Dict *e = effect.value().if_object())
            figure_atlases.push_back(json::text(*e, "metadata"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new root per row keeps one row's spoilt document out of the next.
        Root r;
        // Every document goes in intact first, and the spoilt one is written over its copy further
        // down. The other way round, the intact text would replace the spoilt one.
        for (const Doc &doc : docs)
            r.text(doc.path, shipped.read_text(doc.path).value_or("{}"));
        // Tiny white pictures are enough here, as it is their presence that matters and not what
        // they show.
        for (const std::string &sheet : legend_sheets)
            r.picture(sheet, Image(4, 4, WHITE));
        for (const std::string &atlas : figure_atlases)
            r.text(atlas, shipped.read_text(atlas).value_or("{}"));
        const Doc &spoilt = docs[row.doc];
        Dict doc = parsed(shipped.read_text(spoilt.path).value_or("{}"));
        // The key is taken before the row is spoilt, from the same first entry that the row's
        // function will pick. An empty table name means the expected line has no placeholder.
        const std::string key = *spoilt.table ? first_key(doc, spoilt.table) : "";
        row.spoil(doc);
        r.text(spoilt.path, json::print(doc).text);

        log_line::TestSink sink;
        const ScreenContent content = ScreenContent::load(*r.pack);
        // For a first key of "a.png" the text "icons[%s].title" becomes "icons[a.png].title".
        // Lines without a placeholder stay as they are.
        std::string logged = row.logged;
        if (const size_t at = logged.find("%s"); at != std::string::npos)
            logged.replace(at, 2, key);
        EXPECT_TRUE(sink.contains("MORVANE_CONTENT " + logged)) << logged;
        // The row's own problem comes first; a reference to it from another table may follow.
        ASSERT_FALSE(content.errors().empty());
        EXPECT_EQ(content.errors().front(), logged);
        // One comparison covers both halves of the promise: for the spoilt index `on` must be
        // false, for the other eleven it must be true.
        for (size_t i = 0; i < std::size(docs); ++i)
            EXPECT_EQ(docs[i].on(content), int(i) != row.doc) << docs[i].path;
    }
}

// The paper-doll figures are read from their folder with the atlases they name; a manifest that is
// no JSON record is logged by file and left out, and the figures of the others still load.
TEST(IconTables, APaperdollManifestThatIsNoRecordIsLoggedAndLeftOut) {
    // Three manifests go in: a good base, a broken base and a good garb. The good ones name three
    // atlases, of which one is readable, one is absent and one is broken.
    Root r;
    const Dict atlas{{"frames", List{Dict{{"frame", Dict{{"x", 0}, {"y", 0}, {"w", 8}, {"h", 8}}}}}}};
    const Dict manifest{{"effects", Dict{{"01-horizontal", Dict{{"metadata", "assets/fx/horizontal.json"}}},
                                         {"02-rising", Dict{{"metadata", "assets/fx/never_packaged.json"}}},
                                         {"03-overhead", Dict{{"metadata", "assets/fx/broken.json"}}}}}};
    r.text(paperdoll_look::MALE_BASE, json::print(manifest).text);
    r.text(paperdoll_look::FEMALE_BASE, "{ broken");
    // A garb figure shares the base figure's atlas.
    Dict garb = manifest;
    // The added field makes the garb's manifest differ from the base's, so the lookup below can't
    // pass by returning the base figure.
    garb["gender"] = "male";
    r.text("data/combat/paperdoll/hero_pd_7.json", json::print(garb).text);
    r.text("assets/fx/broken.json", "[1, 2");
    r.text("assets/fx/horizontal.json", json::print(atlas).text);

    log_line::TestSink sink;
    const ScreenContent content = ScreenContent::load(*r.pack);
    const std::string broken = std::string(paperdoll_look::FEMALE_BASE) + ": not a JSON record";
    // The base and the garb both name the broken atlas, yet it is listed once. The manifest's
    // problem comes first, and the absent atlas adds no entry.
    EXPECT_EQ(content.paperdoll_errors,
              (std::vector<std::string>{broken, "assets/fx/broken.json: not a JSON record"}))
        << "each fault once";
    EXPECT_TRUE(sink.contains("MORVANE_CONTENT " + broken));
    // A manifest is kept whole even when some of its atlases are absent or broken; only a manifest
    // that can't be read itself comes back empty.
    EXPECT_EQ(content.paperdoll.manifest(paperdoll_look::MALE_BASE), manifest);
    EXPECT_TRUE(content.paperdoll.manifest(paperdoll_look::FEMALE_BASE).empty());
    EXPECT_EQ(json::text(content.paperdoll.manifest("data/combat/paperdoll/hero_pd_7.json"), "gender"),
              "male")
        << "a garb figure is found by its name in the folder";
    EXPECT_EQ(content.paperdoll.atlas("assets/fx/horizontal.json"), atlas);
    EXPECT_TRUE(content.paperdoll.atlas("assets/fx/never_packaged.json").empty())
        << "a missing atlas says nothing";
}

TEST(StatIcons, AnIconIsGivenOnlyWhenItsPictureIsPackaged) {
    Root r;
    // Both stats are listed in full, but only the attack picture is written below, which makes the
    // packaged picture the one difference between them.
    const stat_icons::Table stats = stat_icons::parse(parsed(R"({"version": 1, "stats": {
        "attack": {"icon": "assets/stat_attack.png", "line": "Damage of every hit."},
        "dodge": {"icon": "assets/stat_dodge.png", "line": "Hits that miss you."}}})"));
    r.picture("assets/stat_attack.png", Image(8, 8, WHITE));
    EXPECT_EQ(stat_icons::for_id(stats, *r.pack, "attack"), "assets/stat_attack.png");
    EXPECT_EQ(stat_icons::for_id(stats, *r.pack, "dodge"), "") << "listed, but its picture is not packaged";
    EXPECT_EQ(stat_icons::for_id(stats, *r.pack, "luck"), "");
    // The line doesn't depend on the picture: "dodge" has no icon to show but can still be
    // explained. An id that isn't listed gives an empty text for both.
    EXPECT_EQ(stat_icons::line(stats, "dodge"), "Hits that miss you.");
    EXPECT_EQ(stat_icons::line(stats, "luck"), "");
}

TEST(RelicIcons, OwnArtThenTheStatItRaisesThenTheSeal) {
    Root r;
    const stat_icons::Table stats = stat_icons::parse(parsed(
        R"({"stats": {"attack_percent": {"icon": "assets/stat_attack.png", "line": "More attack."}}})"));
    // Each relic stops at a different step: the first has its own picture, the second names one
    // that isn't packaged but raises a stat with an icon, and the third raises a stat without one.
    const Dict rules = parsed(R"({"relic": {"defs": {
        "ember_idol": {"icon": "assets/relics/ember_idol.png", "effect": "attack_percent"},
        "grey_idol": {"icon": "assets/relics/missing.png", "effect": "attack_percent"},
        "odd_idol": {"effect": "luck"}}}})");
    r.picture("assets/relics/ember_idol.png", Image(8, 8, WHITE));
    r.picture("assets/stat_attack.png", Image(8, 8, WHITE));
    auto icon = [&](std::string_view id) {
        return relic_icons::for_definition(*r.pack, stats, relic_icons::definition(rules, id));
    };
    EXPECT_EQ(icon("ember_idol"), "assets/relics/ember_idol.png");
    EXPECT_EQ(icon("grey_idol"), "assets/stat_attack.png");
    EXPECT_EQ(icon("odd_idol"), relic_icons::SEAL_GLYPH);
    // An unknown id ends at the seal too, so callers get something to draw without checking the id
    // first.
    EXPECT_EQ(icon("no_such_relic"), relic_icons::SEAL_GLYPH);
    // The path climbs out of the packaged root, so it isn't used, and with no effect to fall back
    // on the seal remains.
    EXPECT_EQ(relic_icons::for_definition(*r.pack, stats, Dict{{"icon", "../outside.png"}}),
              relic_icons::SEAL_GLYPH);
}

// A picture of `size` with an opaque block at `block` (nothing when empty).
Image framed_block(Vec2i size, Rect2i block) {
    // An image made without a colour starts fully clear, so the block is all there is to see and
    // its rect is the expected cut.
    Image img(size.x, size.y);
    img.fill_rect(block, WHITE);
    return img;
}

TEST(IconFit, TightCutsToTheVisiblePixelsOncePerCache) {
    Root r;
    ManualClock clock;
    ResourceCache files(*r.pack, clock);
    TextureRef margin = Texture::create(framed_block({20, 20}, {4, 5, 8, 6}), true);
    TextureRef cut = icon_fit::tight(margin, &files);
    // ASSERT, because a result equal to the input would make the checks on the cut-out
    // meaningless.
    ASSERT_NE(cut, margin);
    EXPECT_EQ(cut->size(), Vec2(8, 6));
    EXPECT_TRUE(icon_fit::is_cut_out(*cut));
    // Repeated calls must return the same texture; otherwise a screen asking every frame would
    // make a new cut-out each time.
    EXPECT_EQ(icon_fit::tight(margin, &files), cut) << "kept per texture";
    EXPECT_EQ(icon_fit::tight(cut, &files), cut) << "a cut-out comes back unchanged";
    TextureRef loose = icon_fit::tight(margin);
    ASSERT_TRUE(loose);
    EXPECT_NE(loose, cut) << "without a cache nothing is kept";
    EXPECT_EQ(loose->size(), Vec2(8, 6));

    // With no margin to remove, the input itself comes back and no copy is made.
    TextureRef full = Texture::create(Image(10, 10, WHITE), true);
    EXPECT_EQ(icon_fit::tight(full, &files), full);
    // A picture without a visible pixel has no bounds to cut to. It is returned as it is, not as
    // an empty texture.
    TextureRef clear = Texture::create(Image(10, 10), true);
    EXPECT_EQ(icon_fit::tight(clear, &files), clear);
    EXPECT_EQ(icon_fit::tight(nullptr, &files), nullptr);

    // A packaged picture is measured through the resource cache.
    r.picture("assets/icons/margin.png", framed_block({32, 32}, {8, 8, 16, 12}));
    TextureRef packaged = files.texture("assets/icons/margin.png");
    TextureRef packaged_cut = icon_fit::tight(packaged, &files);
    EXPECT_EQ(packaged_cut->size(), Vec2(16, 12));
    // The size alone wouldn't show where the cut was made. Pixel 0,0 of the cut is pixel 8,8 of
    // the picture, the block's first, so white there confirms the offset.
    EXPECT_EQ(packaged_cut->get_pixel(0, 0), WHITE);
}

// A cut-out lets its pixels go once a renderer has them, so a screen drawn by another renderer
// (through its own cache) must get a cut-out of its own, or it would draw nothing.
TEST(IconFit, EachCacheKeepsItsOwnCutOuts) {
    Root r;
    ManualClock clock;
    ResourceCache first(*r.pack, clock), second(*r.pack, clock);
    // Both caches are given this one source texture, so a cut-out shared between them would have
    // to show up as the same pointer below.
    TextureRef margin = Texture::create(framed_block({20, 20}, {4, 5, 8, 6}), true);
    TextureRef drawn = icon_fit::tight(margin, &first);
    ASSERT_TRUE(drawn && drawn->upload_pixels());
    // Stands for the first renderer's upload. After it the cut-out has no pixels left to hand
    // over, which the next line confirms before the second cache is asked.
    drawn->mark_uploaded();
    ASSERT_FALSE(drawn->upload_pixels());
    TextureRef other = icon_fit::tight(margin, &second);
    ASSERT_TRUE(other);
    EXPECT_NE(other, drawn);
    EXPECT_TRUE(other->upload_pixels()) << "the second screen's cut-out still has its pixels to upload";
    // The first cache keeps returning its own cut-out even though the pixels are gone, since its
    // renderer already has them.
    EXPECT_EQ(icon_fit::tight(margin, &first), drawn);
}

TEST(IconFit, AChipsArtIsSizedToItsShareAndCutTight) {
    TextureRef margin = Texture::create(framed_block({40, 40}, {10, 10, 20, 20}), true);
    Control outside; // no tree, no faces: only the art is looked at
    auto chip = window_kit::reward_chip(outside, window_kit::Icon(margin), "5");
    // The art's side is the chip's size times the share: 96 * 0.5 = 48. The texture is cut
    // separately, from 40 x 40 down to the visible 20 x 20, so the visible part fills that side.
    icon_fit::fit_chip(*chip, 96, 0.5f);
    // The art is found by its node name. The cast gives null for a missing node or one of another
    // type, hence the ASSERT.
    auto *art = dynamic_cast<TextureRect *>(chip->find("RewardArt"));
    ASSERT_TRUE(art);
    EXPECT_EQ(art->custom_minimum_size(), Vec2(48, 48));
    ASSERT_TRUE(art->texture());
    EXPECT_EQ(art->texture()->size(), Vec2(20, 20));
}

// A tree on a fixed platform whose resource cache reads `pack`.
struct IconScreen {
    // Members are built in this order, so the clock exists when the cache takes it, and the cache
    // is destroyed before the tree.
    ui_test::FakeScreen base;
    ManualClock clock;
    ResourceCache files;
    explicit IconScreen(FileSystem &pack) : files(pack, clock) {
        base.tree.set_service<ResourceCache>(&files);
    }
    // The tree outlives the cache, so the service is withdrawn first; otherwise the tree would
    // hold a dangling pointer while its controls are torn down.
    ~IconScreen() { base.tree.set_service<ResourceCache>(nullptr); }
    // Ownership moves to the root, and the returned pointer is valid as long as the control stays
    // there. The rect is set before the frame and the draw list is built last, so the commands
    // already reflect the given size.
    template <class T> T *put(std::unique_ptr<T> c, Vec2 size = {96, 96}) {
        T *added = base.root->add(std::move(c));
        added->set_rect(Rect2(Vec2(10, 10), size));
        base.frame();
        added->update_draw_list();
        return added;
    }
};

// The pointer leads into the item's own draw list, so it should be used before the list is
// rebuilt. Null means nothing of that kind is drawn, and some tests check for exactly that.
const DrawCommand *first_of(const CanvasItem &item, DrawKind kind) {
    for (const DrawCommand &c : item.draw_list().commands)
        if (c.kind == kind)
            return &c;
    return nullptr;
}

// Alpha is left alone, so a darkened ground stays as opaque as its element's colour.
Color darker(Color c, float k) {
    return Color(c.r * k, c.g * k, c.b * k, c.a);
}

TEST(SkillIcon, ThePackagedIconWhenTheRootHasOneElseTheDrawnFallback) {
    Root r;
    r.picture("assets/presentation/icons/skill_a.png", Image(16, 16, Color(0.2f, 0.4f, 0.9f, 1)));
    IconScreen s(*r.pack);

    auto *with_art = s.put(std::make_unique<SkillIcon>("WithArt"));
    // The skill is set after the control is on screen, so the draw list that `put` built is out of
    // date and has to be built again.
    with_art->set_skill("skill_a");
    with_art->update_draw_list();
    ASSERT_TRUE(with_art->texture());
    const DrawCommand *tex = first_of(*with_art, DrawKind::Texture);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->texture, with_art->texture());
    EXPECT_FALSE(static_cast<Label *>(with_art->find("SkillIconLetter"))->is_visible());

    with_art->full_art = true;
    // `full_art` is a plain field, so the repaint is requested by hand before the list is rebuilt.
    with_art->queue_redraw();
    with_art->update_draw_list();
    ASSERT_EQ(with_art->draw_list().commands.size(), 1u) << "edge to edge, nothing else";
    // Commands are in the control's own coordinates: the rect starts at 0,0 although the control
    // sits at 10,10.
    EXPECT_EQ(with_art->draw_list().commands[0].rect, Rect2(Vec2(), Vec2(96, 96)));

    auto *fallback = s.put(std::make_unique<SkillIcon>("Fallback"));
    // There is no picture for this id in the root, so what follows is the drawn form: a ground in
    // the element's colour at 75 %, a rim in the rarity's colour and a letter.
    fallback->set_skill("skill_b");
    fallback->set_presentation("water", "Epic");
    fallback->update_draw_list();
    EXPECT_FALSE(fallback->texture());
    EXPECT_FALSE(first_of(*fallback, DrawKind::Texture));
    const DrawCommand *ground = first_of(*fallback, DrawKind::Rect);
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->color, darker(SkillIcon::element_color("water"), 0.75f));
    const DrawCommand *rim = first_of(*fallback, DrawKind::RectOutline);
    ASSERT_TRUE(rim);
    EXPECT_EQ(rim->color, SkillIcon::rarity_color("Epic"));
    // No content was given to this icon, so there is no skill name to take the letter from.
    EXPECT_EQ(static_cast<Label *>(fallback->find("SkillIconLetter"))->text(), "S");
}

TEST(SkillIcon, TheContentNamesTheLetterTheElementAndTheIcon) {
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    auto db = std::make_shared<const ContentDB>(shipped);
    ASSERT_TRUE(db->errors.empty());
    Root r; // no pictures at all
    IconScreen s(*r.pack);
    auto icon = std::make_unique<SkillIcon>();
    // Here content and skill are set before the icon enters the tree, the reverse of the test
    // above, and the first draw must already show them.
    icon->set_content(db);
    icon->set_skill("skill_22");
    auto *shown = s.put(std::move(icon));
    EXPECT_EQ(shown->letter(), "F") << "Fire Wave";
    EXPECT_EQ(shown->element(), "fire");
    const DrawCommand *ground = first_of(*shown, DrawKind::Rect);
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->color, darker(SkillIcon::element_color("fire"), 0.75f));
    // The path is returned although this root has no pictures. Naming the icon and finding its
    // picture are separate steps, and the drawn ground above shows that the second one failed.
    EXPECT_EQ(SkillIcon::icon_path(db.get(), &s.files, "skill_22"), "assets/presentation/icons/skill_22.png");

    // The table itself is searched, because a colour returned for an unlisted element would not
    // reveal that its entry is missing.
    for (const char *element :
         {"fire", "water", "earth", "wind", "ice", "lightning", "poison", "light", "dark", "physical"})
        EXPECT_TRUE(std::any_of(SkillIcon::ELEMENT_COLORS.begin(), SkillIcon::ELEMENT_COLORS.end(),
                                [&](const auto &e) { return e.first == element; }))
            << element;
}

TEST(FramedIconArt, PaintsItsTextureFittedOverABackingUnlessToldNot) {
    Root r;
    IconScreen s(*r.pack);
    auto *empty = s.put(framed_icon_art::art(nullptr));
    EXPECT_TRUE(empty->draw_list().commands.empty()) << "no texture paints nothing";

    // Twice as wide as it is high, so in a square the width sets the scale: 100 / 40 = 2.5, which
    // makes the height 50.
    TextureRef wide = Texture::create(Image(40, 20, WHITE));
    auto *backed = s.put(framed_icon_art::art(wide), {100, 100});
    ASSERT_TRUE(first_of(*backed, DrawKind::Rect));
    const DrawCommand *tex = first_of(*backed, DrawKind::Texture);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->rect.size, Vec2(100, 50)) << "fitted, aspect kept";

    auto bare = framed_icon_art::art(wide, 0.5f);
    // Cleared before the control is put on screen, so the first draw list already leaves the
    // backing out.
    bare->paint_backing = false;
    auto *shown = s.put(std::move(bare), {100, 100});
    // Exactly one command shows that the backing is gone; finding the texture alone would not.
    ASSERT_EQ(shown->draw_list().commands.size(), 1u);
    EXPECT_EQ(shown->draw_list().commands[0].kind, DrawKind::Texture);

    auto *unknown = s.put(std::make_unique<UnknownGlyph>(), {80, 80});
    ASSERT_FALSE(unknown->draw_list().commands.empty());
    // The ground must be the first command, since later commands paint over earlier ones and it
    // would otherwise cover the glyph.
    EXPECT_EQ(unknown->draw_list().commands[0].color, UnknownGlyph::GROUND);
}

} // namespace

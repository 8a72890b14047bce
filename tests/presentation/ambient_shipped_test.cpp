// The shipped documents of the burn and the ambient layers against the build's packaged root: each
// is switched on and valid for the shipped scenes (the props and objects name the scene source of
// their region's profile), every atlas artgen drew there measures exactly its size, and a view over
// the packaged root takes them all in.

#include "atlas_fixture.h"

#include "artgen_ambient.h"
#include "presentation/belfry_ambient_layer.h"
#include "presentation/mire_ambient_objects_layer.h"

#include <gtest/gtest.h>

using namespace atlas_test;

namespace {

// Reads and parses one packaged JSON document. The checks are EXPECT because a function that
// returns a value can't use ASSERT. A missing, unparsable or non-object file therefore records a
// failure and yields an empty Dict, and the calling test runs on with that.
Dict shipped(PackFileSystem &pack, const std::string &path) {
    const std::optional<std::string> text = pack.read_text(path);
    EXPECT_TRUE(text) << path;
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    EXPECT_TRUE(doc.ok() && doc.value.is_object()) << path;
    return doc.ok() && doc.value.is_object() ? doc.value.get_object() : Dict{};
}

// The profile of a region in the shipped profiles document.
Dict profile(PackFileSystem &pack, const std::string &region) {
    // Returned entries are copies, because the parsed document lives only as long as this call.
    const Dict doc = shipped(pack, AtlasBattleView::WORLD_PROFILES);
    for (const Value &v : json::list(doc, "regions"))
        if (json::text(v.get_object(), "region_id") == region)
            return v.get_object();
    // An unknown region gives an empty Dict. The caller has to assert against that before it
    // compares fields with the profile.
    return {};
}

// Reads a two-number list as a vector. A list of another length gives the zero vector and an entry
// that is no number counts as 0, so a malformed size fails the later comparison with the texture's
// real size.
Vec2 pair_of(const Dict &d, std::string_view key) {
    const List &l = json::list(d, key);
    return l.size() == 2
               ? Vec2(float(json::number_of(l[0]).value_or(0)), float(json::number_of(l[1]).value_or(0)))
               : Vec2();
}

// The ASSERTs here leave only this helper, so the calling test goes on to its next atlas. The
// trace adds the path to each failure, which the bare size comparison would not show.
void expect_size(ResourceCache &cache, const std::string &path, Vec2 size) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(cache.exists(path));
    const TextureRef texture = cache.texture(path);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->size(), size);
}

} // namespace

TEST(ShippedAmbientDocuments, ValidForTheShippedScenesWithExactAtlases) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ManualClock clock;
    ResourceCache cache(pack, clock);
    const Dict first = profile(pack, "region_01");
    const Dict second = profile(pack, "region_02");
    // Two empty profiles would make the scene comparisons below meaningless, so the test stops
    // here if either region is missing.
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());

    const Dict burn = shipped(pack, CindermothProcView::PATH);
    std::vector<std::string> faults;
    const std::optional<CindermothProcView::Config> config = CindermothProcView::read_config(burn, faults);
    // This stops the test because the config is dereferenced below; the first recorded fault, if
    // there is one, becomes the message.
    ASSERT_TRUE(config) << (faults.empty() ? "" : faults[0]);
    expect_size(cache, config->texture, config->atlas_size);
    // Clipping a frame to the atlas returns the same rectangle only when the frame lies wholly
    // inside it. A frame that sticks out by even one pixel comes back smaller and fails.
    for (const Rect2 &r : config->rects)
        EXPECT_TRUE(Rect2(Vec2(), config->atlas_size).intersection(r) == r) << "a frame inside the atlas";

    const Dict patches = shipped(pack, BelfryAmbientLayer::AMBIENT);
    EXPECT_TRUE(json::flag(patches, "enabled"));
    EXPECT_EQ(json::text(patches, "scene"), json::text(first, "file"));
    EXPECT_FALSE(json::list(patches, "source_rects").empty());
    expect_size(cache, json::text(patches, "texture"), BelfryAmbientLayer::PATCH_ATLAS);
    const Dict lantern = shipped(pack, BelfryAmbientLayer::LANTERN);
    EXPECT_TRUE(json::flag(lantern, "enabled"));
    EXPECT_EQ(json::text(lantern, "source_scene"), json::text(first, "file"));
    expect_size(cache, json::text(lantern, "texture"), BelfryAmbientLayer::LANTERN_ATLAS);

    // Pairs an objects document with the profile of the region it belongs to. The profile is held
    // by reference, so it must outlive the loop, as first and second do.
    struct Objects {
        const char *path;
        const Dict &profile;
    };
    for (const Objects &o :
         {Objects{BelfryAmbientLayer::OBJECTS, first}, Objects{MireAmbientObjectsLayer::PATH, second}}) {
        SCOPED_TRACE(o.path);
        const Dict doc = shipped(pack, o.path);
        EXPECT_TRUE(json::flag(doc, "enabled"));
        EXPECT_EQ(json::text(doc, "source_scene"), json::text(o.profile, "file"));
        // The document repeats both the name and the hash of its scene source. A document whose
        // hash differs from the profile's fails here even though the file name still matches.
        EXPECT_EQ(json::text(doc, "source_scene_sha256"), json::text(o.profile, "source_sha256"));
        const List &items = json::list(doc, "items");
        // Also keeps the loop below from passing without having checked an atlas.
        EXPECT_GE(items.size(), 2u);
        for (const Value &v : items) {
            const Dict &item = v.get_object();
            expect_size(cache, json::text(item, "texture"), pair_of(item, "atlas_size"));
            // Fails only for a belfry item without stages; a mire item may leave them out. The
            // path is compared as a std::string so that characters are compared and not pointers.
            EXPECT_FALSE(json::list(item, "stages").empty() &&
                         o.path == std::string(BelfryAmbientLayer::OBJECTS));
        }
    }
    EXPECT_EQ(json::num(shipped(pack, MireAmbientObjectsLayer::PATH), "fps"), 8.0);
}

TEST(ShippedAmbientDocuments, AViewOverThePackagedRootTakesThemAllIn) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ManualClock clock;
    ResourceCache cache(pack, clock);
    Stage stage(Vec2(720, 1280), fight({}, true), &cache);
    Atlas &v = *stage.view;
    EXPECT_TRUE(v.cindermoth_proc.ready);
    EXPECT_TRUE(v.cindermoth_proc.faults().empty());
    ASSERT_NE(v.belfry_ambient, nullptr);
    EXPECT_TRUE(v.belfry_ambient->loaded());
    EXPECT_TRUE(v.belfry_ambient->lantern_loaded());
    // The expected count comes from the document itself, so an item that the layer dropped while
    // loading would show as a difference.
    EXPECT_EQ(v.belfry_ambient->props().size(),
              json::list(shipped(pack, BelfryAmbientLayer::OBJECTS), "items").size());
    ASSERT_NE(v.mire_ambient_objects, nullptr);
    EXPECT_EQ(v.mire_ambient_objects->objects().size(),
              json::list(shipped(pack, MireAmbientObjectsLayer::PATH), "items").size());
}

TEST(AmbientArt, FrameTabsTellTheFrames) {
    // Distinct for every frame of the largest atlas (the patches' 17), and opaque.
    for (int i = 0; i < BelfryAmbientLayer::PATCH_FRAMES; ++i) {
        EXPECT_FLOAT_EQ(artgen_ambient::frame_tab(i).a, 1.0f);
        // Comparing only with earlier frames tests each pair once: frame 3 is held against 0, 1
        // and 2.
        for (int k = 0; k < i; ++k)
            EXPECT_NE(artgen_ambient::frame_tab(i), artgen_ambient::frame_tab(k)) << i << " " << k;
    }
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ManualClock clock;
    ResourceCache cache(pack, clock);
    const Dict lantern = shipped(pack, BelfryAmbientLayer::LANTERN);
    const DecodedFile file = ResourceCache::decode_file(pack, json::text(lantern, "texture"));
    // The image is dereferenced in the loop, so a failed decode has to end the test here.
    ASSERT_TRUE(file.ok() && file.image);
    // Frames lie 192 pixels apart in one row and the tab is sampled one pixel in from the frame's
    // top left corner: x is 1 for frame 0 and 1537 for frame 8.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(file.image->get_pixel(192 * i + 1, 1), artgen_ambient::frame_tab(i)) << i;
}

// The tabs are the tests' marks: the game's own packaged art draws none of them over the fight.
TEST(AmbientArt, TheGamesArtCarriesNoFrameTabs) {
    PackFileSystem tests_pack(DRAVIK_PACK_DIR);
    PackFileSystem game_pack(test_paths::game_pack_dir());
    const Dict lantern = shipped(tests_pack, BelfryAmbientLayer::LANTERN);
    // The path comes from the tests' document for both packs, so the two decoded files are
    // counterparts under the same name.
    const DecodedFile tabbed = ResourceCache::decode_file(tests_pack, json::text(lantern, "texture"));
    const DecodedFile plain = ResourceCache::decode_file(game_pack, json::text(lantern, "texture"));
    ASSERT_TRUE(tabbed.ok() && tabbed.image && plain.ok() && plain.image);
    // The same coordinates are read from both pictures below, which needs atlases of equal width.
    ASSERT_EQ(plain.image->width(), tabbed.image->width());
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(tabbed.image->get_pixel(192 * i + 1, 1), artgen_ambient::frame_tab(i)) << i;
        EXPECT_NE(plain.image->get_pixel(192 * i + 1, 1), artgen_ambient::frame_tab(i)) << i;
        // Away from the tab the two are the same picture.
        EXPECT_EQ(plain.image->get_pixel(192 * i + 96, 96), tabbed.image->get_pixel(192 * i + 96, 96)) << i;
    }
}

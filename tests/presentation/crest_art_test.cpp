// The guild crests in the tests' packaged root, as artgen draws them: every crest id of the guild
// rules has its picture where the screens look for it, the shield in the middle and nothing in the
// corners, no two crests alike.

#include "artgen_crests.h"
#include "base/files.h"
#include "cloud/guild_rules.h"
#include "engine/image.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> crest_art_bytes(const Image &image) {
    std::vector<uint8_t> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Color c = image.get_pixel(x, y);
            for (float v : {c.r, c.g, c.b, c.a})
                out.push_back(uint8_t(std::lround(v * 255)));
        }
    return out;
}

} // namespace

TEST(CrestArt, EveryCrestIsPackagedAndItsOwn) {
    RealFileSystem pack(DRAVIK_PACK_DIR);
    std::map<std::vector<uint8_t>, std::string> seen;
    for (std::string_view id : guild_rules::EMBLEMS) {
        SCOPED_TRACE(std::string(id));
        const std::string path = guild_rules::emblem_path("any_guild", id);
        const std::optional<std::string> bytes = pack.read_text(path);
        ASSERT_TRUE(bytes) << path << " is not packaged";
        const std::optional<Image> art = Image::decode(*bytes);
        ASSERT_TRUE(art);
        ASSERT_EQ(art->width(), artgen_crests::SIZE);
        ASSERT_EQ(art->height(), artgen_crests::SIZE);
        EXPECT_FLOAT_EQ(art->get_pixel(0, 0).a, 0.0f);
        EXPECT_FLOAT_EQ(art->get_pixel(artgen_crests::SIZE - 1, artgen_crests::SIZE - 1).a, 0.0f);
        EXPECT_FLOAT_EQ(art->get_pixel(artgen_crests::SIZE / 2, artgen_crests::SIZE / 2).a, 1.0f);
        const auto [at, fresh] = seen.emplace(crest_art_bytes(*art), std::string(id));
        EXPECT_TRUE(fresh) << "drawn the same as " << at->second;
    }
    // A guild without a stored crest still finds a picture.
    EXPECT_TRUE(pack.exists(guild_rules::emblem_path("g_without_one", "")));
}

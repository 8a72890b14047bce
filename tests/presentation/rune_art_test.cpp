// The rune catalogue's pictures in the tests' packaged root, as artgen draws them from the shipped
// catalogue: every rune has its stone at the path its row names, in its band's colour, no two runes
// alike, and Grave Salt has its heap.

#include "artgen_leftovers.h"
#include "base/files.h"
#include "engine/image.h"
#include "game/content_documents.h"
#include "relics/runes.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// The result is empty both when the path cannot be read and when its bytes do not decode.
std::optional<Image> rune_art_read(FileSystem &pack, const std::string &path) {
    const std::optional<std::string> bytes = pack.read_text(path);
    return bytes ? Image::decode(*bytes) : std::nullopt;
}

// Alpha is not compared. The tolerance is about five steps of an 8-bit channel (0.02 * 255 = 5.1),
// so a difference of 5 passes and 6 fails.
bool rune_art_near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

// Flattens the picture row by row into four bytes per pixel, which gives a key that a map can
// order. Rounding makes 0.5 come out as 128.
std::vector<uint8_t> rune_art_bytes(const Image &image) {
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

TEST(RuneArt, EveryRuneOfTheCatalogueHasItsOwnStoneInItsBandsColour) {
    RealFileSystem pack(DRAVIK_PACK_DIR);
    std::vector<std::string> errors;
    const auto loaded = runes::load(pack, errors);
    // Ends the test before the loaded document is used. The message is evaluated only on failure,
    // so front() is not called on an empty list.
    ASSERT_TRUE(errors.empty()) << errors.front();
    const runes::Content &content = content_document::of<runes::Content>(loaded.get());
    ASSERT_FALSE(content.runes.empty());
    std::map<std::string, Color> band_colour;
    for (const runes::Band &b : content.bands)
        band_colour[b.id] = Color::from_hex(b.color).value_or(Color());
    std::map<std::vector<uint8_t>, std::string> seen;
    for (const runes::Rune &r : content.runes) {
        SCOPED_TRACE(r.id);
        const std::optional<Image> art = rune_art_read(pack, r.icon);
        // A missing picture ends the whole test, as the lines below dereference it; the EXPECT
        // checks let the loop go on to the next rune.
        ASSERT_TRUE(art) << r.icon << " is not packaged";
        EXPECT_EQ(art->width(), artgen_leftovers::RUNE_SIZE);
        const Color stone = art->get_pixel(artgen_leftovers::RUNE_PROBE_X, artgen_leftovers::RUNE_PROBE_Y);
        EXPECT_TRUE(rune_art_near(stone, artgen_leftovers::rune_stone(band_colour[r.band])))
            << "the stone of band " << r.band;
        // When the key exists, emplace keeps the old entry and returns it, so the message names
        // the earlier rune with the same pixels.
        const auto [at, fresh] = seen.emplace(rune_art_bytes(*art), r.id);
        EXPECT_TRUE(fresh) << "drawn like " << at->second;
    }
    const std::optional<Image> salt = rune_art_read(pack, content.salt_icon);
    ASSERT_TRUE(salt) << content.salt_icon;
    EXPECT_GT(salt->opaque_bounds().w, 0);
}

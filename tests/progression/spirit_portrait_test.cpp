// Spirit portraits: which saved records may name a file, and that only a packaged portrait is given.

#include "base/files.h"
#include "spirits/spirit_portrait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// An empty path stands for a refusal. path_for gets only an id and a stage, so these rows need no
// files on disk.
TEST(SpiritPortrait, OnlyPlainIdsAndStagesInRangeNameAFile) {
    const struct {
        const char *id;
        int64_t stage;
        const char *path;
    } rows[] = {
        {"lantern_ash", 0, "assets/presentation/spirits/lantern_ash_e0.png"},
        {"lantern_ash", 7, "assets/presentation/spirits/lantern_ash_e7.png"},
        {"", 0, ""},
        {"../save", 0, ""},
        {"Lantern", 0, ""},
        {"a/b", 1, ""},
        {"lantern_ash", -1, ""},
        {"lantern_ash", 100, ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(spirit_portrait::path_for(row.id, row.stage), row.path) << row.id << " " << row.stage;
}

TEST(SpiritPortrait, AFrameIsGivenOnlyWhenItsPictureIsPackaged) {
    const fs::path dir = fs::temp_directory_path() / ("dravik_portrait_" + std::to_string(::getpid()));
    // Clears leftovers under a reused process id, since a failed ASSERT below returns before the
    // closing remove_all.
    fs::remove_all(dir);
    RealFileSystem writer(dir.string());
    // The content is just the text "png", so the rows depend on the file being present, not on a
    // decodable picture. Only stages 0 and 2 exist, which is why stage 3, though in range, expects
    // an empty frame.
    ASSERT_TRUE(writer.write_text("assets/presentation/spirits/lantern_ash_e2.png", "png"));
    ASSERT_TRUE(writer.write_text("assets/presentation/spirits/lantern_ash_e0.png", "png"));
    PackFileSystem pack(dir.string());
    const struct {
        const char *what;
        // The stage may be an integer, a real or absent. 2.5 must not be truncated, because e2
        // exists and would be found; 1e300 does not fit an int64_t, so casting it unchecked would
        // be undefined.
        Dict record;
        const char *frame;
    } rows[] = {
        {"its stage",
         {{"id", "lantern_ash"}, {"evolution_stage", 2}},
         "assets/presentation/spirits/lantern_ash_e2.png"},
        {"a saved real",
         {{"id", "lantern_ash"}, {"evolution_stage", 2.0}},
         "assets/presentation/spirits/lantern_ash_e2.png"},
        {"no stage is stage 0", {{"id", "lantern_ash"}}, "assets/presentation/spirits/lantern_ash_e0.png"},
        {"a stage without a picture", {{"id", "lantern_ash"}, {"evolution_stage", 3}}, ""},
        {"a fractional stage", {{"id", "lantern_ash"}, {"evolution_stage", 2.5}}, ""},
        {"a huge stage", {{"id", "lantern_ash"}, {"evolution_stage", 1e300}}, ""},
        {"another spirit", {{"id", "lantern_moth"}}, ""},
        {"an id leaving the folder", {{"id", "../lantern_ash_e0"}}, ""},
    };
    // EXPECT lets the remaining rows and the cleanup run after a mismatch.
    for (const auto &row : rows)
        EXPECT_EQ(spirit_portrait::frame(row.record, pack), row.frame) << row.what;
    fs::remove_all(dir);
}

} // namespace

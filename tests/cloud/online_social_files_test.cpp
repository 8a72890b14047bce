// The social node's two files: what a load keeps of them, what an account change resets, and that a
// write which fails at any step leaves the previous file readable.

#include "cloud/online_social_files.h"
#include "social_fixture.h"

#include <gtest/gtest.h>

using namespace social_test;

// Feeds hand-written JSON and records built in memory straight to the social_files functions and
// checks the fields that come back. The last test goes through a whole Device instead: it changes
// the block list by way of the social node, injects the fault through `a.files` and looks at the
// disk through `a.scratch.files`, past the fault injection. A write goes by way of a .tmp sibling,
// so two checks also ask that none is left behind.
TEST(SocialFiles, ALoadKeepsTheKnownFieldsReadWholeAndDropsTheRest) {
    test_support::AnalyticsScratch scratch;
    RealFileSystem &files = *scratch.files;
    ASSERT_TRUE(files.write_text(
        "social_meta.json", R"({"uid":"u1","online_name":"Ash","published_at":1700000000.0,)"
                            R"("push_asks":3.0,"push_asked":true,"device_id":"00112233445566778899aabb",)"
                            R"("extra":42,"published":{"score":7}})"));
    const OnlineSocial::Meta meta = social_files::read_meta(files, "social_meta.json");
    EXPECT_EQ(meta.published_at, 1'700'000'000);
    EXPECT_EQ(meta.push_asks, 3);
    EXPECT_EQ(json::whole(meta.published, "score"), 7);
    ASSERT_TRUE(social_files::write(files, "social_meta.json", OnlineSocial::record_of(meta)));
    const std::string written = files.read_text("social_meta.json").value_or("");
    EXPECT_EQ(written.find("extra"), std::string::npos) << written;
    // The comma closes the pattern: a time written back as 1700000000.0 would not match, so the
    // float in the input must have become a whole number.
    EXPECT_NE(written.find("\"published_at\":1700000000,"), std::string::npos) << written;
    EXPECT_FALSE(files.exists("social_meta.json.tmp"));

    struct Row {
        const char *name;
        const char *text;
        bool strip;
        size_t blocked;
    };
    // Each field is read for itself: a `blocked` of the wrong shape gives an empty list, yet
    // strip_collapsed beside it still counts. Text that is no object, or no JSON, gives plain
    // defaults.
    for (const Row &row :
         {Row{"a list of blocked ids", R"({"blocked":["u2"],"strip_collapsed":true})", true, 0},
          Row{"an object", R"({"blocked":{"u2":"Grim"},"x":1})", false, 1},
          Row{"no object at all", R"(["u2"])", false, 0}, Row{"not JSON", R"({"blocked":)", false, 0}}) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(files.write_text("chat_prefs.json", row.text));
        const chat_channels::Prefs prefs = social_files::read_prefs(files, "chat_prefs.json");
        EXPECT_EQ(prefs.strip_collapsed, row.strip);
        EXPECT_EQ(prefs.blocked.size(), row.blocked);
    }
    EXPECT_EQ(social_files::read_meta(files, "missing.json").uid, "");
}

TEST(SocialFiles, AnotherMetaFileNamesItsOwnPair) {
    struct Row {
        const char *cloud_meta;
        const char *meta;
        const char *prefs;
    };
    // The pair is the cloud file's name with _social or _chat put before .json, in the same
    // folder. The default name, and a name without .json, get the standard pair.
    for (const Row &row : {Row{"cloud_meta.json", "social_meta.json", "chat_prefs.json"},
                           Row{"mock_meta.json", "mock_meta_social.json", "mock_meta_chat.json"},
                           Row{"tour/run.json", "tour/run_social.json", "tour/run_chat.json"},
                           Row{"odd_name", "social_meta.json", "chat_prefs.json"}}) {
        SCOPED_TRACE(row.cloud_meta);
        const social_files::Paths paths = social_files::paths_for(row.cloud_meta);
        EXPECT_EQ(paths.meta, row.meta);
        EXPECT_EQ(paths.prefs, row.prefs);
    }
}

TEST(SocialFiles, AnAccountChangeResetsOnlyTheFourAccountFields) {
    OnlineSocial::Meta meta;
    meta.uid = "u1";
    meta.online_name = "Ash";
    meta.published = Dict{{"score", 7}};
    meta.published_at = 100;
    meta.push_asked = true;
    meta.push_asks = 2;
    meta.push_asked_at = 50;
    meta.device_id = "00112233445566778899aabb";
    // The return value says whether a reset took place; the record is changed in place.
    EXPECT_FALSE(social_files::for_account(meta, "u1")) << "the same account keeps its record";
    EXPECT_EQ(meta.online_name, "Ash");
    ASSERT_TRUE(social_files::for_account(meta, "u2"));
    EXPECT_EQ(meta.uid, "u2");
    EXPECT_EQ(meta.online_name, "");
    EXPECT_TRUE(meta.published.empty());
    EXPECT_EQ(meta.published_at, 0);
    EXPECT_TRUE(meta.push_asked);
    EXPECT_EQ(meta.push_asks, 2);
    EXPECT_EQ(meta.push_asked_at, 50);
    EXPECT_EQ(meta.device_id, "00112233445566778899aabb");
}

// A block whose file cannot be renamed into place keeps the previous file as it was; the block
// holds in memory and reaches the file with the next change.
TEST(SocialFiles, AFailedRenameLeavesThePreviousFileReadable) {
    World w;
    Device a(w);
    a.state = hero();
    a.start();
    a.social().block("u2", "Grim");
    const std::string before = a.scratch.files->read_text(OnlineSocial::PREFS_FILE).value_or("");
    // Without this guard an unwritten file would read as "" both times, and the comparison with
    // `before` would pass for nothing.
    ASSERT_NE(before.find("Grim"), std::string::npos);

    a.files.fail_on(FaultyFileSystem::Op::Rename, OnlineSocial::PREFS_FILE);
    a.social().block("u3", "Vex");
    EXPECT_TRUE(a.social().blocked("u3"));
    EXPECT_EQ(a.scratch.files->read_text(OnlineSocial::PREFS_FILE).value_or(""), before);
    EXPECT_FALSE(a.scratch.files->exists(std::string(OnlineSocial::PREFS_FILE) + ".tmp"));

    a.files.clear();
    // Any later change writes the whole block list again, so this unrelated setting also carries
    // u3 to the file that the restart reads.
    a.social().set_strip_collapsed(true);
    a.restart();
    EXPECT_TRUE(a.social().blocked("u2"));
    EXPECT_TRUE(a.social().blocked("u3"));
    EXPECT_TRUE(a.social().strip_collapsed());
}

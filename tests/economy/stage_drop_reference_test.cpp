#include "economy/stage_drop_reference.h"

#include <gtest/gtest.h>

namespace sdr = stage_drop_reference;

namespace {

PackFileSystem &fixture() {
    static PackFileSystem files(std::string(DRAVIK_FIXTURES) + "/stage_drop_references");
    return files;
}

void expect_never_eligible(const Dict &m) {
    EXPECT_FALSE(m.at("eligible").as_bool());
    EXPECT_FALSE(m.at("grant_eligible").as_bool());
    for (const char *key : {"base_probability", "effective_probability", "category", "type_id"}) {
        EXPECT_TRUE(m.at(key).is_null()) << key;
    }
    EXPECT_EQ(m.at("raw_field_unit_status").as_string(),
              "unmapped_stored_field_no_effective_percent_or_type_inference");
}

} // namespace

TEST(StageDropReference, StoredRowIsReportedNeverGranted) {
    for (bool published : {true, false}) {
        const Dict m = sdr::metadata(fixture(), 700, published);
        expect_never_eligible(m);
        EXPECT_EQ(m.at("stage").as_int64(), 700);
        EXPECT_EQ(m.at("stage_published").as_bool(), published);
        EXPECT_EQ(m.at("publication_status").as_string(), published ? "published_reference_only" : "planned");
        EXPECT_EQ(m.at("source_status").as_string(), "stored_fields_verified");

        const Dict &fields = m.at("stored_fields").as_object();
        EXPECT_EQ(fields.size(), 6u);
        EXPECT_EQ(fields.at("Index").as_int64(), 700);
        EXPECT_EQ(fields.at("MainNumber").as_int64(), 35);
        EXPECT_EQ(fields.at("SubNumber").as_int64(), 20);
        EXPECT_EQ(fields.at("EquipmentIndex").as_int64(), 17);
        EXPECT_EQ(fields.at("EquipmentProb").as_double(), 0.012500000186264515);
        EXPECT_EQ(fields.at("EquipmentProb_float32_bits_le").as_string(), "cdcc4c3c");

        const Dict &identity = m.at("source_identity").as_object();
        EXPECT_EQ(json::text(identity, "table"), "stage_drop_metadata");
        EXPECT_EQ(json::whole(identity, "revision"), 3);
        EXPECT_EQ(json::text(identity, "source_row_pointer"), "rows[699]");
    }
}

TEST(StageDropReference, StageWithoutARowIsUnknown) {
    PackFileSystem shipped(DRAVIK_PACK_DIR);
    PackFileSystem nothing(std::string(DRAVIK_FIXTURES) + "/no_such_root");
    struct Case {
        FileSystem *files;
        int number;
    };
    const Case cases[] = {
        {&fixture(), 699}, {&fixture(), 0}, {&fixture(), -700}, {&shipped, 700}, {&nothing, 700}};
    for (const Case &c : cases) {
        const Dict m = sdr::metadata(*c.files, c.number, true);
        expect_never_eligible(m);
        EXPECT_EQ(m.at("stage").as_int64(), c.number);
        EXPECT_TRUE(m.at("stage_published").as_bool());
        EXPECT_EQ(m.at("publication_status").as_string(), "unknown");
        EXPECT_EQ(m.at("source_status").as_string(), "unknown");
        EXPECT_TRUE(m.at("stored_fields").is_null());
        EXPECT_TRUE(m.at("source_identity").is_null());
    }
}

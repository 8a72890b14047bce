/*
 * Checks the stage drop reference, a table that is read from a document and reported as
 * information without ever making a drop eligible. Read turns the document into a table plus a
 * list of errors, and metadata combines that table with a stage number and a published flag. The
 * tests cover a stage that has a row, stages and packs that have none, and documents with a
 * wrongly typed value.
 */
#include "equipment/stage_drop_reference.h"

#include "support/content_fixture.h"

#include <gtest/gtest.h>

namespace sdr = stage_drop_reference;

namespace {

// For documents that should read without complaint; a table is returned even if the check fails,
// so the calling test goes on.
sdr::Table read_reference(FileSystem &files) {
    std::vector<std::string> errors;
    sdr::Table t = sdr::read(files, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return t;
}

// Loaded once, on first use, and shared by the tests. The file system is declared first because
// the table is read through it, and a read error is reported in whichever test asks first.
const sdr::Table &reference_fixture() {
    static PackFileSystem files(std::string(DRAVIK_FIXTURES) + "/stage_drop_references");
    static const sdr::Table table = read_reference(files);
    return table;
}

// The chance, category and type must be null and not zero or empty text, so that a reader cannot
// take them for real values. This holds with or without a stored row.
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
    // The flag changes the two publication fields and nothing else; the stored values must come
    // out the same both times.
    for (bool published : {true, false}) {
        const Dict m = sdr::metadata(reference_fixture(), 700, published);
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
        // This is the 32-bit float nearest to 0.0125 written out as a double, so it can be
        // compared exactly. Rounding it to 0.0125 on the way would fail.
        EXPECT_EQ(fields.at("EquipmentProb").as_double(), 0.012500000186264515);
        EXPECT_EQ(fields.at("EquipmentProb_float32_bits_le").as_string(), "cdcc4c3c");

        const Dict &identity = m.at("source_identity").as_object();
        EXPECT_EQ(json::text(identity, "table"), "stage_drop_metadata");
        EXPECT_EQ(json::whole(identity, "revision"), 3);
        // The pointer counts rows from zero, so stage 700 is row 699.
        EXPECT_EQ(json::text(identity, "source_row_pointer"), "rows[699]");
    }
}

TEST(StageDropReference, StageWithoutARowIsUnknown) {
    PackFileSystem shipped_files(DRAVIK_PACK_DIR);
    // This root does not exist. Reading from it gives an empty table and no error, since
    // read_reference expects the error list to be empty.
    PackFileSystem nothing_files(std::string(DRAVIK_FIXTURES) + "/no_such_root");
    const sdr::Table shipped = read_reference(shipped_files);
    const sdr::Table nothing = read_reference(nothing_files);
    struct Case {
        const sdr::Table *table;
        int number;
    };
    // Stage 699 lies right beside the stored row and must not borrow from it. Zero and a negative
    // number are looked up like any other and simply not found.
    const Case cases[] = {{&reference_fixture(), 699},
                          {&reference_fixture(), 0},
                          {&reference_fixture(), -700},
                          {&shipped, 700},
                          {&nothing, 700}};
    for (const Case &c : cases) {
        const Dict m = sdr::metadata(*c.table, c.number, true);
        expect_never_eligible(m);
        EXPECT_EQ(m.at("stage").as_int64(), c.number);
        // The caller's flag is passed through even though the publication status falls back to
        // unknown without a row.
        EXPECT_TRUE(m.at("stage_published").as_bool());
        EXPECT_EQ(m.at("publication_status").as_string(), "unknown");
        EXPECT_EQ(m.at("source_status").as_string(), "unknown");
        EXPECT_TRUE(m.at("stored_fields").is_null());
        EXPECT_TRUE(m.at("source_identity").is_null());
    }
}

TEST(StageDropReference, AWrongStoredValueIsAnErrorNamingIt) {
    const std::string path(sdr::PATH);
    // Wraps the fields in an otherwise sound row, so the one bad value is the only thing to
    // report.
    auto row = [](Dict fields) {
        return Dict{{"route_stage", 700}, {"source_row_pointer", "rows[699]"}, {"stored_fields", fields}};
    };
    struct Case {
        const char *name;
        Dict doc;
        std::string error;
    } cases[] = {
        {"a stage as text", Dict{{"rows", List{Dict{{"route_stage", "700"}}}}},
         path + ": rows[0].route_stage: not a finite number"},
        {"an index with a fraction", Dict{{"rows", List{row(Dict{{"Index", 1.5}})}}},
         path + ": rows[0].stored_fields.Index: not a whole number"},
        {"a chance as text", Dict{{"rows", List{row(Dict{{"EquipmentProb", "0.01"}})}}},
         path + ": rows[0].stored_fields.EquipmentProb: not a finite number"},
        {"bits as a number", Dict{{"rows", List{row(Dict{{"EquipmentProb_float32_bits_le", 7}})}}},
         path + ": rows[0].stored_fields.EquipmentProb_float32_bits_le: not a text"},
        {"a row that is no record", Dict{{"rows", List{5}}}, path + ": rows[0]: not a record"},
        {"an identity that is no record", Dict{{"source_identity", 5}},
         path + ": source_identity: not a record"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::Root root;
        root.doc(path) = c.doc;
        root.write();
        std::vector<std::string> errors;
        sdr::read(root.pack(), errors);
        // The list must hold exactly one error, so the fields a case leaves out must not be
        // reported as well. The first case, for example, has a row with nothing but its stage.
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
}

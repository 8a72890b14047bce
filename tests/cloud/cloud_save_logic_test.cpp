/*
 * Checks the functions that pack a save envelope into a cloud document, open it again, and choose
 * between a local and a cloud save. The builders at the top make states, envelopes, summaries and
 * descriptions, and tables of cases run them through one call under a trace that names the row.
 * Refused documents largely start as a good one with a single field changed, so the expected error
 * can be put down to that field. The comparison tests skip envelopes and feed hand-made summaries
 * straight in. No test leaves state behind for another.
 */
#include "cloud/cloud_save_logic.h"

#include "base/digest.h"
#include "base/rng.h"
#include "support/cloud_envelope.h"

#include <gtest/gtest.h>

namespace csl = cloud_save_logic;
using test_support::envelope_text;

namespace {

// The order here is stage, level, rank, while progress() takes rank, stage, level, so the same
// save reads 40, 120, 3 in one and 3, 40, 120 in the other. The gender entry has to stay out of a
// summary, which same_progress accepts with exactly three fields.
Dict state_of(int64_t stage, int64_t level, int64_t rank, int64_t last_seen = 100) {
    return Dict{{"highest_stage", stage},
                {"level", level},
                {"promotion", Dict{{"rank", rank}}},
                {"last_seen", last_seen},
                {"gender", "male"}};
}

// An envelope whose payload pads itself to make the envelope text exactly `length` bytes long.
std::string envelope_of_length(size_t length) {
    // The first print, with an empty pad, measures the fixed part of the envelope.
    std::string pad;
    std::string text = envelope_text(Dict{{"pad", pad}}, 1);
    // An 'x' needs no JSON escape, so one more pad character is one more byte: with a fixed part
    // of 150 bytes, a length of 1000 gets 850 of them. The length must not be below the fixed
    // part, because the unsigned subtraction would wrap to a huge count.
    pad.assign(length - text.size(), 'x');
    text = envelope_text(Dict{{"pad", pad}}, 1);
    // ASSERT_EQ cannot be used here, since it returns without a value and this function returns a
    // string.
    EXPECT_EQ(text.size(), length);
    return text;
}

// An envelope of text that hardly compresses, `n` characters of filler.
std::string incompressible_envelope(size_t n) {
    // There are 64 characters (26 + 26 + 10 + 2), matching the modulus below, so the terminating
    // zero is not picked. None of them needs a JSON escape, and at six random bits per byte the
    // compressor can save about a quarter at best.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-";
    // The fixed seed makes the same n give the same text, and a shorter filler a prefix of a
    // longer one. The bisection for the encoded limit rests on that.
    Rng rng(7);
    std::string filler(n, ' ');
    for (char &c : filler)
        c = alphabet[rng.next_u64() % 64];
    return envelope_text(Dict{{"filler", filler}}, 1);
}

// The form in which decide, recommend and recovery_wins take a side; an empty Dict stands for a
// side without a save.
Dict description(const Dict &summary, std::string_view checksum, int64_t updated = 100) {
    return Dict{{"checksum", checksum}, {"summary", summary}, {"client_updated_at", updated}};
}

Dict progress(int64_t rank, int64_t stage, int64_t level) {
    return Dict{{"rank", rank}, {"stage", stage}, {"level", level}};
}

// The field count is checked as well because compare_progress reads a missing field as 0, so a
// summary lacking its rank would otherwise equal an expected rank of 0.
bool same_progress(const Value &summary, const Dict &expected) {
    return summary.is_object() && summary.get_object().size() == 3 &&
           csl::compare_progress(summary.get_object(), expected) == 0;
}

} // namespace

TEST(CloudSaveDocument, RoundTripsTheEnvelopeAndSummarisesItsState) {
    const std::string envelope = envelope_text(state_of(40, 120, 3, 5000), 7, 4);
    // The version text has 45 characters, and the document is expected to keep 32 of them.
    const Dict doc = csl::build_document(envelope, "1.2.3-a-very-long-version-text-of-forty-chars");
    ASSERT_FALSE(doc.empty());
    EXPECT_EQ(json::whole(doc, "schema"), 1);
    EXPECT_EQ(json::text(doc, "encoding"), "gzip-base64");
    // The checksum and the size describe the unpacked envelope text, not the Base64 form, so they
    // can be verified after decoding.
    EXPECT_EQ(json::text(doc, "checksum"), digest::sha256_hex(envelope));
    EXPECT_EQ(json::whole(doc, "save_version"), 4);
    EXPECT_EQ(json::whole(doc, "generation"), 7);
    EXPECT_EQ(json::whole(doc, "size"), int64_t(envelope.size()));
    EXPECT_EQ(json::whole(doc, "client_updated_at"), 5000);
    EXPECT_EQ(json::text(doc, "app_version").size(), 32u);
    EXPECT_TRUE(same_progress(doc.at("summary"), progress(3, 40, 120)));

    const Dict opened = csl::open_document(doc);
    ASSERT_TRUE(json::flag(opened, "ok")) << json::text(opened, "error");
    EXPECT_EQ(json::text(opened, "text"), envelope);
    EXPECT_EQ(json::text(opened, "checksum"), json::text(doc, "checksum"));
    EXPECT_EQ(json::whole(opened, "client_updated_at"), 5000);
    EXPECT_EQ(json::whole(opened, "generation"), 7);
    EXPECT_TRUE(same_progress(opened.at("summary"), progress(3, 40, 120)));
}

TEST(CloudSaveDocument, SummaryComesFromTheSaveNotFromTheDocument) {
    Dict doc = csl::build_document(envelope_text(state_of(40, 120, 3), 1), "1.0");
    // The forged summary is far ahead of the save. Opening must work the summary out from the
    // envelope again, or a wrong field could win a comparison against a better save.
    doc["summary"] = progress(99, 9000, 5000);
    const Dict opened = csl::open_document(doc);
    EXPECT_TRUE(same_progress(opened.at("summary"), progress(3, 40, 120)));
}

TEST(CloudSaveDocument, SummaryOfAThinStateTakesTheFloors) {
    // Each entry hits another floor: level 0 becomes 1, a promotion that is no object gives rank
    // 0, the absent stage gives 0, and the negative last_seen gives an update time of 0.
    const Dict state{{"level", 0}, {"promotion", 5}, {"last_seen", -40}};
    EXPECT_TRUE(same_progress(Value(csl::summary(state)), progress(0, 0, 1)));
    const Dict doc = csl::build_document(envelope_text(state, 1), "1.0");
    // The default of -1 tells a stored 0 from a field that is absent.
    EXPECT_EQ(json::whole(doc, "client_updated_at", -1), 0);
}

TEST(CloudSaveDocument, EnvelopeInspectionRefusals) {
    Dict bad_checksum_state{{"level", 3}};
    const std::string good = envelope_text(bad_checksum_state, 2);
    json::Parsed parsed = json::parse(good);
    Dict upper = parsed.value.as_object();
    std::string hex = json::text(upper, "checksum");
    // The upper-case digest has the same value as the right one, so its refusal shows that
    // checksums are compared as exact lower-case text.
    for (char &c : hex)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    upper["checksum"] = hex;
    Dict missing = parsed.value.as_object();
    missing.erase("checksum");
    // The checksum is right for this payload, which takes the case past the checksum test to the
    // one that wants an object inside.
    Dict array_payload{{"payload", "[1]"}, {"checksum", digest::sha256_hex("[1]")}, {"generation", 1}};

    struct Case {
        const char *name;
        std::string text;
        const char *error;
    };
    // The rows follow the order of the checks: length, JSON shape, checksum, payload. The payload
    // that is an object also carries a wrong checksum, yet reports "envelope", so its type is
    // looked at first.
    const Case cases[] = {
        {"empty", "", "empty_or_large"},
        {"one byte past the bound", envelope_of_length(csl::MAX_RAW + 1), "empty_or_large"},
        {"not JSON", "{not json", "envelope"},
        {"an array", "[1,2]", "envelope"},
        {"payload not text", R"({"payload":{"a":1},"checksum":"x"})", "envelope"},
        {"upper-case checksum", json::print(Value(upper)).text, "payload_checksum"},
        {"missing checksum", json::print(Value(missing)).text, "payload_checksum"},
        {"payload an array", json::print(Value(array_payload)).text, "payload"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Dict r = csl::inspect_envelope(c.text);
        // With true as the default, a result that lacks the "ok" field fails the test too.
        EXPECT_FALSE(json::flag(r, "ok", true));
        EXPECT_EQ(json::text(r, "error"), c.error);
    }

    // MAX_RAW itself is still accepted; the table above refuses one byte more.
    const std::string at_bound = envelope_of_length(csl::MAX_RAW);
    const Dict r = csl::inspect_envelope(at_bound);
    EXPECT_TRUE(json::flag(r, "ok")) << json::text(r, "error");
    EXPECT_EQ(json::whole(r, "generation"), 1);
    EXPECT_EQ(json::whole(r, "version"), 4);
}

TEST(CloudSaveDocument, EncodedLengthLimitHoldsAtTheBound) {
    // The filler length whose encoded envelope is exactly the limit, found by bisection: the encoded
    // length grows with the filler (Base64 moves in steps of four characters).
    size_t lo = 800000, hi = 1000000;
    // Finds the smallest filler whose encoded size is at least the limit. lo moves past lengths
    // that are too short and hi stays on one that reaches it, so they meet at the first such
    // length.
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (csl::encode(incompressible_envelope(mid)).size() < csl::MAX_ENCODED)
            lo = mid + 1;
        else
            hi = mid;
    }
    const std::string at = incompressible_envelope(lo);
    // The bisection promises "at least", and the encoded size could jump over the limit, so
    // equality is checked before the result is used.
    ASSERT_EQ(csl::encode(at).size(), csl::MAX_ENCODED);
    EXPECT_FALSE(csl::build_document(at, "1.0").empty());
    // Neighbouring fillers can share one encoded size, since up to three compressed bytes fill the
    // same four characters. The loop walks to the first filler whose size differs.
    size_t past = lo + 1;
    while (csl::encode(incompressible_envelope(past)).size() == csl::MAX_ENCODED)
        ++past;
    EXPECT_TRUE(csl::build_document(incompressible_envelope(past), "1.0").empty());
}

TEST(CloudSaveDocument, OpeningRefusals) {
    const std::string envelope = envelope_text(state_of(4, 9, 0), 1);
    const Dict doc = csl::build_document(envelope, "1.0");
    const int64_t size = json::whole(doc, "size");
    // Changes one key in a copy, so the rows cannot affect one another. It cannot remove a key,
    // hence the separate document without a save.
    auto with = [&](std::string_view key, const Value &v) {
        Dict d = doc;
        d[key] = v;
        return d;
    };
    Dict unset_save = doc;
    unset_save.erase("save");
    // A document packing a text that is no envelope.
    const std::string not_envelope = "[\"not an envelope\"]";
    // Save, size and checksum agree with each other here, so the inspection of the unpacked text
    // is the step left to refuse it.
    Dict wrapped = doc;
    wrapped["save"] = csl::encode(not_envelope);
    wrapped["size"] = int64_t(not_envelope.size());
    wrapped["checksum"] = digest::sha256_hex(not_envelope);

    struct Case {
        const char *name;
        Dict doc;
        const char *error;
    };
    const Case cases[] = {
        {"empty", Dict{}, "missing"},
        {"plain gzip", with("encoding", "gzip"), "encoding"},
        {"gzip with a broken save",
         [&] {
             // Two things are wrong in this document, and the expected "encoding" shows that the
             // encoding is judged before the save is touched.
             Dict d = with("encoding", "gzip");
             d["save"] = 5;
             return d;
         }(),
         "encoding"},
        {"size one byte short", with("size", size - 1), "decode"},
        {"size one byte long", with("size", size + 1), "decode"},
        {"size 0", with("size", 0), "decode"},
        {"size past the bound", with("size", int64_t(csl::MAX_RAW) + 1), "decode"},
        {"size a fraction", with("size", double(size) + 0.5), "decode"},
        {"size as text", with("size", Value(std::to_string(size))), "decode"},
        {"save not text", with("save", 12), "decode"},
        {"no save", unset_save, "decode"},
        {"save too long", with("save", Value(std::string(csl::MAX_ENCODED + 4, 'A'))), "decode"},
        {"save not Base64", with("save", "@@@@"), "decode"},
        {"save not gzip", with("save", Value(digest::base64_encode(envelope))), "decode"},
        {"checksum of another text", with("checksum", Value(digest::sha256_hex("other"))), "checksum"},
        {"upper-case checksum",
         [&] {
             std::string hex = json::text(doc, "checksum");
             for (char &c : hex)
                 c = char(std::toupper(static_cast<unsigned char>(c)));
             return with("checksum", Value(hex));
         }(),
         "checksum"},
        {"no envelope inside", wrapped, "envelope"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Dict r = csl::open_document(c.doc);
        EXPECT_FALSE(json::flag(r, "ok", true));
        EXPECT_EQ(json::text(r, "error"), c.error);
    }
}

TEST(CloudSaveDocument, DecodeRefusesWhatItCannotTrust) {
    const std::string text = "hello cloud";
    const std::string encoded = csl::encode(text);
    // A refusal is an empty string, and the stated size must match exactly: the 11 bytes of this
    // text come back for 11 and are refused for 10. The extra "=" breaks the Base64 groups of
    // four.
    EXPECT_EQ(csl::decode(encoded, int64_t(text.size())), text);
    EXPECT_EQ(csl::decode("", 5), "");
    EXPECT_EQ(csl::decode(encoded, -1), "");
    EXPECT_EQ(csl::decode(encoded, int64_t(text.size()) - 1), "");
    EXPECT_EQ(csl::decode(encoded + "=", int64_t(text.size())), "");
}

TEST(CloudSaveDocument, ProgressOrder) {
    struct Case {
        const char *name;
        Dict a, b;
        int order;
    };
    // The first field that differs decides, in the order rank, stage, level: rank 2 at stage 10 is
    // ahead of rank 1 at stage 400.
    const Case cases[] = {
        {"rank beats stage", progress(2, 10, 1), progress(1, 400, 1), 1},
        {"stage on equal rank", progress(1, 10, 1), progress(1, 11, 1), -1},
        {"level on equal stage", progress(1, 10, 51), progress(1, 10, 50), 1},
        {"equal", progress(1, 10, 50), progress(1, 10, 50), 0},
        {"missing counts as 0", Dict{{"level", 1}}, progress(0, 0, 1), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(csl::compare_progress(c.a, c.b), c.order);
    }
}

TEST(CloudSaveDocument, DecideAndRecommend) {
    const Dict ahead = description(progress(1, 50, 10), "aaa");
    const Dict behind = description(progress(1, 40, 10), "bbb");
    struct Case {
        const char *name;
        Dict local, cloud;
        std::string last_synced;
        const char *action, *side;
    };
    // Equal checksums settle it before progress is looked at, as the in_sync row shows with its
    // very different summaries. A cloud still at the last synced checksum is overwritten unless it
    // is ahead, whatever the times say: the level row uploads with local time 1 against 100. Times
    // count when progress is equal and the cloud has changed.
    const Case cases[] = {
        {"nothing anywhere", Dict{}, Dict{}, "", "none", "local"},
        {"only local", ahead, Dict{}, "", "upload", "local"},
        {"only cloud", Dict{}, ahead, "", "download", "cloud"},
        {"same checksum", ahead, description(progress(0, 0, 1), "aaa"), "", "in_sync", "local"},
        {"cloud unchanged since the last sync", ahead, behind, "bbb", "upload", "local"},
        {"cloud unchanged and local level with it", description(progress(1, 40, 10), "ccc", 1), behind, "bbb",
         "upload", "local"},
        {"cloud unchanged but ahead", behind, ahead, "aaa", "download", "cloud"},
        {"cloud changed, local ahead", ahead, behind, "zzz", "upload", "local"},
        {"cloud changed, cloud ahead", behind, ahead, "", "download", "cloud"},
        {"equal progress, local newer", description(progress(1, 40, 10), "ccc", 200), behind, "", "upload",
         "local"},
        {"equal progress, cloud newer", description(progress(1, 40, 10), "ccc", 50), behind, "", "download",
         "cloud"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Dict d = csl::decide(c.local, c.cloud, c.last_synced);
        EXPECT_EQ(json::text(d, "action"), c.action);
        EXPECT_EQ(json::text(d, "recommend"), c.side);
    }
    // Progress and time are both equal here (100 on each side), and the tie goes to the local
    // save.
    EXPECT_EQ(csl::recommend(description(progress(1, 40, 10), "x", 100), behind), "local");
}

TEST(CloudSaveDocument, RecoveryWinsOnlyWhenStrictlyAhead) {
    // The backup is passed as a bare summary, while local and cloud are full descriptions.
    const Dict backup = progress(1, 50, 10);
    struct Case {
        const char *name;
        Dict backup, local, cloud;
        bool wins;
    };
    // A side without a save does not stand in the way, but one that is level does. In the last row
    // rank 1, stage 50 beats stage 49 despite level 99, and beats rank 0 despite stage 900.
    const Case cases[] = {
        {"no backup", Dict{}, Dict{}, Dict{}, false},
        {"no saves at all", backup, Dict{}, Dict{}, true},
        {"cloud level with it", backup, Dict{}, description(backup, "c"), false},
        {"local ahead", backup, description(progress(1, 50, 11), "l"), Dict{}, false},
        {"ahead of both", backup, description(progress(1, 49, 99), "l"),
         description(progress(0, 900, 1), "c"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(csl::recovery_wins(c.backup, c.local, c.cloud), c.wins);
    }
}

TEST(CloudSaveDocument, RestoreEnvelopeRaisesTheGenerationAndKeepsThePayload) {
    struct Case {
        int64_t generation, above, expected;
    };
    // The new generation is one more than the larger of the two numbers: 3 and 10 give 11, 12 and
    // 10 give 13, 0 and 0 give 1.
    const Case cases[] = {{3, 10, 11}, {12, 10, 13}, {0, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.generation);
        const std::string envelope = envelope_text(state_of(4, 9, 1), c.generation);
        const std::string restored = csl::restore_envelope(envelope, c.above);
        const Dict inspected = csl::inspect_envelope(restored);
        ASSERT_TRUE(json::flag(inspected, "ok")) << json::text(inspected, "error");
        EXPECT_EQ(json::whole(inspected, "generation"), c.expected);
        EXPECT_EQ(json::whole(inspected, "version"), 4);
        // The payload has to stay the same text, not merely equal JSON, because the envelope's
        // checksum is taken over its characters.
        EXPECT_EQ(json::text(json::parse(restored).value.as_object(), "payload"),
                  json::text(json::parse(envelope).value.as_object(), "payload"));
    }
    EXPECT_EQ(csl::restore_envelope("[1,2]", 3), "");
    EXPECT_EQ(csl::restore_envelope("not json", 3), "");
    // An envelope with nothing but a payload is still restored: its missing generation counts as
    // 0, so 4 leads to 5, and its version is written as 0, which the default of -1 tells from an
    // absent one.
    const Dict bare = json::parse(csl::restore_envelope(R"({"payload":"{}"})", 4)).value.as_object();
    EXPECT_EQ(json::whole(bare, "generation"), 5);
    EXPECT_EQ(json::whole(bare, "version", -1), 0);
}

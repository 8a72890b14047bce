/*
 * Packs a save envelope into a cloud document, opens such a document again, and picks a side when
 * the device and the cloud differ. build_document inspects the envelope before packing it;
 * open_document goes the other way and checks the declared size, the digest and then the envelope.
 * Two saves are compared by their rank, stage and level summaries, with the time stamp used only
 * to break a tie. restore_envelope prepares an envelope for installing by raising its generation.
 */
#include "cloud/cloud_save_logic.h"

#include "base/digest.h"

#include <algorithm>
#include <limits>

namespace cloud_save_logic {

namespace {

Dict save_logic_failure(std::string_view error) {
    return Dict{{"ok", false}, {"error", error}};
}

bool save_logic_empty(const Dict &side) {
    return side.empty();
}

// At most `n` code points, never splitting one.
std::string save_logic_cut(std::string_view text, size_t n) {
    // A byte of the form 10xxxxxx continues a code point, so each round takes one lead byte and
    // the continuation bytes behind it. For "aéb" and n = 2 the cut falls after three bytes, since
    // "é" takes two.
    size_t at = 0;
    for (size_t points = 0; at < text.size() && points < n; ++points) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return std::string(text.substr(0, at));
}

} // namespace

// A missing promotion record, a missing rank and a negative rank all count as 0.
int64_t rank_of(const Dict &state) {
    const Value *promotion = state.if_contains("promotion");
    if (!promotion || !promotion->is_object())
        return 0;
    return std::max<int64_t>(0, json::whole(promotion->get_object(), "rank", 0));
}

Dict summary(const Dict &state) {
    return Dict{{"stage", std::max<int64_t>(0, json::whole(state, "highest_stage", 0))},
                {"level", std::max<int64_t>(1, json::whole(state, "level", 1))},
                {"rank", rank_of(state)}};
}

int compare_progress(const Dict &a, const Dict &b) {
    // The first key that differs settles the order, so rank 2 at stage 1 is ahead of rank 1 at
    // stage 900.
    for (const char *key : {"rank", "stage", "level"}) {
        const int64_t x = json::whole(a, key, 0), y = json::whole(b, key, 0);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

Dict inspect_envelope(std::string_view text) {
    if (text.empty() || text.size() > MAX_RAW)
        return save_logic_failure("empty_or_large");
    json::Parsed parsed = json::parse(text);
    if (!parsed.ok() || !parsed.value.is_object())
        return save_logic_failure("envelope");
    const Dict &envelope = parsed.value.get_object();
    const Value *payload = envelope.if_contains("payload");
    if (!payload || !payload->is_string())
        return save_logic_failure("envelope");
    const Value *checksum = envelope.if_contains("checksum");
    const std::string_view payload_text = payload->get_string();
    // The digest is taken over the payload string itself, so it has to match before that string is
    // parsed as the state.
    if (!checksum || !checksum->is_string() || checksum->get_string() != digest::sha256_hex(payload_text))
        return save_logic_failure("payload_checksum");
    json::Parsed state = json::parse(payload_text);
    if (!state.ok() || !state.value.is_object())
        return save_logic_failure("payload");
    // `checksum` here is the digest of the whole envelope text, not the payload digest checked
    // above; a change of generation alone therefore gives a different checksum.
    return Dict{{"ok", true},
                {"text", text},
                {"checksum", digest::sha256_hex(text)},
                {"state", std::move(state.value)},
                {"generation", json::whole(envelope, "generation", 0)},
                {"version", json::whole(envelope, "version", 0)}};
}

std::string encode(std::string_view text) {
    std::optional<std::string> packed = digest::gzip_compress(text);
    return packed ? digest::base64_encode(*packed) : std::string();
}

std::string decode(std::string_view encoded, int64_t raw_size) {
    // The range is checked before raw_size is cast to size_t below, where a negative number would
    // turn into a huge one.
    if (encoded.empty() || raw_size <= 0 || uint64_t(raw_size) > MAX_RAW)
        return {};
    std::optional<std::string> packed = digest::base64_decode(encoded);
    if (!packed || packed->empty())
        return {};
    std::optional<std::string> text = digest::gzip_decompress(*packed, size_t(raw_size));
    return text ? std::move(*text) : std::string();
}

Dict build_document(std::string_view envelope_text, std::string_view app_version) {
    Dict inspected = inspect_envelope(envelope_text);
    if (!json::flag(inspected, "ok"))
        return {};
    std::string encoded = encode(envelope_text);
    // An empty text means the compression failed. An envelope within MAX_RAW can still be refused
    // here when it packs badly.
    if (encoded.empty() || encoded.size() > MAX_ENCODED)
        return {};
    const Dict &state = json::rec(inspected, "state");
    return Dict{{"schema", SCHEMA},
                {"save", std::move(encoded)},
                {"encoding", ENCODING},
                {"checksum", inspected["checksum"]},
                {"save_version", inspected["version"]},
                {"generation", inspected["generation"]},
                {"size", int64_t(envelope_text.size())},
                {"client_updated_at", std::max<int64_t>(0, json::whole(state, "last_seen", 0))},
                {"app_version", save_logic_cut(app_version, 32)},
                {"summary", summary(state)}};
}

Dict open_document(const Dict &doc) {
    if (doc.empty())
        return save_logic_failure("missing");
    if (json::text(doc, "encoding") != ENCODING)
        return save_logic_failure("encoding");
    // What a server hands back is checked before it is used: a save that is no text, a size that is
    // no whole number or a text too long to be ours is refused before anything is unpacked.
    const Value *save = doc.if_contains("save");
    const Value *size = doc.if_contains("size");
    if (!save || !save->is_string() || save->get_string().size() > MAX_ENCODED || !size ||
        !json::is_number(*size))
        return save_logic_failure("decode");
    // The size must equal its own whole-number reading, so 12.5 is refused here. A declared -1
    // passes this comparison but is refused by decode, which takes only sizes above 0.
    const std::optional<double> declared = json::number_of(*size);
    if (!declared || *declared != double(json::whole(*size, -1)))
        return save_logic_failure("decode");
    std::string text = decode(save->get_string(), json::whole(*size, 0));
    if (text.empty())
        return save_logic_failure("decode");
    const std::string checksum = digest::sha256_hex(text);
    if (json::text(doc, "checksum") != checksum)
        return save_logic_failure("checksum");
    Dict inspected = inspect_envelope(text);
    if (!json::flag(inspected, "ok"))
        return inspected;
    // The summary is worked out anew from the opened state, so the one stored in the document
    // plays no part; `client_updated_at` is taken from the document.
    return Dict{{"ok", true},
                {"text", std::move(text)},
                {"checksum", checksum},
                {"summary", summary(json::rec(inspected, "state"))},
                {"client_updated_at", json::whole(doc, "client_updated_at", 0)},
                {"generation", inspected["generation"]}};
}

std::string recommend(const Dict &local, const Dict &cloud) {
    const int order = compare_progress(json::rec(local, "summary"), json::rec(cloud, "summary"));
    if (order != 0)
        return order > 0 ? "local" : "cloud";
    // With level progress the later time stamp wins, and equal stamps go to the device: 1000
    // against 1000 gives "local".
    return json::whole(local, "client_updated_at", 0) >= json::whole(cloud, "client_updated_at", 0) ? "local"
                                                                                                    : "cloud";
}

Dict decide(const Dict &local, const Dict &cloud, std::string_view last_synced) {
    if (save_logic_empty(cloud))
        return Dict{{"action", save_logic_empty(local) ? "none" : "upload"}, {"recommend", "local"}};
    if (save_logic_empty(local))
        return Dict{{"action", "download"}, {"recommend", "cloud"}};
    const std::string cloud_checksum = json::text(cloud, "checksum");
    if (json::text(local, "checksum") == cloud_checksum)
        return Dict{{"action", "in_sync"}, {"recommend", "local"}};
    // The cloud still holds what this device last saw, so only the device has moved on and it
    // uploads whatever the time stamps say. If its progress has dropped below the cloud's, this
    // rule does not apply and recommend picks the cloud.
    if (!last_synced.empty() && cloud_checksum == last_synced &&
        compare_progress(json::rec(local, "summary"), json::rec(cloud, "summary")) >= 0)
        return Dict{{"action", "upload"}, {"recommend", "local"}};
    const std::string side = recommend(local, cloud);
    return Dict{{"action", side == "local" ? "upload" : "download"}, {"recommend", side}};
}

bool recovery_wins(const Dict &backup, const Dict &local, const Dict &cloud) {
    if (backup.empty())
        return false;
    // An empty side is skipped, so a backup wins when no other save exists. A tie with either save
    // is enough to refuse it.
    for (const Dict *side : {&local, &cloud})
        if (!save_logic_empty(*side) && compare_progress(json::rec(*side, "summary"), backup) >= 0)
            return false;
    return true;
}

// Only `version` and `generation` are rewritten; the payload and its checksum stay as they were,
// so the envelope still passes inspection if it did before.
std::string restore_envelope(std::string_view text, int64_t above_generation) {
    json::Parsed parsed = json::parse(text);
    if (!parsed.ok() || !parsed.value.is_object())
        return {};
    Dict &envelope = parsed.value.get_object();
    envelope["version"] = json::whole(envelope, "version", 0);
    // The larger of the two generations is raised by one: an envelope at 5 with above_generation 9
    // comes out at 10.
    const int64_t above = std::max(json::whole(envelope, "generation", 0), above_generation);
    // A generation read from a file may sit at the top of the range; it stays there rather than wrap.
    envelope["generation"] = above < std::numeric_limits<int64_t>::max() ? above + 1 : above;
    json::Printed printed = json::print(parsed.value);
    return printed.ok() ? std::move(printed.text) : std::string();
}

} // namespace cloud_save_logic

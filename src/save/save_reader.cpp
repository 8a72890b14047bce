/*
 * Turns the bytes of a save file into a checked state in stages: the envelope's fields, the
 * payload's checksum, then clean-up, migrations and validation of the state. A stage that refuses
 * leaves its reason in the caller's `SaveCheck` and returns an empty value, which the next stage
 * passes on untouched, so the first reason survives. The writer's read-back can enter at the last
 * stage with a state it already holds. Where recovery is allowed, a state that fails validation
 * gets a second chance with one key reset.
 */
#include "save/save_reader.h"

#include "base/digest.h"
#include "base/format.h"
#include "base/log.h"
#include "game/content_db.h"
#include "game/features.h"
#include "game/game_state.h"
#include "game/player_profile.h"
#include "save/game_saver.h"
#include "save/migrations.h"
#include "save/save_paths.h"
#include "save/validation.h"

#include <algorithm>
#include <cmath>
#include <shared_mutex>

namespace {

// The first repairs recovery tries, in order; each value is what the key is reset to (null removes
// it, and validation then puts back its empty form).
const std::vector<std::pair<std::string, Value>> &named_repairs() {
    static const std::vector<std::pair<std::string, Value>> repairs = {
        {"selected_stage", Value(1)},
        {"skill_slots", Value(List{})},
        {"samples", Value(List{})},
        {"offline_pending", Value(Dict{})},
        {"overflow_items", Value(List{})},
        {"skill_auto", Value(Dict{})},
        {"skill_acquisition", Value(nullptr)},
    };
    return repairs;
}

// A key in the table gets its listed value; any other key is erased. Recovery calls this only for
// keys the document contains, so the assignment replaces a value and never adds one.
void apply_repair(Dict &document, const std::string &key) {
    for (const auto &[name, value] : named_repairs()) {
        if (name != key)
            continue;
        if (value.is_null())
            json::erase_stable(document, key);
        else
            document[key] = value;
        return;
    }
    json::erase_stable(document, key);
}

bool is_core(std::string_view key) {
    const auto &core = CORE_SAVE_KEYS();
    return std::find(core.begin(), core.end(), key) != core.end();
}

// Whether `parsed` holds a record; rejects it as "<what> JSON: <error>" or "<what> is not a dictionary".
bool parsed_record(const json::Parsed &parsed, std::string_view what, SaveCheck &check) {
    if (!parsed.ok())
        return save::_reject(check, fill("%s JSON: %s", {what, parsed.error}));
    if (!parsed.value.is_object())
        return save::_reject(check, fill("%s is not a dictionary", {what}));
    return true;
}

// One validation of a document with a fresh reason.
bool check_document(Dict &document, SaveCheck &check) {
    // Recovery runs many attempts through one `check`; without this, the reason of a failed
    // attempt would still stand after a later one passes.
    check.reason.clear();
    return save::_valid_state(document, check);
}

} // namespace

const std::vector<std::string> &CORE_SAVE_KEYS() {
    static const std::vector<std::string> keys = {
        "gender",
        "class_id",
        "level",
        "xp",
        "character_identity",
        "player_profile",
        "gold",
        "ash_iron",
        "highest_stage",
        "inventory",
        "equipped",
        "active_slot_floor",
        "skill_ranks",
        "tree_ranks",
        "training",
        "auto_progress",
        "auto_skills",
        "auto_forge",
        "auto_salvage_common",
        "forge_slot",
        "forge_timer",
        "pity",
        "first_clears",
        "tutorial_item",
        "session_seconds",
        "last_seen",
        "uid_counter",
        "settings",
        "personal_best",
        "save_generation",
        "rng_state",
        "wallets",
        "migrations_applied",
    };
    return keys;
}

// The named keys come first, whether or not the document has them, then its other records and
// lists in document order. A plain number, text or flag is listed only if it is named, as
// `selected_stage` is.
std::vector<std::string> save::_repair_list(const Dict &document) {
    std::vector<std::string> keys;
    for (const auto &[name, value] : named_repairs())
        keys.push_back(name);
    for (const auto &entry : document) {
        const std::string key(entry.key());
        const bool named = std::any_of(named_repairs().begin(), named_repairs().end(),
                                       [&](const auto &r) { return r.first == key; });
        // Named keys are in the list already and would be tried twice.
        if (named || is_core(key))
            continue;
        if (entry.value().is_object() || entry.value().is_array())
            keys.push_back(key);
    }
    return keys;
}

// Each attempt starts from the untouched document, so resets never add up. If `samples` and
// `offline_pending` both fail the check, resetting either one leaves the other broken and the
// result is empty.
List save::_recover_document(Dict &document, SaveCheck &check) {
    for (const std::string &key : save::_repair_list(document)) {
        if (!document.contains(key))
            continue;
        Dict repaired = document;
        apply_repair(repaired, key);
        // Validation may change what it checks, so it works on a copy of its own.
        Dict probe = repaired;
        if (check_document(probe, check)) {
            // Only the reset reaches `document`; the normalisations go away with the probe, which
            // is why the caller checks the document once more.
            apply_repair(document, key);
            return List{Value(key)};
        }
    }
    return {};
}

std::optional<std::string> read_save_bytes(FileSystem &files, std::string_view path, SaveCheck &check) {
    // Cleared first because a `SaveCheck` may serve several files. `unreadable` marks a missing
    // file or a failed read, which lets the writer tell a disk failure from refused content.
    check.reason.clear();
    check.unreadable = false;
    if (!files.exists(path)) {
        check.reason = "missing";
        check.unreadable = true;
        return std::nullopt;
    }
    std::optional<std::string> raw = files.read_text(path);
    if (!raw) {
        check.unreadable = true;
        save::_reject(check, "file could not be read");
    }
    return raw;
}

SaveEnvelope read_save_envelope(FileSystem &files, std::string_view path, SaveCheck &check) {
    const std::optional<std::string> raw = read_save_bytes(files, path, check);
    return raw ? read_save_envelope(*raw, check) : SaveEnvelope{};
}

SaveEnvelope read_save_envelope(std::string_view raw, SaveCheck &check) {
    SaveEnvelope out;
    json::Parsed envelope = json::parse(raw);
    if (!parsed_record(envelope, "envelope", check))
        return out;
    const Dict &env = envelope.value.get_object();
    const Value *version = env.if_contains("version");
    const Value *payload = env.if_contains("payload");
    std::optional<double> v = version ? json::number_of(*version) : std::nullopt;
    // Once this passes, the casts of the version cannot overflow and `read_save_payload` may take
    // the payload as a string without testing it again. A version of 0 stops here, while 1.5 gets
    // past and is refused below with its own reason.
    if (!v || !std::isfinite(*v) || *v < 1.0 || *v > GameState::SAVE_VERSION || !payload ||
        !payload->is_string()) {
        save::_reject(check, "envelope version/payload");
        return out;
    }
    if (*v != std::floor(*v)) {
        save::_reject(check, "fractional envelope version");
        return out;
    }
    // A missing (or non-numeric) generation reads as 0; a number must lie within the bound.
    int64_t generation = 0;
    if (const Value *gen = env.if_contains("generation")) {
        if (const std::optional<double> g = json::number_of(*gen)) {
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too. The upper bound is exactly 2^53: 9007199254740991 passes and 9007199254740992
            // does not. A fraction is cut off, so 7.9 reads as 7.
            if (!(*g >= 0.0 && *g < double(MAX_SAVE_GENERATION) + 1.0)) {
                save::_reject(check, "envelope generation out of range");
                return out;
            }
            generation = int64_t(*g);
        }
    }
    out.ok = true;
    out.generation = generation;
    out.version = int64_t(*v);
    // Moved last, since `env`, `version` and `payload` all refer into this value and must not be
    // read afterwards.
    out.document = std::move(envelope.value);
    return out;
}

Dict read_save_payload(const SaveEnvelope &envelope, SaveCheck &check) {
    if (!envelope.ok)
        return {};
    const Dict &env = envelope.document.get_object();
    const std::string_view payload_text = env.at("payload").get_string();
    // The hash covers the payload's text as the envelope's parser unescaped it. It must be taken
    // before the payload is parsed, because printing the parsed record again need not give the
    // same text.
    if (digest::sha256_hex(payload_text) != json::text(env, "checksum")) {
        save::_reject(check, "checksum mismatch");
        return {};
    }
    json::Parsed document = json::parse(payload_text);
    if (!parsed_record(document, "payload", check))
        return {};
    return check_saved_state(std::move(document.value.get_object()), envelope.generation, envelope.version,
                             check);
}

// The order matters: retired keys go first, then the read repairs, then the migrations, so
// validation sees a state already in its current shape. `version` is the envelope's and stays the
// old one in the result even after migrations ran.
Dict check_saved_state(Dict state, int64_t generation, int64_t version, SaveCheck &check) {
    // The migrations below dereference `check.data`, so a check without content is refused before
    // the state is touched.
    if (!check.data) {
        save::_reject(check, "content: not loaded");
        return {};
    }

    for (const char *retired : {"tap_charges", "tap_recharge", "tap_interval"})
        json::erase_stable(state, retired);
    for (const SaveReadRepair &repair : shipped_features().read_repairs)
        repair.run(check.game, state);
    // Collects the ids that the migrations return. The shared lock lasts only for the block below
    // and is released before validation.
    List migrated;
    {
        // The steps read the skills table and the stage curve.
        std::shared_lock content = check.data->read_lock();
        for (const std::string &id : SaveMigrations::apply(state, *check.data))
            migrated.emplace_back(id);
    }

    // Envelope versions 1 and 2 allow it, 3 and later do not.
    check.allow_identity_migration = version < 3;
    List recovered;
    if (!check.allow_recovery) {
        if (!save::_valid_state(state, check))
            return {};
    } else {
        // Validation works on a copy so that a failed check cannot leave recovery a
        // half-normalised document to start from.
        Dict copy = state;
        if (check_document(copy, check)) {
            // The copy that passed carries the normalisations; checking the document again would
            // only repeat them.
            state = std::move(copy);
        } else {
            // The recovery attempts overwrite `check.reason`. The first reason is the one worth
            // reporting, so it is put back on failure and logged on success.
            const std::string kept = check.reason;
            recovered = save::_recover_document(state, check);
            if (recovered.empty()) {
                check.reason = kept;
                return {};
            }
            log_line::warn("MORVANE_SAVE", fill("Save recovered by resetting %s (was: %s)",
                                                {std::string(recovered[0].get_string()), kept}));
            // The recovered state holds only the bare reset; this pass runs on the state itself
            // and gives it the normalisations that the dropped probe had.
            if (!check_document(state, check))
                return {};
        }
    }

    // The right side is evaluated first, so the old profile is read before the subscript can add
    // the key. A state without a profile passes a null pointer.
    state["player_profile"] =
        player_profile::normalize(state.if_contains("player_profile"), json::text(state, "gender"));

    // A success always carries these five keys, so callers can take an empty record to mean
    // refused.
    Dict result;
    result["generation"] = generation;
    result["version"] = version;
    result["state"] = std::move(state);
    result["migrated"] = std::move(migrated);
    result["recovered"] = std::move(recovered);
    return result;
}

Dict read_save_file(FileSystem &files, std::string_view path, SaveCheck &check) {
    return read_save_payload(read_save_envelope(files, path, check), check);
}

Dict GameSaver::read_save(std::string_view path, bool allow_recovery, std::vector<std::string> *logged) {
    SaveCheck check;
    check.data = game_.data().get();
    check.game = &game_;
    check.extend_horizon = true;
    check.allow_recovery = allow_recovery;
    // The caller's list is moved into the check and back out after the read, so it carries on from
    // one read to the next.
    if (logged)
        check.logged = std::move(*logged);
    Dict result = read_save_file(*game_.services().files, path, check);
    // Set after a successful read as well, so the reason of an earlier refusal does not linger.
    set_reject_reason(check.reason);
    if (logged)
        *logged = std::move(check.logged);
    return result;
}

// Checks `candidate` in place, so the caller's record may come back changed. There is no envelope
// here, so the caller decides about the identity migration that a file's version would otherwise
// settle.
bool GameSaver::valid_state(Dict &candidate, bool allow_identity_migration) {
    SaveCheck check;
    check.data = game_.data().get();
    check.game = &game_;
    check.extend_horizon = true;
    check.allow_identity_migration = allow_identity_migration;
    const bool ok = save::_valid_state(candidate, check);
    set_reject_reason(check.reason);
    return ok;
}

// The copy is named after the game's save path even when `source` is another file. An existing
// copy is never overwritten, so the first one kept for a version stays; a failed copy is only
// logged.
void GameSaver::_keep_pre_migration_copy(std::string_view source, int64_t version) {
    FileSystem &files = *game_.services().files;
    const std::string copy = SavePaths(game_.save_path()).pre_migration(version);
    if (files.exists(copy) || !files.exists(source))
        return;
    if (FileResult r = files.copy(source, copy); !r)
        log_line::warn("MORVANE_SAVE", "Could not keep the pre-migration copy: " + r.error);
}

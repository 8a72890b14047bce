#pragma once
// Save documents for the reader and loader tests: valid envelopes of versions 1 to 4 over the test
// catalogue, the damaged variants the loader must survive, and the committed inputs of tests/fixtures/save.

#include "base/digest.h"
#include "base/json.h"
#include "support/game_fixture.h"

#include <fstream>
#include <sstream>
#include <string>

namespace save_builder {

// A committed input of tests/fixtures/save, as it lies on disk.
inline std::string fixture(const std::string &name) {
    std::ifstream in(std::string(DRAVIK_FIXTURES) + "/save/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An envelope around any payload text, with its true digest unless told otherwise.
inline std::string wrap(const std::string &payload, Value generation, Value version,
                        const std::string *checksum = nullptr) {
    Dict env;
    env["checksum"] = checksum ? *checksum : digest::sha256_hex(payload);
    env["generation"] = generation;
    env["payload"] = payload;
    env["version"] = version;
    return json::print_sorted(env).text;
}

// A valid saved state as written by envelope version `version`: older versions lack the keys that
// came later (the identity before 3, the migration ledger before 4).
inline Dict state_of_version(int version) {
    Dict s = test_support::small_state();
    if (version < 4)
        json::erase_stable(s, "migrations_applied");
    if (version < 3)
        json::erase_stable(s, "character_identity");
    return s;
}

inline std::string file(const Dict &state, int64_t generation, int version = 4) {
    return wrap(json::print_sorted(state).text, generation, version);
}

inline std::string valid_file(int64_t generation, int version = 4) {
    return file(state_of_version(version), generation, version);
}

// Damaged variants of a valid file.
enum class Damage { Checksum, CoreKey, Record, Truncated };

inline std::string damaged(Damage damage, int64_t generation) {
    Dict s = test_support::small_state();
    switch (damage) {
    case Damage::Checksum: {
        const std::string payload = json::print_sorted(s).text;
        const std::string zeros(64, '0');
        return wrap(payload, generation, 4, &zeros);
    }
    case Damage::CoreKey:
        s["gold"] = -5.0;
        return file(s, generation);
    case Damage::Record:
        s["samples"] = List{Dict{{"stage", 1}, {"seconds", -1.0}}};
        return file(s, generation);
    case Damage::Truncated: {
        const std::string whole = file(s, generation);
        return whole.substr(0, whole.size() / 2);
    }
    }
    return "";
}

} // namespace save_builder

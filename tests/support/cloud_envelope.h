#pragma once
// A save envelope as the save writer lays it out ({checksum, generation, payload, version}), for the
// cloud tests that pack one into a cloud save document.

#include "base/digest.h"
#include "base/json.h"

#include <cstdint>
#include <string>

namespace test_support {

inline std::string envelope_text(const Dict &state, int64_t generation, int64_t version = 4) {
    const std::string payload = json::print_sorted(state).text;
    return json::print_sorted(Dict{{"checksum", digest::sha256_hex(payload)},
                                   {"generation", generation},
                                   {"payload", payload},
                                   {"version", version}})
        .text;
}

} // namespace test_support

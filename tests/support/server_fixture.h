#pragma once
// The small emulated-server fixture (tests/fixtures/cloud/server_fixture.json: the app configuration
// and two broadcasts), written into any store engine.

#include "base/json.h"
#include "cloud/server_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

inline Dict server_fixture() {
    std::ifstream in(std::string(DRAVIK_FIXTURES) + "/cloud/server_fixture.json");
    std::stringstream text;
    text << in.rdbuf();
    json::Parsed parsed = json::parse_object(text.str());
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return parsed.ok() ? std::move(parsed.value.as_object()) : Dict{};
}

// Writes every document of the fixture, in file order; false when the store refused one.
inline bool load_server_fixture(ServerStore &store) {
    const Dict fixture = server_fixture();
    for (const auto &entry : json::rec(fixture, "documents"))
        if (!entry.value().is_object() || !store.put(entry.key(), entry.value().get_object()))
            return false;
    return true;
}

} // namespace test_support

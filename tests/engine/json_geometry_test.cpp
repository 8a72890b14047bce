/*
 * Runs vec2_of over parsed JSON values and checks that a two-number array becomes a Vec2, while
 * other shapes and numbers out of range give nothing.
 */
#include "engine/json_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Vec2Of, ExactlyTwoFiniteNumbers) {
    const float INF = std::numeric_limits<float>::infinity();
    const struct {
        const char *text;
        std::optional<Vec2> want;
    } cases[] = {
        {"null", std::nullopt},
        {"\"1, 2\"", std::nullopt},
        {"7", std::nullopt},
        {"2.5", std::nullopt},
        {"{\"x\": 1, \"y\": 2}", std::nullopt},
        {"[]", std::nullopt},
        {"[1]", std::nullopt},
        {"[1, 2]", Vec2(1.0f, 2.0f)},
        {"[1.5, -2.25]", Vec2(1.5f, -2.25f)},
        {"[1, 2, 3]", std::nullopt},
        {"[1, \"2\"]", std::nullopt},
        {"[null, 2]", std::nullopt},
        {"[1e400, 2]", std::nullopt},
        {"[1, -1e400]", std::nullopt},
        // Finite as read, so it passes; only the float it narrows to is infinite.
        {"[1e300, 0]", Vec2(INF, 0.0f)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const json::Parsed p = json::parse(c.text);
        // The texts all have to parse, even 1e400, so that an empty result is known to come from
        // vec2_of and not from the parser.
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(vec2_of(&p.value), c.want);
    }
    // A null pointer is accepted and read as no value.
    EXPECT_EQ(vec2_of(nullptr), std::nullopt);
}

} // namespace

// The order of every hook list the game walks is part of the game: the steps draw from the shared
// generator, emit events and edit the saved state in turn. The lists are flattened from the features'
// own records by their order keys, so a key changed in one feature's header moves a hook without any
// list file changing; this compares the whole flattened order with the committed copy.

#include "composition/hook_order.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string committed_order() {
    std::ifstream in(std::string(DRAVIK_FIXTURES) + "/hook_order.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HookOrder, EveryFlattenedListRunsInTheCommittedOrder) {
    const std::string committed = committed_order();
    ASSERT_FALSE(committed.empty()) << "tests/fixtures/hook_order.txt is missing";
    // On a deliberate move, the new order below replaces the file's text.
    EXPECT_EQ(shipped_hook_order(), committed);
}

} // namespace

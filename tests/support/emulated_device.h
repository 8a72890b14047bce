#pragma once
// One device of an emulated server for the document and chat suites: a `Mock` whose op answers and
// chat updates are kept, signed in as a chosen account. The emulation answers inside the call, so
// `op` returns the answer.

#include "base/clock.h"
#include "cloud/server_emulation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace test_support {

struct EmulatedDevice {
    EmulatedDevice(std::shared_ptr<EmulatedServer> server, const Clock &clock)
        : mock(std::move(server), clock) {
        links.emplace_back(mock.chat_update.connect([this](const Dict &d) { updates.push_back(d); }));
        links.emplace_back(mock.push_event.connect([this](const Dict &d) { pushes.push_back(d); }));
    }
    // Signs in with Google as `account`.
    void sign_in_as(std::string_view account) {
        mock.account = std::string(account);
        mock.sign_in(true, true);
        ASSERT_EQ(mock.uid, account);
    }
    Dict op(std::string_view name, const Dict &args = {}) {
        Dict answer;
        int calls = 0;
        mock.op(name, args, [&](const Dict &d) {
            answer = d;
            ++calls;
        });
        EXPECT_EQ(calls, 1) << name << " must answer once, inside the call";
        return answer;
    }
    // The ids of the messages of the last update, in the order given.
    std::vector<std::string> last_ids() const {
        std::vector<std::string> ids;
        if (updates.empty())
            return ids;
        for (const Value &m : json::list(updates.back(), "messages"))
            ids.push_back(json::text(m.get_object(), "id"));
        return ids;
    }

    Mock mock;
    std::vector<Dict> updates, pushes;
    std::vector<ScopedConnection> links;
};

// The refusal of the server's rules.
inline void expect_denied(const Dict &answer, std::string_view code) {
    EXPECT_FALSE(json::flag(answer, "ok", true));
    EXPECT_EQ(json::text(answer, "error_code"), code);
    EXPECT_EQ(json::text(answer, "firestore_code"), "PERMISSION_DENIED");
}

} // namespace test_support

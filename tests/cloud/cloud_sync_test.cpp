// Whether the player may still link the account, by backend, status and provider, and the signal
// every status setting sends.

#include "cloud/cloud_sync.h"

#include <gtest/gtest.h>

namespace {

TEST(CloudSync, TheAccountCanBeLinkedWhileNobodyOrAGuestIsSignedIn) {
    struct Case {
        const char *what;
        bool backend, gms_ok;
        const char *status, *provider;
        bool linkable;
    } cases[] = {
        {"signed out", true, true, "guest", "", true},
        {"a guest account settled", true, true, "ready", "anonymous", true},
        {"a guest account being checked", true, true, "checking", "anonymous", true},
        {"a guest account signing in to Google", true, true, "signing_in", "anonymous", false},
        {"a guest whose cloud save is newer", true, true, "cloud_newer", "anonymous", false},
        {"a Google account", true, true, "ready", "google", false},
        {"a Google account being checked", true, true, "checking", "google", false},
        {"no Google sign-in services", true, false, "guest", "", false},
        {"no backend", false, true, "guest", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CloudSync cloud(c.backend, c.gms_ok);
        cloud.set_provider(c.provider);
        cloud.set_status(c.status);
        EXPECT_EQ(cloud.google_available(), c.backend && c.gms_ok);
        EXPECT_EQ(cloud.can_link(), c.linkable);
    }
}

TEST(CloudSync, StartsUnavailableWithoutABackendAndTellsEveryStatusSetting) {
    EXPECT_EQ(CloudSync().status(), "unavailable");
    EXPECT_FALSE(CloudSync().can_link());
    CloudSync cloud(true);
    EXPECT_EQ(cloud.status(), "guest");
    int told = 0;
    ScopedConnection link = cloud.status_changed.connect([&] { ++told; });
    cloud.set_status("checking");
    cloud.set_status("checking");
    EXPECT_EQ(told, 2) << "the same status is told again";
}

} // namespace

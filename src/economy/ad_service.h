#pragma once
// The advert service: starts the advert plugin where the platform has one. No platform here has
// one yet, so it starts nothing and no advert ever covers the app.

namespace ad_service {
void boot();
// An advert covers the app.
bool showing();
} // namespace ad_service

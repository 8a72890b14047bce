#pragma once
// The app's version: the whole-number code the server compares, the version name players and the
// patch notes see, the store page and the privacy policy's page. The name, the addresses and the
// package id are settings of the build (CMake cache values `DRAVIK_VERSION_NAME`, `DRAVIK_STORE_URL`,
// `DRAVIK_PACKAGE_ID`, `DRAVIK_PRIVACY_URL`, `DRAVIK_DISCORD_URL`).

#include <cstdint>
#include <string>
#include <string_view>

namespace app_version {

inline constexpr int64_t CODE = 64;

// Set by the build.
extern const std::string_view NAME;
extern const std::string_view STORE_URL;
extern const std::string_view PACKAGE_ID;
// The privacy policy's page, which the sign-in gate links to.
extern const std::string_view PRIVACY_URL;
// The community server's invite, which the settings' DISCORD opens.
extern const std::string_view DISCORD_URL;

// The store page with the marks of a link a player shared.
std::string share_url();

// "required" when `code` is below the server's minimum, "available" when below its latest, else "".
std::string verdict(int64_t code, int64_t min_code, int64_t latest_code);

} // namespace app_version

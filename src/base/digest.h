#pragma once
// Digests and encodings for saves and the cloud: SHA-256 and Base64 (libsodium), gzip (zlib),
// and a fixed 32-bit text hash for signatures that must not change between builds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace digest {

// 64 lower-case hex digits.
std::string sha256_hex(std::string_view text);

// Standard alphabet with padding.
std::string base64_encode(std::string_view bytes);
// nullopt on any character outside the alphabet or bad padding.
std::optional<std::string> base64_decode(std::string_view text);

// A gzip stream (header and trailer), not raw deflate.
std::optional<std::string> gzip_compress(std::string_view bytes);
// Refuses a broken stream and one whose output is not exactly `expected_size` bytes; never
// inflates past that size.
std::optional<std::string> gzip_decompress(std::string_view gz, size_t expected_size);

// FNV-1a, 32 bits.
uint32_t fnv1a32(std::string_view text);

} // namespace digest

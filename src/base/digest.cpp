#include "base/digest.h"

#include <algorithm>
#include <climits>

#include <sodium.h>
#include <zlib.h>

namespace digest {
namespace {

// Once per process; the static's initialisation is thread-safe. The digests here work even if
// initialisation failed (it only seeds the random source), so the result is not needed.
void ensure_sodium() {
    static const int status = sodium_init();
    (void)status;
}

const unsigned char *bytes_of(std::string_view s) {
    static const unsigned char empty = 0;
    return s.empty() ? &empty : reinterpret_cast<const unsigned char *>(s.data());
}

// zlib counts in uInt; longer inputs are fed in slices of this size.
constexpr size_t SLICE = UINT_MAX;
constexpr size_t OUT_CHUNK = 64 * 1024;

} // namespace

std::string sha256_hex(std::string_view text) {
    ensure_sodium();
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, bytes_of(text), text.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return std::string(hex, crypto_hash_sha256_BYTES * 2);
}

std::string base64_encode(std::string_view bytes) {
    ensure_sodium();
    const int variant = sodium_base64_VARIANT_ORIGINAL;
    const size_t len = sodium_base64_encoded_len(bytes.size(), variant); // includes the terminator
    std::string out(len, '\0');
    sodium_bin2base64(out.data(), len, bytes_of(bytes), bytes.size(), variant);
    out.resize(len - 1);
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    ensure_sodium();
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t out_len = 0;
    const char *end = nullptr;
    const char *begin = text.empty() ? "" : text.data();
    const int rc = sodium_base642bin(reinterpret_cast<unsigned char *>(out.data()), out.size(), begin,
                                     text.size(), nullptr, &out_len, &end, sodium_base64_VARIANT_ORIGINAL);
    // The library stops quietly at the first foreign character; the whole text must be consumed.
    if (rc != 0 || end != begin + text.size())
        return std::nullopt;
    out.resize(out_len);
    return out;
}

std::optional<std::string> gzip_compress(std::string_view bytes) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    std::string out;
    out.reserve(std::min<size_t>(bytes.size() / 2 + 64, SLICE));
    std::string_view rest = bytes;
    char chunk[OUT_CHUNK];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (zs.avail_in == 0 && !rest.empty()) {
            const size_t take = std::min(rest.size(), SLICE);
            zs.next_in = const_cast<Bytef *>(reinterpret_cast<const Bytef *>(rest.data()));
            zs.avail_in = static_cast<uInt>(take);
            rest.remove_prefix(take);
        }
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        rc = deflate(&zs, rest.empty() ? Z_FINISH : Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            deflateEnd(&zs);
            return std::nullopt;
        }
        out.append(chunk, sizeof chunk - zs.avail_out);
    }
    deflateEnd(&zs);
    return out;
}

std::optional<std::string> gzip_decompress(std::string_view gz, size_t expected_size) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return std::nullopt;
    struct End {
        z_stream *zs;
        ~End() { inflateEnd(zs); }
    } end{&zs};

    // The output grows as it is produced, so a wild expected size from a server costs nothing; each
    // round asks for at most one byte past the expected size, which is how an oversized stream shows.
    std::string out;
    std::string_view rest = gz;
    char chunk[OUT_CHUNK];
    for (;;) {
        if (zs.avail_in == 0 && !rest.empty()) {
            const size_t take = std::min(rest.size(), SLICE);
            zs.next_in = const_cast<Bytef *>(reinterpret_cast<const Bytef *>(rest.data()));
            zs.avail_in = static_cast<uInt>(take);
            rest.remove_prefix(take);
        }
        const size_t left = expected_size - out.size();
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = static_cast<uInt>(left < sizeof chunk ? left + 1 : sizeof chunk);
        const uInt asked = zs.avail_out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        out.append(chunk, asked - zs.avail_out);
        if (out.size() > expected_size)
            return std::nullopt;
        if (rc == Z_STREAM_END)
            break;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && rest.empty())
            return std::nullopt; // the stream stops early
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            return std::nullopt; // corrupt data, bad check value, or a preset dictionary
    }
    // One gzip member and nothing after it.
    if (zs.avail_in != 0 || !rest.empty() || out.size() != expected_size)
        return std::nullopt;
    return out;
}

uint32_t fnv1a32(std::string_view text) {
    uint32_t h = 0x811c9dc5u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x01000193u;
    }
    return h;
}

} // namespace digest

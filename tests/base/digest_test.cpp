/*
 * Checks the hashes, base64 and gzip against well-known vectors and by round trips. The decoders
 * answer an optional, so refused input gives nullopt and can't be taken for an empty result. The
 * gzip tests build their input with sample_text and tell the decompressor the exact size to
 * expect.
 */
#include "base/digest.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Digest, Sha256MatchesPublishedVectors) {
    EXPECT_EQ(digest::sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digest::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(digest::sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Digest, Sha256HashesEmbeddedNulBytes) {
    // The explicit length keeps the NUL and the b behind it; a hash that stopped at the NUL would
    // see just "a" and the two would be equal.
    EXPECT_NE(digest::sha256_hex(std::string("a\0b", 3)), digest::sha256_hex("a"));
}

TEST(Digest, Base64RoundTripsTheRfcVectors) {
    struct Case {
        const char *plain;
        const char *encoded;
    };
    // A single byte gives two characters and two pads: f is 01100110, its first six bits are 25,
    // Z, and the last two filled up to 100000 are 32, g.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(digest::base64_encode(c.plain), c.encoded) << c.plain;
        EXPECT_EQ(digest::base64_decode(c.encoded), std::optional<std::string>(c.plain)) << c.encoded;
    }
}

TEST(Digest, Base64KeepsEveryByteValue) {
    // 256 bytes are 85 groups of three and one byte over, so the padded ending is covered as well.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    const std::string encoded = digest::base64_encode(all);
    EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(digest::base64_decode(encoded), all);
}

TEST(Digest, Base64RefusesBadInput) {
    // In "Zh==" the h is 33, binary 100001: two bits finish the byte and 0001 is left over. Taking
    // it would give one text two encodings, as "Zg==" already stands for it.
    const char *refused[] = {
        "Zg",        // missing padding
        "Zg=",       // short padding
        "Zm9v!",     // foreign character
        "Zm9v Zm9v", // space
        "Zm9v\n",    // newline
        "Zm-v",      // URL-safe alphabet
        "Zm_v",
        "=Zm9",     // padding first
        "Zg==Zg==", // data after padding
        "Zh==",     // stray bits after the last byte
        "Z",
    };
    for (const char *text : refused)
        EXPECT_EQ(digest::base64_decode(text), std::nullopt) << '"' << text << '"';
    // Needs an explicit length: as a plain C string in the array above it would end at the NUL and
    // be the valid "Zm9v".
    EXPECT_EQ(digest::base64_decode(std::string("Zm9v\0", 5)), std::nullopt);
}

// Gives exactly `size` bytes of rows that repeat enough to compress yet differ from each other;
// the last row may be cut anywhere.
std::string sample_text(size_t size) {
    std::string s;
    for (int i = 0; s.size() < size; ++i)
        s += "{\"id\":" + std::to_string(i) + ",\"name\":\"row\",\"value\":" + std::to_string(i * 7 % 101) +
             "},";
    s.resize(size);
    return s;
}

TEST(Digest, GzipRoundTrip) {
    for (size_t size : {size_t(0), size_t(1), size_t(1000), size_t(300000)}) {
        const std::string plain = sample_text(size);
        const auto gz = digest::gzip_compress(plain);
        ASSERT_TRUE(gz.has_value());
        // A gzip member starts with its magic bytes.
        ASSERT_GE(gz->size(), 18u);
        // The size check has made sure of a header of 10 bytes and a trailer of 8, so indexing is
        // in range. The casts matter where char is signed: 0x8b would be negative and not match.
        EXPECT_EQ(static_cast<unsigned char>((*gz)[0]), 0x1f);
        EXPECT_EQ(static_cast<unsigned char>((*gz)[1]), 0x8b);
        EXPECT_EQ(digest::gzip_decompress(*gz, plain.size()), plain) << size;
    }
}

TEST(Digest, GzipRefusesAWrongExpectedSize) {
    const std::string plain = sample_text(5000);
    const std::string gz = *digest::gzip_compress(plain);
    EXPECT_EQ(digest::gzip_decompress(gz, plain.size() - 1), std::nullopt);
    EXPECT_EQ(digest::gzip_decompress(gz, plain.size() + 1), std::nullopt);
    EXPECT_EQ(digest::gzip_decompress(gz, 0), std::nullopt);
    // A huge claimed size is not allocated up front and is still refused.
    EXPECT_EQ(digest::gzip_decompress(gz, static_cast<size_t>(-1)), std::nullopt);
}

TEST(Digest, GzipRefusesBrokenStreams) {
    const std::string plain = sample_text(5000);
    const std::string gz = *digest::gzip_compress(plain);
    EXPECT_EQ(digest::gzip_decompress(gz.substr(0, gz.size() - 1), plain.size()), std::nullopt); // no trailer
    EXPECT_EQ(digest::gzip_decompress(gz.substr(0, gz.size() / 2), plain.size()), std::nullopt);
    EXPECT_EQ(digest::gzip_decompress(gz + "x", plain.size()), std::nullopt); // trailing garbage
    EXPECT_EQ(digest::gzip_decompress(gz + gz, plain.size()), std::nullopt);  // a second member
    // Empty input is refused although 0 bytes are expected: even empty text compresses to a full
    // header and trailer.
    EXPECT_EQ(digest::gzip_decompress("", 0), std::nullopt);
    EXPECT_EQ(digest::gzip_decompress("not gzip at all", 0), std::nullopt);

    std::string bad_crc = gz;
    // The trailer is a four-byte CRC and then a four-byte length, so the sixth byte from the end
    // lies in the CRC. Data and length stay right and only the checksum gives it away.
    bad_crc[bad_crc.size() - 6] ^= 0x01;
    EXPECT_EQ(digest::gzip_decompress(bad_crc, plain.size()), std::nullopt);
    std::string bad_body = gz;
    bad_body[gz.size() / 2] ^= 0x55;
    EXPECT_EQ(digest::gzip_decompress(bad_body, plain.size()), std::nullopt);
}

TEST(Digest, Fnv1a32Vectors) {
    // With no input the starting value comes back unchanged; a byte is XORed in and the result
    // multiplied by 0x01000193, kept to 32 bits.
    EXPECT_EQ(digest::fnv1a32(""), 0x811c9dc5u);
    EXPECT_EQ(digest::fnv1a32("a"), 0xe40c292cu);
    EXPECT_EQ(digest::fnv1a32("foobar"), 0xbf9cf968u);
    // Bytes above 0x7f hash as unsigned values.
    EXPECT_EQ(digest::fnv1a32("\xff"), (0x811c9dc5u ^ 0xffu) * 0x01000193u);
}

} // namespace

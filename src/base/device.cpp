/*
 * Decides which addresses may be opened, keeps the device id and records requests for tests.
 * `stored_device_id` prefers a well-formed id from the file and otherwise makes one from the
 * caller's random bytes and writes it back.
 */
#include "base/device.h"

#include "base/log.h"

#include <algorithm>

bool url_may_open(std::string_view url) {
    if (url.size() > 2048)
        return false;
    // Without the cast, bytes from 0x80 up would be negative where `char` is signed and be refused
    // as control characters.
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }))
        return false;
    for (std::string_view scheme : {"https://", "http://", "market://"})
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme)
            return true;
    return false;
}

bool is_device_id(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string stored_device_id(FileSystem &data, const std::function<std::string(size_t)> &random_bytes) {
    if (auto text = data.read_text(DEVICE_ID_FILE)) {
        std::string_view id = *text;
        // The id is written with a line end, which must go before the check for exactly 64
        // characters.
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
            id.remove_suffix(1);
        if (is_device_id(id))
            return std::string(id);
        log_line::warn("DEVICE", "device_id.txt is malformed; a new id is made");
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string bytes = random_bytes(32);
    std::string id;
    // Each byte gives two digits, high half first: 0x2F becomes "2f".
    for (unsigned char b : bytes) {
        id += HEX[b >> 4];
        id += HEX[b & 15];
    }
    if (!is_device_id(id)) // a broken random source never becomes a stored id
        return std::string(64, '0');
    if (FileResult r = data.write_text(DEVICE_ID_FILE, id + "\n"); !r)
        log_line::warn("DEVICE", "cannot keep the device id: " + r.error);
    return id;
}

bool RecordingDevice::open_url(std::string_view url) {
    if (!url_may_open(url))
        return false;
    opened_urls.emplace_back(url);
    return true;
}

std::string RecordingDevice::random_bytes(size_t count) {
    std::string out(count, '\0');
    for (char &c : out)
        c = char(next_byte_++);
    return out;
}

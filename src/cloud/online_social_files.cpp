/*
 * Loads and saves two small JSON records and converts one of them between its struct and its
 * dictionary. Reading goes through `read`, and both record readers fall back to a default record
 * when the text is missing, does not parse or is no object. Saving takes a finished dictionary, so
 * the caller builds it first, for the meta with `record_of`. No state is kept between calls.
 */
#include "cloud/online_social_files.h"

#include "cloud/cloud_meta.h"

namespace social_files {

Paths paths_for(std::string_view cloud_meta_file) {
    constexpr std::string_view JSON = ".json";
    // The bare name ".json" also gets the default names, since its stem would be empty.
    if (cloud_meta_file == cloud_meta::FILE_NAME || cloud_meta_file.size() <= JSON.size() ||
        !cloud_meta_file.ends_with(JSON))
        return {};
    const std::string stem(cloud_meta_file.substr(0, cloud_meta_file.size() - JSON.size()));
    return {stem + "_social.json", stem + "_chat.json"};
}

std::optional<Value> read(FileSystem &files, std::string_view path) {
    std::optional<std::string> text = files.read_text(path);
    if (!text)
        return std::nullopt;
    json::Parsed parsed = json::parse(*text);
    if (!parsed.ok())
        return std::nullopt;
    // A member of a local is not moved implicitly on return; without the move the parsed tree
    // would be copied.
    return std::move(parsed.value);
}

OnlineSocial::Meta read_meta(FileSystem &files, std::string_view path) {
    const std::optional<Value> v = read(files, path);
    return v && v->is_object() ? OnlineSocial::meta_of(v->get_object()) : OnlineSocial::Meta{};
}

chat_channels::Prefs read_prefs(FileSystem &files, std::string_view path) {
    const std::optional<Value> v = read(files, path);
    return v && v->is_object() ? chat_channels::prefs_of(v->get_object()) : chat_channels::Prefs{};
}

bool write(FileSystem &files, std::string_view path, const Dict &record) {
    // A record that fails to print ends here, before the file is touched.
    const json::Printed printed = json::print(Value(record));
    return printed.ok() && replace_text(files, path, printed.text).ok;
}

// True means the record changed in memory; storing it is left to the caller.
bool for_account(OnlineSocial::Meta &meta, std::string_view uid) {
    if (meta.uid == uid)
        return false;
    meta.uid = std::string(uid);
    meta.online_name.clear();
    meta.published = Dict{};
    meta.published_at = 0;
    return true;
}

} // namespace social_files

// The meta's field table: each reader converts what it reads, numbers through the bounded whole-number
// reading (a real such as 1700000000.0 is the same whole second).
OnlineSocial::Meta OnlineSocial::meta_of(const Dict &r) {
    Meta m;
    m.uid = json::text(r, "uid");
    m.online_name = json::text(r, "online_name");
    m.published = json::rec(r, "published");
    m.published_at = json::whole(r, "published_at", 0);
    m.push_asked = json::flag(r, "push_asked");
    m.push_asks = json::whole(r, "push_asks", 0);
    m.push_asked_at = json::whole(r, "push_asked_at", 0);
    m.device_id = json::text(r, "device_id");
    return m;
}

// The keys must match those in `meta_of`, or a field would come back as its default.
Dict OnlineSocial::record_of(const Meta &m) {
    return Dict{{"uid", m.uid},
                {"online_name", m.online_name},
                {"published", m.published},
                {"published_at", m.published_at},
                {"push_asked", m.push_asked},
                {"push_asks", m.push_asks},
                {"push_asked_at", m.push_asked_at},
                {"device_id", m.device_id}};
}

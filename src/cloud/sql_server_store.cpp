#include "cloud/sql_server_store.h"

namespace {

std::optional<std::string> sql_store_print(const Value &v) {
    json::Printed printed = json::print(v);
    if (!printed.ok())
        return std::nullopt;
    return std::move(printed.text);
}

} // namespace

std::optional<Dict> SqlServerStore::get(std::string_view path) {
    std::optional<std::string> body = one_text(sql_.get, {path});
    if (!body)
        return std::nullopt;
    json::Parsed parsed = json::parse_object(*body);
    if (!parsed.ok()) {
        fail("unreadable document at " + std::string(path));
        return std::nullopt;
    }
    return std::move(parsed.value.get_object());
}

bool SqlServerStore::put(std::string_view path, const Dict &doc) {
    const std::optional<std::string> body = sql_store_print(Value(doc));
    if (!body) {
        fail("document cannot be printed: " + std::string(path));
        return false;
    }
    return run(sql_.put, {path, server_collection_of(path), *body});
}

bool SqlServerStore::erase(std::string_view path) {
    return run(sql_.erase, {path});
}

std::vector<Dict> SqlServerStore::rows(std::string_view collection) {
    std::vector<Dict> out;
    each_row(sql_.rows, {collection}, [&](std::string path, std::string body) {
        json::Parsed parsed = json::parse_object(body);
        if (!parsed.ok()) {
            fail("unreadable document at " + path);
            return;
        }
        Dict row = std::move(parsed.value.get_object());
        row["_id"] = std::string_view(path).substr(collection.empty() ? 0 : collection.size() + 1);
        out.push_back(std::move(row));
    });
    return out;
}

Dict SqlServerStore::slot(std::string_view account) {
    std::optional<std::string> body = one_text(sql_.slot, {account});
    if (!body)
        return {};
    json::Parsed parsed = json::parse_object(*body);
    if (!parsed.ok()) {
        fail("unreadable save slot");
        return {};
    }
    return std::move(parsed.value.get_object());
}

bool SqlServerStore::write_slot(std::string_view account, const Dict &doc) {
    const std::optional<std::string> body = sql_store_print(Value(doc));
    if (!body) {
        fail("save document cannot be printed");
        return false;
    }
    return run(sql_.write_slot, {account, *body});
}

std::optional<Value> SqlServerStore::key(std::string_view name) {
    std::optional<std::string> text = one_text(sql_.key, {name});
    if (!text)
        return std::nullopt;
    json::Parsed parsed = json::parse(*text);
    if (!parsed.ok()) {
        fail("unreadable store key " + std::string(name));
        return std::nullopt;
    }
    return std::move(parsed.value);
}

bool SqlServerStore::set_key(std::string_view name, const Value &value) {
    const std::optional<std::string> text = sql_store_print(value);
    if (!text) {
        fail("store key cannot be printed: " + std::string(name));
        return false;
    }
    return run(sql_.set_key, {name, *text});
}

#pragma once
// What the two SQL engines share: the same three tables, and the documents, slots and keys kept in
// them as compact JSON text, printed and parsed here. An engine supplies its statements (their
// placeholders differ) and the three ways of running one.

#include "cloud/server_store.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

class SqlServerStore : public ServerStore {
public:
    // The engine's text of each statement; every value is bound as the 1st, 2nd, ... parameter.
    struct Statements {
        const char *get;        // path -> body
        const char *put;        // path, collection, body
        const char *erase;      // path
        const char *rows;       // collection -> path, body in the store's order
        const char *slot;       // account -> body
        const char *write_slot; // account, body
        const char *key;        // key -> value
        const char *set_key;    // key, value
    };

    std::optional<Dict> get(std::string_view path) override;
    bool put(std::string_view path, const Dict &doc) override;
    bool erase(std::string_view path) override;
    std::vector<Dict> rows(std::string_view collection) override;
    Dict slot(std::string_view account) override;
    std::optional<Value> key(std::string_view name) override;
    bool set_key(std::string_view name, const Value &value) override;

protected:
    explicit SqlServerStore(const Statements &sql) : sql_(sql) {}

    bool write_slot(std::string_view account, const Dict &doc) override;

    // Runs a statement that returns no rows.
    virtual bool run(const char *sql, std::initializer_list<std::string_view> texts) = 0;
    // The first column of the one row a statement returns; nullopt for no row or a failure.
    virtual std::optional<std::string> one_text(const char *sql,
                                                std::initializer_list<std::string_view> texts) = 0;
    // Calls `row` with the first two columns of every row; false after a failure.
    virtual bool each_row(const char *sql, std::initializer_list<std::string_view> texts,
                          const std::function<void(std::string, std::string)> &row) = 0;

private:
    const Statements sql_;
};

#pragma once
// What the two SQL engines share: the same three tables, and the documents, slots and keys kept in
// them as compact JSON text, printed and parsed here, and the statements that read and write them.
// An engine supplies the three ways of running a statement.

#include "cloud/server_store.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

class SqlServerStore : public ServerStore {
public:
    std::optional<Dict> get(std::string_view path) override;
    bool put(std::string_view path, const Dict &doc) override;
    bool erase(std::string_view path) override;
    std::vector<Dict> rows(std::string_view collection) override;
    Dict slot(std::string_view account) override;
    std::optional<Value> key(std::string_view name) override;
    bool set_key(std::string_view name, const Value &value) override;

protected:
    bool write_slot(std::string_view account, const Dict &doc) override;

    // Every value is bound as the 1st, 2nd, ... parameter, written $1, $2, ...: PostgreSQL's own
    // placeholders, which SQLite takes as parameters numbered in the order they first appear.

    // Runs a statement that returns no rows.
    virtual bool run(const char *sql, std::initializer_list<std::string_view> texts) = 0;
    // The first column of the one row a statement returns; nullopt for no row or a failure.
    virtual std::optional<std::string> one_text(const char *sql,
                                                std::initializer_list<std::string_view> texts) = 0;
    // Calls `row` with the first two columns of every row; false after a failure.
    virtual bool each_row(const char *sql, std::initializer_list<std::string_view> texts,
                          const std::function<void(std::string, std::string)> &row) = 0;

private:
    // `body` read as a document, or nullopt with the failure `what` `name` recorded.
    std::optional<Dict> document_of(const std::string &body, std::string_view what, std::string_view name);
    // `v` as compact JSON text, or nullopt with the failure `what` `name` recorded.
    std::optional<std::string> printed(const Value &v, std::string_view what, std::string_view name);
};

#pragma once
// Finding a row by one of its fields in a table of rows (a constant table or a document's list).

namespace find_row {

// The first row of `rows` whose `field` equals `key`, or null.
template <class Rows, class Row, class Field, class Key>
const Row *where(const Rows &rows, Field Row::*field, const Key &key) {
    for (const Row &row : rows)
        if (row.*field == key)
            return &row;
    return nullptr;
}

} // namespace find_row

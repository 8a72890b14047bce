#pragma once
// What an online client makes of a failed server call: its table from the server's status to the
// client's own error code, and from that code to the text the player reads.

#include "base/json.h"

#include <string>
#include <string_view>

namespace call_codes {

struct CodeRow {
    std::string_view functions_code, code;
};
struct ErrorRow {
    std::string_view code, text;
};
inline constexpr std::string_view FALLBACK_TEXT = "Could not reach the server. Try again.";

// A failed reply's code: the row of its `functions_code` in `codes`, else its own `error_code`, else
// "call_failed".
template <class Rows> std::string failure_code(const Dict &reply, const Rows &codes) {
    const std::string status = json::text(reply, "functions_code");
    for (const CodeRow &row : codes)
        if (row.functions_code == status)
            return std::string(row.code);
    const std::string code = json::text(reply, "error_code");
    return code.empty() ? "call_failed" : code;
}

// The text of `code` in `errors`; `FALLBACK_TEXT` for a code without a row.
template <class Rows> std::string message(std::string_view code, const Rows &errors) {
    for (const ErrorRow &row : errors)
        if (row.code == code)
            return std::string(row.text);
    return std::string(FALLBACK_TEXT);
}

} // namespace call_codes

/*
 * Converts brand kinds to and from text through one shared table, and turns a bleed or a leech
 * budget into a record and back.
 */
#include "combat/brand_marks.h"

#include "combat/enum_texts.h"

namespace {

// Other stands first: an unknown text reads as it, and it and None write as "".
constexpr EnumTexts<BrandKind, 6> BRAND_KIND_TEXTS{{
    {BrandKind::Other, ""},
    {BrandKind::Bleed, "bleed"},
    {BrandKind::Daze, "daze"},
    {BrandKind::Thorns, "thorns"},
    {BrandKind::Leech, "leech"},
    {BrandKind::Haste, "haste"},
}};

} // namespace

std::string_view text_of(BrandKind kind) {
    return enum_text(BRAND_KIND_TEXTS, kind);
}

BrandKind brand_kind_from(std::string_view text) {
    return enum_value(BRAND_KIND_TEXTS, text);
}

Dict to_json(const BrandBleed &b) {
    return Dict{{"stacks", b.stacks}, {"dps", b.dps}, {"time", b.time}, {"acc", b.acc}, {"clock", b.clock}};
}

// The braces fill BrandBleed by position, so this order has to follow its members; the keys have
// to be those to_json writes.
BrandBleed brand_bleed_from(const Dict &d) {
    return BrandBleed{json::whole(d, "stacks"), json::num(d, "dps"), json::num(d, "time"),
                      json::num(d, "acc"), json::num(d, "clock")};
}

Dict to_json(const BrandLeech &l) {
    return Dict{{"second", l.second}, {"used", l.used}};
}

// Filled by position as well: second, then used.
BrandLeech brand_leech_from(const Dict &d) {
    return BrandLeech{json::whole(d, "second"), json::num(d, "used")};
}

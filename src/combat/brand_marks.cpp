#include "combat/brand_marks.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<BrandKind, std::string_view>, 5> BRAND_KIND_TEXTS = {{
    {BrandKind::Bleed, "bleed"},
    {BrandKind::Daze, "daze"},
    {BrandKind::Thorns, "thorns"},
    {BrandKind::Leech, "leech"},
    {BrandKind::Haste, "haste"},
}};

} // namespace

std::string_view text_of(BrandKind kind) {
    for (const auto &[k, text] : BRAND_KIND_TEXTS)
        if (k == kind)
            return text;
    return "";
}

BrandKind brand_kind_from(std::string_view text) {
    for (const auto &[k, name] : BRAND_KIND_TEXTS)
        if (name == text)
            return k;
    return BrandKind::Other;
}

Dict to_json(const BrandBleed &b) {
    return Dict{{"stacks", b.stacks}, {"dps", b.dps}, {"time", b.time}, {"acc", b.acc}, {"clock", b.clock}};
}

BrandBleed brand_bleed_from(const Dict &d) {
    return BrandBleed{json::whole(d, "stacks"), json::num(d, "dps"), json::num(d, "time"),
                      json::num(d, "acc"), json::num(d, "clock")};
}

Dict to_json(const BrandLeech &l) {
    return Dict{{"second", l.second}, {"used", l.used}};
}

BrandLeech brand_leech_from(const Dict &d) {
    return BrandLeech{json::whole(d, "second"), json::num(d, "used")};
}

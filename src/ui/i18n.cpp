#include "ui/i18n.h"

namespace {
struct Setup {
    FontRef body;
    std::vector<FontRef> fallbacks;
};
Setup &recorded() {
    static Setup setup;
    return setup;
}
} // namespace

void i18n::setup(FontRef body) {
    Setup &s = recorded();
    s.fallbacks = body ? body->fallbacks() : std::vector<FontRef>{};
    s.body = std::move(body);
}

FontRef i18n::body() {
    return recorded().body;
}

const std::vector<FontRef> &i18n::body_fallbacks() {
    return recorded().fallbacks;
}

void i18n::release() {
    recorded() = Setup{};
}

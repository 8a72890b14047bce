/*
 * Keeps a font record in each tree's shared storage: setup makes and fills it, the readers look it
 * up without making one, and release empties it.
 */
#include "ui/i18n.h"

#include "engine/tree.h"

namespace {
// The tree's recorded body font: each tree has its own font library.
struct I18nSetup {
    FontRef body;
    std::vector<FontRef> fallbacks;
};
} // namespace

void i18n::setup(Tree &tree, FontRef body) {
    I18nSetup &s = tree.shared<I18nSetup>();
    // The fallbacks are read before the next line moves `body` away.
    s.fallbacks = body ? body->fallbacks() : std::vector<FontRef>{};
    s.body = std::move(body);
}

FontRef i18n::body(const Tree &tree) {
    const I18nSetup *s = tree.shared_if_made<I18nSetup>();
    return s ? s->body : nullptr;
}

const std::vector<FontRef> &i18n::body_fallbacks(const Tree &tree) {
    // Static, so the reference returned for a tree without a record stays valid.
    static const std::vector<FontRef> none;
    const I18nSetup *s = tree.shared_if_made<I18nSetup>();
    return s ? s->fallbacks : none;
}

void i18n::release(Tree &tree) {
    if (I18nSetup *s = tree.shared_if_made<I18nSetup>())
        *s = I18nSetup{};
}

/*
 * Connects the language rules to the translation service and the fonts through three hooks. When
 * the rules add or remove a catalogue, a wrapper for it is added to or taken from the service.
 * When they apply a language, the Latin faces, the service's locale and the body font's fallback
 * chain are switched in turn. The hooks hold a bare pointer to this object, so they are cleared
 * when it is destroyed.
 */
#include "ui/i18n_ui.h"

#include "engine/text_layout.h"
#include "engine/translation.h"

#include <SDL.h>

namespace {

// The service asks through a const hook; the catalogue's cache of assembled texts changes on a
// look-up, so the adapter holds it by a non-const pointer.
class I18nUiCatalogue : public TranslationCatalogue {
public:
    explicit I18nUiCatalogue(std::shared_ptr<PatternTranslation> inner) : inner_(std::move(inner)) {}
    const std::string &locale() const override { return inner_->locale(); }
    std::string message(std::string_view text) const override { return inner_->message(text); }

private:
    std::shared_ptr<PatternTranslation> inner_;
};

} // namespace

I18nUi::I18nUi(I18n &rules, TranslationService &service, std::shared_ptr<FontLibrary> fonts)
    : rules_(rules), service_(service), fonts_(std::move(fonts)) {
    I18n::Hooks hooks;
    hooks.added = [this](const I18n::Catalogue &made) {
        auto lent = std::make_shared<I18nUiCatalogue>(made);
        // Keyed by the rules' own pointer, so that the `removed` hook can find the very wrapper
        // the service was given.
        lent_[made.get()] = lent;
        service_.add_catalogue(lent);
    };
    hooks.removed = [this](const I18n::Catalogue &made) {
        auto it = lent_.find(made.get());
        if (it == lent_.end())
            return;
        service_.remove_catalogue(it->second);
        lent_.erase(it);
    };
    hooks.applied = [this](const std::string &code) { applied(code); };
    rules_.set_hooks(std::move(hooks));
}

I18nUi::~I18nUi() {
    // Unloading comes first, while the hooks are still set, so removals made by the rules still
    // reach the service.
    unload();
    rules_.set_hooks({});
}

void I18nUi::setup(FontRef body, std::string_view os_locale, std::string_view forced, bool headless) {
    // After a language has been applied, the body's fallbacks include script fonts. Reading them
    // again for the same body would turn those into part of the base list.
    if (body && body != body_) {
        base_fallbacks_ = body->fallbacks();
        body_ = std::move(body);
    }
    // The body is recorded before this call because applying a language rebuilds the chain, which
    // does nothing without a body.
    rules_.setup(os_locale, forced.empty() ? std::string_view(run_language_) : forced, headless);
}

void I18nUi::prefetch_table() {
    rules_.prefetch_table([](std::function<i18n::StringsTable()> parse) {
        return std::async(std::launch::async, std::move(parse));
    });
}

void I18nUi::unload() {
    rules_.unload();
    if (body_)
        body_->set_fallbacks(base_fallbacks_);
    body_.reset();
    base_fallbacks_.clear();
    latin_faces_.clear();
    latin_loaded_ = false;
}

void I18nUi::applied(const std::string &code) {
    apply_shaping(code);
    service_.set_locale(code);
    rebuild_chain(code);
}

void I18nUi::rebuild_chain(const std::string &code) {
    if (!body_ || !fonts_)
        return;
    std::vector<FontRef> chain = base_fallbacks_;
    for (const i18n::ScriptFont &script : i18n::script_font_order(code)) {
        FontRef font = fonts_->load(script.path);
        if (!font)
            continue; // not packaged: the chain is shorter
        font->set_system_fallback(false);
        if (!script.cjk) {
            chain.push_back(std::move(font));
            continue;
        }
        // A CJK font joins the chain as a variation with its own top spacing; other scripts join
        // as loaded.
        FontVariation spaced = font->variation();
        spaced.spacing_top = float(i18n::CJK_SPACING_TOP);
        chain.push_back(font->variation(spaced));
    }
    body_->set_fallbacks(std::move(chain));
}

void I18nUi::apply_shaping(const std::string &code) {
    if (!fonts_)
        return;
    if (!latin_loaded_) {
        // Set before loading, so a face that is not found is not looked for again at each language
        // change, only after an unload.
        latin_loaded_ = true;
        for (std::string_view path : i18n::LATIN_FACES)
            if (FontRef face = fonts_->load(path))
                latin_faces_.push_back(std::move(face));
    }
    // Stored for the shaper; SDL_ttf cannot act on it yet.
    for (const FontRef &face : latin_faces_) {
        std::map<std::string, int> features = face->opentype_features();
        // Without an entry the font's default for localized forms holds; 0 turns them off. Going
        // from {"locl": 0} to a shaped language leaves {}, which differs and is stored, while a
        // repeat finds no difference and stores nothing.
        if (i18n::latin_shaped(code))
            features.erase("locl");
        else
            features["locl"] = 0;
        if (features != face->opentype_features())
            face->set_opentype_features(std::move(features));
    }
}

std::string I18nUi::device_locale() {
    std::string out;
    if (SDL_Locale *locales = SDL_GetPreferredLocales()) {
        // The list ends with an entry whose language is null, so the first one may be that end.
        // Language "pt" with country "BR" gives "pt_BR", and without a country "pt".
        if (locales[0].language) {
            out = locales[0].language;
            if (locales[0].country)
                out += std::string("_") + locales[0].country;
        }
        SDL_free(locales);
    }
    return out;
}

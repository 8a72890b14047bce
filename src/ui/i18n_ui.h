#pragma once
// The language rules' screens side: it lends the catalogues the rules build to the translation
// service, switches the service when the language changes, gives the body font the script fonts
// for the language (rebuilt from the body's own list each time, so fonts never pile up) and sets
// the localized-forms switch of the Latin faces. One per app, beside the translation service; the
// tree offers it as a service to the screens that need it.

#include "engine/font.h"
#include "i18n/i18n.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TranslationCatalogue;
class TranslationService;

class I18nUi {
public:
    I18nUi(I18n &rules, TranslationService &service, std::shared_ptr<FontLibrary> fonts);
    ~I18nUi();
    I18nUi(const I18nUi &) = delete;
    I18nUi &operator=(const I18nUi &) = delete;

    I18n &rules() { return rules_; }
    const std::string &current() const { return rules_.current(); }

    // Start-up: takes the body font (its fallbacks as they are now are its base list), then picks
    // and applies the language without saving it. The same body again keeps the first base list.
    void setup(FontRef body, std::string_view os_locale, std::string_view forced = "", bool headless = false);
    // A language for this run only (the command line's): it stands in for `forced` when setup is
    // given none, and the saved choice stays as it is.
    void set_run_language(std::string code) { run_language_ = std::move(code); }
    void apply(std::string_view code, bool persist = true) { rules_.apply(code, persist); }
    // Parses the strings table on one background task; the rules join it when they need the table.
    void prefetch_table();
    // Takes every catalogue out of the service and gives the body font back its base list.
    void unload();

    FontRef body() const { return body_; }
    const std::vector<FontRef> &base_fallbacks() const { return base_fallbacks_; }
    // The Latin faces found, for their shaping switch.
    const std::vector<FontRef> &latin_faces() const { return latin_faces_; }

    // The device's preferred locale ("" when the platform names none).
    static std::string device_locale();

private:
    void applied(const std::string &code);
    void rebuild_chain(const std::string &code);
    void apply_shaping(const std::string &code);

    I18n &rules_;
    TranslationService &service_;
    std::shared_ptr<FontLibrary> fonts_;
    FontRef body_;
    std::vector<FontRef> base_fallbacks_;
    std::vector<FontRef> latin_faces_;
    bool latin_loaded_ = false;
    std::string run_language_;
    // The service's catalogue lent for each of the rules'.
    std::map<const PatternTranslation *, std::shared_ptr<const TranslationCatalogue>> lent_;
};

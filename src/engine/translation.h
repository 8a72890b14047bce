#pragma once
// The translation service. Language modules register one catalogue per language; every interface
// text with automatic translation goes through `tr`, which asks the catalogue of the current
// language. Changing the language emits `language_changed`, which the scene tree turns into a
// tree-wide notice so each control translates its text anew. Main thread only.

#include "base/signal.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Tree;
// One language's translations. `message` always answers: the text itself when it knows none.
class TranslationCatalogue {
public:
    virtual ~TranslationCatalogue() = default;
    virtual const std::string &locale() const = 0;
    virtual std::string message(std::string_view text) const = 0;
};

using CatalogueRef = std::shared_ptr<const TranslationCatalogue>;

class TranslationService {
public:
    static constexpr std::string_view DEFAULT_LOCALE = "en";

    // Catalogues stay registered until removed. A later catalogue for the same code is asked
    // first; removing it brings back the earlier one.
    void add_catalogue(CatalogueRef catalogue);
    void remove_catalogue(const CatalogueRef &catalogue);
    void clear();
    const std::vector<CatalogueRef> &catalogues() const { return catalogues_; }
    // The catalogue asked for `code`, or none.
    const TranslationCatalogue *catalogue(std::string_view code) const;

    const std::string &locale() const { return locale_; }
    // A different code emits `language_changed` once; the same code again emits nothing.
    void set_locale(std::string code);

    // `text` in the current language, unchanged when no catalogue serves it.
    std::string tr(std::string_view text) const;

    // The new code. Also emitted when the catalogue of the current code is added or removed, since
    // what every text shows changes then too.
    Signal<const std::string &> language_changed;

private:
    std::string locale_{DEFAULT_LOCALE};
    std::vector<CatalogueRef> catalogues_;
};

// Sends `Notice::LanguageChanged` to every node of the tree each time the language changes, so
// controls with automatic translation show their text anew. Disconnect before the tree goes.
Connection notify_tree_on_language_change(TranslationService &service, Tree &tree);

// A catalogue from a plain map of English text to translation, for tests and simple tables.
class MapCatalogue : public TranslationCatalogue {
public:
    explicit MapCatalogue(std::string locale) : locale_(std::move(locale)) {}
    void add(std::string source, std::string translated);
    const std::string &locale() const override { return locale_; }
    std::string message(std::string_view text) const override;

private:
    std::string locale_;
    std::map<std::string, std::string, std::less<>> entries_;
};

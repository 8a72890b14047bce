/*
 * Holds the registered catalogues in order of arrival and translates text through the newest one
 * for the current language. Each change that can alter the translations shown emits
 * `language_changed`, which a connection made here passes on to the tree as a notice.
 */
#include "engine/translation.h"

#include "engine/tree.h"

#include <algorithm>

void TranslationService::add_catalogue(CatalogueRef catalogue) {
    if (!catalogue)
        return;
    if (std::find(catalogues_.begin(), catalogues_.end(), catalogue) != catalogues_.end())
        return;
    // Read before the move below, which leaves `catalogue` null.
    bool current = catalogue->locale() == locale_;
    catalogues_.push_back(std::move(catalogue));
    if (current)
        language_changed.emit(locale_);
}

void TranslationService::remove_catalogue(const CatalogueRef &catalogue) {
    auto it = std::find(catalogues_.begin(), catalogues_.end(), catalogue);
    if (it == catalogues_.end())
        return;
    bool current = (*it)->locale() == locale_;
    catalogues_.erase(it);
    if (current)
        language_changed.emit(locale_);
}

void TranslationService::clear() {
    // Listeners hear of the clearing only if some catalogue served the current language.
    bool current = catalogue(locale_) != nullptr;
    catalogues_.clear();
    if (current)
        language_changed.emit(locale_);
}

const TranslationCatalogue *TranslationService::catalogue(std::string_view code) const {
    // Searched from the back, so the latest registration for a code wins.
    for (auto it = catalogues_.rbegin(); it != catalogues_.rend(); ++it)
        if ((*it)->locale() == code)
            return it->get();
    return nullptr;
}

void TranslationService::set_locale(std::string code) {
    if (code == locale_)
        return;
    locale_ = std::move(code);
    language_changed.emit(locale_);
}

std::string TranslationService::tr(std::string_view text) const {
    if (text.empty())
        return {};
    const TranslationCatalogue *c = catalogue(locale_);
    return c ? c->message(text) : std::string(text);
}

void MapCatalogue::add(std::string source, std::string translated) {
    entries_[std::move(source)] = std::move(translated);
}

std::string MapCatalogue::message(std::string_view text) const {
    // An entry with an empty translation counts as missing and yields the source text.
    auto it = entries_.find(text);
    if (it != entries_.end() && !it->second.empty())
        return it->second;
    return std::string(text);
}

Connection notify_tree_on_language_change(TranslationService &service, Tree &tree) {
    // The handler keeps a bare reference to the tree.
    return service.language_changed.connect(
        [&tree](const std::string &) { tree.notify(Notice::LanguageChanged); });
}

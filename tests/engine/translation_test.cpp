/*
 * Checks which text a translation service returns and when it announces a change. Catalogues are
 * registered under a language code; a lookup asks those of the current code, the latest first, and
 * falls back to the source text. Changing the code, or adding or removing a catalogue of the
 * current code, emits language_changed, which a helper can pass on to the nodes of a tree.
 */
#include "engine/translation.h"

#include "engine/tree.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<MapCatalogue> german() {
    auto c = std::make_shared<MapCatalogue>("de");
    // An entry equal to its source is a real translation, while an empty one is treated as
    // missing: looking up "Empty" gives "Empty".
    c->add("Gold", "Gold");
    c->add("Settings", "Einstellungen");
    c->add("Empty", "");
    return c;
}

TEST(Translation, CurrentCataloguesAnswerOthersLeaveTextUnchanged) {
    TranslationService service;
    auto de = german();
    service.add_catalogue(de);
    EXPECT_EQ(service.tr("Settings"), "Settings"); // still English
    service.set_locale("de");
    EXPECT_EQ(service.tr("Settings"), "Einstellungen");
    EXPECT_EQ(service.tr("Unknown text"), "Unknown text");
    EXPECT_EQ(service.tr("Empty"), "Empty");
    EXPECT_EQ(service.tr(""), "");
    service.set_locale("fr"); // no catalogue
    EXPECT_EQ(service.tr("Settings"), "Settings");
}

TEST(Translation, RemovingTheCatalogueRestoresEnglish) {
    TranslationService service;
    auto de = german();
    service.add_catalogue(de);
    service.set_locale("de");
    int changes = 0;
    auto c = service.language_changed.connect([&](const std::string &) { ++changes; });
    // Losing a catalogue of the current code changes what tr returns, so it is announced; removing
    // it again finds nothing and stays silent.
    service.remove_catalogue(de);
    EXPECT_EQ(service.tr("Settings"), "Settings");
    EXPECT_EQ(changes, 1);
    service.remove_catalogue(de); // already gone
    EXPECT_EQ(changes, 1);
    c.disconnect();
}

TEST(Translation, SwitchingEmitsOncePerChange) {
    TranslationService service;
    std::vector<std::string> seen;
    auto c = service.language_changed.connect([&](const std::string &code) { seen.push_back(code); });
    service.set_locale("de");
    service.set_locale("de");
    service.add_catalogue(std::make_shared<MapCatalogue>("ko")); // not the current code
    service.add_catalogue(german());                             // the current code
    service.set_locale("en");
    // The first "de" comes from set_locale, the second from adding the German catalogue; repeating
    // the code and adding Korean emit nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"de", "de", "en"}));
    c.disconnect();
}

TEST(Translation, TheLatestCatalogueOfACodeIsAsked) {
    TranslationService service;
    auto first = german();
    auto second = std::make_shared<MapCatalogue>("de");
    second->add("Settings", "Optionen");
    service.set_locale("de");
    service.add_catalogue(first);
    service.add_catalogue(second);
    // Adding the same catalogue twice keeps one entry, so a single removal is enough to bring the
    // older one back.
    service.add_catalogue(second);
    EXPECT_EQ(service.catalogues().size(), 2u);
    EXPECT_EQ(service.tr("Settings"), "Optionen");
    service.remove_catalogue(second);
    EXPECT_EQ(service.tr("Settings"), "Einstellungen");
    service.clear();
    EXPECT_EQ(service.tr("Settings"), "Settings");
}

} // namespace

namespace {

struct Listener : Node {
    int heard = 0;
    void notification(Notice n) override { heard += n == Notice::LanguageChanged; }
};

TEST(Translation, ASwitchNotifiesEveryNodeOnce) {
    Tree tree;
    TranslationService service;
    std::vector<Listener *> nodes;
    Node *branch = tree.root().make_child<Node>("Branch");
    nodes.push_back(tree.root().make_child<Listener>());
    nodes.push_back(branch->make_child<Listener>());
    // Hangs below the previous listener, so the notice must travel down three levels under the
    // root.
    nodes.push_back(nodes.back()->make_child<Listener>());
    ScopedConnection hook = notify_tree_on_language_change(service, tree);
    service.set_locale("ko");
    for (Listener *n : nodes)
        EXPECT_EQ(n->heard, 1);
    service.set_locale("ko"); // no change, no notice
    for (Listener *n : nodes)
        EXPECT_EQ(n->heard, 1);
}

} // namespace

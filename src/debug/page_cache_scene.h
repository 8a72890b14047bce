#pragma once
// A small page and window for watching the page cache and window reuse at work: the page stands in
// for the shop page (its tab strip and sub-tabs, which pin to the sticky band, a list of cards and
// an ember count) and the window asks to be reused.

class AtlasMain;
class MainScreen;
class VBoxContainer;

namespace page_cache_scene {

// The developer scene: the game, once in play, on the test page scrolled by `SCROLL` pixels.
inline constexpr const char *SCENE = "page_cache";
inline constexpr float SCROLL = 400;
inline constexpr int ROUTE = 7;
inline constexpr int CARDS = 24;

// The page: "ShopTabStrip", "ShopSubTabs", the cards, then the label "SealEmberCount".
void build_page(MainScreen &host, VBoxContainer &page);
// Puts the page on its route of a running host.
void install(AtlasMain &host);
// Installs the page and, once play has begun, opens it and scrolls it.
void dress(AtlasMain &host);
// The window "PAGE CACHE", reused while nothing it shows has changed.
void show_window(AtlasMain &host);

} // namespace page_cache_scene

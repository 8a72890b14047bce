#pragma once
// The toolkit gallery: a developer scene ("toolkit_gallery", reached only through `--scene`) that
// shows one of every widget, window and page kit builder on the game screen, over a few pages, so
// a change to a kit can be looked at without finding a screen that uses it. The page and the
// language come from the game arguments after `--`: `--gallery-page N` (1 to `PAGES`) and
// `--gallery-locale pseudo`, a pseudo-language the gallery registers whose texts are 40 % longer
// and accented, to show the fitting at work.
//
//   dravik --headless --scene toolkit_gallery --frames 12 --shot p2.png -- --gallery-page 2

#include "engine/translation.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Control;
class MainScreen;
class Tree;

namespace toolkit_gallery {

inline constexpr std::string_view SCENE = "toolkit_gallery";
inline constexpr int PAGES = 5;
inline constexpr std::string_view PSEUDO = "xx-pseudo";
// Frames the game screen gets to start before the page is built.
inline constexpr int SETTLE_FRAMES = 2;

// The pseudo-language: every letter accented, the text padded to 140 % of its length.
class PseudoCatalogue : public TranslationCatalogue {
public:
    const std::string &locale() const override { return code_; }
    std::string message(std::string_view text) const override;

private:
    std::string code_{PSEUDO};
};
std::string pseudo(std::string_view text);

// The page (1 to `PAGES`, clamped) and whether the pseudo-language is asked for, from the game's
// arguments; anything else in them is ignored.
struct Choice {
    int page = 1;
    bool pseudo = false;
};
Choice parse_arguments(const std::vector<std::string> &args);

// Builds a page on the game screen: a full-height window titled by the page. Returns the window's
// body.
Control *build_page(MainScreen &host, int page);

// Registers the scene; the game scene it builds on must be registered with the tree too.
void register_scene(Tree &tree);

} // namespace toolkit_gallery

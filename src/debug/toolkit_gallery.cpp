/*
 * Builds five sample pages of the interface kits over the game screen, one page per run. The scene
 * factory turns the user arguments into a `Choice`; `GalleryScene` holds a game screen, lets it
 * settle, installs the pseudo-language if asked and then calls `build_page`, which picks a builder
 * by number. The builders use fixed sample values, so a page needs no particular game state set up
 * here. The language has to be switched before the page is built and is put back when the scene
 * leaves the tree.
 */
#include "debug/toolkit_gallery.h"

#include "base/big_number.h"
#include "debug/ally_kit_scene.h"
#include "debug/host_scene.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/utf8.h"
#include "shell/main_screen.h"
#include "ui/button_skin_v2.h"
#include "ui/dungeon_kit.h"
#include "ui/flow_chrome_kit.h"
#include "ui/flow_scene_kit.h"
#include "ui/full_tile_icon_frame.h"
#include "ui/icon_explain.h"
#include "ui/icon_fill.h"
#include "ui/icon_help.h"
#include "ui/redesign_d_kit.h"
#include "ui/relic_menu_controls.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace toolkit_gallery {

namespace {

namespace wk = window_kit;
namespace dk = dungeon_kit;
namespace fk = flow_chrome_kit;

const char *const GOLD_ICON = "assets/presentation/ui/icons_px/currency_gold.png";
const char *const DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
const char *const XP_ICON = "assets/presentation/icons/currency_exp.png";

// Accented stand-ins of the plain letters.
std::string_view accented(char c) {
    // Both tables are indexed by the letter's distance from 'a' or 'A', so they need exactly 26
    // entries in alphabetical order: 'c' gives index 2, "ç". The entries take several bytes each,
    // which is why they are string views and not characters.
    static constexpr std::string_view LOWER[] = {"á", "ƀ", "ç", "ď", "ë", "ƒ", "ğ", "ĥ", "ï",
                                                 "ĵ", "ķ", "ľ", "ɱ", "ñ", "ö", "þ", "ǫ", "ř",
                                                 "š", "ţ", "ü", "ṽ", "ŵ", "ẋ", "ÿ", "ž"};
    static constexpr std::string_view UPPER[] = {"Å", "Ɓ", "Ç", "Ď", "Ë", "Ƒ", "Ğ", "Ĥ", "Ï",
                                                 "Ĵ", "Ķ", "Ľ", "Ṁ", "Ñ", "Ö", "Þ", "Ǫ", "Ř",
                                                 "Š", "Ţ", "Ü", "Ṽ", "Ŵ", "Ẋ", "Ÿ", "Ž"};
    if (c >= 'a' && c <= 'z')
        return LOWER[c - 'a'];
    if (c >= 'A' && c <= 'Z')
        return UPPER[c - 'A'];
    return {};
}

Label *add_label(Control &parent, const std::string &text, int size = ui_kit::FONT_BODY,
                 Color color = ui_kit::BONE) {
    return parent.add(ui_kit::label(parent, text, size, color, 3));
}

HBoxContainer *row_of(Control &parent, const std::string &name, int gap = ui_kit::GAP) {
    auto *row = parent.make_child<HBoxContainer>(name);
    row->add_theme_constant_override("separation", gap);
    row->set_mouse_filter(MouseFilter::Pass);
    return row;
}

// A body for the page: a full-height page sheet titled `title`.
VBoxContainer *page_window(MainScreen &host, const std::string &title, const std::string &name) {
    // The sheet call gets only the host, not the box, so keep it after the window it is meant for.
    VBoxContainer *box = wk::window(host, title, name);
    wk::page_sheet(host, 0.03, true);
    return box;
}

Control *texts_and_buttons(MainScreen &host) {
    VBoxContainer *box = page_window(host, "TEXTS AND BUTTONS", "GalleryTexts");
    wk::section_header(*box, "Fitted labels", "fit_font · fit · hold");
    // The same two texts at three widths show how each helper shrinks them. The second label is
    // fitted to half the width: 60, 100 and 160.
    for (float width : {120.0f, 200.0f, 320.0f}) {
        auto *row = row_of(*box, "FitRow");
        auto *fitted = add_label(*row, "Ancient relic forge", ui_kit::FONT_HEADER, ui_kit::GOLD);
        fitted->set_custom_minimum_size({width, 0});
        ui_kit::fit_font(*fitted, "Ancient relic forge", width, ui_kit::FONT_HEADER, 10);
        auto *whole = add_label(*row, "Wraithkin", ui_kit::FONT_HEADER);
        dk::fit(*whole, "Wraithkin", width / 2, ui_kit::FONT_HEADER);
    }
    wk::section_header(*box, "Plates", "iron · warm · ember · bronze");
    for (std::string_view variant : {"iron", "warm", "ember", "bronze"}) {
        auto *row = row_of(*box, "PlateRow");
        const char *states[] = {"Normal", "Hover", "Pressed", "Disabled"};
        // The index picks both the caption and the forced state, so the order of `states` must
        // match the checks below: 1 hovered, 2 pressed, 3 disabled.
        for (int s = 0; s < 4; ++s) {
            auto *b = row->make_child<Button>("Plate", states[s]);
            button_skin_v2::plate(host, *b, variant, ui_kit::FONT_BUTTON_SM);
            b->set_custom_minimum_size({150, 52});
            if (s == 1)
                b->set_hovered(true);
            // Toggle mode lets the button stay down with no pointer holding it, and the
            // signal-free setter shows that state without acting as a press.
            if (s == 2) {
                b->set_toggle_mode(true);
                b->set_pressed_no_signal(true);
            }
            b->set_disabled(s == 3);
        }
    }
    wk::section_header(*box, "Action buttons");
    auto *actions = row_of(*box, "ActionRow", 6);
    for (std::string_view state : {"claim", "go", "pending", "claimed", "locked"})
        actions->add(wk::action_button(
            host, state, [] {}, "", {}, 120, 80));
    auto *prices = row_of(*box, "PriceRow");
    prices->add(wk::price_button(
        host, "Buy", wk::Icon(DIAMOND_ICON), "300", [] {}, true, "PriceOn", false, 200, 88));
    prices->add(wk::price_button(
        host, "Buy", wk::Icon(GOLD_ICON), "12.5K", [] {}, true, "PriceOff", true, 200, 88));

    wk::section_header(*box, "Numbers", "short · grouped · scientific");
    // The notation is a static setting shared with the rest of the game, so its value is kept here
    // and put back after each pair of samples.
    const bool scientific = BigNumber::scientific;
    for (double v : {999.0, 12345.0, 1.5e6, 2.75e9, 7.7e15}) {
        auto *row = row_of(*box, "NumberRow", 24);
        BigNumber::scientific = false;
        const std::string plain = BigNumber::short_text(v);
        BigNumber::scientific = true;
        const std::string sci = BigNumber::short_text(v);
        // Restored before `grouped` runs in the loop below, so the middle column follows the
        // game's own setting and not the forced one.
        BigNumber::scientific = scientific;
        for (const std::string &text : {plain, BigNumber::grouped(v), sci}) {
            auto *l = add_label(*row, text, ui_kit::FONT_SMALL);
            // The pseudo-language would accent and pad a number that contains letters, such as a
            // suffix or an exponent, and the sample would no longer show what `BigNumber`
            // returned.
            l->set_auto_translate(AutoTranslate::Off);
            l->set_custom_minimum_size({200, 0});
        }
    }
    return box;
}

Control *window_and_cards(MainScreen &host) {
    VBoxContainer *box = page_window(host, "WINDOW AND LIST CARDS", "GalleryWindow");
    wk::header_wallet(host, wk::Icon(GOLD_ICON), 1234567, "Gold");
    wk::help_note(host, *box, "Every list card shows its state. Ready cards glow; done cards fade.");
    wk::tab_bar(host, *box, {"Daily", "Weekly", "Story"}, 1, [](int) {}, {}, {false, true, false});
    // `states` and `actions` run in parallel, one pair per card: open with "go", ready with
    // "claim", done with "claimed". Change them together, or a card's look and its button
    // disagree.
    const char *states[] = {"", "ready", "done"};
    const char *actions[] = {"go", "claim", "claimed"};
    for (int i = 0; i < 3; ++i) {
        wk::CardSpec card{std::string("Card") + std::to_string(i), false, states[i]};
        card.icon = wk::Icon(XP_ICON);
        card.title = i == 0 ? "Defeat twenty wraiths in the sunken crypt" : "Clear a trial floor";
        card.subtitle = "A longer subtitle that moves into the tooltip when it runs on";
        // Gives 5, 15 and 25 of 25, so the last card, the done one, has a full bar.
        card.progress = std::make_pair(double(i * 10 + 5), 25.0);
        card.chip = wk::Reward{wk::Icon(DIAMOND_ICON), "x50"};
        wk::ActionSpec a{actions[i]};
        a.call = [] {};
        card.action = a;
        wk::list_card(host, *box, card);
    }
    wk::locked_state(*box, wk::Icon(wk::LOCK_ICON), "Opens the rune forge.",
                     {{"Reach stage 40", true}, {"Own three relics", false}});
    wk::footer_button(
        host, nullptr, "Claim all", [] {}, true, "GalleryFooter");
    return box;
}

Control *chips_tiles_bars(MainScreen &host) {
    VBoxContainer *box = page_window(host, "CHIPS, TILES AND BARS", "GalleryChips");
    wk::section_header(*box, "Chips");
    auto *chips = row_of(*box, "ChipRow");
    chips->add(wk::chip(host, "Rare", Color::bytes(0x4a, 0x8a, 0xd6)));
    chips->add(wk::chip(host, "Epic", Color::bytes(0xa8, 0x5a, 0xd6)));
    chips->add(dk::info_chip(host, "clock", "04:59", ui_kit::GOLD, "Time left"));
    chips->add(redesign_d_kit::pill(host, XP_ICON, "Level 12"));
    wk::section_header(*box, "Tiles");
    auto *tiles = row_of(*box, "TileRow");
    tiles->add(wk::icon_tile(host, wk::Icon(GOLD_ICON), wk::TILE_RIM, 96, "1.2K"));
    // The tile is kept because it carries two marks, the corner badge here and the red dot below,
    // which shows whether they get in each other's way.
    auto *cornered = tiles->add(wk::icon_tile(host, wk::Icon(DIAMOND_ICON), ui_kit::GOLD, 96));
    wk::corner_badge(host, *cornered, "NEW");
    tiles->add(wk::reward_chip(host, wk::Icon(XP_ICON), "x300"));
    tiles->add(wk::reward_chip(host, wk::Icon(XP_ICON), "x300", true));
    tiles->add(dk::amount_tile(host, wk::Icon(GOLD_ICON), "x99", 96));
    dk::red_dot(*cornered);
    wk::section_header(*box, "Bars");
    box->add(wk::value_bar(host, 35, 100));
    box->add(wk::value_bar(host, 100, 100, wk::BAR_FILL, "Full"));
    auto *cells = row_of(*box, "ValueCells");
    wk::value_cells(*cells, "1,200", "1,450");
    wk::stat_grid(*box, {{"Attack", "12.4K"}, {"Health", "88.1K"}, {"Dodge", "4.5%"}, {"Accuracy", "96%"}});
    wk::section_header(*box, "Ladder");
    wk::reward_ladder(*box,
                      {{1, 1, "", {{wk::Icon(DIAMOND_ICON), "x500"}}},
                       {2, 2, "", {{wk::Icon(DIAMOND_ICON), "x300"}}},
                       {3, 3, "", {{wk::Icon(DIAMOND_ICON), "x200"}}},
                       {4, 10, "", {{wk::Icon(GOLD_ICON), "x1K"}}}},
                      "LadderRow");
    // The screen-wide icon passes over the whole page.
    for (Node *n : box->find_all("*"))
        if (auto *art = dynamic_cast<TextureRect *>(n))
            icon_fill::watch(*art);
    // These passes start from the page's root once its content is complete. The loop above reaches
    // only the nodes that exist when it runs, so a new sample has to be added before it to be
    // watched.
    full_tile_icon_frame::install(NodeRef(box));
    icon_explain::install(NodeRef(box));
    return box;
}

Control *page_kits(MainScreen &host) {
    dk::Lobby lobby = dk::lobby_page(host, "PAGE KITS", "GalleryKits", dk::arena("crypt"));
    VBoxContainer *box = lobby.box;
    // Built first and then moved into the hero, which takes it over; `corner` must not be used
    // after that call.
    auto corner = dk::info_chip(host, "key", "3", ui_kit::BONE, "Keys");
    dk::entry_hero(
        host, *box, wk::Icon(XP_ICON), wk::Icon(dk::arena("crypt")), std::move(corner), [] {}, "GalleryHelp",
        220);
    dk::depth_dial(
        host, *box, "Depth", 42, [] {}, [] {}, true, false);
    // The predicate accepts 4 and refuses 5, so the control has both answers to show.
    dk::entry_mult(
        host, *box, "GalleryMult", 5, 2, [](int m) { return m < 5; }, [](int) {});
    auto *plates = dk::centered_row(*box, "GalleryPlates");
    plates->add(dk::enter_plate(host, "Enter", "2/3", [] {}, true, "GalleryEnter", false, {300, 88}));
    plates->add(dk::enter_plate(host, "Sealed", "", [] {}, true, "GallerySealed", true, {300, 88}));
    auto *tools = dk::centered_row(*box, "GalleryTools");
    tools->add(dk::entry_action(
        host, "Sweep all floors", [] {}, true, "GallerySweep", false, "ticket"));
    tools->add(dk::corner_tool(host, "Rank", "quill", [] {}));
    tools->add(dk::reward_button(host, "gold", "x1K", "Gold", {}, true));
    tools->add(dk::settings_button(host));
    VBoxContainer *card = dk::card_column(*box, "GalleryCard");
    add_label(*card, "A card column in the card box");
    VBoxContainer *page = fk::page_frame(*box, "GalleryFrame", 16);
    // Plain row first, then gold, with the same padding value as the frame around them.
    for (bool gold : {false, true}) {
        auto *row = page->make_child<PanelContainer>("FlowRow");
        fk::dress_row(*row, gold, 16);
        add_label(*row, gold ? "Gold row" : "Plain row");
    }
    VBoxContainer *well = dk::list_well(*box, "GalleryWell");
    add_label(*well, "A list well");
    flow_scene_kit::scene(*box, "gallery_scene.png", 80, "GalleryScene");
    dk::scene_panel(*box, wk::Icon(dk::arena("crypt")), wk::Icon(XP_ICON), 64, 100, "GalleryScenePanel");
    // A lobby may come without a bar, and the close button is then left out.
    if (lobby.bar)
        lobby.bar->add(widgets::small_button(
            host.kit(), "Close", [] {}, false, 160, 64));
    // Applied to the box after its samples are in place, so that the call finds them there.
    relic_menu_controls::apply(NodeRef(box), "gear");
    // Opened last, when the page is complete. The function still returns the page's box and not
    // the help.
    icon_help::open(host, wk::Icon(DIAMOND_ICON), "Diamonds", "Spent in the shop and on summons.");
    return box;
}

// The game screen and, once it has started, the chosen page over it.
class GalleryScene : public Control {
public:
    // The choice is copied, so it does not depend on the argument list it was parsed from. The
    // screen is kept as a `NodeRef` and looked up again at the time of building, when it may no
    // longer be there.
    GalleryScene(Tree &tree, Choice choice) : Control("ToolkitGallery"), choice_(choice) {
        host_ = host_scene::hold_game_screen(*this, tree);
    }

protected:
    // Ready starts the frame count, and Exiting undoes the language change. The base class gets
    // each notice first.
    void notification(Notice notice) override {
        Control::notification(notice);
        if (notice == Notice::Ready)
            set_process(true);
        // A set `catalogue_` is the sign that the language was switched, so a run without the
        // pseudo-language leaves the locale alone.
        if (notice == Notice::Exiting && catalogue_)
            if (TranslationService *t = ui() ? ui()->translations() : nullptr) {
                // The old locale comes back before the catalogue goes, so the service is not left
                // on a language whose catalogue has just been removed.
                t->set_locale(locale_before_);
                t->remove_catalogue(catalogue_);
            }
    }
    void process(double) override {
        // With `SETTLE_FRAMES` at 2 the first call returns here and the second one builds the
        // page.
        if (++frames_ < SETTLE_FRAMES)
            return;
        // Switched off before the checks below, so the build is tried once: if the screen is gone,
        // nothing is built and there is no second attempt.
        set_process(false);
        auto *host = host_.as<MainScreen>();
        if (!host)
            return;
        if (choice_.pseudo)
            if (TranslationService *t = ui() ? ui()->translations() : nullptr) {
                // The current locale has to be read before it is replaced. The catalogue is added
                // before its locale is selected, so that the language exists when it is asked for.
                locale_before_ = t->locale();
                catalogue_ = std::make_shared<PseudoCatalogue>();
                t->add_catalogue(catalogue_);
                t->set_locale(std::string(PSEUDO));
            }
        build_page(*host, choice_.page);
    }

private:
    Choice choice_;
    NodeRef host_;
    // Shared with the translation service while installed; null means that this scene has not
    // changed the language.
    CatalogueRef catalogue_;
    // Holds a value to go back to only while `catalogue_` is set.
    std::string locale_before_;
    int frames_ = 0;
};

} // namespace

// Works in one pass over the bytes: placeholders are copied, letters are swapped for accented
// ones, and the rest stays. The padding is added at the end.
std::string pseudo(std::string_view text) {
    std::string out;
    size_t letters = 0;
    bool in_braces = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Placeholders stay as they are: "{name}" and "%s".
        if (c == '{')
            in_braces = true;
        // A percent sign takes the next character along, so the s of "%s" is neither accented nor
        // counted as a letter.
        if (in_braces || (c == '%' && i + 1 < text.size())) {
            out += c;
            if (c == '%')
                out += text[++i];
            if (c == '}')
                in_braces = false;
            continue;
        }
        std::string_view a = accented(c);
        if (a.empty()) {
            out += c;
        } else {
            out += a;
            ++letters;
        }
    }
    // Text without letters outside its placeholders gets no padding: "300" and "{count}" come back
    // unchanged, and empty text stays empty.
    if (letters == 0)
        return out;
    // 40 % longer: the padding counts as much as the letters it stands for.
    const size_t pad = (utf8_length(text) * 2 + 4) / 5;
    // The space is the first padding character, hence the loop from 1. "Claim all" has 9
    // characters, so `pad` is (18 + 4) / 5 = 4: a space and three dots, 13 characters in all.
    // Adding 4 before the division rounds the 40 % up.
    out += " ";
    for (size_t i = 1; i < pad; ++i)
        out += "·";
    return out;
}

// Computes the answer from the text itself, with no table behind it, so it also changes strings
// that have no translation. Labels that must keep their exact text have to turn translation off.
std::string PseudoCatalogue::message(std::string_view text) const {
    return pseudo(text);
}

// Each flag is read together with the argument after it, so a flag at the very end has no value
// and is ignored. If a flag is repeated, the last usable value wins.
Choice parse_arguments(const std::vector<std::string> &args) {
    Choice c;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--gallery-page") {
            char *end = nullptr;
            const long n = std::strtol(args[i + 1].c_str(), &end, 10);
            // The whole argument must be a number: "2x" leaves the page as it was. An empty
            // argument also ends at its terminator, so it needs a check of its own. Clamping
            // happens in `long`, before the narrowing to `int`, so 0 gives 1 and a huge number
            // gives `PAGES`.
            if (end && *end == '\0' && !args[i + 1].empty())
                c.page = int(std::clamp(n, 1L, long(PAGES)));
        } else if (args[i] == "--gallery-locale") {
            c.pseudo = args[i + 1] == "pseudo";
        }
    }
    return c;
}

Control *build_page(MainScreen &host, int page) {
    // Clamped again because callers can pass a number that did not come from `parse_arguments`.
    // Page 4 has no case and takes the default, as would a new page if `PAGES` were raised without
    // adding one.
    switch (std::clamp(page, 1, PAGES)) {
    case 1:
        return texts_and_buttons(host);
    case 2:
        return window_and_cards(host);
    case 3:
        return chips_tiles_bars(host);
    case 5:
        return ally_kit_scene::build(host);
    default:
        return page_kits(host);
    }
}

// The arguments are read when the scene is created, not when it is registered. The factory keeps a
// bare pointer to the tree, so the tree must outlive the registration.
void register_scene(Tree &tree) {
    Tree *t = &tree;
    tree.register_scene(std::string(SCENE), [t] {
        return std::make_unique<GalleryScene>(*t, parse_arguments(t->platform().user_arguments()));
    });
}

} // namespace toolkit_gallery

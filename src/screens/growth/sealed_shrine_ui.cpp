/*
 * Draws the shrine hall, the window of one statue and the veil that compares two of its levels. A
 * niche in the hall opens the statue's window; praying there changes the game and then opens the
 * same window again, which is how new numbers reach the screen. No state is kept here between
 * calls: levels, prices and odds are read from the game on each build. Button handlers hold the
 * host and their own copy of the statue's id, and the back actions lead from window or rules to
 * the hall.
 */
#include "screens/growth/sealed_shrine_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/text_layout.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "growth/sealed_shrine.h"
#include "relics/sealed_shrine_prayer.h"
#include "ui/button_states.h"
#include "ui/drawn_arrow.h"
#include "ui/dungeon_kit.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <cmath>
#include <cstdio>

namespace sealed_shrine_ui {

namespace ss = sealed_shrine;
namespace dk = dungeon_kit;
namespace wk = window_kit;

namespace {

constexpr float HALL_DIM = 0.75f;
constexpr float HELP_SIDE = 56, COMPARE_SIDE = 48, WALLET_ICON = 24;
constexpr Vec2 PRAY_SIZE{280, 96};
constexpr Vec2 ARROW_SIZE{34, 24};
constexpr float COLUMN_MARGIN = 40;

// The comparison's veil: black over everything above the window; it takes every touch and goes on
// the release of any press on it.
class ShrineVeil : public ColorRect {
public:
    // Named BONUS so that compare can find a veil that is already up. As it covers the full area
    // and stops the mouse, the window below gets no touches while it shows.
    ShrineVeil() : ColorRect(BONUS, Color(0, 0, 0, VEIL_ALPHA)) {
        set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        set_mouse_filter(MouseFilter::Stop);
        set_z_index(VEIL_Z);
    }

protected:
    bool input_event(const InputEvent &e) override {
        // Reacts to the release, not the press, so the release that ends the gesture is still
        // taken by the veil and does not land on the window under it. Returning true below
        // swallows other events as well.
        if (e.kind == InputKind::Pointer && !e.hover && e.phase == PointerPhase::Up)
            queue_free();
        return true;
    }
};

// A centred label that lets the mouse through, so words laid over a button do not block it. A
// caller that wants a tooltip on the text has to set the filter back, as the balance in effigy
// does.
std::unique_ptr<Label> shrine_text(ScreenHost &host, const std::string &text, Color color,
                                   const std::string &name, int size = ui_kit::FONT_BODY) {
    auto label = ui_kit::plain_label(host, text, size, color);
    label->set_name(name);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_mouse_filter(MouseFilter::Ignore);
    return label;
}

// The lines of a level as a column named `name`, "-" when the level grants nothing.
std::unique_ptr<VBoxContainer> shrine_lines(ScreenHost &host, const std::vector<BonusLine> &lines,
                                            const std::string &name, int size, bool outlined) {
    auto column = std::make_unique<VBoxContainer>(name);
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", 4);
    // Makes either an outlined label, for reading on the dark veil, or a plain one. Name and
    // alignment are set again here because the outlined kind does not come from shrine_text.
    // Translation is off since the text arrives already composed.
    auto line = [&](const std::string &text, Color color, const std::string &node) {
        auto label =
            outlined ? ui_kit::label(host, text, size, color) : shrine_text(host, text, color, node, size);
        label->set_name(node);
        label->set_auto_translate(AutoTranslate::Off);
        label->set_horizontal_alignment(TextAlign::Center);
        column->add_child(std::move(label));
    };
    if (lines.empty())
        line("-", ui_kit::BONE, "EffigyBonusNone");
    // The colour follows the flag from bonus_lines: lines that differ from the level compared
    // against stand out, the rest stay bone.
    for (const BonusLine &l : lines)
        line(l.text, l.grows ? GROWS : ui_kit::BONE, "EffigyBonus_" + l.option);
    return column;
}

std::unique_ptr<HBoxContainer> shrine_reset(ScreenHost &host, const std::string &name) {
    auto row = std::make_unique<HBoxContainer>(name);
    row->set_mouse_filter(MouseFilter::Ignore);
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 8);
    row->add_child(wk::_art(wk::Icon(CLOCK_ICON), 32));
    const GameState *game = host.session().game();
    // Without a game there is no clock to read, so a full day is shown.
    row->add_child(shrine_text(host, reset_text(game ? ss::seconds_to_reset(*game) : ss::DAY_SECONDS),
                               ui_kit::BONE, name + "Text"));
    return row;
}

// Builds the button for one statue: a plate with name and level on top, the picture filling what
// is left. The children ignore the mouse, so a press anywhere on the niche belongs to the button.
std::unique_ptr<Button> shrine_niche(ScreenHost &host, const ss::Statue &s, int64_t level) {
    auto button = std::make_unique<Button>("Effigy_" + s.id);
    button_states::one_look(
        *button, ui_kit::flat(Color(0.05f, 0.04f, 0.06f, 0.55f), Color::bytes(0x6a, 0x58, 0x80), 2, 18));
    button->tooltip = s.name;
    button->accessible_name = s.name;
    auto *column = button->make_child<VBoxContainer>("EffigyNiche_" + s.id);
    column->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 8);
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", 4);
    auto *plate = column->make_child<PanelContainer>("EffigyPlate_" + s.id);
    plate->set_mouse_filter(MouseFilter::Ignore);
    plate->add_theme_stylebox_override("panel",
                                       ui_kit::flat(Color(0.08f, 0.06f, 0.05f, 0.9f), ui_kit::GOLD, 1, 8));
    auto *words = plate->make_child<VBoxContainer>("EffigyPlateWords");
    words->set_mouse_filter(MouseFilter::Ignore);
    words->add_theme_constant_override("separation", 0);
    auto title = shrine_text(host, s.name, ui_kit::BONE, "EffigyName", ui_kit::FONT_SMALL);
    title->set_auto_translate(AutoTranslate::Off);
    words->add_child(std::move(title));
    words->add_child(
        shrine_text(host, level_text(level), LEVEL_GOLD, "EffigyPlateLevel", ui_kit::FONT_HEADER));
    // Both directions expand, so the picture takes the space the plate leaves; EFFIGY_MIN_H is the
    // size it is made with.
    auto art = wk::_art(wk::Icon(picture(s.id)), EFFIGY_MIN_H);
    art->set_v_size_flags(SizeFlags{Place::Fill, true});
    art->set_h_size_flags(SizeFlags{Place::Fill, true});
    column->add_child(std::move(art));
    ScreenHost *h = &host;
    // The button outlives this call and `s` is a reference from the caller, so the handler gets a
    // copy of the id.
    const std::string id = s.id;
    button->pressed.connect([h, id] { effigy(*h, id); });
    return button;
}

// Runs one prayer and reports it. A refusal gives the error cue and the game's message, a release
// gives the upgrade cue and message. A prayer that was accepted without a release makes no sound
// or toast; the rebuilt window shows what has changed.
void shrine_pray(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = ss::pray(*game, id);
    const bool ok = json::flag(result, "ok");
    const std::string message = json::text(result, "message");
    if (!ok) {
        host.feedback().play_ui_cue("error");
        host.feedback()._toast_message(message);
    } else if (json::flag(result, "released")) {
        host.feedback().play_ui_cue("upgrade");
        host.feedback()._toast_message(message);
    }
    // Runs on a refusal too. The HUD and the window are both refreshed after the game has changed,
    // so neither keeps an old balance.
    host.session()._update_hud();
    effigy(host, id);
}

// Fills the foot of the window with one of three things, tested in this order: the note that the
// statue is fully released, the lock with its requirement, or the prayer button. The game is
// dereferenced without a test, so the caller must have checked it, as effigy does.
void shrine_action(ScreenHost &host, VBoxContainer &box, const std::string &id, bool released) {
    const GameState &game = *host.session().game();
    const ContentDB *db = host.session().db();
    if (released) {
        box.add_child(shrine_text(host, "Fully released", LEVEL_GOLD, "EffigyReleased", ui_kit::FONT_HEADER));
        return;
    }
    if (!ss::is_open(game, id)) {
        auto *row = dk::centered_row(box, "EffigyLocked", 10);
        row->set_mouse_filter(MouseFilter::Ignore);
        row->add_child(wk::_art(wk::Icon(LOCK_ICON), 32));
        auto text = shrine_text(host, ss::requirement_text(game, id), ui_kit::MUTED, "EffigyLockedText");
        text->set_auto_translate(AutoTranslate::Off);
        row->add_child(std::move(text));
        return;
    }
    const double price = ss::cost(game, id);
    // A balance equal to the price is enough: 500 against 500 is not short. The flag goes to the
    // button, which is built in both cases.
    const bool short_wallet = ss::balance(game, id) < price;
    ScreenHost *h = &host;
    auto pray = wk::price_button(
        host, "PRAY", wk::Icon(ss::currency_icon(db, id)), amount_text(price),
        [h, id] { shrine_pray(*h, id); }, true, "EffigyPray", short_wallet, PRAY_SIZE.x, PRAY_SIZE.y);
    pray->tooltip = ss::currency_name(db, id);
    pray->set_h_size_flags(SizeFlags{Place::Center, false});
    box.add_child(std::move(pray));
}

} // namespace

// Returns a pointer into the fixed table, so it stays valid for the caller, or null for an id the
// hall has no place for.
const Niche *niche(std::string_view id) {
    for (const Niche &n : NICHES)
        if (n.id == id)
            return &n;
    return nullptr;
}

std::string picture(std::string_view id) {
    // Only the hall's own ids name a file, so a content id never reaches a path.
    const Niche *n = niche(id);
    // The path is put together from the table's own id and not from the argument; an unknown id
    // gives an empty string.
    return n ? std::string(ART_DIR) + std::string(n->id) + ".png" : std::string();
}

// Rounds down, so a balance does not look larger than it is: 1234.9 reads "1234", and 100000 takes
// the short form. Negative amounts read "0". Both limits apply before the cast, which keeps the
// value within the integer's range.
std::string amount_text(double amount) {
    if (amount >= 100'000.0)
        return BigNumber::short_text(amount);
    return std::to_string(int64_t(std::floor(std::max(0.0, amount))));
}

// Expects a value already in percent, not a fraction: 12.5 becomes "12.50%". snprintf keeps to the
// buffer and would cut a longer text.
std::string percent_text(double percent) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f%%", percent);
    return buf;
}

std::string reset_text(int64_t seconds_to_reset) {
    return fill("Reset: %dh left", {ss::reset_hours(seconds_to_reset)});
}

std::string level_text(int64_t level) {
    return fill("Lv.%d", {level});
}

// Writes the options of `level` as text and marks those that differ from `against`. Passing the
// same level twice gives plain lines with no marks, as the "now" columns do. An option found only
// at `against` gets no line.
std::vector<BonusLine> bonus_lines(const ContentDB *db, std::string_view id, int64_t level, int64_t against) {
    const Dict now = ss::options_at(db, id, level);
    const Dict other = ss::options_at(db, id, against);
    std::vector<BonusLine> out;
    for (const auto &kv : now) {
        const std::string option(kv.key());
        int64_t number = 0;
        // Turns the key into the number option_label wants, digit by digit: "12" gives 1, then 1 ×
        // 10 + 2 = 12. This relies on keys made of decimal digits alone.
        for (char c : option)
            number = number * 10 + (c - '0');
        auto line_of = [&](double v) {
            return ss::option_label(db, number) + " +" + std::to_string(int64_t(std::llround(v))) + "%";
        };
        const std::string text = line_of(json::num(now, option));
        // Compares the finished texts, not the raw values. 4.6 and 5.2 both read "+5%", so such a
        // line is not marked, as the player would see no difference. An option missing at the
        // other level counts as changed.
        const bool same = other.contains(option) && line_of(json::num(other, option)) == text;
        out.push_back({option, text, !same});
    }
    return out;
}

// Opens the hall. Without a game, or if the lobby page gives no box to fill, it stops before
// adding anything.
void show(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const ContentDB *db = host.session().db();
    dk::Lobby lobby = dk::lobby_page(host, TITLE, NAME, BACKDROP, HALL_DIM);
    if (!lobby.box)
        return;
    VBoxContainer &box = *lobby.box;
    ScreenHost *h = &host;

    auto *top = box.make_child<HBoxContainer>("SealedShrineTop");
    top->set_mouse_filter(MouseFilter::Pass);
    top->add_theme_constant_override("separation", 12);
    auto about = wk::_row_label(host, ABOUT);
    about->set_name("SealedShrineAbout");
    about->set_h_size_flags(SizeFlags{Place::Fill, true});
    top->add_child(std::move(about));
    auto help = widgets::small_button(
        host.kit(), "?", [h] { rules(*h); }, false, HELP_SIDE, HELP_SIDE);
    help->set_name("SealedShrineRules");
    help->tooltip = "Details";
    top->add_child(std::move(help));

    auto *hall = box.make_child<Control>("SealedShrineHall");
    hall->set_custom_minimum_size({0, HALL_MIN_H});
    hall->set_v_size_flags(SizeFlags{Place::Fill, true});
    hall->set_mouse_filter(MouseFilter::Pass);
    for (const std::string &id : ss::ids(db)) {
        const Niche *n = niche(id);
        // The table supplies the position, so a statue in the content without an entry there
        // cannot be placed and is left out of the hall.
        if (!n)
            continue;
        auto button = shrine_niche(host, ss::def(db, id), ss::level(game->state(), id));
        // The anchors come from the table and the offsets are zero, so the niche's place and size
        // follow the hall when that is resized.
        button->set_anchors(Sides(n->left, n->top, n->right, n->bottom));
        button->set_offsets(Sides(0));
        hall->add_child(std::move(button));
    }
    // The page may come without a bar; the countdown is then left out and the hall works without
    // it.
    if (lobby.bar)
        lobby.bar->add_child(shrine_reset(host, "SealedShrineReset"));
}

void rules(ScreenHost &host) {
    ScreenHost *h = &host;
    help_sheet::open(host, HELP_PAGE, {}, [h] { show(*h); });
}

// Builds the window from top to bottom: balance, picture, current level, next level with its odds,
// progress, action and countdown. The part about the next level is left out once the statue is
// fully released.
void effigy(ScreenHost &host, std::string_view id_view) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const ContentDB *db = host.session().db();
    // Copied before the window is rebuilt: the view may point into a string held by the handler of
    // a button in the current window, as it does after a prayer. The handlers below capture this
    // copy as well.
    const std::string id(id_view);
    const ss::Statue &s = ss::def(db, id);
    // An id the content does not know comes back as a statue with an empty id, and no window is
    // opened for it.
    if (s.id.empty())
        return;
    const ss::Entry entry = ss::statue(game->state(), id, ss::today(*game));
    const int64_t top = ss::max_level(db, id);
    // Uses "at least", so a saved level above the current maximum also counts as released and no
    // level beyond the table is asked for.
    const bool released = entry.level >= top;
    VBoxContainer *box = wk::window(host, upper_case(s.name), EFFIGY);
    if (!box)
        return;
    box->add_theme_constant_override("separation", 12);
    ScreenHost *h = &host;
    host.modals().set_modal_back([h] { show(*h); });

    auto *wallet = box->make_child<HBoxContainer>("EffigyWallet");
    wallet->set_mouse_filter(MouseFilter::Pass);
    wallet->set_alignment(BoxAlign::End);
    wallet->add_theme_constant_override("separation", 6);
    const std::string icon = ss::currency_icon(db, id);
    const std::string name = ss::currency_name(db, id);
    if (!icon.empty())
        wallet->add_child(wk::_art(wk::Icon(icon), WALLET_ICON));
    // With no icon to show the currency, its name is written after the number, as in "120 name".
    auto balance = shrine_text(host, amount_text(ss::balance(*game, id)) + (icon.empty() ? " " + name : ""),
                               ui_kit::BONE, "EffigyBalance");
    // shrine_text lets the mouse through; the balance has to receive it for its tooltip to appear.
    balance->set_mouse_filter(MouseFilter::Stop);
    balance->tooltip = name;
    wallet->add_child(std::move(balance));

    dk::scene_panel(*box, wk::Icon(BACKDROP), wk::Icon(picture(id)), STAGE_H - 30, STAGE_H, "EffigyStage");

    box->add_child(
        shrine_text(host, level_text(entry.level), LEVEL_GOLD, "EffigyLevel", ui_kit::FONT_HEADER));
    box->add_child(shrine_lines(host, bonus_lines(db, id, entry.level, entry.level), "EffigyNow",
                                ui_kit::FONT_BODY, false));
    // Inside this block the level is below the maximum, so `entry.level + 1` is at most the last
    // level.
    if (!released) {
        auto arrow = std::make_unique<drawn_arrow::Arrow>("EffigyArrow", "down", LEVEL_GOLD);
        arrow->set_custom_minimum_size(ARROW_SIZE);
        arrow->set_h_size_flags(SizeFlags{Place::Center, false});
        box->add_child(std::move(arrow));
        auto *next = box->make_child<VBoxContainer>("EffigyNext");
        next->set_mouse_filter(MouseFilter::Ignore);
        next->add_child(shrine_text(host, level_text(entry.level + 1), LEVEL_GOLD, "EffigyNextLevel",
                                    ui_kit::FONT_HEADER));
        // The next level is compared with the current one, so the lines that praying would improve
        // are coloured.
        next->add_child(shrine_lines(host, bonus_lines(db, id, entry.level + 1, entry.level),
                                     "EffigyNextLines", ui_kit::FONT_BODY, false));
        auto *odds = dk::centered_row(*box, "EffigyOdds", 8);
        odds->set_mouse_filter(MouseFilter::Ignore);
        odds->add_child(shrine_text(host,
                                    fill("Release Probability %s", {percent_text(ss::chance(*game, id))}),
                                    ui_kit::BONE, "EffigyChance"));
        odds->add_child(shrine_text(host, fill("(+%s)", {percent_text(ss::chance_bonus(*game, id))}), GROWS,
                                    "EffigyChanceBonus"));
    }

    auto *progress = box->make_child<HBoxContainer>("EffigyProgressRow");
    progress->set_mouse_filter(MouseFilter::Pass);
    progress->add_theme_constant_override("separation", 10);
    // Keeps the bar's full value at 1 or more, even if the row gives 0. A released statue shows
    // the limit against itself, a full bar reading "MAX"; otherwise progress 3 of 10 reads "3 /
    // 10".
    const int64_t limit = std::max<int64_t>(1, ss::row(db, id, entry.level).max);
    auto bar = wk::value_bar(host, double(released ? limit : entry.progress), double(limit), wk::BAR_FILL,
                             released ? std::string("MAX") : fill("%d / %d", {entry.progress, limit}));
    bar->set_name("EffigyProgress");
    bar->set_h_size_flags(SizeFlags{Place::Fill, true});
    bar->set_v_size_flags(SizeFlags{Place::Center, false});
    progress->add_child(std::move(bar));
    // The button has no caption, so its accessible name carries the meaning, and the glyph is
    // added as a child centred on it.
    auto look = widgets::small_button(
        host.kit(), "", [h, id] { compare(*h, id); }, false, COMPARE_SIDE, COMPARE_SIDE);
    look->set_name("EffigyCompare");
    look->tooltip = "Compare";
    look->accessible_name = "Compare";
    auto *glyph = look->add(wk::_art(wk::Icon(INSPECT_ICON), COMPARE_SIDE - 16));
    glyph->set_anchors_and_offsets_preset(LayoutPreset::Center);
    progress->add_child(std::move(look));
    // Closing the help comes back to this statue by its id, and not to the hall as the hall's own
    // rules do.
    help_sheet::button(host, *box, HELP_PAGE, [h, id] { effigy(*h, id); });

    shrine_action(host, *box, id, released);
    box->add_child(shrine_reset(host, "EffigyReset"));
}

// Lays the veil over the open window without replacing it, so dismissing the veil uncovers the
// window as it was.
void compare(ScreenHost &host, std::string_view id_view) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const ContentDB *db = host.session().db();
    const std::string id(id_view);
    // A comparison still on screen is queued for removal, so a second press does not pile veils
    // up.
    if (Node *old = host.find(BONUS))
        old->queue_free();
    const ss::Statue &s = ss::def(db, id);
    const int64_t level = ss::level(game->state(), id);
    const bool released = level >= ss::max_level(db, id);

    auto veil = std::make_unique<ShrineVeil>();
    auto *column = veil->make_child<VBoxContainer>("EffigyBonusColumn");
    column->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The right offset is negative because it counts from the right edge: the column ends up inset
    // by 40 on both sides.
    column->set_offsets(Sides(COLUMN_MARGIN, 0, -COLUMN_MARGIN, 0));
    column->set_alignment(BoxAlign::Center);
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", 12);
    auto outlined = [&](const std::string &text, int size, Color color, const std::string &name) {
        auto label = ui_kit::label(host, text, size, color);
        label->set_name(name);
        label->set_auto_translate(AutoTranslate::Off);
        label->set_horizontal_alignment(TextAlign::Center);
        column->add_child(std::move(label));
    };
    // The helper turns automatic translation off for its labels, so the name is translated by hand
    // before it goes in; the level text is already finished.
    outlined(ui_kit::tr_text(*column, s.name), 34, ui_kit::BONE, "EffigyBonusName");
    outlined(level_text(level), 40, LEVEL_GOLD, "EffigyBonusNowLevel");
    column->add_child(shrine_lines(host, bonus_lines(db, id, level, level), "EffigyBonusNow", 24, true));
    if (!released) {
        auto arrow = std::make_unique<drawn_arrow::Arrow>("EffigyBonusArrow", "down", LEVEL_GOLD);
        arrow->set_custom_minimum_size(ARROW_SIZE);
        arrow->set_h_size_flags(SizeFlags{Place::Center, false});
        column->add_child(std::move(arrow));
        outlined(level_text(level + 1), 40, LEVEL_GOLD, "EffigyBonusNextLevel");
        column->add_child(
            shrine_lines(host, bonus_lines(db, id, level + 1, level), "EffigyBonusNext", 24, true));
    }
    // Added to the host and not to the window, which lets the veil cover the whole screen. It is
    // attached last, once its column is complete.
    host.add_child(std::move(veil));
}

// Opens the first statue in the content's order; with no statues it does nothing, which also keeps
// front() from being called on an empty list.
void show_effigy_sample(ScreenHost &host) {
    const std::vector<std::string> all = ss::ids(host.session().db());
    if (all.empty())
        return;
    effigy(host, all.front());
}

} // namespace sealed_shrine_ui

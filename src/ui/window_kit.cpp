/*
 * Formats the amounts that windows display, and opens and shapes the host's one modal window.
 * After `window` opens it, the shaping functions work on whatever `host.modals()` reports at that
 * moment and keep no state here: what they leave behind is named nodes and meta marks on the
 * modal, which later calls look up again. Without an open window they answer null, zero or do
 * nothing, except `page_sheet`, which hands out a loose row. Margins go through `frame_margins`
 * and heights are worked out from the margins already set, so margins come first. Help runs from
 * the `help_note` button to `help_cards`, whose `tap_away_layer` frees itself on a tap.
 */
#include "ui/window_kit.h"

#include "base/big_number.h"
#include "engine/input.h"
#include "engine/resources.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace window_kit {

namespace {

// The modal panel's fill without its see-through.
constexpr Color FULL_SHEET_FILL = Color::bytes(0x1e, 0x16, 0x11);
// The mark on the modal's overlay that `page_sheet` writes and `whole_sheet` reads.
constexpr std::string_view WHOLE_SHEET = "whole_sheet";

// `m` (not negative) with `decimals` decimals, rounded, the integer part grouped and trailing zeros
// and a trailing point dropped.
std::string decimals_text(double m, int decimals) {
    // Rounding happens in the print, before the split, so a carry reaches the integer part:
    // 999.999 with 2 decimals prints "1000.00", splits into "1000" and "00", and comes out as
    // "1,000". In the same way 1234.5 prints "1234.50" and comes out as "1,234.5".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, m);
    std::string_view text(buf);
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    // With no decimals asked for there is no point in the text: `whole` is then all of it and
    // `frac` stays empty.
    std::string_view frac = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    while (!frac.empty() && frac.back() == '0')
        frac.remove_suffix(1);
    uint64_t n = 0;
    for (char c : whole)
        n = n * 10 + uint64_t(c - '0');
    std::string out = _grouped(int64_t(n));
    if (!frac.empty()) {
        out += '.';
        out += frac;
    }
    return out;
}

// The sign is put on after rounding, so a small negative that rounded away reads "0" and not "-0":
// -0.001 with two decimals arrives here as "0".
std::string signed_text(bool negative, std::string text) {
    if (negative && text != "0")
        text.insert(text.begin(), '-');
    return text;
}

} // namespace

std::string _grouped(int64_t n) {
    // The magnitude in unsigned arithmetic, so the most negative value has one too.
    uint64_t m = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    return (n < 0 ? "-" : "") + group_thousands(std::to_string(m));
}

std::string fmt_num(double v) {
    // This test must come before the casts below: converting a NaN, an infinity or a value beyond
    // the range of `int64_t` to an integer is undefined.
    if (!std::isfinite(v) || std::fabs(v) >= 1e6)
        return BigNumber::short_text(v);
    if (v == std::floor(v))
        return _grouped(int64_t(v));
    return signed_text(v < 0, decimals_text(std::fabs(v), 2));
}

// The step is picked by the unrounded magnitude, so 99.999 takes the two-decimal step and still
// reads "100%". Other values: 250.9 gives "250%", 12.5 gives "12.5%", and 0.00004 prints as
// "0.0000", is trimmed to "0" and becomes "<0.0001%".
std::string fmt_pct(double v, bool sign) {
    std::string body;
    double m = std::fabs(v);
    if (!std::isfinite(v) || m >= 10000) {
        body = BigNumber::short_text(v);
    } else if (m >= 100) {
        // The cast cuts the fraction off instead of rounding it.
        body = signed_text(v < 0, _grouped(int64_t(m)));
    } else if (m >= 1) {
        body = signed_text(v < 0, decimals_text(m, 2));
    } else if (v == 0) {
        body = "0";
    } else {
        body = decimals_text(m, 4);
        // Only a positive value gets the "less than" text; a negative one this small stays "0",
        // which `signed_text` leaves without a sign.
        if (body == "0" && v > 0)
            body = "<0.0001";
        body = signed_text(v < 0, body);
    }
    if (sign && v > 0)
        body.insert(body.begin(), '+');
    return body + "%";
}

} // namespace window_kit

// Windows: opening, page shapes, header tools, help cards and confirmations.

namespace window_kit {

namespace {

// The page bar's action row: the bar shows only while the row holds a button, and a system
// screen's buttons are at least `SYSTEM_ACTION_MIN`.
class PageActionsRow : public HBoxContainer {
public:
    PageActionsRow() : HBoxContainer("PageActions") {
        set_alignment(BoxAlign::Center);
        add_theme_constant_override("separation", ui_kit::GAP);
        set_mouse_filter(MouseFilter::Ignore);
    }
    // False until `_page_actions` sets it, so the first `follow`, run when the row gets its
    // parent, sizes nothing.
    bool system = false;

    // Safe to repeat: sizes are only ever raised to the minimum, so a button that asks for more
    // keeps its size. A button of 120 by 96 becomes 180 by 96 on a system screen.
    void follow() {
        if (auto *bar = parent_control())
            bar->set_visible(child_count() > 0);
        if (!system)
            return;
        for (Control *c : control_children()) {
            Vec2 m = c->custom_minimum_size();
            c->set_custom_minimum_size(
                {std::max(m.x, SYSTEM_ACTION_MIN.x), std::max(m.y, SYSTEM_ACTION_MIN.y)});
        }
    }

protected:
    // Callers just add or remove buttons on the row; these notices keep the bar's visibility and
    // the button sizes in step without a call from them.
    void notification(Notice notice) override {
        HBoxContainer::notification(notice);
        if (notice == Notice::ChildOrderChanged || notice == Notice::Parented)
            follow();
    }
};

// A full-cover layer that closes on the release and not on the press, so it is still there to take
// the release that belongs to the same tap.
class TapAwayLayer : public Control {
public:
    explicit TapAwayLayer(std::string_view name) : Control(std::string(name)) {}

protected:
    bool input_event(const InputEvent &e) override {
        // Hovering and events that are not from a pointer are left for others to handle.
        if (e.kind != InputKind::Pointer || e.hover)
            return false;
        // A second release before the layer is actually freed must not queue it again.
        if (e.phase == PointerPhase::Up && !queued_for_freeing())
            queue_free();
        return true;
    }
};

// Null when the header has no such node or the node is not a `Control`; `tidy_header` and
// `help_note` count on that.
Control *header_button(HBoxContainer &header, std::string_view name) {
    auto *c = dynamic_cast<Control *>(header.find_child(name));
    return c;
}

// Where `page_sheet` keeps the row it answers without a window.
constexpr std::string_view LOOSE_ROW_HOLDER = "PageSheetLooseRow";

} // namespace

// The blank keeps a longer word from matching: "RUNES II" is accepted through "RUNES", while
// "RUNESTONE" is not. The length test comes first so that the character after the entry exists
// when it is read.
bool is_system_screen_title(std::string_view title) {
    for (std::string_view entry : SYSTEM_SCREEN_TITLES)
        if (title == entry ||
            (title.size() > entry.size() && title.starts_with(entry) && title[entry.size()] == ' '))
            return true;
    return false;
}

bool is_system_screen_window(std::string_view name) {
    for (std::string_view entry : SYSTEM_SCREEN_WINDOWS)
        if (name == entry)
            return true;
    return false;
}

VBoxContainer *window(ScreenHost &host, const std::string &title, const std::string &name) {
    VBoxContainer *box = host.modals()._modal(title, true);
    if (!name.empty())
        box->set_name(name);
    box->set_meta("window_kit", true);
    // The decision rests on the name alone, not on the title. A modal that already is a system
    // screen is not made one a second time.
    if (is_system_screen_window(name) && !host.modals().system_screen())
        host.modals().make_system_screen();
    return box;
}

// May be called again at any time: the bar and the row are found by name and reused, so buttons
// already in the row stay.
HBoxContainer *_page_actions(ScreenHost &host) {
    VBoxContainer *column = host.modals().modal_column();
    if (!column)
        return nullptr;
    auto *bar = dynamic_cast<PanelContainer *>(column->find_child("PageBar"));
    if (!bar) {
        bar = column->make_child<PanelContainer>("PageBar");
        bar->set_mouse_filter(MouseFilter::Ignore);
        bar->add_theme_stylebox_override("panel",
                                         _cell_style(Color::bytes(0x16, 0x11, 0x0d, 0xf0), ROW_EDGE, 0));
        bar->add(std::make_unique<PageActionsRow>());
    }
    auto *row = dynamic_cast<PageActionsRow *>(bar->find_child("PageActions"));
    if (!row)
        return nullptr;
    // Taken afresh on each call, as the window may have become a system screen since the row was
    // made. `follow` runs after it so that buttons already there are sized by the new value.
    row->system = host.modals().system_screen();
    row->follow();
    return row;
}

HBoxContainer *page_sheet(ScreenHost &host, double top_frac, bool edge) {
    if (!host.modals().modal_panel()) {
        // Nothing to shape: a row the caller may fill, shown nowhere.
        if (Node *old = host.find_child(LOOSE_ROW_HOLDER); old && host.tree())
            host.tree()->free_later(host.remove_child(old));
        auto *holder = host.make_child<Control>(std::string(LOOSE_ROW_HOLDER));
        holder->set_visible(false);
        holder->set_mouse_filter(MouseFilter::Ignore);
        return holder->add(std::make_unique<PageActionsRow>());
    }
    // A system screen keeps its own shape and only gets the action row.
    if (!host.modals().system_screen()) {
        const Vec2 view = host.tree() ? host.tree()->platform().view_size() : host.size();
        // `std::clamp` would let a NaN through, so it is replaced before the clamp.
        if (!std::isfinite(top_frac))
            top_frac = 0;
        // Whole units only: a view 1280 high with 0.21 gives 268.8, so the sheet starts at 268.
        // With `edge` and no safe margins the height set below is then 1280 - 268 = 1012.
        const float wanted_top = std::floor(view.y * float(std::clamp(top_frac, 0.0, 0.9)));
        const Sides m =
            frame_margins(host, Sides(SHEET_SIDE, wanted_top, SHEET_SIDE, edge ? 0.0f : float(SHEET_SIDE)));
        // Width and height come from the margins `frame_margins` answered, not from those wanted,
        // since a safe margin may have widened them; otherwise the sheet would be too large for
        // its frame.
        PanelContainer *panel = host.modals().modal_panel();
        panel->set_custom_minimum_size({view.x - m.horizontal(), 0});
        host.modals()._fix_modal_height(view.y - m.vertical());
        // A sheet the screen's whole height is the page for now: the page under it stays hidden.
        host.modals().overlay()->set_meta(WHOLE_SHEET, wanted_top <= 0);
        // Judged by the wanted top, as the mark above is, so a safe margin at the top does not
        // stop a sheet from counting as whole. It gets the opaque fill, as the page is not kept
        // visible behind it.
        if (wanted_top <= 0)
            panel->add_theme_stylebox_override(
                "panel", ui_kit::flat(FULL_SHEET_FILL, Color::bytes(0xc9, 0x94, 0x47), 2, 8));
        host.modals().overlay()->set_meta("page_sheet", true);
    }
    return _page_actions(host);
}

bool whole_sheet(ScreenHost &host) {
    const Control *open = host.modals().overlay();
    return open && json::flag(open->meta(), WHOLE_SHEET);
}

Button *page_close(ScreenHost &host) {
    return host.modals().modal_close();
}

// Only ever moves the top down: a window that already starts lower keeps its margin. The height is
// not worked out again here, so pin the top before calling `lock_size`.
void pin_top(ScreenHost &host, float top) {
    MarginContainer *frame = host.modals().modal_frame();
    if (!frame || host.modals().system_screen() || !std::isfinite(top))
        return;
    Sides m = frame->margins();
    m.top = std::max(m.top, top);
    frame_margins(host, m);
}

// Works side by side: a wanted left of 8 against a safe 0 stays 8, while a wanted top of 0 against
// a safe 44 becomes 44. Callers that size the window should use the answer and not what they asked
// for. Without a window the answer is empty margins.
Sides frame_margins(ScreenHost &host, Sides wanted) {
    MarginContainer *frame = host.modals().modal_frame();
    if (!frame)
        return {};
    const Sides safe = host.modals().safe_margins();
    const Sides m(std::max(wanted.left, safe.left), std::max(wanted.top, safe.top),
                  std::max(wanted.right, safe.right), std::max(wanted.bottom, safe.bottom));
    frame->set_margins(m);
    return m;
}

void system_backdrop(ScreenHost &host, std::string_view path) {
    PanelContainer *panel = host.modals().modal_panel();
    // The first picture wins: a later call with another path changes nothing while the window has
    // a backdrop.
    if (!panel || panel->find_child("SystemBackdrop"))
        return;
    // Looked up before the node is made, so a missing picture leaves no empty backdrop behind to
    // block a later call.
    TextureRef picture = widgets::hud_picture(host.kit(), path);
    if (!picture)
        return;
    auto *backdrop = panel->make_child<TextureRect>("SystemBackdrop");
    backdrop->set_texture(std::move(picture));
    backdrop->set_ignore_texture_size(true);
    backdrop->set_stretch_mode(StretchMode::KeepAspectCovered);
    backdrop->set_mouse_filter(MouseFilter::Ignore);
    backdrop->set_modulate(Color(0.55f, 0.55f, 0.55f, 1));
    // New children go to the end; the backdrop has to be first to lie under the content.
    panel->move_child(backdrop, 0);
}

// Measured against the frame margins as they are now. With a view of 1280 and vertical margins of
// 268 the limit is 1012: 600 stays 600, 1200 is cut to 1012, and zero, a negative, a NaN or an
// infinity gives 1012.
void lock_size(ScreenHost &host, float height) {
    MarginContainer *frame = host.modals().modal_frame();
    if (!frame)
        return;
    const Vec2 view = host.tree() ? host.tree()->platform().view_size() : host.size();
    const float full = view.y - frame->margins().vertical();
    host.modals()._fix_modal_height(height > 0 && std::isfinite(height) ? std::min(height, full) : full);
}

float room(ScreenHost &host) {
    ScrollContainer *scroll = host.modals().modal_scroll();
    if (!scroll)
        return 0;
    // Before the first layout the scroll area has no height yet, so its minimum stands in for it.
    return scroll->size().y > 0 ? scroll->size().y : scroll->combined_minimum_size().y;
}

HBoxContainer *fixed_footer(ScreenHost &host) {
    VBoxContainer *column = host.modals().modal_column();
    ScrollContainer *scroll = host.modals().modal_scroll();
    if (!column || !scroll)
        return nullptr;
    if (auto *row = dynamic_cast<HBoxContainer *>(column->find_child("WindowFixedFooter")))
        return row;
    auto made = std::make_unique<HBoxContainer>("WindowFixedFooter");
    made->set_alignment(BoxAlign::Center);
    made->add_theme_constant_override("separation", ui_kit::GAP);
    made->set_mouse_filter(MouseFilter::Ignore);
    // Placed by the scroll area's index and not at the end, so the footer sits above the page bar
    // whichever of the two was made first.
    return static_cast<HBoxContainer *>(column->insert_child(scroll->index() + 1, std::move(made)));
}

// Both buttons take the largest width or height either asks for: a "?" of 56 beside a close button
// of 80 makes both 80 square. Either may be missing.
void tidy_header(HBoxContainer &header) {
    Control *help = header_button(header, "WindowHelp");
    Control *close = header_button(header, "WindowClose");
    float side = 0;
    for (Control *c : {help, close})
        if (c)
            side = std::max({side, c->custom_minimum_size().x, c->custom_minimum_size().y});
    // The order of this list is the order in the header: each button is moved to the very end, so
    // the close button, moved last, ends up behind the help button.
    for (Control *c : {help, close})
        if (c) {
            c->set_custom_minimum_size({side, side});
            header.move_child(c, -1);
        }
}

HBoxContainer *header_wallet(ScreenHost &host, const Icon &icon, double amount, const std::string &title,
                             const std::string &node_name) {
    HBoxContainer *header = host.modals().modal_header();
    if (!header)
        return nullptr;
    auto row = std::make_unique<HBoxContainer>(node_name.empty() ? "HeaderWallet" : node_name);
    row->add_theme_constant_override("separation", 4);
    row->set_mouse_filter(MouseFilter::Pass);
    row->set_meta("tip_title", title.c_str());
    row->set_meta("tip_line", "Owned");
    tip(*row, icon, title, "Owned");
    // Set after `tip`, which writes the title alone into the tooltip.
    row->tooltip = title + "\n" + "Owned";
    auto *art = row->add(_art(icon, WALLET_ICON));
    art->set_name("WalletIcon");
    // The amount is written once; nothing here follows later changes, so the row shows what the
    // caller had at this moment.
    auto value = ui_kit::label(host, BigNumber::short_text(amount), ui_kit::FONT_BODY, ui_kit::BONE);
    value->set_name("WalletAmount");
    value->set_auto_translate(AutoTranslate::Off);
    row->add(std::move(value));
    // Before the glyph buttons at the header's end.
    int at = header->child_count();
    // Starts from the end of the header and takes the smaller index of the tools found, so the
    // wallet lands before both, or last when there are none.
    for (std::string_view tool : {"WindowHelp", "WindowClose"})
        if (Node *n = header->find_child(tool))
            at = std::min(at, n->index());
    return static_cast<HBoxContainer *>(header->insert_child(at, std::move(row)));
}

Button *help_note(ScreenHost &host, Control &parent, const std::string &text, std::vector<Icon> icons) {
    // The text and icons are captured by value, as they are needed long after the caller's
    // arguments are gone. The host is captured by reference and must outlive the button.
    auto button = widgets::small_button(
        host.kit(), "?", [&host, text, icons] { help_cards(host, text, icons); }, false, HELP_SIDE,
        HELP_SIDE);
    button->set_name("WindowHelp");
    button->tooltip = "Details";
    HBoxContainer *header = host.modals().modal_header();
    const bool body = &parent == host.modals().modal_box();
    Control *shown = header ? header_button(*header, "WindowHelp") : nullptr;
    if (body && header && !(shown && shown->is_visible())) {
        auto *added = header->add(std::move(button));
        tidy_header(*header);
        return added;
    }
    auto *row = parent.make_child<HBoxContainer>("WindowHelpRow");
    row->set_alignment(BoxAlign::End);
    row->set_mouse_filter(MouseFilter::Ignore);
    return row->add(std::move(button));
}

// Cuts "Costs 1.5 gold. Tap!" into "Costs 1.5 gold." and "Tap!": the first point is followed by a
// digit and so ends nothing. In "Wait..." only the last point cuts, so the dots stay together. The
// pieces are copies and do not depend on `text` afterwards. An empty or blank text gives no cards.
std::vector<std::string> _help_sentences(std::string_view text) {
    std::vector<std::string> out;
    auto trim = [](std::string_view s) {
        const char *blank = " \t\r\n";
        size_t a = s.find_first_not_of(blank);
        if (a == std::string_view::npos)
            return std::string();
        size_t b = s.find_last_not_of(blank);
        return std::string(s.substr(a, b - a + 1));
    };
    auto push = [&](std::string_view piece) {
        std::string t = trim(piece);
        if (!t.empty())
            out.push_back(std::move(t));
    };
    static constexpr std::string_view IDEOGRAPHIC_STOP = "\u3002";
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\n') {
            push(text.substr(start, i - start));
            start = ++i;
            continue;
        }
        // Zero means no stop at this position; a real end is at least 1.
        size_t end = 0;
        if (text[i] == '.' || text[i] == '!' || text[i] == '?')
            end = i + 1;
        else if (text.substr(i).starts_with(IDEOGRAPHIC_STOP))
            end = i + IDEOGRAPHIC_STOP.size();
        // A stop right before a line break is not cut here; the line break then ends the card with
        // its stop included. The blank after a stop is left at the start of the next piece, where
        // `trim` drops it.
        if (end && (end == text.size() || text[end] == ' ')) {
            push(text.substr(start, end - start));
            start = i = end;
            continue;
        }
        // A stop that did not cut is skipped whole, which matters for the ideographic one, as it
        // takes several bytes.
        i = end ? end : i + 1;
    }
    // The rest after the last cut, which may have no stop at all; when the text ended on a cut
    // this is empty and `push` drops it.
    push(text.substr(start));
    return out;
}

std::unique_ptr<Control> tap_away_layer(ScreenHost &host, std::string_view name, int z,
                                        std::string_view dim_name, float dim_alpha) {
    if (Node *open = host.find_child(name); open && host.tree())
        host.tree()->free_later(host.remove_child(open));
    auto layer = std::make_unique<TapAwayLayer>(name);
    layer->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    layer->set_z_index(z);
    auto *dim = layer->make_child<ColorRect>(std::string(dim_name), Color(0, 0, 0, dim_alpha));
    dim->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // Touches must reach the layer itself, since it is the layer that closes.
    dim->set_mouse_filter(MouseFilter::Ignore);
    return layer;
}

// The returned sheet frees itself on a tap, so the pointer must not be kept for later use.
Control *help_cards(ScreenHost &host, const std::string &text, const std::vector<Icon> &icons) {
    std::unique_ptr<Control> sheet =
        tap_away_layer(host, "HelpCards", HELP_CARDS_LAYER, "HelpCardsDim", 0.8f);
    auto *center = sheet->make_child<CenterContainer>("HelpCardsCenter");
    center->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // This container and those inside it ignore touches, so a tap on a card closes the sheet just
    // like a tap beside it.
    center->set_mouse_filter(MouseFilter::Ignore);
    auto *column = center->make_child<VBoxContainer>("HelpCardsColumn");
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", LIST_GAP);
    const Vec2 view = host.tree() ? host.tree()->platform().view_size() : host.size();
    // At most 620 wide, with 20 left free on each side of a narrower view: 600 gives 560.
    const float width = std::min(620.0f, view.x - 40);
    column->set_custom_minimum_size({width, 0});
    lead_art(*column, icons.empty() || icons[0].empty() ? Icon(GUIDE_BOOK_ICON) : icons[0]);
    // Translated before cutting, because the table knows the whole text and not its sentences.
    // Icons are therefore matched to the sentences of the translation, by position.
    std::vector<std::string> cards = _help_sentences(translated(host, text));
    for (size_t i = 0; i < cards.size(); ++i) {
        auto *card = column->make_child<PanelContainer>("HelpCard" + std::to_string(i + 1));
        card->set_mouse_filter(MouseFilter::Ignore);
        card->add_theme_stylebox_override("panel", _cell_style(ROW_BG, ROW_EDGE, 2));
        auto *line = card->make_child<HBoxContainer>("HelpCardLine");
        line->set_mouse_filter(MouseFilter::Ignore);
        line->add_theme_constant_override("separation", ROW_GAP);
        if (i < icons.size() && !icons[i].empty())
            line->add(_art(icons[i], 56))->set_name("HelpCardIcon");
        auto words = _row_label(host, cards[i]);
        words->set_name("HelpCardText");
        // Already translated as a whole before it was cut.
        words->set_auto_translate(AutoTranslate::Off);
        line->add(std::move(words));
    }
    auto *hint = column->add(ui_kit::label(host, "Tap anywhere to close", ui_kit::FONT_SMALL, ui_kit::MUTED));
    hint->set_name("HelpCardsHint");
    hint->set_horizontal_alignment(TextAlign::Center);
    host.feedback().play_ui_cue("ui_open");
    return host.add(std::move(sheet));
}

HBoxContainer *confirm(ScreenHost &host, VBoxContainer &box, const std::string &message,
                       const std::string &ok_text, std::function<void()> ok_call,
                       const std::string &cancel_text, std::function<void()> cancel_call,
                       const std::string &ok_name, const std::string &cancel_name, const std::string &art) {
    ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    if (!art.empty() && files && files->exists(art))
        lead_art(box, Icon(art));
    else if (ok_name == "LeaveEncounterConfirm")
        lead_art(box, Icon(BATTLE_GLYPH), 96, "LeadArt", GLOW_EMBER);
    auto words = _row_label(host, message);
    words->set_name("ConfirmMessage");
    words->set_horizontal_alignment(TextAlign::Center);
    box.add(std::move(words));
    ButtonSpec ok, cancel;
    ok.text = ok_text;
    ok.call = std::move(ok_call);
    ok.name = ok_name;
    ok.primary = true;
    cancel.text = cancel_text;
    cancel.call = std::move(cancel_call);
    cancel.name = cancel_name;
    return action_row(host, box, {ok, cancel});
}

Label *plaque_title(ScreenHost &host) {
    Label *title = host.modals().modal_title_text();
    // Only the title's direct parent can carry the plaque; if it is not a `PanelContainer`,
    // nothing is changed and the answer is null.
    auto *band = title ? dynamic_cast<PanelContainer *>(title->parent()) : nullptr;
    if (!band)
        return nullptr;
    ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    TextureRef plaque = files && files->exists(PLAQUE) ? files->texture(PLAQUE) : nullptr;
    if (plaque) {
        auto box = std::make_shared<StyleBoxTexture>();
        box->texture = plaque;
        box->texture_margins = Sides(24, 12, 24, 12);
        // Both branches override the same "panel" box, so the drawn frame stands in when the
        // picture is missing.
        band->add_theme_stylebox_override("panel", box);
    } else {
        auto box = ui_kit::flat(Color::bytes(0x3a, 0x2c, 0x1c), ROW_READY_EDGE, 2, 10);
        band->add_theme_stylebox_override("panel", box);
    }
    title->set_horizontal_alignment(TextAlign::Center);
    return title;
}

std::unique_ptr<Control> _body_spacer() {
    auto spacer = std::make_unique<Control>("BodySpacer");
    spacer->set_v_size_flags(EXPAND_FILL);
    spacer->set_mouse_filter(MouseFilter::Ignore);
    return spacer;
}

// Call it once the body is filled: children added later land below the lower spacer. With children
// A, B, C and `from` 1 the order becomes A, spacer, B, C, spacer, so A stays at the top and the
// two spacers share the spare height. A `from` out of range is pulled to the nearest end.
void center_body(VBoxContainer &box, int from) {
    from = std::clamp(from, 0, box.child_count());
    box.insert_child(from, _body_spacer());
    box.add(_body_spacer());
}

} // namespace window_kit

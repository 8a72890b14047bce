// The toast pill "NotificationRow", `_perform` and the interface cues.

#include "base/big_number.h"
#include "base/log.h"
#include "engine/containers.h"
#include "engine/font.h"
#include "engine/platform.h"
#include "engine/text_field.h"
#include "engine/text_layout.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
#include "shell/toast_pill.h"
#include "ui/encounter_presentation.h"
#include "ui/proto_audio.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <typeinfo>
#include <vector>

namespace {

// Turns game messages into one reused label and runs player actions whose failures become such
// messages. show_toast shortens, filters and translates the text and fills the label; _place_toast
// then sizes the pill and either fits it below the gain feed at once or, over a window, defers the
// fit until the end of the frame. The label's tooltip holds the untranslated message, and later
// steps test that instead of the visible text. _perform runs an action and reports its outcome;
// given a ResultShown it goes through _run_shown, which sorts the messages gathered in
// _results_told.
constexpr std::array<std::string_view, 5> QUIET_TOASTS = {
    "Not enough Mana.", "Skill is on cooldown.", "No living target in range.", "The enemy is too far away",
    "Boss challenge started."};
// Used both as the label's font size and to measure the text in _place_toast; if the two differed,
// the pill would not fit its text.
constexpr int TOAST_FONT = 20;
constexpr Color INK = Color::bytes(0x1e, 0x16, 0x11);

// Compares the whole message, before translation, so a text that differs by a single full stop is
// not quiet.
bool quiet(std::string_view message) {
    return std::find(QUIET_TOASTS.begin(), QUIET_TOASTS.end(), message) != QUIET_TOASTS.end();
}

// The first "+" followed by five or more digits, shortened everywhere it occurs.
std::string shorten_gains(std::string message) {
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] != '+')
            continue;
        size_t j = i + 1;
        // The cast matters: isdigit is undefined for negative values, and the bytes of a UTF-8
        // character can be negative as char.
        while (j < message.size() && std::isdigit(static_cast<unsigned char>(message[j])))
            ++j;
        // Counts the digits without the plus sign: "+1234" gives 4 and is passed over, "+12345"
        // gives 5 and is shortened.
        if (j - i - 1 < 5)
            continue;
        const std::string run = message.substr(i, j - i);
        // Read as a double, so a run too long for a 64-bit integer still parses; the + 1 skips the
        // plus sign, which is put back in front.
        const std::string shown = "+" + BigNumber::short_text(std::strtod(run.c_str() + 1, nullptr));
        // The search resumes after the inserted text, so the loop ends even if the short form
        // contains the run again.
        for (size_t at = message.find(run); at != std::string::npos;
             at = message.find(run, at + shown.size()))
            message.replace(at, run.size(), shown);
        break;
    }
    return message;
}

// True for one or more digits followed directly by the separator: "12 · Gate" matches, while "12
// Gate" and " · Gate" do not.
bool starts_with_stage_title(std::string_view m) {
    size_t i = 0;
    while (i < m.size() && std::isdigit(static_cast<unsigned char>(m[i])))
        ++i;
    return i > 0 && m.substr(i).starts_with(" · ");
}

// Keeps a message with line breaks or tabs on one log line, and escapes quotes and backslashes so
// the escapes stay unambiguous.
std::string c_escaped(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

} // namespace

ToastPill::ToastPill() : Label("NotificationRow") {}

void ToastPill::draw(Canvas &canvas) {
    // The strip is drawn before the label so that the text lands on top of it. It is the style box
    // _style_toast stores under "normal"; with none set, just the text is drawn.
    if (StyleBoxRef strip = theme_stylebox("normal"))
        strip->draw(canvas, Rect2(Vec2(), size()));
    Label::draw(canvas);
}

// The route for messages nobody asked for directly: those listed in QUIET_TOASTS are dropped.
void MainScreen::_toast_message(const std::string &raw) {
    show_toast(raw, false);
}

// For a message that answers the player's tap, which is shown even when it is one of the quiet
// ones.
void MainScreen::_toast_answer(const std::string &raw) {
    show_toast(raw, true);
}

// The filters return before the label is touched, so a dropped message leaves the toast already on
// screen as it was; the one exception is the skill name case below.
void MainScreen::show_toast(const std::string &raw, bool answers_tap) {
    if (!_toast)
        return;
    // Shortened first, so the filters, the log and the tooltip all work on the same shortened
    // text.
    const std::string message = shorten_gains(raw);
    const bool muted = quiet(message) && !answers_tap;
    // Logged ahead of the remaining filters, so a development log also holds messages that never
    // reach the screen.
    if (services_.development && !muted)
        log_line::info("MORVANE_TOAST", c_escaped(message));
    // Messages other widgets already show.
    if (message.starts_with("Stage ") && message.find(" cleared · +") != std::string::npos)
        return;
    if (muted || starts_with_stage_title(message) || message == "Your character has returned." ||
        message == "Backup save restored.")
        return;
    // The warning of a boss attack is dropped just while that telegraph is active; afterwards the
    // same text would be shown.
    if (game()) {
        const BossTelegraph &tel = game()->combat().boss_telegraph;
        if (tel.active && message == tel.label + " — " + tel.counter_hint)
            return;
    }
    if (db_) {
        for (const auto &[id, row] : db_->skills) {
            if (!row.is_object())
                continue;
            // The English name is preferred and the plain name is the fallback, because the
            // message is compared before it is translated.
            const std::string name =
                json::text(row.get_object(), "name_en", json::text(row.get_object(), "name"));
            if (!name.empty() && name == message) {
                // A bare skill name is not shown. If the pill already carries that name it is
                // taken down, with text, tooltip and time cleared together so that no later fit
                // acts on a stale toast.
                if (_toast->tooltip == message) {
                    _toast->set_visible(false);
                    _toast->set_text("");
                    _toast->tooltip.clear();
                    _toast_time = 0;
                }
                return;
            }
        }
    }
    // Runs before the empty check, so an empty message puts the label back to its default place
    // and style but leaves its text and remaining time alone.
    _restore_notification_parent();
    if (message.empty())
        return;
    std::string shown = message;
    if (ui() && ui()->translations())
        shown = ui()->translations()->tr(message);
    // Done after translation, because the lookup needs the message with its original line breaks.
    // The replacement holds no line break, so searching again from the same position still moves
    // forward: "Won\nLoot" becomes "Won · Loot".
    for (size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at))
        shown.replace(at, 1, " · ");
    _toast->set_text(shown);
    // Untranslated on purpose: the placing code looks for a leading "+" here, and the skill name
    // check above compares against it.
    _toast->tooltip = message;
    _toast_time = TOAST_SECONDS;
    _toast->set_visible(true);
    // Comes last because it measures the label's text and reads its tooltip.
    _place_toast();
}

// The default place: a direct child of the host, the full width, its top at 27% of the height.
void MainScreen::_restore_notification_parent() {
    if (!_toast)
        return;
    // The pill may have been placed under another parent. Ownership passes through `moved` to this
    // node, and since the label itself is not destroyed, the _toast pointer stays valid. The pill
    // must have a parent at this point.
    if (_toast->parent() != this) {
        std::unique_ptr<Node> moved = _toast->parent()->remove_child(_toast);
        add_child(std::move(moved));
    }
    // Top and bottom share one anchor and the offsets are zero, so the pill starts with no height
    // and grows downwards with its text.
    _toast->set_anchors(Sides(0, 0.27f, 1, 0.27f));
    _toast->set_offsets(Sides(0, 0, 0, 0));
    _toast->set_grow(Grow::Both, Grow::End);
    // _reading_layer_up compares other layers with this same 110; change both together.
    _toast->set_z_index(110);
    _toast->set_mouse_filter(MouseFilter::Ignore);
    _toast->set_autowrap(TextWrap::WordSmart);
    _toast->set_clip_text(false);
    _toast->set_font_size(TOAST_FONT);
    _toast->set_outline(4, INK);
    _toast->set_font_color(ui_kit::BONE);
    _toast->set_horizontal_alignment(TextAlign::Center);
    _toast->set_vertical_alignment(TextVAlign::Center);
    // show_toast has already translated the text; a second pass could look up the translated words
    // again.
    _toast->set_auto_translate(AutoTranslate::Off);
    _style_toast(false);
}

// Field style: a black strip at 62%; window plate: a dark framed plate over an open window.
void MainScreen::_style_toast(bool plate) {
    std::shared_ptr<StyleBoxFlat> style;
    if (plate) {
        style = ui_kit::flat(Color(0.07f, 0.05f, 0.04f, 0.97f), Color::bytes(0xc9, 0x94, 0x47), 2, 4);
        style->set_content_margins(Sides(18, 10, 18, 10));
    } else {
        style = ui_kit::flat(Color(0, 0, 0, 0.62f), Color(0, 0, 0, 0), 0, 10);
        // The side margins, 18 on the left and 18 on the right in both styles, are the 36 that
        // _place_toast adds to the text width.
        style->set_content_margins(Sides(18, 6, 18, 6));
    }
    _toast->add_theme_stylebox_override("normal", style);
    _toast->set_meta("field_style", !plate);
}

void MainScreen::_place_toast() {
    const Vec2 view = tree() ? tree()->platform().view_size() : Vec2(720, 1280);
    FontRef font = _toast->theme_font();
    const std::string &text = _toast->text();
    const float line = font ? font->string_width(text, TOAST_FONT) : 300.0f;
    // On a view 720 wide the limit is 576: a text 400 wide gives a pill of 436, one of 10 gives
    // the minimum of 120, and one of 900 gives 576 and wraps.
    const float width = std::clamp(line + 36.0f, 120.0f, view.x * 0.8f);
    float text_h = 30.0f;
    if (font) {
        TextLayoutOptions o;
        o.size = TOAST_FONT;
        // Wraps at the width left inside the side margins; 84 is the minimum pill width of 120
        // less the same 36.
        o.width = std::max(84.0f, width - 36.0f);
        o.wrap = TextWrap::WordSmart;
        text_h = layout_text(*font, text, o).height;
    }
    const bool window = overlay() && _modal_panel;
    // A gain keeps the field strip even over a window, and _fit_toast_to_window places it above
    // the window.
    const bool gain = _toast->tooltip.starts_with("+");
    // The plate's vertical margins take 20 and the strip's 12, so both styles leave 8 spare around
    // the text.
    const float height = text_h + (window && !gain ? 28.0f : 20.0f);
    _toast->set_anchors(Sides(0.5f, 0.27f, 0.5f, 0.27f));
    _toast->set_offsets(Sides(-width / 2, 0, width / 2, height));
    if (window) {
        _style_toast(!gain);
        // Waits for the end of the frame because the fit reads the laid out size of the pill and
        // of the window, which the offsets set here have not changed yet.
        tree()->defer(this, [this] { _fit_toast_to_window(); });
    } else {
        _style_toast(false);
        _fit_toast_below_feed();
    }
}

// Below the encounter's gain feed, so a toast never covers the gains; never above its default
// place, and kept clear of the chat strip.
void MainScreen::_fit_toast_below_feed() {
    if (!_toast || !_encounter || !tree())
        return;
    const Vec2 view = tree()->platform().view_size();
    const float host_top = global_position().y;
    const float floor = _encounter->global_position().y + _encounter->feed_floor() + 8.0f;
    const float base = host_top + view.y * 0.27f;
    // A feed that ends above the 27% line needs no move, so the place set by _place_toast stands.
    if (!(floor > base))
        return;
    const float h = std::max(44.0f, _toast->combined_minimum_size().y);
    float top = std::min(floor, view.y - h - 8.0f);
    if (auto *strip = dynamic_cast<Control *>(find_child("ChatStrip"));
        strip && strip->is_visible_in_tree()) {
        const Rect2 r = strip->global_rect();
        // Staying clear of the strip comes before staying below the feed, but the pill never rises
        // above its default line. With a strip from 700, a pill 44 high at 680 moves to 650.
        if (top < r.bottom() && top + h > r.top())
            top = std::max(base, r.top() - h - 6.0f);
    }
    // The width comes from the offsets _place_toast has just set, not from size(), which may still
    // be that of the previous text.
    const Sides placed = _toast->anchor_layout().offsets;
    const float width = placed.right - placed.left;
    _toast->set_anchors(Sides(0.5f, 0, 0.5f, 0));
    // `top` is a screen position while offsets count from the host's own top, hence the
    // subtraction.
    _toast->set_offsets(Sides(-width / 2, top - host_top, width / 2, top - host_top + h));
}

// Over an open window: in a free band of the window when there is one, else just above it; a gain
// or a window nearly the screen's height always goes above; off the top, below it.
void MainScreen::_fit_toast_to_window() {
    if (!_toast || !_toast->is_visible() || !_modal_panel || !overlay())
        return;
    const Vec2 view = tree()->platform().view_size();
    const Rect2 frame = _modal_panel->global_rect();
    const float h = std::max(44.0f, _toast->combined_minimum_size().y);
    const float width = _toast->size().x;
    std::optional<float> band = _toast_free_band(frame, h);
    float top = band ? *band : frame.position.y - h - 8;
    // These two cases override a free band that was found: on a view 1280 high, a window taller
    // than 1177.6 counts as nearly full.
    if (frame.size.y > view.y * 0.92f || _toast->tooltip.starts_with("+"))
        top = frame.position.y - h - 8;
    if (top < 0) {
        top = frame.position.y + frame.size.y + 4;
        // No room above or below. In a 1280 view, a window from 20 to 1260 and a pill 44 high give
        // -32 above and 1264 below, which would end at 1308; the pill then goes to 1104, over the
        // window.
        if (top + h > view.y)
            top = std::max(toast_safe_top() + 78.0f, view.y - h - 132);
    }
    const Sides anchors(0.5f, 0, 0.5f, 0), offsets(-width / 2, top, width / 2, top + h);
    const AnchorLayout &placed = _toast->anchor_layout();
    // This runs every frame while a toast stands over a window, so an unchanged place is not
    // written again.
    if (placed.anchors == anchors && placed.offsets == offsets)
        return;
    _toast->set_anchors(anchors);
    _toast->set_offsets(offsets);
}

// A window settles over several layout rounds and frames (a compact one grows and shrinks with its
// text, a label takes its width once its font is in): fitted only when it opened, a toast would stand
// over lines that moved under it. Each frame it is fitted again to the window as last laid out; it
// moves only when the window did.
void MainScreen::_keep_toast_clear_of_window() {
    if (_toast && _toast->is_visible() && _toast_time > 0 && _modal_panel && overlay())
        _fit_toast_to_window();
}

namespace {

// The readable parts of a window: their vertical spans where they overlap the pill's columns. Besides
// texts, buttons, bars and pictures, a control that draws itself (a leaf of its own kind: a ring, a
// gauge) is read too. A label draws its text even where it was given no width.
void busy_spans(Node &node, Rect2 clip, float left, float right, float quarter,
                std::vector<std::pair<float, float>> &out) {
    auto *control = dynamic_cast<Control *>(&node);
    // Hiding a control hides what is inside it, so the whole branch is skipped.
    if (control && !control->is_visible())
        return;
    if (control) {
        const Rect2 r = control->global_rect();
        bool readable = false;
        const auto *label = dynamic_cast<Label *>(control);
        if (label)
            readable = label->text().find_first_not_of(" \t\n") != std::string::npos;
        else if (dynamic_cast<Button *>(control) || dynamic_cast<TextField *>(control) ||
                 dynamic_cast<ProgressBar *>(control))
            readable = true;
        else if (auto *t = dynamic_cast<TextureRect *>(control))
            readable = bool(t->texture());
        else
            readable = control->child_count() == 0 && typeid(*control) != typeid(Control) &&
                       !dynamic_cast<Container *>(control);
        if (readable) {
            const float x0 = std::max(r.position.x, clip.position.x);
            const float y0 = std::max(r.position.y, clip.position.y);
            const float x1 = std::min(r.position.x + r.size.x, clip.position.x + clip.size.x);
            const float y1 = std::min(r.position.y + r.size.y, clip.position.y + clip.size.y);
            const float w = x1 - x0, hh = y1 - y0;
            // Anything larger than a quarter of the window counts as background. In a 600 by 800
            // window the limit is 120000: a picture of 600 by 300 is ignored, a button of 200 by
            // 56 counts.
            if ((w >= 2 || (label && w >= 0)) && hh >= 2 && w * hh <= quarter && x1 >= left && x0 <= right)
                out.emplace_back(y0, y1);
        }
        if (dynamic_cast<ScrollContainer *>(control)) {
            const float x0 = std::max(r.position.x, clip.position.x);
            const float y0 = std::max(r.position.y, clip.position.y);
            const float x1 = std::min(r.position.x + r.size.x, clip.position.x + clip.size.x);
            const float y1 = std::min(r.position.y + r.size.y, clip.position.y + clip.size.y);
            // Rows scrolled out of view must not block a band. The clip is a copy, so narrowing it
            // affects this branch and not its siblings.
            clip = Rect2(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        }
    }
    for (Node *child : node.children())
        busy_spans(*child, clip, left, right, quarter, out);
}

} // namespace

// Returns the screen position for the pill's top, or nothing when the window is too short or too
// full. A pill of height h needs a window at least h + 16 high.
std::optional<float> MainScreen::_toast_free_band(const Rect2 &frame, float h) {
    if (!_modal_panel)
        return std::nullopt;
    const float lo = frame.position.y + 8, hi = frame.position.y + frame.size.y - h - 8;
    if (hi < lo)
        return std::nullopt;
    // Just the pill's left and right edges are used, so its present height on the screen does not
    // influence the search.
    const Rect2 pill = _toast->global_rect();
    std::vector<std::pair<float, float>> busy;
    busy_spans(*_modal_panel, frame, pill.position.x, pill.position.x + pill.size.x,
               frame.size.x * frame.size.y / 4, busy);
    auto free = [&](float top) {
        // A band is free when it keeps at least 2 clear of every busy span, above and below.
        for (const auto &[a, b] : busy)
            if (a < top + h + 2 && b > top - 2)
                return false;
        return true;
    };
    const float start = std::clamp(frame.position.y + frame.size.y / 2 - h / 2, lo, hi);
    // Searches outwards from the middle in steps of 4, upwards first, so the nearest free place
    // wins. For a window from 200 to 800 and h = 44 the order is 478, 474, 482, 470, between the
    // limits 208 and 748.
    for (float step = 0; start - step >= lo || start + step <= hi; step += 4) {
        if (start - step >= lo && free(start - step))
            return start - step;
        if (step > 0 && start + step <= hi && free(start + step))
            return start + step;
    }
    return std::nullopt;
}

float MainScreen::toast_safe_top() const {
    const float margin = _safe_area ? _safe_area->margins().top : 0.0f;
    float display = 0;
    if (tree()) {
        const Platform &p = tree()->platform();
        // The display's inset is converted to view units: 96 at a stretch scale of 1.5 gives 64.
        // The floor of 0.01 prevents a division by zero.
        display = float(p.safe_area().top / std::max(0.01, p.stretch_scale()));
    }
    return std::max(margin, display);
}

// A layer drawn above the toast is up (a reading layer).
bool MainScreen::_reading_layer_up() const {
    for (Node *child : children()) {
        auto *c = dynamic_cast<Control *>(child);
        // Looks at direct children, and a layer at exactly 110 does not count as above the toast.
        if (c && c != _toast && c->is_visible() && c->z_index() > 110)
            return true;
    }
    return false;
}

void MainScreen::_perform(const std::function<Dict()> &action, std::string_view success_cue,
                          bool rebuild_page) {
    // A missing action counts as a success, which lets a caller just play a cue and refresh the
    // HUD.
    Dict result = action ? action() : Dict{{"ok", true}};
    if (!json::flag(result, "ok")) {
        _toast_message(json::text(result, "message", DEFAULT_FAILURE));
        play_ui_cue("error");
    } else if (!success_cue.empty()) {
        play_ui_cue(success_cue);
    }
    // Cleared before _update_hud so that call already finds it empty; this happens after a failed
    // action too.
    if (rebuild_page)
        _signature.clear();
    _update_hud();
}

void MainScreen::_perform(const std::function<Dict()> &action, ResultShown shown,
                          std::string_view success_cue, bool rebuild_page) {
    // Capturing the action by reference is enough because the inner _perform runs it before
    // returning.
    _perform([this, &action, shown] { return _run_shown(action, shown); }, success_cue, rebuild_page);
}

Dict MainScreen::_run_shown(const std::function<Dict()> &action, ResultShown shown) {
    // Nested operations share one list like a stack: this one owns the messages from this index
    // on, and cuts the list back to it when it ends.
    const size_t from = _results_told.size();
    ++_results_running;
    Dict result = action ? action() : Dict{{"ok", true}};
    --_results_running;
    std::vector<std::string> told(_results_told.begin() + long(from), _results_told.end());
    // Cut back before any message is passed on, since the loop below may push onto the same list.
    _results_told.resize(from);
    const bool quiet = shown != ResultShown::Toast && json::flag(result, "ok");
    const std::string answer = json::text(result, "message");
    bool kept_back = false;
    for (std::string &message : told) {
        // On success, the first message equal to the result's own answer is held back, once. With
        // "Sold" and "Level up" told and "Sold" as the answer, just "Level up" goes on; after a
        // failure nothing is held back.
        if (quiet && !kept_back && message == answer) {
            kept_back = true;
            continue;
        }
        // An operation run inside another waits for the outer one's answer too.
        if (_results_running > 0)
            _results_told.push_back(std::move(message));
        else
            _toast_message(message);
    }
    return result;
}

void MainScreen::play_ui_cue(std::string_view cue) {
    // Cues are dropped, not queued, while the boot holds or warms up.
    if (audio && !_boot_holding && !boot_warming)
        audio->play_sound(cue);
}

/*
 * Builds a currency balance row and a grid of purchase buttons whose sizes follow the screen
 * density. Each part pairs a closure, which reads the current metrics and writes sizes, with a
 * QuoteLayoutKeeper child that runs it. Sizes go from density units to device pixels by the
 * metrics, then to the control's own units by quote_unit. The row, the buttons and the grid run
 * their closures once while being built; after that, resize signals and tree notices ask for
 * further runs. The buttons must be laid out before the grid picks its columns, because that
 * choice measures captions at their final type size.
 */
#include "screens/shop/summon_quote_controls.h"

#include "base/big_number.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "ui/button_skin_v2.h"
#include "ui/host_widgets.h"
#include "ui/relic_menu_controls.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace summon_quote_controls {

namespace sdl = skills_density_layout;

namespace {

// The wallet's ice blue.
constexpr Color QUOTE_ICE = Color::bytes(0x7f, 0xbd, 0xca);

// Runs its layout at the end of the frame in which it was asked for, and never inside itself, so
// the sizes its own pass sets do not ask again.
class QuoteLayoutKeeper : public Node {
public:
    QuoteLayoutKeeper(std::string name, std::function<void()> pass)
        : Node(std::move(name)), pass_(std::move(pass)) {}
    // Several requests in one frame end in a single run. Outside a tree there is nothing to defer
    // to, so the request is dropped; the Ready notice asks again later.
    void ask() {
        // running_ swallows the resize signals that the pass itself sets off. Without it each
        // layout could ask for the next one without end.
        if (running_ || queued_ || !tree())
            return;
        queued_ = true;
        tree()->defer(this, [this] {
            queued_ = false;
            running_ = true;
            pass_();
            running_ = false;
        });
    }
    // Runs at once and needs no tree, so the builders can give a new control its first sizes. A
    // run already queued is not cancelled and still comes.
    void run_now() {
        running_ = true;
        pass_();
        running_ = false;
    }

protected:
    void notification(Notice notice) override {
        // Ready makes up for requests made before the node was in a tree, and for metrics that
        // were not yet the real ones then.
        if (notice == Notice::ViewResized || notice == Notice::Ready)
            ask();
    }

private:
    std::function<void()> pass_;
    bool queued_ = false, running_ = false;
};

// Replaces a missing or negative dp or sp with its default, each on its own. The layouts can then
// divide by dp and never size anything to nothing.
sdl::Metrics quote_units(const Node &near) {
    sdl::Metrics m = sdl::read_metrics(near);
    if (m.dp <= 0)
        m.dp = sdl::DP;
    if (m.sp <= 0)
        m.sp = sdl::SP;
    return m;
}

// One device pixel in the control's own units.
float quote_unit(const Control &c) {
    const Vec2 s = c.screen_scale();
    // A screen scale of 2 gives 0.5: one device pixel is half a unit. The lower bound keeps a
    // scale of zero from dividing by zero and caps the result at 100.
    return 1.0f / std::max(0.01f, s.x);
}

std::unique_ptr<Control> diamond_glyph(ScreenHost &host) {
    auto glyph = std::make_unique<TextureRect>("DiamondCurrencyGlyph");
    glyph->set_texture(widgets::hud_picture(host.kit(), DIAMOND_ICON));
    // The texture's own size must not count, so that the minimum size set below alone decides how
    // large the glyph is.
    glyph->set_ignore_texture_size(true);
    glyph->set_stretch_mode(StretchMode::Scale);
    // Nearest filtering keeps the hard edges of pixel art when the picture is scaled.
    glyph->set_filter(CanvasItem::FilterMode::Nearest);
    glyph->set_mouse_filter(MouseFilter::Ignore);
    glyph->set_v_size_flags({Place::Center, false});
    TextureRect *raw = glyph.get();
    // The raw pointer is good for as long as the closure can run, since the keeper that holds the
    // closure is a child of the glyph.
    auto size_it = [raw] {
        const sdl::Metrics m = quote_units(*raw);
        // With dp at 3 and a screen scale of 2, 20 dp is 60 device pixels, or 30 units.
        const float side = std::ceil(float(GLYPH_DP * m.dp) * quote_unit(*raw));
        // Writes only on a real change, so a repeated pass does not start another round of layout.
        if (raw->custom_minimum_size() != Vec2(side, side))
            raw->set_custom_minimum_size({side, side});
    };
    // Nothing is run here, unlike in the other builders: the first size comes when the keeper gets
    // its Ready notice.
    auto *keeper = glyph->make_child<QuoteLayoutKeeper>("GlyphSize", size_it);
    glyph->resized.connect([keeper] { keeper->ask(); });
    return glyph;
}

// Fills the first two "%s" marks in order. A pattern with one mark ignores b, and one with none
// comes back unchanged.
std::string quote_fill(std::string pattern, const std::string &a, const std::string &b) {
    const size_t first = pattern.find("%s");
    if (first != std::string::npos)
        pattern.replace(first, 2, a);
    // The search goes on behind the inserted text, so a "%s" inside a is never taken for the
    // second mark.
    const size_t second = pattern.find("%s", first == std::string::npos ? 0 : first + a.size());
    if (second != std::string::npos)
        pattern.replace(second, 2, b);
    return pattern;
}

} // namespace

std::string caption(const Quote &quote) {
    return "SUMMON ×" + std::to_string(quote.count);
}

std::string payment(const Quote &quote) {
    return quote_fill("%s %s", window_kit::fmt_num(quote.cost), quote.currency_label);
}

// n columns have n - 1 gaps, so one gap is added to the width before dividing by column plus gap.
// At dp 3 and sp 3, 1000 pixels give (1000 + 24) / (420 + 24) = 2.3, so two columns. dp must be
// above zero, which quote_units ensures for the caller here.
int grid_columns(double width_px, double dp, double sp, int buttons, bool caption_too_wide) {
    const double ratio = dp > 0 ? sp / dp : 1;
    // Enlarged system text widens the column by the same ratio, while text set smaller does not
    // narrow it. In the example above, sp at 3.9 makes the column 546 pixels and leaves one
    // column.
    const double column = COLUMN_DP * dp * std::max(1.0, ratio);
    const double gap = GAP_DP * dp;
    int fit = int(std::floor((width_px + gap) / (column + gap)));
    if (caption_too_wide)
        fit = std::min(fit, 2);
    // At least one column comes back even for no buttons or a very narrow grid.
    return std::clamp(std::min(buttons, fit), 1, 3);
}

// Three columns have two gaps between them, and CAPTION_ROOM is kept free in each column. A grid
// of 600 units at 1 unit per dp leaves (600 - 16) / 3 - 28 = 166.7, so a caption of 170 is too
// wide.
bool too_wide_for_three(double caption_units, double grid_units, double dp_units) {
    return caption_units > (grid_units - 2 * GAP_DP * dp_units) / 3 - CAPTION_ROOM;
}

// In a row of 200 at 1 unit per dp the glyph and its gap take 26, leaving 174. The floor of 1
// covers a row that has no width yet.
double wallet_label_width(double natural, double row_width, bool glyph, double dp) {
    const double room = std::max(1.0, row_width - (glyph ? GLYPH_DP * dp + WALLET_SPACING_DP * dp : 0.0));
    return std::min(natural, room);
}

void wallet(ScreenHost &host, BoxContainer &box, const Quote &quote) {
    auto *row = box.make_child<HBoxContainer>("EconomyDiamondWalletRow");
    row->set_alignment(BoxAlign::End);
    row->set_mouse_filter(MouseFilter::Ignore);
    row->set_h_size_flags(EXPAND_FILL);
    const bool glyph = quote.currency == "diamond";
    if (glyph)
        row->add(diamond_glyph(host));
    std::unique_ptr<Label> made = widgets::label(
        host.kit(), quote_fill("%s: %s", quote.currency_label, BigNumber::short_text(quote.wallet)),
        WALLET_SIZE, QUOTE_ICE);
    made->set_name("EconomyDiamondWallet");
    made->set_horizontal_alignment(TextAlign::Right);
    // When the width is capped, the text wraps to further lines instead of pushing the row wider
    // than its parent.
    made->set_autowrap(TextWrap::Word);
    made->set_mouse_filter(MouseFilter::Ignore);
    made->accessible_name = made->text();
    Label *label = row->add(std::move(made));
    auto pass = [row, label, glyph] {
        const sdl::Metrics m = quote_units(*row);
        const float unit = quote_unit(*row);
        const int spacing = int(std::lround(WALLET_SPACING_DP * m.dp * unit));
        row->add_theme_constant_override("separation", spacing);
        // The size must be set before the text is measured below, as the natural width depends on
        // it.
        const int px = std::max(1, int(std::lround(sdl::font_pixels(*label, WALLET_SP, m) * unit)));
        label->set_font_size(px);
        double natural = 0;
        if (FontRef font = label->theme_font("font"))
            natural = font->string_width(label->text(), px);
        const double width = wallet_label_width(natural, row->size().x, glyph, m.dp * unit);
        // Rounded up, because a label a fraction narrower than its text would wrap.
        label->set_custom_minimum_size({float(std::ceil(width)), 0});
    };
    auto *keeper = row->make_child<QuoteLayoutKeeper>("WalletLayout", pass);
    row->resized.connect([keeper] { keeper->ask(); });
    label->minimum_size_changed.connect([keeper] { keeper->ask(); });
    // If the row has no width yet, this run gives the label a width of at most 1; the row's resize
    // signal then brings the run that corrects it.
    keeper->run_now();
}

void actions(ScreenHost &host, BoxContainer &box, const std::vector<Quote> &quotes,
             std::function<void(const Quote &)> commit, const std::string &prefix) {
    auto *grid = box.make_child<GridContainer>(prefix == WEAPON_PREFIX ? "WeaponQuotedActions"
                                                                       : "TalismanQuotedActions");
    grid->set_h_size_flags(EXPAND_FILL);
    ResourceCache *files = host.tree() ? host.tree()->service<ResourceCache>() : nullptr;
    const bool skin = button_skin_v2::available(files);
    std::vector<Label *> captions;
    for (const Quote &quote : quotes) {
        // The handler holds its own copies of the quote and the callback, because the caller's
        // list may be gone by the time of the tap.
        const Quote copy = quote;
        std::unique_ptr<Button> made = widgets::button(
            host.kit(), "",
            [commit, copy] {
                if (commit)
                    commit(copy);
            },
            ui_kit::GOLD);
        made->set_name(prefix + std::to_string(quote.count));
        // The button's own text is empty and its words are in child labels, so the accessible name
        // spells out the caption and the price.
        made->accessible_name = caption(quote) + " · " + payment(quote);
        made->tooltip = payment(quote) + "\n" + quote.message;
        made->set_disabled(!quote.ok);
        made->set_h_size_flags(EXPAND_FILL);
        Button *button = grid->add(std::move(made));
        auto *face = button->make_child<VBoxContainer>("IconTextContent");
        face->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        face->set_alignment(BoxAlign::Center);
        face->set_mouse_filter(MouseFilter::Ignore);
        std::unique_ptr<Label> count = widgets::label(host.kit(), caption(quote), CAPTION_SIZE, ui_kit::BONE);
        count->set_name("QuotedCount");
        count->set_horizontal_alignment(TextAlign::Center);
        count->set_mouse_filter(MouseFilter::Ignore);
        captions.push_back(face->add(std::move(count)));
        auto *pay = face->make_child<HBoxContainer>("QuotedPayment");
        pay->set_alignment(BoxAlign::Center);
        pay->set_mouse_filter(MouseFilter::Ignore);
        const bool diamond = quote.currency == "diamond";
        if (diamond)
            pay->add(diamond_glyph(host));
        // Beside the glyph the number is enough; any other currency has no picture here and needs
        // its label in the text.
        std::unique_ptr<Label> cost =
            widgets::label(host.kit(), diamond ? window_kit::fmt_num(quote.cost) : payment(quote),
                           CAPTION_SIZE, ui_kit::BONE);
        cost->set_name("QuotedCost");
        cost->set_mouse_filter(MouseFilter::Ignore);
        pay->add(std::move(cost));
        if (skin) {
            button->set_meta(screen_pass::COMPACT_MARKER, true);
            // A quote that cannot be paid gets the iron plate in all states, to match its disabled
            // button.
            for (std::string_view state : button_skin_v2::STATES)
                button->add_theme_stylebox_override(
                    state, button_skin_v2::box(quote.ok ? "ember" : "iron", state, PLATE_SCALE, files));
        }
        // The order inside matters: fonts, spacing and inset come first, because the height is
        // read from the content's combined minimum size afterwards.
        auto keep = [button, face, pay] {
            const sdl::Metrics m = quote_units(*button);
            const float unit = quote_unit(*button);
            const double face_px = sdl::font_pixels(*button, FACE_SP, m);
            for (Node *node : face->children())
                if (auto *label = dynamic_cast<Label *>(node))
                    label->set_font_size(int(std::ceil(face_px * COUNT_SHARE * unit)));
            for (Node *node : pay->children())
                if (auto *label = dynamic_cast<Label *>(node))
                    label->set_font_size(int(std::ceil(face_px * unit)));
            pay->add_theme_constant_override("separation", int(std::ceil(PAYMENT_SPACING_DP * m.dp * unit)));
            face->add_theme_constant_override("separation", int(std::ceil(LINE_SPACING_DP * m.dp * unit)));
            const float inset = float(FACE_INSET_DP * m.dp * unit);
            face->set_offsets(Sides(inset, 0, -inset, 0));
            // The height is the larger of 56 dp and the content plus 30 dp. At 1 unit per dp,
            // content of 20 gives 56 and content of 40 gives 70.
            const float height = std::max(float(BUTTON_MIN_DP * m.dp * unit),
                                          face->combined_minimum_size().y + float(FACE_PAD_DP * m.dp * unit));
            button->set_custom_minimum_size({float(BUTTON_W_DP * m.dp * unit), std::ceil(height)});
            button->set_meta(sdl::KEY, List{m.dp, m.sp});
            button->set_meta(sdl::PLATE_HEIGHT, double(height));
        };
        auto *keeper = button->make_child<QuoteLayoutKeeper>(std::string(sdl::QUOTED), keep);
        // The button follows its parent's size, the grid's, rather than its own, which this very
        // pass changes.
        if (Control *parent = button->parent_control())
            parent->resized.connect([keeper] { keeper->ask(); });
        keeper->run_now();
    }
    auto columns = [grid, captions] {
        const sdl::Metrics m = quote_units(*grid);
        const float unit = quote_unit(*grid);
        // Divided by the unit to get back to device pixels, which is what grid_columns expects;
        // too_wide_for_three works in the grid's units instead.
        const double width_px = grid->size().x / unit;
        bool wide = false;
        for (Label *label : captions)
            if (FontRef font = label->theme_font("font")) {
                // Measured in capitals at the label's current type size, which the button passes
                // above have already set. One caption that is too wide is enough to rule out three
                // columns for the whole grid.
                const double w = font->string_width(upper_case(label->text()), label->theme_font_size());
                wide = wide || too_wide_for_three(w, grid->size().x, m.dp * unit);
            }
        grid->set_columns(grid_columns(width_px, m.dp, m.sp, int(captions.size()), wide));
        grid->add_theme_constant_override("h_separation", int(std::lround(GAP_DP * m.dp * unit)));
    };
    auto *keeper = grid->make_child<QuoteLayoutKeeper>("QuotedColumns", columns);
    grid->resized.connect([keeper] { keeper->ask(); });
    keeper->run_now();
    // Without the skin the buttons take the toolkit's compact plates; skinned ones keep theirs.
    relic_menu_controls::apply(NodeRef(grid));
}

} // namespace summon_quote_controls

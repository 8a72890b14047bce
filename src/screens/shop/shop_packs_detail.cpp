// The pack detail windows. The reward list is a kit window with the chest art beside a framed list
// of every reward, daily reward and first fund step; the card and remove-ads windows are drawn on
// the shop's fixed-layout canvas. Every form ends in the pack's price button, which takes the pack
// (and closes the window) the way every price button does.

#include "screens/shop/shop_packs_detail.h"
#include "screens/shop/shop_packs_keys.h"

#include "base/format.h"
#include "base/json.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "shop/offers.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/offer_fx.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace shop_packs {

namespace {

// Turns one offer's Dict into an open detail window. pack_detail looks the offer up by id,
// detail_form chooses one of three layouts from its contents, and the matching builder fills the
// window. What to show (rows, tiles, calendar rows, days sent) is worked out by small functions
// that read Dicts and touch no widgets, so the builders mostly deal with placing. The two canvas
// layouts must know their full height before popup_layout is called, so they count calendar or
// tile rows first and derive the later positions from that.
constexpr Color CARD_GLOW = Color::bytes(0x5a, 0xb0, 0xff);
constexpr Color BELL_GLOW = Color::bytes(0xf0, 0x9a, 0x3a);
constexpr Color STAGE_COLOR = Color::bytes(0xc9, 0x91, 0x3f);
constexpr Color RIM_ORANGE = Color::bytes(0xf0, 0x8a, 0x2a);
// CAL_ROW_STEP is the cell height plus the gap, 52 + 2 = 54, so a change to either has to be
// carried over to it by hand.
constexpr float CAL_CELL_W = 36, CAL_CELL_H = 52, CAL_GAP = 2, CAL_ROW_STEP = 54, CAL_TITLE_H = 34;
// The row step includes the tile itself, so the space between two tile rows is 200 less
// ADFREE_TILE_H.
constexpr float TILE_GAP = 12, TILE_ROW_STEP = 200;

// Reads the colour as 0xRRGGBB: 0x5ab0ff gives 90, 176, 255. Bits above the lowest 24 are ignored.
Color detail_rgb(uint32_t hex) {
    return Color::bytes(int(hex >> 16 & 0xff), int(hex >> 8 & 0xff), int(hex & 0xff));
}

// Null while the node is outside a tree, which is why the builders test files before looking for a
// picture.
ResourceCache *detail_cache(const Node &node) {
    return node.tree() ? node.tree()->service<ResourceCache>() : nullptr;
}

std::string tr(ScreenHost &host, std::string_view text) {
    return ui_kit::tr_text(host, text);
}

// Translation comes first because the lookup goes by the text as written; upper-casing before it
// would change the key.
std::string caps(ScreenHost &host, std::string_view text) {
    return upper_case(tr(host, text));
}

// Entries that are not objects are skipped, and null means no usable row. The pointer leads into
// the offer, so it must not outlive it.
const Dict *first_row(const Dict &offer, std::string_view key) {
    for (const Value &v : json::list(offer, key))
        if (v.is_object())
            return &v.as_object();
    return nullptr;
}

// Keeps the list's order and drops entries that are not objects. As with first_row, the pointers
// are good only while the offer lives unchanged.
std::vector<const Dict *> rows_of(const Dict &offer, std::string_view key) {
    std::vector<const Dict *> out;
    for (const Value &v : json::list(offer, key))
        if (v.is_object())
            out.push_back(&v.as_object());
    return out;
}

// The floor of 1 gives the calendar at least one cell even when the count is missing, zero or
// negative.
int64_t daily_days(const Dict &offer) {
    return std::max<int64_t>(1, json::whole(offer, "daily_days", 1));
}

// Dresses the mileage number up as a reward, so the same art and tile functions can draw the keys
// as draw real rewards.
Dict key_reward(const Dict &offer) {
    return Dict{{"type", "ember_key"}, {"amount", json::whole(offer, "mileage", 0)}};
}

std::unique_ptr<Label> canvas_text(ScreenHost &host, const std::string &text, int size, Color color,
                                   std::string name, int outline = 4) {
    auto label = _text(host, text, size, color, outline);
    label->set_name(std::move(name));
    // Callers pass text that is already translated or put together, so the label must not look it
    // up again.
    label->set_auto_translate(AutoTranslate::Off);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_vertical_alignment(TextVAlign::Center);
    return label;
}

// A one-line text placed on the canvas and fitted to its own width.
Label *place_text(ScreenHost &host, Control &canvas, const std::string &text, int size, int least,
                  Color color, std::string name, const Rect2 &rect) {
    auto *label =
        static_cast<Label *>(_place(canvas, canvas_text(host, text, size, color, std::move(name)), rect));
    // Fitting needs the finished label and the width of its rect; the font may shrink from size
    // down to least.
    ui_kit::_fit_now(*label, text, rect.size.x, size, least);
    return label;
}

// The price button of a detail window, centred in the footer.
HBoxContainer *footer(Control &parent, std::unique_ptr<Button> buy) {
    auto row = std::make_unique<HBoxContainer>("PackDetailFooter");
    row->set_alignment(BoxAlign::Center);
    row->add(std::move(buy));
    return static_cast<HBoxContainer *>(parent.add(std::move(row)));
}

// The textured plates of the button drawn warmer.
void warm_plates(Button &button) {
    for (std::string_view state : {"normal", "hover", "pressed", "focus"}) {
        // The cast fails for a state whose style is not a texture, and that state keeps its look.
        auto *plate = dynamic_cast<const StyleBoxTexture *>(button.theme_stylebox(state).get());
        if (!plate)
            continue;
        // The tint goes on a copy put in as an override on this button, because the style box is
        // held through a shared pointer and other buttons may be drawn with the same one.
        auto warmer = std::make_shared<StyleBoxTexture>(*plate);
        warmer->modulate = Color(warmer->modulate.r * 1.15f, warmer->modulate.g, warmer->modulate.b * 0.9f,
                                 warmer->modulate.a);
        button.add_theme_stylebox_override(state, warmer);
    }
}

// The window as high as its canvas where the screen has the room; the body's usual cap would cut
// the drawn layout short.
void hold_height(ScreenHost &host, float h) {
    if (!host.tree())
        return;
    // The canvas height counts up to the height of the view: a 1200-pixel layout on a 1000-pixel
    // view is held at 1000.
    host.modals()._fix_modal_height(std::min(h, host.tree()->platform().view_size().y));
}

// Builds the plain window from top to bottom: art beside the framed rows, then the key line, the
// purchase limit and the footer. The last two texts above the button appear only when there is
// something to say.
void list_form(ScreenHost &host, const Dict &offer, VBoxContainer &box) {
    ResourceCache *files = detail_cache(host);
    auto *body = box.make_child<HBoxContainer>("PackDetailBody");
    body->add_theme_constant_override("separation", 12);
    // With no resource cache the art name is empty, but the 128-pixel slot is still built and
    // keeps the layout's shape.
    auto art = _art(host, files ? kind_art(files->files(), offer) : std::string(), 128);
    art->set_name("PackDetailArt");
    art->set_custom_minimum_size({128, 128});
    art->set_v_size_flags(SizeFlags{Place::Center, false});
    body->add(std::move(art));
    auto *frame = body->make_child<PanelContainer>("PackDetailFrame");
    frame->add_theme_stylebox_override("panel", flow_chrome_kit::row_box(false));
    frame->set_h_size_flags(EXPAND_FILL);
    auto *list = frame->make_child<VBoxContainer>("PackDetailList");
    list->add_theme_constant_override("separation", 8);
    const Color theme = detail_rgb(theme_rgb(offer));
    const std::string daily_name = fill(tr(host, "Every day for %d days"), {daily_days(offer)});
    const std::string fund_name = fund_caption(offer, words_of(host));
    for (const DetailRow &row : detail_rows(offer)) {
        auto *line = list->make_child<HBoxContainer>(std::string(row.node));
        line->add_theme_constant_override("separation", 8);
        line->add(_tile_slot(reward_tile(host, row.reward, 56, theme)));
        // The node name given by detail_rows doubles as the row's kind. Daily and fund rows show
        // how the reward arrives instead of what it is called, so renaming a node there without
        // changing it here would bring back the reward's own title.
        const std::string name = row.node == "PackDetailDaily"  ? daily_name
                                 : row.node == "PackDetailFund" ? fund_name
                                                                : reward_title(host, row.reward);
        auto label = ui_kit::label(host, name, ui_kit::FONT_BODY, ui_kit::BONE, 3);
        label->set_name("PackDetailName");
        label->set_auto_translate(AutoTranslate::Off);
        label->set_autowrap(TextWrap::Word);
        label->set_h_size_flags(EXPAND_FILL);
        line->add(std::move(label));
        const std::string amount_shown = reward_amount(row.reward);
        auto amount = ui_kit::label(host, amount_shown, ui_kit::FONT_HEADER, ui_kit::GOLD, 4);
        amount->set_name("PackDetailAmount");
        amount->set_auto_translate(AutoTranslate::Off);
        amount->set_horizontal_alignment(TextAlign::Right);
        amount->set_custom_minimum_size({100, 0});
        Label *shown = line->add(std::move(amount));
        // The amount shrinks to the same 100 pixels its column reserves, down to size 14, so a
        // long number does not push the name aside.
        ui_kit::_fit_now(*shown, amount_shown, 100, ui_kit::FONT_HEADER, 14);
    }
    if (auto keys = key_line(host, offer))
        box.add(std::move(keys));
    if (host.session().game()) {
        const std::string limit = limit_text(*host.session().game(), offer, words_of(host));
        if (!limit.empty()) {
            auto line = ui_kit::label(host, limit, ui_kit::FONT_SMALL, ui_kit::MUTED, 3);
            line->set_name("PackDetailLimit");
            line->set_auto_translate(AutoTranslate::Off);
            line->set_horizontal_alignment(TextAlign::Center);
            box.add(std::move(line));
        }
    }
    auto buy = price_button(host, offer, 280, 64, true, confirm);
    footer(box, std::move(buy));
}

// One of the two plates of the card window: heading, art on its glowing stage, amount and title.
void card_plate(ScreenHost &host, Control &canvas, float x, const std::string &heading,
                const std::string &art, const Dict &reward, std::string name) {
    // W is also written out as 285 where _card_detail works out the right plate and its badge, so
    // they have to change together.
    constexpr float W = 285, TOP = 124;
    auto plate = std::make_unique<PanelContainer>(name);
    plate->add_theme_stylebox_override("panel", flow_chrome_kit::row_box(false));
    plate->set_mouse_filter(MouseFilter::Ignore);
    _place(canvas, std::move(plate), Rect2(x, TOP, W, 400));
    // The name is a prefix for the parts, such as PackDetailNowHeading. The parts are placed on
    // the canvas beside the plate, not inside it, so their rects count from the canvas corner. The
    // inset of 12.5 centres 260 pixels of text in 285.
    place_text(host, canvas, heading, ui_kit::FONT_HEADER, 16, ui_kit::GOLD, name + "Heading",
               Rect2(x + 12.5f, TOP + 10, 260, 34));
    _place(canvas, _chest_stage(host, art, CARD_GLOW, 160, name + "Art", false),
           Rect2(x + (W - 160) / 2, TOP + 52, 160, 160));
    place_text(host, canvas, card_amount(reward), 44, 24, WHITE, name + "Amount",
               Rect2(x + 12.5f, TOP + 220, 260, 52));
    place_text(host, canvas, reward_title(host, reward), ui_kit::FONT_BODY, 14, ui_kit::BONE, name + "Title",
               Rect2(x + 12.5f, TOP + 276, 260, 32));
}

// Draws one numbered cell for each day below a title, with days already sent ticked and greyed.
// The block spans the full canvas width and takes its height from the row count: three rows need
// 34 + 3 * 54 = 196 pixels.
void calendar(ScreenHost &host, Control &canvas, const Dict &offer, float top) {
    const int64_t days = daily_days(offer);
    const std::vector<int> rows = calendar_rows(days);
    const float h = CAL_TITLE_H + CAL_ROW_STEP * float(rows.size());
    auto block = std::make_unique<Control>("PackDetailCalendar");
    block->set_mouse_filter(MouseFilter::Ignore);
    Control *cal = _place(canvas, std::move(block), Rect2(0, top, MONTH_CARD_W, h));
    place_text(host, *cal, fill(tr(host, "%d-day claim calendar"), {days}), ui_kit::FONT_BODY, 14,
               ui_kit::GOLD, "PackDetailCalendarTitle", Rect2(20, 0, MONTH_CARD_W - 40, CAL_TITLE_H - 4));
    // With no game running this is -1, the same answer sent_days gives for an offer it has no
    // entry for, and no day is ticked.
    const int64_t sent = host.session().game() ? sent_days(offers::view(host.session().game()->state()),
                                                           json::text(offer, "id"))
                                               : -1;
    const Dict *daily = first_row(offer, "daily_rewards");
    const std::string day_icon = daily ? reward_art(host, *daily) : std::string();
    int64_t day = 1;
    for (size_t r = 0; r < rows.size(); ++r) {
        const int n = rows[r];
        // Each row is centred by its own width, so a short last row sits in the middle. Four cells
        // span 4 * 36 + 3 * 2 = 150 pixels.
        const float span = CAL_CELL_W * float(n) + CAL_GAP * float(n - 1);
        const float left = (MONTH_CARD_W - span) / 2;
        // day is declared outside both loops and runs on from row to row, while i starts again to
        // give the column.
        for (int i = 0; i < n; ++i, ++day) {
            auto cell = std::make_unique<Control>("PackDetailDay");
            cell->set_mouse_filter(MouseFilter::Ignore);
            Control *placed = _place(*cal, std::move(cell),
                                     Rect2(left + (CAL_CELL_W + CAL_GAP) * float(i),
                                           CAL_TITLE_H + CAL_ROW_STEP * float(r), CAL_CELL_W, CAL_CELL_H));
            // Days count from 1, so sent = 3 ticks days 1 to 3, and both 0 and -1 tick none.
            const bool checked = day <= sent;
            auto icon = _art(host, checked ? std::string(window_kit::CHECK_ICON) : day_icon, 22);
            icon->set_name(checked ? "PackDetailDayCheck" : "PackDetailDayIcon");
            if (checked)
                icon->set_modulate(Color(0.55f, 0.55f, 0.55f, 1));
            _place(*placed, std::move(icon), Rect2((CAL_CELL_W - 22) / 2, 2, 22, 22));
            place_text(host, *placed, std::to_string(day), ui_kit::FONT_BADGE, 12, ui_kit::BONE,
                       "PackDetailDayNumber", Rect2(0, 26, CAL_CELL_W, 24));
        }
    }
}

std::unique_ptr<HBoxContainer> keys_words(ScreenHost &host, const Dict &offer) {
    auto row = std::make_unique<HBoxContainer>("PackDetailKeys");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 6);
    row->set_mouse_filter(MouseFilter::Ignore);
    row->add(_art(host, reward_art(host, key_reward(offer)), 28));
    const std::string text = fill("+%d %s", {json::whole(offer, "mileage", 0), tr(host, "Ember Keys")});
    auto label = _text(host, text, ui_kit::FONT_BODY, ui_kit::GOLD, 4);
    label->set_auto_translate(AutoTranslate::Off);
    row->add(std::move(label));
    return row;
}

} // namespace

// The order of the tests matters: an ad-free offer gets its own form even if it also has rewards
// and daily rewards. The card form needs a usable row in both lists, since it draws one plate for
// each; anything else falls to the list.
DetailForm detail_form(const Dict &offer) {
    if (json::flag(offer, "ad_free"))
        return DetailForm::AdFree;
    if (!rows_of(offer, "rewards").empty() && !rows_of(offer, "daily_rewards").empty())
        return DetailForm::Card;
    return DetailForm::List;
}

// The order here is the order on screen: immediate rewards, daily ones, then the first fund step.
// The node names are what list_form reads to choose a caption.
std::vector<DetailRow> detail_rows(const Dict &offer) {
    std::vector<DetailRow> out;
    for (const Dict *r : rows_of(offer, "rewards"))
        out.push_back({"PackDetailRow", *r});
    for (const Dict *r : rows_of(offer, "daily_rewards"))
        out.push_back({"PackDetailDaily", *r});
    for (const Value &v : fund_rows(offer))
        if (v.is_object())
            out.push_back({"PackDetailFund", v.as_object()});
    return out;
}

// A missing amount counts as 1 and shows as "x1"; a mantle takes its wording from amount_text
// instead.
std::string reward_amount(const Dict &reward) {
    if (json::text(reward, "type") == "mantle")
        return amount_text(reward);
    return "x" + thousands(json::whole(reward, "amount", 1));
}

// Skill rewards are named by the window kit, which gets the host and the whole reward; other types
// get their name from offers and are translated here.
std::string reward_title(ScreenHost &host, const Dict &reward) {
    if (json::text(reward, "type") == "skill")
        return window_kit::_reward_name(host, reward);
    return tr(host, offers::reward_name(reward));
}

// Fills rows of CALENDAR_ROW days and leaves the remainder for the last: if a row held 10, 25 days
// would give 10, 10, 5. Zero or fewer days give no rows.
std::vector<int> calendar_rows(int64_t days) {
    std::vector<int> out;
    for (int64_t left = std::max<int64_t>(0, days); left > 0; left -= CALENDAR_ROW)
        out.push_back(int(std::min<int64_t>(left, CALENDAR_ROW)));
    return out;
}

// Tells "no entry" (-1) apart from "entry with nothing sent yet" (0). The loop does not stop at a
// match, so with duplicate ids the last entry wins.
int64_t sent_days(const Dict &offer_state, std::string_view id) {
    int64_t sent = -1;
    for (const Value &v : json::list(offer_state, "drip")) {
        if (!v.is_object() || json::text(v.as_object(), "id") != id)
            continue;
        sent = json::whole(v.as_object(), "sent", 0);
    }
    return sent;
}

// Tiles follow the order rewards, keys, daily rewards. The keys get a tile only when there are no
// daily rows; otherwise adfree_key_line answers true and they go beside the price button.
std::vector<AdFreeTile> adfree_tiles(const Dict &offer) {
    std::vector<AdFreeTile> out;
    for (const Dict *r : rows_of(offer, "rewards"))
        out.push_back({AdFreeTile::Reward, *r});
    const std::vector<const Dict *> daily = rows_of(offer, "daily_rewards");
    if (json::whole(offer, "mileage", 0) > 0 && daily.empty())
        out.push_back({AdFreeTile::Keys, key_reward(offer)});
    for (const Dict *r : daily)
        out.push_back({AdFreeTile::Daily, *r});
    return out;
}

// The counterpart of the keys test in adfree_tiles. The two must stay opposite on the daily rows,
// or the keys would be shown twice or not at all.
bool adfree_key_line(const Dict &offer) {
    return json::whole(offer, "mileage", 0) > 0 && !rows_of(offer, "daily_rewards").empty();
}

// Lays the card out from fixed coordinates: plaque, two plates, calendar, keys, price button. The
// part below the calendar moves with its number of rows, and the button is measured from the
// bottom edge.
void _card_detail(ScreenHost &host, const Dict &offer, VBoxContainer &box) {
    if (PanelContainer *panel = host.modals().modal_panel())
        panel->add_theme_stylebox_override("panel", flow_chrome_kit::frame_box(16, &host));
    ResourceCache *files = detail_cache(host);
    // MONTH_CARD_H already allows for two calendar rows, so growth starts at the third: four rows
    // add 2 * 54 = 108 pixels.
    const int extra_rows = std::max(0, int(calendar_rows(daily_days(offer)).size()) - 2);
    const float h = MONTH_CARD_H + CAL_ROW_STEP * float(extra_rows);
    Control *canvas = popup_layout(host, box, h, MONTH_CARD_W);
    hold_height(host, h);
    const std::string name = display_name(host, offer);
    auto plaque = title_plaque(host, name, "", 538);
    // The plaque's title is found by node name, and if it is missing or not a label the fitting is
    // simply skipped.
    if (auto *title = dynamic_cast<Label *>(plaque->find("OfferRibbonTitle")))
        ui_kit::_fit_now(*title, name, 400, 30, 20);
    _place(*canvas, std::move(plaque), Rect2((MONTH_CARD_W - 538) / 2, 14, 538, 96));

    const Dict *now = first_row(offer, "rewards");
    const Dict *daily = first_row(offer, "daily_rewards");
    const std::string left_art = files ? pack_art(files->files(), offer) : std::string();
    std::string right_art = daily ? reward_art(host, *daily) : std::string();
    // Daily diamonds use the pouch picture when the files have it; otherwise the ordinary reward
    // art stays.
    if (daily && json::text(*daily, "type") == "diamond" && files && files->files().exists(POUCH_DIAMOND))
        right_art = std::string(POUCH_DIAMOND);
    // Both plates keep 28 pixels from their side of the canvas; 285 is the width set in
    // card_plate.
    const float left_x = 28, right_x = MONTH_CARD_W - 28 - 285;
    if (now)
        card_plate(host, *canvas, left_x, caps(host, "Now"), left_art, *now, "PackDetailNow");
    if (daily) {
        card_plate(host, *canvas, right_x, caps(host, "Every day"), right_art, *daily, "PackDetailEvery");
        auto badge = _art(host, CALENDAR_STRIP, 64);
        badge->set_name("PackDetailCalendarBadge");
        // The 160-pixel stage is centred in the plate, so its right edge is 80 past the middle.
        // Starting 52 before that edge lets the 64-pixel badge stick out by 12, and its bottom
        // lines up with the stage's at 336.
        _place(*canvas, std::move(badge), Rect2(right_x + 285 / 2.0f + 80 - 52, 124 + 52 + 160 - 64, 64, 64));
        place_text(host, *canvas, fill(tr(host, "For %d days"), {daily_days(offer)}), ui_kit::FONT_SMALL, 12,
                   ui_kit::MUTED, "PackDetailForDays", Rect2(right_x + 12.5f, 124 + 314, 260, 30));
    }
    const std::vector<const Dict *> rewards = rows_of(offer, "rewards");
    // The plate shows the first reward, so a second one is written as a line of text under it,
    // level with the day count on the right plate.
    if (rewards.size() > 1) {
        const std::string second =
            card_amount(*rewards[1]) + " " + tr(host, offers::reward_name(*rewards[1]));
        place_text(host, *canvas, second, ui_kit::FONT_SMALL, 12, ui_kit::BONE, "PackDetailSecond",
                   Rect2(left_x + 12.5f, 124 + 314, 260, 30));
    }
    // The plates end at 124 + 400 = 524, which leaves 12 pixels before the calendar.
    calendar(host, *canvas, offer, 536);
    // Repeats the height sum of calendar to find its lower edge: two rows give 536 + 34 + 108 =
    // 678. The two sums have to agree, or the keys would overlap the cells.
    const float below = 536 + CAL_TITLE_H + CAL_ROW_STEP * float(calendar_rows(daily_days(offer)).size());
    if (json::whole(offer, "mileage", 0) > 0)
        _place(*canvas, keys_words(host, offer), Rect2(20, below + 8, MONTH_CARD_W - 40, 34));
    // The button is 73 high and starts 111 above the bottom edge, so 38 pixels stay free below it.
    const Rect2 buy_at((MONTH_CARD_W - 265) / 2, h - 111, 265, 73);
    auto rim = std::make_unique<Panel>("PriceGlowRim");
    auto rim_style = ui_kit::flat(Color(0, 0, 0, 0), RIM_ORANGE, 3, 14);
    rim_style->shadow_color = RIM_ORANGE.with_alpha(0.6f);
    rim_style->shadow_size = 8;
    rim->add_theme_stylebox_override("panel", rim_style);
    rim->set_mouse_filter(MouseFilter::Ignore);
    // The rim reaches 4 pixels past the button on each side, hence 265 + 8 and 73 + 8. It ignores
    // the mouse, so taps there are left to the button.
    _place(*canvas, std::move(rim), Rect2(buy_at.position.x - 4, buy_at.position.y - 4, 273, 81));
    auto buy = price_button(host, offer, 265, 73, false, confirm);
    buy->add_theme_font_size_override("font_size", 36);
    warm_plates(*buy);
    auto row = std::make_unique<HBoxContainer>("PackDetailFooter");
    row->set_alignment(BoxAlign::Center);
    row->add(std::move(buy));
    _place(*canvas, std::move(row), buy_at);
}

// Unlike the other two builders this one opens its own window, and it stops if none is given. The
// tile rows are counted first because the footer, the canvas height and the outer frame all depend
// on where they end.
void _adfree_detail(ScreenHost &host, const Dict &offer) {
    VBoxContainer *box = _framed_window(host, std::string(DETAIL_NAME));
    if (!box)
        return;
    ResourceCache *files = detail_cache(host);
    const std::vector<AdFreeTile> tiles = adfree_tiles(offer);
    // Adding one less than a full row before dividing rounds up, so a part-filled row counts as a
    // row: with two to a row, three tiles give (3 + 1) / 2 = 2. No tiles give 0.
    const int tile_rows = int((tiles.size() + ADFREE_TILES_A_ROW - 1) / ADFREE_TILES_A_ROW);
    constexpr float TILES_TOP = 508;
    // The step after the last row includes a gap that nothing follows, so it is taken off again.
    // Two rows end at 508 + 200 + ADFREE_TILE_H, and with no tiles the end is TILES_TOP itself.
    const float tiles_end =
        TILES_TOP + TILE_ROW_STEP * float(tile_rows) - (tile_rows ? TILE_ROW_STEP - ADFREE_TILE_H : 0);
    // The footer moves down for many tiles but does not rise above its place in the standard
    // height, so h is at least ADFREE_H. The 44 pixels hold the limit line: 8 free, 28 of text, 8
    // free.
    const float footer_y = std::max(tiles_end + 44, ADFREE_H - 150);
    const float h = footer_y + 150;
    Control *canvas = popup_layout(host, *box, h, ADFREE_W);
    hold_height(host, h);

    auto frame = std::make_unique<PanelContainer>("OfferFrame");
    frame->add_theme_stylebox_override("panel", flow_chrome_kit::row_box(false));
    frame->set_mouse_filter(MouseFilter::Ignore);
    add_shine(*_place(*canvas, std::move(frame), Rect2(20, 20, ADFREE_W - 40, h - 40)));

    // The offer's own bell picture is used when the files have it, with the general no-ads icon as
    // the stand-by.
    const bool own_bell = files && files->files().exists(ADFREE_BELL);
    _place(*canvas,
           _chest_stage(host, own_bell ? ADFREE_BELL : NO_ADS_ICON, BELL_GLOW, 248, "OfferKeyArt", true),
           Rect2((ADFREE_W - 248) / 2, 56, 248, 248));

    const std::string name = display_name(host, offer);
    auto ribbon = offer_fx::ribbon(host, files, name, STAGE_COLOR, 40);
    ribbon->set_name("OfferName");
    // When flow_box returns nothing, the ribbon keeps the plate that offer_fx gave it.
    if (std::shared_ptr<StyleBox> plate =
            flow_box(host, "ribbon_plate_x2.png", Sides(8, 6, 8, 6), Sides(24, 6, 24, 8)))
        ribbon->add_theme_stylebox_override("panel", plate);
    if (auto *title = dynamic_cast<Label *>(ribbon->find("OfferRibbonTitle")))
        ui_kit::_fit_now(*title, name, 340, 40, 22);
    _place(*canvas, std::move(ribbon), Rect2((ADFREE_W - 400) / 2, 316, 400, 76));

    auto line = std::make_unique<PanelContainer>("PackNoAdsText");
    line->add_theme_stylebox_override("panel", flow_chrome_kit::row_box(false));
    line->set_mouse_filter(MouseFilter::Ignore);
    const std::string said_line = tr(host, NO_ADS_LINE);
    auto text = ui_kit::label(host, said_line, ui_kit::FONT_HEADER, ui_kit::BONE, 4);
    text->set_name("PackNoAdsLabel");
    text->set_auto_translate(AutoTranslate::Off);
    text->set_autowrap(TextWrap::Word);
    text->set_horizontal_alignment(TextAlign::Center);
    Label *shown = line->add(std::move(text));
    // The line wraps, so it is fitted to two lines of 520 pixels, which leaves 20 on each side
    // within the 560-pixel frame.
    ui_kit::fit_lines(*shown, said_line, 520, 2, ui_kit::FONT_HEADER, 16);
    _place(*canvas, std::move(line), Rect2((ADFREE_W - 560) / 2, 404, 560, 92));

    const std::string for_days = fill(tr(host, "For %d days"), {daily_days(offer)});
    for (size_t i = 0; i < tiles.size(); ++i) {
        const int row = int(i) / ADFREE_TILES_A_ROW;
        // The last row may hold fewer tiles, and its width is taken from that smaller count so
        // that it is centred too. With two to a row and three tiles, row 1 has min(2, 3 - 2) = 1.
        const int in_row = std::min<int>(ADFREE_TILES_A_ROW, int(tiles.size()) - row * ADFREE_TILES_A_ROW);
        const int col = int(i) % ADFREE_TILES_A_ROW;
        const float span = ADFREE_TILE_W * float(in_row) + TILE_GAP * float(in_row - 1);
        const Rect2 at((ADFREE_W - span) / 2 + (ADFREE_TILE_W + TILE_GAP) * float(col),
                       TILES_TOP + TILE_ROW_STEP * float(row), ADFREE_TILE_W, ADFREE_TILE_H);
        const AdFreeTile &t = tiles[i];
        std::unique_ptr<PanelContainer> tile;
        if (t.kind == AdFreeTile::Reward) {
            tile = offer_tile(host, t.reward, ADFREE_TILE_W);
        } else if (t.kind == AdFreeTile::Keys) {
            // The keys are not a reward row of the offer, so their art and caption are passed in
            // by hand.
            tile =
                offer_tile(host, t.reward, ADFREE_TILE_W, reward_art(host, t.reward), tr(host, "Ember Keys"));
        } else {
            std::string icon = reward_art(host, t.reward);
            if (json::text(t.reward, "type") == "diamond" && files && files->files().exists(POUCH_DIAMOND))
                icon = std::string(POUCH_DIAMOND);
            // The caption says how many days the reward runs, and the calendar badge added below
            // sets it apart from a reward given at once.
            tile = offer_tile(host, t.reward, ADFREE_TILE_W, icon, for_days);
            auto badge = _art(host, CALENDAR_STRIP, 48);
            badge->set_name("PackDetailCalendarBadge");
            badge->set_anchors(Sides(1, 1, 1, 1));
            // Measured from the tile's lower right corner, these offsets describe a 48-pixel
            // square kept 4 pixels inside both edges.
            badge->set_offsets(Sides(-52, -52, -4, -4));
            tile->add(std::move(badge));
        }
        tile->set_custom_minimum_size({ADFREE_TILE_W, ADFREE_TILE_H});
        _place(*canvas, std::move(tile), at);
    }
    if (host.session().game()) {
        const std::string limit = limit_text(*host.session().game(), offer, words_of(host));
        if (!limit.empty())
            place_text(host, *canvas, limit, ui_kit::FONT_SMALL, 12, ui_kit::MUTED, "PackDetailLimit",
                       Rect2(40, footer_y - 36, ADFREE_W - 80, 28));
    }
    const Rect2 buy_at((ADFREE_W - 281) / 2, footer_y, 281, 90);
    auto buy = price_button(host, offer, 281, 90, true, confirm);
    buy->add_theme_font_size_override("font_size", 42);
    auto row = std::make_unique<HBoxContainer>("PackDetailFooter");
    row->set_alignment(BoxAlign::Center);
    row->add(std::move(buy));
    _place(*canvas, std::move(row), buy_at);
    // The keys go to the right of the button, 6 pixels away; an offset of 27 centres the 36-pixel
    // line on the 90-pixel button. key_line can return nothing, so its result is tested before
    // placing.
    if (adfree_key_line(offer))
        if (auto keys = key_line(host, offer))
            _place(*canvas, std::move(keys), Rect2(buy_at.position.x + 281 + 6, footer_y + 27, 150, 36));
}

// Does nothing without a running game, for an id that yields an empty offer, or when no window can
// be opened. Each path that does open one ends in _trim_window, after the content has been added.
void pack_detail(ScreenHost &host, const std::string &offer_id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict &offer = offers::offer(*game, offer_id);
    if (offer.empty())
        return;
    // Settled before window_kit::window is called, because the ad-free form opens a window of its
    // own and would otherwise leave an empty one behind.
    if (detail_form(offer) == DetailForm::AdFree) {
        _adfree_detail(host, offer);
        _trim_window(host);
        return;
    }
    const std::string title = upper_case(tr(host, display_name(host, offer)));
    VBoxContainer *box = window_kit::window(host, title, std::string(DETAIL_NAME));
    if (!box)
        return;
    flow_chrome_kit::dress_window(host);
    _keep_title(host, title);
    if (detail_form(offer) == DetailForm::Card)
        _card_detail(host, offer, *box);
    else
        list_form(host, offer, *box);
    _trim_window(host);
}

void show_detail(ScreenHost &host, const std::string &offer_id) {
    pack_detail(host, offer_id);
}

// The callback stores the id and not the offer, so each tap looks the offer up afresh and shows it
// as it stands then. The host's NodeRef is tested before the bare pointer is used, in case the
// control is tapped after the host has gone.
void _detail_tap(Control &control, ScreenHost &host, const std::string &offer_id) {
    ScreenHost *h = &host;
    NodeRef host_ref(&host);
    window_kit::tap_only(control, [h, host_ref, offer_id] {
        if (host_ref.alive())
            pack_detail(*h, offer_id);
    });
}

} // namespace shop_packs

// The ware cards of the packs tab, two to a row: the card clock and Ember Keys over the title (a
// short first word of a long name stands large over the rest), the reward well with its daily and
// fund strips beside the pack art, the price button (or "Open" for a pass) with the value sticker
// and the limit line. A sold-out card greys its art and icons and drops the sticker and the shine.

#include "base/ascii_case.h"
#include "base/format.h"
#include "base/json.h"
#include "engine/containers.h"
#include "engine/font.h"
#include "engine/resources.h"
#include "engine/style_box.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/widgets.h"
#include "screens/shop/shop_cards.h"
#include "screens/shop/shop_packs.h"
#include "screens/shop/shop_packs_detail.h"
#include "screens/shop/shop_packs_keys.h"
#include "screens/shop/shop_packs_tab.h"
#include "shop/offers.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/offer_fx.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cctype>

namespace shop_packs {

namespace {

// Runs of spaces and spaces at either end give no empty words, because a piece is kept only when
// it has length. An empty text passes through the loop once and returns no words.
std::vector<std::string> ware_words(std::string_view text) {
    std::vector<std::string> out;
    size_t at = 0;
    // The bound includes at == size so that an empty text or a trailing space ends normally. The
    // last word sets at to size + 1, which stops the loop.
    while (at <= text.size()) {
        const size_t end = std::min(text.find(' ', at), text.size());
        if (end > at)
            out.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

} // namespace

// Returns {head, rest}. An empty head means the whole title belongs in one label, and ware_title
// chooses its type sizes by that.
std::pair<std::string, std::string> title_lines(const std::string &title, std::string_view locale,
                                                const Measure &measure) {
    // Two letters are enough to match regional forms: "vi_VN" is tested as "vi". A locale shorter
    // than two letters is taken as it is.
    const std::string lang(locale.substr(0, std::min<size_t>(2, locale.size())));
    if (lang == "vi" || lang == "id")
        return {"", title};
    const std::vector<std::string> words = ware_words(title);
    // The order of the tests matters: the word count makes front() valid, and the callback is
    // tested for being empty before it is called. With three words or more, "Dawn of Iron" becomes
    // {"Dawn", "of Iron"}, provided "Dawn" fits in CARD_HEAD_W at body size.
    if (words.size() < 3 || !measure || measure(words.front(), ui_kit::FONT_BODY) > CARD_HEAD_W)
        return {"", title};
    std::string rest;
    for (size_t i = 1; i < words.size(); ++i)
        rest += (i > 1 ? " " : "") + words[i];
    return {words.front(), rest};
}

// Width left for the large word, which is centred on CARD_HEADER_MID. It is twice the distance
// from that middle to whatever lies on the left, since a centred word grows to both sides. A clock
// 60 wide ends at 72, so the fixed 86 rules; one 80 wide ends at 92 and pushes the limit to 102.
// From there each further unit of clock costs two units of room. A very long clock can make the
// result negative, and ware_title then drops the large word.
float head_room(float clock_w) {
    const float clock_end = 12 + std::max(0.0f, clock_w);
    return std::min(150.0f, 2 * (CARD_HEADER_MID - std::max(86.0f, clock_end + 10)));
}

// The "+N" line takes a row itself, so an overfull well gives up one reward more than the bare
// excess. With room for 4, four rewards all show, but five show three and "+2". Strips reserve two
// rows, and at least one reward is shown whenever there is one.
Well well_lines(int lines, bool strips) {
    const int room = std::max(1, CARD_ROWS - (strips ? 2 : 0));
    if (lines > room) {
        const int shown = std::max(1, room - 1);
        return {shown, lines - shown};
    }
    return {std::max(0, lines), 0};
}

// Adds up rows of the same type and item, at the place where the first of them stood. Two rows of
// 50 and 70 of one item become a single row of 120.
List _merge(const List &rewards) {
    List out;
    for (const Value &v : rewards) {
        if (!v.is_object())
            continue;
        const Dict &row = v.as_object();
        const std::string type = json::text(row, "type");
        // Hero types and looks stay as separate rows even when they repeat, so their amounts are
        // not summed.
        if (!hero_type(type) && type != "look") {
            const std::string item = json::text(row, "item");
            auto same = std::find_if(out.begin(), out.end(), [&](const Value &o) {
                return json::text(o.as_object(), "type") == type && json::text(o.as_object(), "item") == item;
            });
            if (same != out.end()) {
                Dict &into = same->as_object();
                // Only the amount changes; the other fields stay those of the first row. A row
                // without an amount counts as 1.
                into["amount"] = json::whole(into, "amount", 1) + json::whole(row, "amount", 1);
                continue;
            }
        }
        out.push_back(row);
    }
    return out;
}

// Picks the rewards a card lists. The two pass kinds gather them from their tracks, then merge and
// shorten them; other offers return their own list untouched, so duplicates there stay separate
// and well_lines alone limits what shows.
List card_source(const GameState &game, const Dict &offer) {
    const std::string kind = json::text(offer, "kind");
    List rows;
    if (kind == "promotion_pass") {
        for (const Value &q : json::list(offer, "quiz"))
            if (q.is_object() && q.as_object().contains("paid") && q.as_object().at("paid").is_object())
                rows.push_back(q.as_object().at("paid"));
    } else if (kind == "diary_pass") {
        const std::string id = json::text(offer, "id");
        // The prefix has 11 characters, so "diary_pass_gold" asks for the tier "gold". An id
        // without the prefix asks for the track with an empty tier.
        const std::string tier = id.starts_with("diary_pass_") ? id.substr(11) : std::string();
        for (const Value &r : offers::diary_track(game, tier))
            if (r.is_object() && r.as_object().contains("reward") && r.as_object().at("reward").is_object())
                rows.push_back(r.as_object().at("reward"));
    } else {
        return json::list(offer, "rewards");
    }
    List merged = _merge(rows);
    // The cut comes after the merge, so repeated rewards do not use up the four places. Rewards
    // cut here are not counted in the well's "+N", which sees only what is returned.
    if (merged.size() > 4)
        merged.resize(4);
    return merged;
}

std::string _card_title(ScreenHost &host, const Dict &offer) {
    return json::flag(offer, "ad_free") ? std::string("REMOVE ADS") : display_name(host, offer);
}

// Pairs each reward with its picture, amount and name for drawing, and keeps the reward itself in
// the row as well. Without a game there is no source to read, so the well stays empty of rewards.
std::vector<CardRow> _card_rows(ScreenHost &host, const Dict &offer) {
    std::vector<CardRow> out;
    GameState *game = host.session().game();
    if (!game)
        return out;
    for (const Value &v : card_source(*game, offer)) {
        if (!v.is_object())
            continue;
        const Dict &row = v.as_object();
        out.push_back({reward_art(host, row), card_amount(row), window_kit::_reward_name(host, row), row});
    }
    return out;
}

namespace {

constexpr Color WARE_TITLE_GOLD = Color::bytes(0xff, 0xd4, 0x5a);
constexpr Color WARE_MORE_TEXT = Color::bytes(0xc8, 0xa8, 0x78);
// Used as a modulate, it halves the brightness of the art and leaves its opacity alone.
constexpr Color WARE_GREY = Color(0.5f, 0.5f, 0.5f, 1);
constexpr uint32_t WARE_GLOW = 0xf0b050;
constexpr float WARE_ART = 115;

std::unique_ptr<HBoxContainer> ware_line(ScreenHost &host, const CardRow &row, bool dim) {
    return _reward_line(host, LineRow{row.icon, row.amount, row.name, row.reward, true}, dim);
}

// Without a font the width is estimated at 0.6 of the type size per byte: 10 letters at size 20
// count as 120. Letters that take several bytes in UTF-8 are counted once per byte, so such text
// is estimated wider.
float ware_text_width(const Control &near, std::string_view text, int size, float weight = 0) {
    FontRef font = ui_kit::face(near, weight);
    return font ? font->string_width(text, size) : 0.6f * float(size) * float(text.size());
}

// An empty result is a normal answer when the host has no UI context or translations yet;
// title_lines then treats the title like any language that may be split.
std::string ware_locale(ScreenHost &host) {
    UiContext *ui = host.ui();
    TranslationService *tr = ui ? ui->translations() : nullptr;
    return tr ? tr->locale() : std::string();
}

// The title is translated before it is split and measured, so the line breaks fit the words on
// screen. The labels then have automatic translation off, since they hold finished text or pieces
// of it.
void ware_title(ScreenHost &host, VBoxContainer &header, const Dict &offer, float clock_w) {
    const std::string title = ui_kit::tr_text(header, _card_title(host, offer));
    auto [head, rest] = title_lines(title, ware_locale(host), [&header](std::string_view t, int size) {
        return ware_text_width(header, t, size);
    });
    const float room = head_room(clock_w);
    // title_lines measured the word as written and against a fixed width. This second test uses
    // the capitals that are really drawn and the room the clock leaves, and on failure it puts the
    // whole title back into one label.
    if (!head.empty() && ware_text_width(header, ascii_case::upper(head), ui_kit::FONT_BODY) > room) {
        head.clear();
        rest = title;
    }
    if (!head.empty()) {
        auto word = _text(host, ascii_case::upper(head), 28, WARE_TITLE_GOLD, 4);
        word->set_name("WareTitleHead");
        word->set_auto_translate(AutoTranslate::Off);
        word->set_horizontal_alignment(TextAlign::Center);
        Label *shown = header.add(std::move(word));
        ui_kit::_fit_now(*shown, shown->text(), room, 28, 22, false);
    }
    // The size depends on the head: 26 when this label carries the whole title, 22 when it stands
    // under the large word.
    auto text = _text(host, rest, head.empty() ? 26 : 22, WARE_TITLE_GOLD, 4);
    text->set_name("WareTitle");
    text->set_auto_translate(AutoTranslate::Off);
    text->set_horizontal_alignment(TextAlign::Center);
    // Negative spacing pulls the lines together when the title wraps below.
    text->add_theme_constant_override("line_spacing", -9);
    Label *shown = header.add(std::move(text));
    const int size = ui_kit::_fit_now(*shown, rest, CARD_TITLE_W, head.empty() ? 26 : 22, 18, false);
    // Wrapping is the last resort: it is used only when the text is at the smallest single-line
    // size and still measures too wide. Turning it on earlier would break titles that only needed
    // smaller type.
    if (size <= 18 && ware_text_width(header, rest, 18) > CARD_TITLE_W) {
        shown->set_autowrap(TextWrap::Word);
        // The fixed width gives the wrapped text an edge to break at, and the centred flag keeps
        // that block in the middle of the header.
        shown->set_custom_minimum_size({CARD_TITLE_W, 0});
        shown->set_h_size_flags(SizeFlags{Place::Center, false});
        ui_kit::fit_lines(*shown, rest, CARD_TITLE_W, 2, 18, 16);
    }
}

} // namespace

// Null entries in the list are skipped and leave no hole in the grid, as no card is made for them.
GridContainer *ware_grid(ScreenHost &host, Control &page, const std::string &name,
                         const std::vector<const Dict *> &offers) {
    GridContainer *grid = shop_cards::grid(page, name, 2);
    grid->add_theme_constant_override("h_separation", 10);
    grid->add_theme_constant_override("v_separation", 14);
    for (const Dict *offer : offers)
        if (offer)
            ware(host, *grid, *offer);
    return grid;
}

// Builds one card from top to bottom and returns it; the parent owns it. A missing game is
// tolerated: the card then counts as not sold out and has no clock, rewards, limit text or
// sticker.
Control *ware(ScreenHost &host, Control &parent, const Dict &offer) {
    GameState *game = host.session().game();
    const std::string id = json::text(offer, "id");
    const std::string kind = json::text(offer, "kind");
    const bool sold = game && offers::remaining(*game, offer) <= 0;
    const bool timed = offers::is_timed(offer);
    const bool pass = kind == "promotion_pass" || kind == "diary_pass";
    const bool featured = timed || kind == "promotion_pass" || kind == "special";

    auto *card = parent.make_child<PanelContainer>("PackCard_" + id);
    card->set_h_size_flags(EXPAND_FILL);
    card->set_custom_minimum_size({0, CARD_H});
    card->set_meta("sold", sold);
    std::shared_ptr<StyleBox> look =
        flow_box(host, "card_frame.png", Sides(24, 24, 24, 24), Sides(12, 10, 12, 10));
    // The tint applies only if the frame is a textured box; the cast gives null for any other
    // style and for no style at all.
    if (auto *textured = dynamic_cast<StyleBoxTexture *>(look.get()))
        textured->modulate = Color(0.8f, 0.76f, 0.72f);
    // If no frame style came back, the plain row box stands in, so the panel always gets an
    // override.
    if (look)
        card->add_theme_stylebox_override("panel", look);
    else
        card->add_theme_stylebox_override("panel", flow_chrome_kit::row_box());

    auto *body = card->make_child<VBoxContainer>("WareBody");
    body->add_theme_constant_override("separation", 6);
    body->set_mouse_filter(MouseFilter::Pass);

    // Header: the clock and the Ember Keys over the title.
    auto *header = body->make_child<VBoxContainer>("WareHeader");
    header->add_theme_constant_override("separation", 0);
    header->set_mouse_filter(MouseFilter::Ignore);
    auto *top = header->make_child<HBoxContainer>("WareTop");
    top->set_mouse_filter(MouseFilter::Ignore);
    float clock_w = 0;
    // A negative number of seconds means the offer has no end to count down to. Zero still shows a
    // clock.
    if (game && offers::seconds_left(*game, offer) >= 0) {
        auto clock = _card_clock(host, offer, timed ? ui_kit::ORANGE : ui_kit::BONE);
        clock->add_theme_font_override("font", ui_kit::face(parent, 1));
        // Measured with the same bold face the clock is drawn in, because head_room relies on this
        // width to keep the large word clear of it.
        clock_w = ware_text_width(parent, clock->text(), ui_kit::FONT_SMALL, 1);
        top->add(std::move(clock));
    } else {
        // An empty label with the clock's name holds the row at 20 units, so titles line up
        // between cards with and without a clock. clock_w stays 0.
        top->make_child<Label>("PackCardClock")->set_custom_minimum_size({0, 20});
    }
    // The stretching gap pushes the keys to the right end, with or without a clock on the left.
    top->make_child<Control>("WareTopGap")->set_h_size_flags(EXPAND_FILL);
    if (auto keys = key_line(host, offer)) {
        size_key_line(*keys, 20, ui_kit::FONT_SMALL);
        top->add(std::move(keys));
    }
    // Called after the clock is made, since the title needs clock_w to know its room.
    ware_title(host, *header, offer, clock_w);

    // Body: the reward well and the art.
    auto *middle = body->make_child<HBoxContainer>("WareMiddle");
    middle->add_theme_constant_override("separation", 6);
    middle->set_v_size_flags(EXPAND_FILL);
    middle->set_mouse_filter(MouseFilter::Pass);
    auto *well = middle->make_child<PanelContainer>("PackRewardWell");
    well->set_h_size_flags(EXPAND_FILL);
    well->add_theme_stylebox_override(
        "panel", ui_kit::flat(Color(0, 0, 0, 0.42f), Color::bytes(0x6e, 0x4a, 0x2c), 1, 8));
    well->set_mouse_filter(MouseFilter::Pass);
    auto *column = well->make_child<VBoxContainer>("PackRewardColumn");
    column->set_alignment(BoxAlign::Center);
    column->add_theme_constant_override("separation", 4);
    column->set_mouse_filter(MouseFilter::Pass);
    const std::vector<CardRow> rows = _card_rows(host, offer);
    const List &daily = json::list(offer, "daily_rewards");
    const List fund = fund_rows(offer);
    // One strip of either sort is enough to reserve the two rows. The count of rewards is settled
    // here, before the strips are added under them.
    const Well lines = well_lines(int(rows.size()), !daily.empty() || !fund.empty());
    for (int i = 0; i < lines.shown && i < int(rows.size()); ++i) {
        auto line = ware_line(host, rows[size_t(i)], sold);
        line->set_alignment(BoxAlign::Center);
        column->add(std::move(line));
    }
    if (lines.more > 0) {
        auto more = _text(host, fill("+%d", {int64_t(lines.more)}), ui_kit::FONT_BODY, WARE_MORE_TEXT);
        more->set_name("PackRewardMore");
        more->set_auto_translate(AutoTranslate::Off);
        more->set_horizontal_alignment(TextAlign::Center);
        column->add(std::move(more));
    }
    for (const Value &v : daily)
        if (v.is_object())
            column->add(_daily_strip(host, offer, v.as_object()));
    // Worked out once, because every fund strip on the card carries the same caption.
    const std::string caption = fund_caption(offer, words_of(parent));
    for (const Value &v : fund)
        if (v.is_object())
            column->add(_daily_strip(host, offer, v.as_object(), caption));

    std::string art_path;
    if (json::flag(offer, "ad_free")) {
        art_path = std::string(FLOW_DIR) + "adfree_bell.png";
        // The bell picture is tried first, and the older-style path in the chest folder is used
        // only when the bell cannot be loaded.
        if (!picture(host, art_path))
            art_path = std::string(CHEST_DIR) + "no_ads.png";
    } else {
        // pack_art looks through the resource files, which are reached through the parent's tree.
        // With no tree or no cache the path stays empty.
        ResourceCache *files = parent.tree() ? parent.tree()->service<ResourceCache>() : nullptr;
        art_path = files ? pack_art(files->files(), offer) : std::string();
    }
    auto art = _chest_stage(host, art_path, Color::bytes(0xf0, 0xb0, 0x50), WARE_ART, "WareArt", false);
    (void)WARE_GLOW;
    if (sold)
        art->set_modulate(WARE_GREY);
    middle->add(std::move(art));

    // The button and the limit line.
    auto *buy_row = body->make_child<HBoxContainer>("PackBuyRow");
    buy_row->set_alignment(BoxAlign::Center);
    buy_row->set_mouse_filter(MouseFilter::Pass);
    if (pass) {
        // The tap comes long after this call has returned, so the handler keeps the host pointer
        // and a copy of the id rather than the offer reference. It looks the offer up again in the
        // current catalogue and does nothing if the game or the offer is gone.
        ScreenHost *h = &host;
        auto open = widgets::small_button(
            host.kit(), "Open",
            [h, id] {
                if (GameState *g = h->session().game())
                    if (const Dict *o = offers::catalogue(*g).find(id))
                        _open_pass(*h, *o);
            },
            true, CARD_PRICE_W, 48);
        open->set_name("OfferOpen_" + id);
        pulse(*open);
        buy_row->add(std::move(open));
    } else {
        auto price = price_button(host, offer, CARD_PRICE_W, 37, false,
                                  [](ScreenHost &h, const std::string &o) { confirm(h, o); });
        price->set_custom_minimum_size({CARD_PRICE_W, 48});
        buy_row->add(std::move(price));
    }
    // The label is added even when its text is empty, so the body has the same children on every
    // card.
    auto limit = _text(host, game ? limit_text(*game, offer, words_of(parent)) : std::string(),
                       ui_kit::FONT_SMALL, ui_kit::MUTED);
    limit->set_name("WareLimit");
    limit->set_auto_translate(AutoTranslate::Off);
    limit->set_horizontal_alignment(TextAlign::Center);
    limit->add_theme_font_override("font", ui_kit::face(parent, 1));
    Label *shown_limit = body->add(std::move(limit));
    ui_kit::_fit_now(*shown_limit, shown_limit->text(), CARD_TITLE_W, ui_kit::FONT_SMALL, 16, false);

    // Over the card: the value sticker by the button's right end.
    if (const std::string value = game ? value_text(*game, offer) : std::string(); !value.empty() && !sold) {
        // The sticker sits on a separate layer over the card's body and so takes no space from the
        // button row. The layer ignores the pointer, which lets taps reach what lies below.
        auto *over = card->make_child<Control>("WareOver");
        over->set_mouse_filter(MouseFilter::Ignore);
        auto sticker =
            offer_fx::sticker(parent, parent.tree() ? parent.tree()->service<ResourceCache>() : nullptr,
                              value, CARD_VALUE, said(words_of(parent), "VALUE"), true);
        sticker->set_name("PackValueBurst");
        sticker->set_anchors(Sides(0, 0, 0, 0));
        // Anchors are all zero, so the offsets are plain distances from the layer's top left
        // corner. With CARD_VALUE at 60 the top is 207 - 30 - 10 = 167 and the bottom 227, which
        // puts the sticker's middle at 197.
        const float top_y = 207 - CARD_VALUE / 2;
        sticker->set_offsets(
            Sides(CARD_SEAL_X - 12, top_y - 10, CARD_SEAL_X - 12 + CARD_VALUE, top_y - 10 + CARD_VALUE));
        over->add(std::move(sticker));
    }
    if (featured && !sold)
        add_shine(*card);
    // A pass already opens its own window from its button, so only the other cards get the tap
    // that shows details.
    if (!pass)
        _detail_tap(*card, host, id);
    return card;
}

} // namespace shop_packs

/*
 * Turns one chat message record into a tree of widgets, chosen by the message's kind: a centred
 * system bar, or a line with a portrait beside a column holding the name and a sticker, a skill
 * card or a bubble. The tree is handed to the caller as a unique_ptr, while taps go out through
 * callbacks copied from the RowContext. For a translatable message the row also stores raw
 * pointers to its translation widgets in the context's parts map, under a key of tab and message
 * id. The function that paints a translation state uses those pointers, both while the row is
 * built and on later calls, so they must not be used once the row is destroyed.
 */
#include "screens/cloud/chat_rows.h"

#include "base/format.h"
#include "cloud/chat_build.h"
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"
#include "cloud/social_rules.h"
#include "engine/containers.h"
#include "engine/text_field.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "presentation/portrait_frames_view.h"
#include "presets/chat_build_writes.h"
#include "screens/cloud/player_info_ui.h"
#include "ui/button_states.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/skill_icon.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace chat_rows {

namespace {

// The translate button's plate uses the first two colours when idle or loading, the ON fill while
// a translation shows and the ERR fill after a failure. Portraits and skill cells share the plain
// edge.
constexpr Color ROW_PLATE_BG = Color(0.07f, 0.05f, 0.04f, 1.0f);
constexpr Color ROW_PLATE_EDGE = Color::bytes(0x8a, 0x6a, 0x45);
constexpr Color ROW_PLATE_ON_BG = Color::bytes(0x3a, 0x2a, 0x12);
constexpr Color ROW_PLATE_ERR_BG = Color::bytes(0x3a, 0x16, 0x12);
constexpr Color ROW_CARD_FILL = Color::bytes(0x1c, 0x16, 0x10);
constexpr Color ROW_CARD_EDGE = Color::bytes(0x9c, 0x7a, 0x3e);
constexpr Color ROW_CELL_FILL = Color::bytes(0x10, 0x0d, 0x0a);

// Works on bytes: " hi " gives a = 1 and b = 3, so "hi" is returned. For text that is all spaces a
// runs up to b, the second loop does not start and the result is empty.
std::string row_trimmed(std::string_view text) {
    size_t a = 0, b = text.size();
    // The cast matters because UTF-8 bytes above 0x7f may be negative as plain char, and
    // std::isspace is undefined for such values.
    while (a < b && std::isspace(static_cast<unsigned char>(text[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])))
        --b;
    return std::string(text.substr(a, b - a));
}

// The bubble's tail: a triangle in the plate's colour pointing at the author.
class BubbleTail : public Control {
public:
    BubbleTail(bool mine) : Control("ChatBubbleTail"), mine_(mine) {
        set_custom_minimum_size({10, 20});
        set_mouse_filter(MouseFilter::Ignore);
    }

protected:
    void draw(Canvas &canvas) override {
        // The upright side of each triangle lies against the plate: x = 10 for another player's
        // bubble, whose plate is on the right, and x = 0 for the player's own. The tip is at the
        // opposite side, 2 from the top.
        const std::array<Vec2, 3> other{Vec2(10, 6), Vec2(0, 2), Vec2(10, 16)};
        const std::array<Vec2, 3> own{Vec2(0, 6), Vec2(10, 2), Vec2(0, 16)};
        canvas.draw_colored_polygon(mine_ ? own : other, PAPER);
    }

private:
    bool mine_;
};

// The box takes ownership of the label and the returned pointer is a plain view of it. The font is
// set here, before the caller measures any text with it.
Label *row_typed(Container &box, const RowContext &context, const std::string &text, int size, Color color,
                 const std::string &name) {
    auto label = ui_kit::plain_label(*context.host, text, size, color);
    label->set_name(name);
    if (context.face)
        label->set_font(context.face);
    label->set_shadow(Color(0, 0, 0, 0), {0, 0});
    return static_cast<Label *>(box.add_child(std::move(label)));
}

// One line as wide as it needs up to the limit, wrapped by words beyond it.
void row_fit_line(Label &label, const std::string &measured, int size, float reserve) {
    // The string passed in must be the one the label shows, at the same size, or the wrap decision
    // will not match. Without a font the width counts as 0 and the text stays on one line.
    const FontRef font = label.theme_font();
    const float width = font ? font->string_width(measured, size) : 0;
    if (wraps(width, reserve)) {
        label.set_autowrap(TextWrap::WordSmart);
        // Wrapped text gets the full limit as its least width, for example 440 - 48 = 392 with the
        // translation's reserve.
        label.set_custom_minimum_size({BUBBLE_MAX - reserve, 0});
    } else {
        // Both settings are put back because the same label is fitted again when its state
        // changes, and an earlier long text may have left it wrapping at a fixed width.
        label.set_autowrap(TextWrap::None);
        label.set_custom_minimum_size({0, 0});
    }
}

// The author's card, opened from the portrait or the name.
std::function<void()> row_open_card(const RowContext &context, const Dict &message) {
    // The values are copied out of the message here, so the returned callback does not depend on
    // the record or the context. It does keep the raw host and social pointers, which must still
    // be valid when it runs.
    ScreenHost *host = context.host;
    OnlineSocial *social = context.social;
    const std::string author = json::text(message, "uid");
    // What the record already tells about the author, passed along with the uid. Any avatar value
    // but "male", including a missing one, becomes "female".
    const Dict seed{{"name", json::text(message, "name")},
                    {"rank", json::whole(message, "rank")},
                    {"avatar", json::text(message, "avatar") == "male" ? "male" : "female"}};
    return [host, social, author, seed] { player_info_ui::show(*host, social, author, seed); };
}

std::unique_ptr<Control> row_portrait(const RowContext &context, const Dict &message) {
    auto button = std::make_unique<Button>("ChatPortrait");
    button->set_custom_minimum_size({PORTRAIT, PORTRAIT});
    button->set_v_size_flags(SizeFlags{Place::Begin});
    // All five states get the same box, so the portrait's frame does not change on hover, press or
    // focus.
    for (const char *state : {"normal", "hover", "pressed", "disabled", "focus"})
        button->add_theme_stylebox_override(state, ui_kit::edged(ROW_CELL_FILL, ROW_PLATE_EDGE, 2, 4));
    const std::string avatar = json::text(message, "avatar") == "male" ? "male" : "female";
    const std::string frame = json::text(message, "frame");
    // An unknown frame, or one without art, leaves the plain bust.
    const bool framed = !frame.empty() && portrait_frames_view::texture(*context.host, frame);
    // The bust is 72 - 8 = 64 on a side and is placed at 4, 4, which leaves an even margin of 4
    // inside the button.
    auto bust = portrait_frames_view::framed_bust(*context.host, avatar, framed ? frame : "", PORTRAIT - 8);
    // The bust covers most of the button, so it must let the mouse through for the press to reach
    // the button.
    bust->set_mouse_filter(MouseFilter::Ignore);
    bust->set_position({4, 4});
    button->add_child(std::move(bust));
    button->pressed.connect(row_open_card(context, message));
    return button;
}

// The square keeps its 104 by 104 size whether or not a picture is found, so an unknown sticker id
// shows as an empty space of the same size.
std::unique_ptr<Control> row_sticker(const RowContext &context, const std::string &id) {
    auto art = std::make_unique<TextureRect>("ChatSticker");
    art->set_custom_minimum_size({STICKER_SIDE, STICKER_SIDE});
    art->set_ignore_texture_size(true);
    art->set_stretch_mode(StretchMode::KeepAspectCentered);
    art->set_mouse_filter(MouseFilter::Ignore);
    // Only a sticker of the table names a file.
    if (social_rules::sticker_known(id))
        art->set_texture(widgets::hud_picture(context.host->kit(), fill(social_rules::STICKER_DIR, {id})));
    return art;
}

std::unique_ptr<Control> row_build_card(const RowContext &context, const Value *skills_value) {
    // A missing or non-array value becomes an empty list, so the code below needs no null check
    // and leaves the verdict to the validity test.
    const List skills = skills_value && skills_value->is_array() ? skills_value->get_array() : List{};
    auto card = std::make_unique<PanelContainer>("SkillShareCard");
    card->add_theme_stylebox_override("panel", ui_kit::flat(ROW_CARD_FILL, ROW_CARD_EDGE, 2, 6));
    card->tooltip = chat_build::TITLE;
    auto *line = card->make_child<HBoxContainer>("SkillShareCardLine");
    line->add_theme_constant_override("separation", ui_kit::GAP);
    auto *left = line->make_child<VBoxContainer>("SkillShareCardLeft");
    auto title = ui_kit::label(*context.host, chat_build::TITLE, 20, ui_kit::GOLD, 2);
    title->set_name("SkillShareCardTitle");
    title->set_horizontal_alignment(TextAlign::Center);
    left->add_child(std::move(title));
    auto *grid = left->make_child<GridContainer>("SkillShareCardIcons");
    grid->set_columns(5);
    grid->add_theme_constant_override("h_separation", 3);
    grid->add_theme_constant_override("v_separation", 3);
    // One verdict for the whole set: if it fails, every cell is drawn empty and the import button
    // is disabled, even when some of the ids are good.
    const bool ok = chat_build::valid(Value(skills));
    GameState *game = context.host->session().game();
    std::vector<std::string_view> states;
    // The states stay empty for an invalid set or without a running game. The bounds test in the
    // loop then marks no skill as missing.
    if (ok && game)
        states = chat_build::slot_states(*game, skills);
    // Runs over the full number of slots and not the list's length, so a short list still gives a
    // complete grid with empty cells at its end.
    for (size_t i = 0; i < chat_build::MAX_SKILLS; ++i) {
        const std::string id =
            i < skills.size() && skills[i].is_string() ? std::string(skills[i].get_string()) : std::string();
        const bool missing = i < states.size() && states[i] == chat_build::MISSING;
        grid->add_child(skill_cell(*context.host, ok ? id : "", CARD_CELL, missing));
    }
    // The lambda owns copies of the callback and the skill list, so a press works after the
    // context and the message are gone. Inside it the name import means the callback, not the
    // button being built.
    auto import = widgets::small_button(
        context.host->kit(), "",
        [import = context.import, skills] {
            if (import)
                import(skills);
        },
        false, 52, 52);
    import->set_name("SkillShareImport");
    import->tooltip = IMPORT;
    import->accessible_name = IMPORT;
    import->set_disabled(!ok);
    import->set_v_size_flags(SizeFlags{Place::Center});
    // Without the picture the button simply has no icon; its tooltip and accessible name still
    // tell what it does.
    if (TextureRef art =
            widgets::hud_picture(context.host->kit(), "assets/presentation/icons/social/chat_import.png")) {
        auto *icon = import->make_child<TextureRect>("SkillShareImportIcon");
        icon->set_texture(art);
        icon->set_ignore_texture_size(true);
        icon->set_stretch_mode(StretchMode::KeepAspectCentered);
        icon->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        // Insets of 6 on each side leave a 40 by 40 icon in the 52 by 52 button.
        icon->set_offsets(Sides(6, 6, -6, -6));
        icon->set_mouse_filter(MouseFilter::Ignore);
    }
    line->add_child(std::move(import));
    return card;
}

// Puts the button on the bubble's line and a hidden translation box inside the bubble, below the
// original text. The widgets are then registered under the message's key and given the saved
// state, so a rebuilt row shows its translation again without another tap.
void row_translate_button(const RowContext &context, Container &line, VBoxContainer &body, Control &row,
                          const std::string &id) {
    const std::string key = tr_key(context.tab, id);
    auto hit = std::make_unique<Button>("ChatTranslateButton");
    button_states::bare(*hit);
    hit->set_custom_minimum_size({48, 48});
    hit->tooltip = TRANSLATE;
    hit->accessible_name = TRANSLATE;
    hit->set_v_size_flags(SizeFlags{Place::Begin});
    // Callback and id are captured by copy, since both parameters are references that may not
    // outlive this call.
    hit->pressed.connect([tap = context.translate, id] {
        if (tap)
            tap(id);
    });
    // Ownership passes to the line here, so from now on the button is reached through the raw
    // pointer.
    auto *button = static_cast<Button *>(line.add_child(std::move(hit)));
    auto *plate = button->make_child<PanelContainer>("ChatTranslatePlate");
    plate->set_mouse_filter(MouseFilter::Ignore);
    // A 40 by 40 plate at 4, 4 sits in the middle of the 48 by 48 button, leaving a hit area
    // larger than what is drawn.
    plate->set_position({4, 4});
    plate->set_size({40, 40});
    plate->set_custom_minimum_size({40, 40});
    auto *glyph = row_typed(*plate, context, TRANSLATE_GLYPH, 18, ui_kit::BONE, "ChatTranslateGlyph");
    glyph->set_horizontal_alignment(TextAlign::Center);
    glyph->set_vertical_alignment(TextVAlign::Center);
    glyph->set_mouse_filter(MouseFilter::Ignore);

    auto *box = body.make_child<VBoxContainer>("ChatTranslateBox");
    box->add_theme_constant_override("separation", 4);
    box->set_visible(false);
    auto *rule = box->make_child<ColorRect>("ChatTranslateRule");
    rule->set_color(RULE_COLOR);
    rule->set_custom_minimum_size({0, 1});
    auto *tr_line = box->make_child<HBoxContainer>("ChatTranslateLine");
    tr_line->add_theme_constant_override("separation", 6);
    auto *tag_plate = tr_line->make_child<PanelContainer>("ChatTranslateTagPlate");
    tag_plate->add_theme_stylebox_override("panel", ui_kit::edged(Color(0, 0, 0, 0), TAG_COLOR, 1, 3));
    tag_plate->set_v_size_flags(SizeFlags{Place::Begin});
    auto *tag = row_typed(*tag_plate, context, "", 18, TAG_COLOR, "ChatTranslateTag");
    tag->set_offsets(Sides(4, 0, -4, 0));
    auto *text = row_typed(*tr_line, context, "", 20, TRANSLATED_COLOR, "ChatTranslationText");
    text->set_h_size_flags(EXPAND_FILL);

    // Assigning replaces an older entry with the same key, so after a rebuild the map points at
    // the new widgets and not at those of the former row.
    if (context.parts)
        (*context.parts)[key] = TranslateParts{&row, box, text, tag, button, plate, glyph};
    // A message with no saved entry keeps the default mode, "idle".
    Translation state;
    if (context.states)
        if (auto it = context.states->find(key); it != context.states->end())
            state = it->second;
    apply((*context.parts)[key], state, context.social);
}

} // namespace

// A record without a kind counts as text. With an empty my_uid the own-message test is skipped, so
// any named author passes. Text made up of spaces alone is refused, as is a record without an id,
// which could not be matched to its translation.
bool can_translate(const Dict &message, std::string_view my_uid) {
    const std::string kind = json::text(message, "kind", "text");
    const std::string author = json::text(message, "uid");
    if (kind != "text" || author.empty() || (!my_uid.empty() && author == my_uid))
        return false;
    return !json::text(message, "id").empty() && !row_trimmed(json::text(message, "text")).empty();
}

// When a separator is absent, find returns npos and substr keeps the whole string. So "zh-Hant"
// gives "ZH" and "pt_BR" gives "PT", while "auto" has four letters and "e1" holds a digit, so both
// give "?".
std::string tag_of(std::string_view source) {
    std::string_view head = source.substr(0, source.find('-'));
    head = head.substr(0, head.find('_'));
    if (head.empty() || head.size() > 3)
        return "?";
    std::string out;
    for (char c : head) {
        // Lowering first lets one range test accept both cases, and bytes outside a-z end in "?".
        const char low = char(std::tolower(static_cast<unsigned char>(c)));
        if (low < 'a' || low > 'z')
            return "?";
        out.push_back(char(std::toupper(static_cast<unsigned char>(low))));
    }
    return out;
}

// Tab "world" and id "17" give "world|17", so equal ids in two tabs keep separate translations.
std::string tr_key(std::string_view tab, std::string_view id) {
    return std::string(tab) + "|" + std::string(id);
}

// The limit itself still fits: with a reserve of 48 a width of 392 stays on one line and 393
// wraps.
bool wraps(float width, float reserve) {
    return width > BUBBLE_MAX - reserve;
}

// Each step of the chain may be null: the node, its sync or the word list. Any of them leads to
// NO_WORDS. The result is a reference to a shared list and not a copy.
const social_rules::WordList &words_of(const OnlineSocial *social) {
    const CloudSync *sync = social ? social->sync() : nullptr;
    const social_rules::WordList *words = sync ? sync->game().social.words : nullptr;
    return words ? *words : social_rules::NO_WORDS;
}

std::string masked(const OnlineSocial *social, std::string_view text) {
    return social_rules::filter_text(text, words_of(social));
}

std::unique_ptr<Control> bubble(const RowContext &context, const std::string &text, bool mine) {
    auto line = std::make_unique<HBoxContainer>("ChatBubbleWithTail");
    // No gap between the children, so that the tail touches the plate and the two read as one
    // shape.
    line->add_theme_constant_override("separation", 0);
    auto tail = std::make_unique<BubbleTail>(mine);
    auto plate = std::make_unique<PanelContainer>("ChatBubble");
    auto style = ui_kit::edged(PAPER, PAPER, 0, 4);
    style->set_content_margins(Sides(12, 6, 12, 6));
    plate->add_theme_stylebox_override("panel", style);
    // A column rather than a bare label, because the translation box is added under the text
    // later. The row builder finds it by this name, so renaming it here means changing the lookup
    // there.
    auto *body = plate->make_child<VBoxContainer>("ChatBubbleBody");
    body->add_theme_constant_override("separation", 4);
    // The filtered text is kept in a variable because it is both shown and measured; the raw text
    // could have another width.
    const std::string shown = masked(context.social, text);
    Label *label = row_typed(*body, context, shown, BUBBLE_TEXT_SIZE, INK, "ChatBubbleText");
    label->set_outline(0, Color(0, 0, 0, 0));
    row_fit_line(*label, shown, BUBBLE_TEXT_SIZE, 0);
    // The order of adding decides the side: the tail comes before the plate for others and after
    // it for the player. Just one of the two branches moves the tail.
    if (!mine)
        line->add_child(std::move(tail));
    line->add_child(std::move(plate));
    if (mine)
        line->add_child(std::move(tail));
    return line;
}

std::unique_ptr<Control> skill_cell(ScreenHost &host, const std::string &id, float side, bool dim,
                                    std::string_view mark) {
    auto cell = std::make_unique<PanelContainer>("ChatSkillCell");
    cell->add_theme_stylebox_override("panel", ui_kit::edged(ROW_CELL_FILL, ROW_PLATE_EDGE, 1, 2));
    cell->set_custom_minimum_size({side, side});
    cell->set_clip_contents(true);
    cell->set_mouse_filter(MouseFilter::Ignore);
    const ContentDB *db = host.session().db();
    // Without an id, a content database or a matching skill, the framed square is returned empty,
    // which keeps grids aligned.
    if (id.empty() || !db || !db->skills.contains(id))
        return cell;
    auto *icon = cell->make_child<SkillIcon>("ChatSkillSymbol");
    icon->set_skill(id);
    // Clears the icon's own least size so that the cell's side decides how large it is.
    icon->set_custom_minimum_size({0, 0});
    icon->set_mouse_filter(MouseFilter::Ignore);
    // The lock is added after the icon and is not darkened with it. It takes 45% of the side, so a
    // cell of 54 gets a mark of about 24.
    if (dim) {
        icon->set_modulate(Color(0.55f, 0.55f, 0.55f, 1.0f));
        auto *lock = cell->make_child<TextureRect>("ChatSkillMark");
        lock->set_texture(widgets::hud_picture(host.kit(), mark));
        lock->set_ignore_texture_size(true);
        lock->set_stretch_mode(StretchMode::KeepAspectCentered);
        lock->set_custom_minimum_size({side * 0.45f, side * 0.45f});
        lock->set_h_size_flags(SizeFlags{Place::Center});
        lock->set_v_size_flags(SizeFlags{Place::Center});
        lock->set_mouse_filter(MouseFilter::Ignore);
    }
    return cell;
}

// The same widgets go through many states, so the common look is restored first and each branch
// sets what differs. A new mode must also undo what other branches may have left behind.
void apply(const TranslateParts &parts, const Translation &state, const OnlineSocial *social) {
    if (!parts.box || !parts.text || !parts.button)
        return;
    parts.glyph->set_text(TRANSLATE_GLYPH);
    parts.glyph->set_font_color(ui_kit::BONE);
    parts.glyph->set_modulate(Color(1, 1, 1, 1));
    parts.button->tooltip = TRANSLATE;
    // The button stays enabled in all modes, loading included, so what a tap means in each mode is
    // up to the translate callback.
    parts.button->set_disabled(false);
    Color fill = ROW_PLATE_BG, edge = ROW_PLATE_EDGE;
    if (state.mode == "idle") {
        parts.box->set_visible(false);
        parts.text->set_text("");
    } else if (state.mode == "loading") {
        // While loading, the box is hidden and the dots on the button are the sign of progress.
        parts.box->set_visible(false);
        parts.glyph->set_text("...");
    } else if (state.mode == "shown") {
        parts.box->set_visible(true);
        // The tag's parent is its bordered plate, so showing or hiding that takes the border
        // along. It has to be turned on again here because a failed attempt hides it.
        parts.tag->parent_control()->set_visible(true);
        parts.tag->set_text(tag_of(state.source));
        parts.glyph->set_font_color(ui_kit::GOLD);
        fill = ROW_PLATE_ON_BG;
        edge = ui_kit::GOLD;
        parts.button->tooltip = SHOW_ORIGINAL;
        // The translation is a new text, so it goes through the chat filter in its own right,
        // whatever was done to the original.
        const std::string shown = masked(social, state.text);
        // Keeps the interface's own translation away from text written by a player. The error
        // message below is interface text and goes through tr_text instead.
        parts.text->set_auto_translate(AutoTranslate::Off);
        parts.text->set_font_color(TRANSLATED_COLOR);
        parts.text->set_text(shown);
        // The reserve leaves room for the language tag on the same line, so the text wraps beyond
        // 440 - 48 = 392.
        row_fit_line(*parts.text, shown, 20, TRANSLATE_RESERVE);
    } else {
        // Reached by "error" and by any mode string not handled above, so a misspelt mode shows up
        // as a failed translation.
        parts.box->set_visible(true);
        parts.tag->parent_control()->set_visible(false);
        parts.glyph->set_font_color(ERROR_EDGE.lightened(0.35f));
        fill = ROW_PLATE_ERR_BG;
        edge = ERROR_EDGE;
        const std::string error =
            ui_kit::tr_text(*parts.text, state.error.empty() ? "Translation unavailable" : state.error);
        parts.text->set_font_color(ERROR_COLOR);
        parts.text->set_text(error);
        // The tag is hidden here, so the message may use the full 440.
        row_fit_line(*parts.text, error, 20, 0);
    }
    parts.plate->add_theme_stylebox_override("panel", ui_kit::edged(fill, edge, 2, 20));
}

// A record without a kind is treated as text. A system message returns early with no portrait,
// name or translation; other kinds share the portrait and name, and a kind not known here falls
// through to a bubble.
std::unique_ptr<Control> row(const RowContext &context, const Dict &message) {
    const std::string kind = json::text(message, "kind", "text");
    if (kind == "system") {
        auto bar = std::make_unique<PanelContainer>("ChatLogBar");
        bar->add_theme_stylebox_override("panel",
                                         ui_kit::flat(Color(0, 0, 0, 0.35f), Color(0, 0, 0, 0), 0, 4));
        auto text = ui_kit::label(*context.host, masked(context.social, json::text(message, "text")), 20,
                                  LOG_COLOR, 0);
        text->set_name("ChatLogText");
        text->set_horizontal_alignment(TextAlign::Center);
        text->set_autowrap(TextWrap::WordSmart);
        bar->add_child(std::move(text));
        return bar;
    }
    const std::string author = json::text(message, "uid");
    // The test for an empty author keeps a record without a uid from counting as the player's own
    // when the node's uid is empty too.
    const bool mine = context.social && !author.empty() && author == context.social->uid();
    auto line = std::make_unique<HBoxContainer>("ChatLine");
    line->add_theme_constant_override("separation", 12);
    // Ties the row to its message, so the row can be identified without the record.
    line->set_meta("message_id", Value(json::text(message, "id")));
    auto content = std::make_unique<VBoxContainer>("ChatContent");
    content->add_theme_constant_override("separation", 4);
    content->set_h_size_flags(EXPAND_FILL);
    // The name goes straight into the column unless it gets a button below. The raw pointers into
    // the content stay valid when its unique_ptr is later moved into the line.
    Container *name_box = content.get();
    Button *name_tap = nullptr;
    if (!mine && !author.empty()) {
        // Another player's name opens their card too, where they are reported or blocked.
        auto tap = std::make_unique<Button>("ChatNameButton");
        button_states::bare(*tap);
        tap->set_h_size_flags(EXPAND_FILL);
        tap->pressed.connect(row_open_card(context, message));
        name_tap = static_cast<Button *>(content->add_child(std::move(tap)));
        auto *fill_box = name_tap->make_child<VBoxContainer>("ChatNameFill");
        fill_box->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        // This box covers the name button, so it must not catch the mouse, or taps would not reach
        // the button.
        fill_box->set_mouse_filter(MouseFilter::Ignore);
        name_box = fill_box;
    }
    Label *name = row_typed(*name_box, context, json::text(message, "name"), 20, ui_kit::BONE, "ChatName");
    ui_kit::as_name(*name);
    name->set_overrun(TextOverrun::Ellipsis);
    name->set_horizontal_alignment(mine ? TextAlign::Right : TextAlign::Left);
    // The box inside is anchored to the button's own size, so the button takes its height from the
    // label, once the label has its text and style. The width stays 0 so that a long name is cut
    // with an ellipsis and does not widen the row.
    if (name_tap)
        name_tap->set_custom_minimum_size({0, name->combined_minimum_size().y});
    const SizeFlags align = mine ? SizeFlags{Place::End} : SizeFlags{Place::Begin};
    const std::string text = json::text(message, "text");
    if (kind == "sticker") {
        auto art = row_sticker(context, text);
        art->set_h_size_flags(align);
        content->add_child(std::move(art));
    } else if (kind == "build") {
        // if_contains gives null when the record has no skills, and the card then treats the list
        // as empty.
        auto card = row_build_card(context, message.if_contains("skills"));
        card->set_h_size_flags(align);
        content->add_child(std::move(card));
    } else {
        auto *bubble_line = content->make_child<HBoxContainer>("ChatBubbleLine");
        bubble_line->add_theme_constant_override("separation", 4);
        bubble_line->set_h_size_flags(align);
        auto made = bubble(context, text, mine);
        // Looked up while the bubble is still held here; moving it into the line changes the owner
        // but not the address, so the pointer is good for the translate button.
        auto *body = static_cast<VBoxContainer *>(made->find("ChatBubbleBody"));
        bubble_line->add_child(std::move(made));
        // The kind is tested because unknown kinds also end up in this branch, and they get a
        // bubble without a translate button.
        if (kind == "text" && can_translate(message, context.social ? context.social->uid() : ""))
            row_translate_button(context, *bubble_line, *body, *line, json::text(message, "id"));
    }
    auto face = row_portrait(context, message);
    // The player's own rows mirror the others: content first, then the portrait at the right, on
    // the same side as the bubble's tail.
    if (mine) {
        line->add_child(std::move(content));
        line->add_child(std::move(face));
    } else {
        line->add_child(std::move(face));
        line->add_child(std::move(content));
    }
    return line;
}

} // namespace chat_rows

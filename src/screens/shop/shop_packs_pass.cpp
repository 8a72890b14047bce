// The promotion pass screen: every question of one pass with its skill choices, its free and ledger
// rewards and their states, the price button that unlocks the ledger and the button that claims the
// ledger rewards of questions answered before it was bought. Answers and claims go through the
// offers' quiz rules, which save; the screen itself only keeps the pending picks, for the app's run.

#include "screens/shop/shop_packs_pass.h"
#include "base/format.h"
#include "base/json.h"
#include "combat/catalogue_skill_runtime.h"
#include "engine/containers.h"
#include "engine/font.h"
#include "engine/resources.h"
#include "engine/text_layout.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/shop/shop_packs.h"
#include "screens/shop/shop_packs_tab.h"
#include "shop/offers.h"
#include "ui/flow_chrome_kit.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace shop_packs {

// Joins pass id and question number, so question 3 of pass "a" is "a:3". Drawing, picking and
// answering all find the pending picks by this key, so its form must be the same for all of them.
std::string pick_key(std::string_view id, int64_t q) {
    return fill("%s:%d", {std::string(id), q});
}

// Asking for an unknown key creates an empty list, so callers need no test first. The reference
// must not be used after clear() for the same key.
std::vector<std::string> &QuizPicks::of(const std::string &key) {
    return picks[key];
}

// Returns whether the list changed, which _pick uses to decide on a redraw. A choice already
// picked is taken off; a new one is refused once `need` are held. With a need of 2, a third pick
// does nothing until one of the first two is removed, and with a need of 0 nothing can be added.
bool QuizPicks::toggle(const std::string &key, const std::string &choice, size_t need) {
    std::vector<std::string> &list = picks[key];
    auto it = std::find(list.begin(), list.end(), choice);
    if (it != list.end()) {
        list.erase(it);
        return true;
    }
    if (list.size() >= need)
        return false;
    list.push_back(choice);
    return true;
}

void QuizPicks::clear(const std::string &key) {
    picks.erase(key);
}

// With a cache the picks outlive the window. Without one they go to the caller's `fallback`, which
// lasts only as long as that caller's scope, so it must be declared before the reference is taken.
QuizPicks &quiz_picks(ResourceCache *files, QuizPicks &fallback) {
    return files ? files->kept<QuizPicks>() : fallback;
}

// The order of the tests is the rule. A ledger column that is not owned is Locked even when its
// question has been answered, and a reward already given is Claimed before it can count as
// Claimable. `paid` means that this column's own reward was given, and `owned` has no effect on
// the free column.
BandState band_state(bool ledger_column, bool owned, bool paid, bool answered) {
    if (ledger_column && !owned)
        return BandState::Locked;
    if (paid)
        return BandState::Claimed;
    if (answered)
        return BandState::Claimable;
    return BandState::None;
}

// Finds room for the Answer button beside the centred caption of the free column. A caption with
// 100 px of ink starts 50 px left of FREE_CENTRE, so the button must end at least 54 px left of
// it. If it does not, or the prompt is too long, the button moves to a lower row, right-aligned 4
// px before the rule, and the card takes its taller height.
AnswerSlot answer_slot(float caption_ink, float button_min_w, bool prompt_fits) {
    const float w = std::max(ANSWER_MIN_W, button_min_w);
    const float ink_left = FREE_CENTRE - std::min(caption_ink, CAPTION_W) / 2;
    if (prompt_fits && ANSWER_X + w <= ink_left - 4)
        return {Rect2(ANSWER_X, ANSWER_Y, w, ANSWER_H), PASS_CARD_H, false};
    return {Rect2(RULE_X - 4 - w, MOVED_Y, w, ANSWER_H), PASS_CARD_H_MOVED, true};
}

namespace {

constexpr Color GREEN = Color::bytes(0x9f, 0xe0, 0x7a);
constexpr Color GOLD_RIM = Color::bytes(0xf2, 0xc2, 0x4a);
constexpr Color BROWN_RIM = Color::bytes(0x7a, 0x55, 0x2e);
constexpr const char *HELP_TEXT =
    "Answer each question by picking the skills that suit this rank's trial. A right answer pays the "
    "left reward; with the ledger unlocked it pays the right one too.";

ResourceCache *pass_cache(const Node &node) {
    return node.tree() ? node.tree()->service<ResourceCache>() : nullptr;
}

// Falls back to the id, so a skill without a name still gets a readable tooltip and hint.
std::string skill_label(const GameState &game, const std::string &id) {
    const std::string name = game.skill_name(id);
    return name.empty() ? id : name;
}

std::vector<std::string> ids_of(const List &list) {
    std::vector<std::string> out;
    for (const Value &v : list)
        if (v.is_string())
            out.emplace_back(v.get_string());
    return out;
}

// Lines `text` takes at `width` in the label's face at `size`.
int lines_at(const Label &label, std::string_view text, float width, int size) {
    // Without a font nothing can be measured; one line is reported, so the prompt counts as
    // fitting.
    FontRef font = label.theme_font();
    if (!font)
        return 1;
    TextLayoutOptions o;
    o.size = size;
    o.width = width;
    o.wrap = TextWrap::Word;
    return layout_text(*font, text, o).line_count;
}

// Without a font the full caption width is assumed, the widest case, so the button is not placed
// over text that could not be measured.
float ink_width(const Label &label, std::string_view text, int size) {
    FontRef font = label.theme_font();
    if (!font)
        return CAPTION_W;
    TextLayoutOptions o;
    o.size = size;
    o.width = CAPTION_W;
    o.wrap = TextWrap::Word;
    o.align = TextAlign::Center;
    return std::min(CAPTION_W, layout_text(*font, text, o).width);
}

// The parent owns the label and the returned pointer is only borrowed. Automatic translation is
// off because the callers pass finished text, often with numbers filled in. `wrap` also switches
// to left alignment, which reward_column sets back to centre for its caption.
Label *place_label(ScreenHost &host, Control &parent, const std::string &text, int size, Color color,
                   const std::string &name, const Rect2 &at, bool wrap = false) {
    auto label = _text(host, text, size, color, 3);
    label->set_name(name);
    label->set_auto_translate(AutoTranslate::Off);
    label->set_horizontal_alignment(wrap ? TextAlign::Left : TextAlign::Center);
    if (wrap)
        label->set_autowrap(TextWrap::Word);
    return static_cast<Label *>(_place(parent, std::move(label), at));
}

// What one drawing of the pass needs. `offer` points into the catalogue and is not owned. The
// lists hold question numbers: `done` those answered, `free` and `paid` those whose free or ledger
// reward was given.
struct PassView {
    std::string id;
    const Dict *offer = nullptr;
    bool owned = false;
    List done, free, paid;
};

// Draws either column of a card; `ledger` selects the centre, the caption, the node name, the
// reward and the list that says whether it was given.
void reward_column(ScreenHost &host, Control &card, const PassView &v, const Dict &row, int64_t q,
                   bool ledger) {
    const float centre = ledger ? PAID_CENTRE : FREE_CENTRE;
    const std::string caption = ui_kit::tr_text(card, ledger ? "Ledger reward" : "Free reward");
    auto *column = _place(card, std::make_unique<Control>(fill(ledger ? "PassPaid_%d" : "PassFree_%d", {q})),
                          Rect2(centre - CAPTION_W / 2, 8, CAPTION_W, 186));
    column->set_mouse_filter(MouseFilter::Pass);
    Label *title = place_label(host, *column, caption, ui_kit::FONT_SMALL, ui_kit::BONE, "PassColumnCaption",
                               Rect2(2, 0, 120, 44), true);
    title->set_horizontal_alignment(TextAlign::Center);
    ui_kit::fit_lines(*title, caption, 120, 2, ui_kit::FONT_SMALL, 12);
    const Dict reward = json::rec(row, ledger ? "paid" : "free");
    auto tile = reward_tile(host, reward, 87, Color::bytes(0xd9, 0x82, 0x2b));
    tile->set_name("PassRewardTile");
    tile->set_custom_minimum_size({87, 95});
    // Hero types keep the count the tile wrote itself; for the others it is replaced with the
    // card's own form of the amount.
    if (!hero_type(json::text(reward, "type")))
        if (auto *count = dynamic_cast<Label *>(tile->find("OfferTileCount")))
            count->set_text(card_amount(reward));
    Control *placed = _place(*column, std::move(tile), Rect2((CAPTION_W - 87) / 2, 46, 87, 95));
    const bool answered = offers::_has(v.done, q);
    // band_state's `paid` argument is filled from the list that belongs to this column, not from
    // v.paid in both cases.
    const BandState state = band_state(ledger, v.owned, offers::_has(ledger ? v.paid : v.free, q), answered);
    if (state == BandState::Locked) {
        placed->set_modulate(Color(0.75f, 0.75f, 0.75f, 1));
        auto lock = widgets::hud_glyph(host.kit(), window_kit::LOCK_ICON, 22);
        lock->set_name("PassPaidLock");
        _place(*column, std::move(lock), Rect2((CAPTION_W - 87) / 2 - 4, 42, 22, 22));
    }
    // An unanswered question shows its reward without a state band. Locked has been handled above
    // and still gets one.
    if (state == BandState::None)
        return;
    const std::string text = state == BandState::Locked    ? ui_kit::tr_text(card, "Locked")
                             : state == BandState::Claimed ? ui_kit::tr_text(card, "Claimed")
                                                           : ui_kit::tr_text(card, "Claimable") + " ✓";
    place_label(host, *column, text, ui_kit::FONT_SMALL, state == BandState::Locked ? ui_kit::BONE : GREEN,
                "PassStateBand", Rect2(0, 148, CAPTION_W, 30));
}

void choice_button(ScreenHost &host, Control &card, const GameState &game, const PassView &v, int64_t q,
                   const std::string &skill, int index, bool picked, bool answered, bool full) {
    auto button = std::make_unique<Button>(fill("PassChoice_%d_%s", {q, skill}));
    const bool on = picked;
    // Every state gets the same box, so hovering or pressing does not hide whether the skill is
    // picked.
    for (const char *state : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"})
        button->add_theme_stylebox_override(
            state, ui_kit::flat(on ? Color::bytes(0x6a, 0x3e, 0x1c) : Color::bytes(0x1e, 0x16, 0x10),
                                on ? GOLD_RIM : BROWN_RIM, on ? 3 : 2, 8));
    const std::string name = skill_label(game, skill);
    button->tooltip = name;
    button->accessible_name = name;
    button->set_meta("picked", on);
    auto icon = _art(host, catalogue_skill_runtime::icon_for(game, skill), 44);
    if (icon) {
        icon->set_name("PassChoiceIcon");
        icon->set_anchors_and_offsets_preset(LayoutPreset::Center);
        // Once the picks are complete the remaining icons are dimmed, but their buttons stay
        // enabled until the question is answered; toggle() is what refuses the extra pick.
        if (!on && (answered || full))
            icon->set_modulate(Color(0.5f, 0.5f, 0.5f, 1));
        button->add(std::move(icon));
    }
    button->set_disabled(answered);
    if (!answered) {
        // The handler copies the id, number and skill. It runs long after this drawing, when `v`
        // and the row are gone.
        ScreenHost *h = &host;
        const std::string id = v.id;
        button->pressed.connect([h, id, q, skill] { _pick(*h, id, q, skill); });
    }
    _place(card, std::move(button),
           Rect2(CHOICE_X + float(index) * CHOICE_STEP, CHOICE_Y, CHOICE_PX, CHOICE_PX));
}

// `index` only sets the card's place in the column. `q` is the question's identity and goes into
// the node names, the pick key and the saved lists. It counts from 0, so the player sees q + 1:
// question 0 is headed "TRIAL · 01".
void question_card(ScreenHost &host, Control &canvas, const GameState &game, const PassView &v,
                   const Dict &row, int index) {
    const int64_t q = json::whole(row, "q", 0);
    const bool answered = offers::_has(v.done, q);
    // A plain control, so its parts keep the places given them; the plate is drawn under them.
    auto card = std::make_unique<Control>(fill("PassQuestion_%d", {q}));
    card->set_mouse_filter(MouseFilter::Pass);
    auto *plate = card->make_child<Panel>("PassCardPlate");
    plate->add_theme_stylebox_override("panel", flow_chrome_kit::row_box(!answered && v.owned));
    plate->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    plate->set_mouse_filter(MouseFilter::Ignore);
    // Cards stand a fixed step apart whatever their height, and pass_height counts on the same
    // step.
    const float top = PASS_CARDS_TOP + float(index) * PASS_CARD_STEP;
    auto *placed = _place(canvas, std::move(card), Rect2(PASS_CARD_X, top, PASS_CARD_W, PASS_CARD_H));

    const std::string tag_text = fill(ui_kit::tr_text(canvas, "TRIAL · %s"), {fill("%02d", {q + 1})});
    auto tag = std::make_unique<PanelContainer>("PassTrialTag");
    tag->add_theme_stylebox_override("panel", ui_kit::flat(Color::bytes(0x5a, 0x2a, 0x12), GOLD_RIM, 2, 10));
    auto tag_label = _text(host, tag_text, ui_kit::FONT_SMALL, ui_kit::GOLD, 3);
    tag_label->set_auto_translate(AutoTranslate::Off);
    tag_label->set_horizontal_alignment(TextAlign::Center);
    tag->add(std::move(tag_label));
    _place(*placed, std::move(tag), Rect2(20, -16, 150, 30));

    const std::string prompt = fill("%02d: %s", {q + 1, ui_kit::tr_text(canvas, json::text(row, "prompt"))});
    Label *label = place_label(host, *placed, prompt, ui_kit::FONT_BODY, WHITE, fill("PassPrompt_%d", {q}),
                               Rect2(PROMPT_X, PROMPT_Y, PROMPT_W, 84), true);
    ui_kit::fit_lines(*label, prompt, PROMPT_W, 3, ui_kit::FONT_BODY, ui_kit::BODY_MIN);

    const std::vector<std::string> answers = ids_of(json::list(row, "answers"));
    const std::string key = pick_key(v.id, q);
    QuizPicks fallback;
    QuizPicks &picks = quiz_picks(pass_cache(host), fallback);
    // An answered question marks the right answers in place of the pending picks, so it looks the
    // same whatever was picked before.
    const std::vector<std::string> chosen = answered ? answers : picks.of(key);
    const bool full = chosen.size() >= answers.size();
    int i = 0;
    for (const std::string &skill : ids_of(json::list(row, "choices"))) {
        const bool on = std::find(chosen.begin(), chosen.end(), skill) != chosen.end();
        choice_button(host, *placed, game, v, q, skill, i++, on, answered, full);
    }

    auto rule = std::make_unique<ColorRect>("PassRule");
    rule->set_color(Color::bytes(0x7a, 0x55, 0x2e, 180));
    rule->set_mouse_filter(MouseFilter::Ignore);
    _place(*placed, std::move(rule), Rect2(RULE_X, 14, 2, PASS_CARD_H - 28));
    reward_column(host, *placed, v, row, q, false);
    reward_column(host, *placed, v, row, q, true);

    if (answered)
        return;
    ScreenHost *h = &host;
    const std::string id = v.id;
    auto answer = widgets::small_button(
        host.kit(), "Answer", [h, id, q, key] { _answer(*h, id, q, key); }, true, ANSWER_MIN_W, ANSWER_H);
    answer->set_name(fill("PassAnswer_%d", {q}));
    // The button works only with the exact number of picks. Nothing updates it in place; _pick
    // redraws the window after each change, and this line then decides afresh.
    answer->set_disabled(chosen.size() != answers.size());
    // The width is measured because a translated caption can need more than ANSWER_MIN_W.
    const float button_min = answer->combined_minimum_size().x;
    const std::string caption = ui_kit::tr_text(canvas, "Free reward");
    const float ink = ink_width(*label, caption, ui_kit::FONT_SMALL);
    // Counted at the full body size, not at the size fit_lines may have shrunk the label to. A
    // prompt that would take four lines at full size moves the button instead.
    const bool fits = lines_at(*label, prompt, PROMPT_W, ui_kit::FONT_BODY) <= 3;
    const AnswerSlot slot = answer_slot(ink, button_min, fits);
    _place(*placed, std::move(answer), slot.button);
    if (!slot.moved)
        return;
    // The card was placed with its normal height before the slot was known, so it is enlarged
    // here; the plate fills the card and follows. The prompt takes its other width and has to be
    // fitted again for it.
    placed->set_offsets(Sides(PASS_CARD_X, top, PASS_CARD_X + PASS_CARD_W, top + slot.card_h));
    label->set_offsets(Sides(PROMPT_X, PROMPT_Y, PROMPT_X + PROMPT_W_MOVED, PROMPT_Y + 84));
    ui_kit::fit_lines(*label, prompt, PROMPT_W_MOVED - 2, 3, ui_kit::FONT_BODY, ui_kit::BODY_MIN);
}

} // namespace

// Every question takes one full step, so 5 questions need PASS_TOP_H plus five steps.
float pass_height(size_t questions) {
    return PASS_TOP_H + PASS_CARD_STEP * float(questions);
}

// The number of answers in the matching quiz row limits how many skills may be picked. If no row
// matches, `need` stays 0 and nothing can be added. The window is drawn again only when the picks
// changed, so a refused click costs nothing.
void _pick(ScreenHost &host, const std::string &id, int64_t q, const std::string &skill) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict &offer = offers::offer(*game, id);
    size_t need = 0;
    for (const Value &v : json::list(offer, "quiz"))
        if (const Dict *row = v.if_object(); row && json::whole(*row, "q", -1) == q)
            need = json::list(*row, "answers").size();
    QuizPicks fallback;
    if (quiz_picks(pass_cache(host), fallback).toggle(pick_key(id, q), skill, need))
        promotion_pass(host, id);
}

// Sends the pending picks to offers::answer and shows the outcome. The picks are cleared only on
// success; after a wrong answer they stay, so the player can change one and try again. The HUD and
// the window are refreshed in both cases.
void _answer(ScreenHost &host, const std::string &id, int64_t q, const std::string &key) {
    GameState *game = host.session().game();
    if (!game)
        return;
    QuizPicks fallback;
    QuizPicks &picks = quiz_picks(pass_cache(host), fallback);
    List sent;
    for (const std::string &s : picks.of(key))
        sent.emplace_back(s);
    const Dict result = offers::answer(*game, id, q, sent);
    if (json::flag(result, "ok")) {
        picks.clear(key);
        host.feedback()._toast_message("Correct!");
    } else {
        host.feedback().play_ui_cue("error");
        std::string names;
        // The hinted skills are joined by name, so two of them read "Not quite. Try: A, B". With
        // no hint, the result's own message is shown.
        for (const std::string &s : ids_of(json::list(result, "hint")))
            names += (names.empty() ? "" : ", ") + skill_label(*game, s);
        host.feedback()._toast_message(names.empty()
                                           ? json::text(result, "message")
                                           : fill(ui_kit::tr_text(host, "Not quite. Try: %s"), {names}));
    }
    host.session()._update_hud();
    promotion_pass(host, id);
}

// The result is not examined here: the cue is chosen from it, and the redraw reads the saved state
// again, so the claim button goes only if no answered question is still unpaid.
void _claim_ledger(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const Dict result = offers::claim_paid(*game, id);
    host.feedback()._answer_cue(result);
    host.session()._update_hud();
    promotion_pass(host, id);
}

// Opens the pass and also refreshes it: picking, answering and claiming all end by calling this
// again, and everything is rebuilt from the game state and the kept picks. It does nothing without
// a game, with an empty state or for an id the catalogue does not hold.
void promotion_pass(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return;
    const Dict *offer = offers::catalogue(*game).find(id);
    if (!offer)
        return;
    _trim_window(host);
    VBoxContainer *box = _framed_window(host, PASS_NAME);
    if (!box)
        return;
    PassView v;
    v.id = id;
    v.offer = offer;
    // Owning the ledger is not stored in the view's lists; one purchase of the offer is enough.
    v.owned = offers::bought(game->state(), id) > 0;
    const Dict progress = offers::quiz_view(game->state(), id);
    v.done = json::list(progress, "done");
    v.free = json::list(progress, "free");
    v.paid = json::list(progress, "paid");
    const List &quiz = json::list(*offer, "quiz");
    Control *canvas = popup_layout(host, *box, pass_height(quiz.size()), PASS_W, Rect2(602, 18, 52, 51));

    const std::string name = display_name(host, *offer);
    auto plaque = title_plaque(host, name, "", PASS_PLAQUE_W);
    if (auto *title = dynamic_cast<Label *>(plaque->find("OfferRibbonTitle")))
        ui_kit::_fit_now(*title, name, PASS_PLAQUE_W - 124, 56, 22);
    _place(*canvas, std::move(plaque), Rect2((PASS_W - PASS_PLAQUE_W) / 2, -24, PASS_PLAQUE_W, 96));
    ScreenHost *h = &host;
    const std::string help = ui_kit::tr_text(host, HELP_TEXT);
    auto help_button = widgets::small_button(
        host.kit(), "?", [h, help] { window_kit::help_cards(*h, help); }, false, 44, 44);
    help_button->set_name("WindowHelp");
    help_button->tooltip = "Details";
    _place(*canvas, std::move(help_button), Rect2(550, 22, 44, 44));

    // Looks for an answered question whose ledger reward was not given. With done 0, 1, 2 and paid
    // 0 it is true because of question 1. The result matters only for an owned pass, since the buy
    // button is tested first.
    bool unpaid = false;
    for (const Value &q : v.done)
        if (json::is_number(q) && !offers::_has(v.paid, json::whole(q, -1)))
            unpaid = true;
    // One place under the plaque serves three cases: the price button while the ledger is not
    // owned, the claim button when it is owned and rewards are waiting, and nothing when all
    // answered questions are paid.
    if (!v.owned) {
        auto buy = price_button(host, *offer, PASS_PRICE_W, PASS_PRICE_H, false, confirm);
        // The shown price may be empty; the caption then starts with the words and has no leading
        // gap.
        std::string price = shown_price(host, *offer);
        const std::string caption = (price.empty() ? std::string() : price + "  ") +
                                    upper_case(ui_kit::tr_text(host, "Activate ledger"));
        buy->set_text(caption);
        buy->set_auto_translate(AutoTranslate::Off);
        ui_kit::_fit_now(*buy, caption, 330, 30, 18);
        // Placed after the button, so the lock is drawn over its right end, 44 px in from the
        // edge.
        auto lock = widgets::hud_glyph(host.kit(), window_kit::LOCK_ICON, 34);
        lock->set_name("PassLock");
        const float x = (PASS_W - PASS_PRICE_W) / 2;
        _place(*canvas, std::move(buy), Rect2(x, PASS_BUTTON_Y, PASS_PRICE_W, PASS_PRICE_H));
        _place(*canvas, std::move(lock), Rect2(x + PASS_PRICE_W - 44, PASS_BUTTON_Y + 18, 34, 34));
    } else if (unpaid) {
        auto claim = widgets::small_button(
            host.kit(), "Claim ledger rewards", [h, id] { _claim_ledger(*h, id); }, true, PASS_CLAIM_W,
            PASS_CLAIM_H);
        claim->set_name("PassClaimPaid");
        _place(*canvas, std::move(claim),
               Rect2((PASS_W - PASS_CLAIM_W) / 2, PASS_BUTTON_Y + 7, PASS_CLAIM_W, PASS_CLAIM_H));
    }

    auto band = std::make_unique<HBoxContainer>("PassProgress");
    band->set_alignment(BoxAlign::Center);
    band->add_theme_constant_override("separation", 8);
    band->set_mouse_filter(MouseFilter::Ignore);
    auto text = _text(
        host, fill(ui_kit::tr_text(host, "Progress: %d/%d"), {int64_t(v.done.size()), int64_t(quiz.size())}),
        ui_kit::FONT_BODY, WHITE, 3);
    text->set_name("PassProgressText");
    text->set_auto_translate(AutoTranslate::Off);
    band->add(std::move(text));
    // The clock appears only while the offer is active; the progress text is shown either way.
    if (offers::active(*game, *offer)) {
        if (auto icon = _art(host, CLOCK_ICON, 26))
            band->add(std::move(icon));
        band->add(_clock(host, *offer, ui_kit::FONT_SMALL, Color::bytes(0xff, 0x9a, 0x3a)));
    }
    _place(*canvas, std::move(band), Rect2(0, PASS_PROGRESS_Y, PASS_W, 36));

    // The index grows only for rows that are objects, so a bad entry leaves no gap between the
    // cards, though pass_height has still counted it.
    int index = 0;
    for (const Value &row : quiz)
        if (row.is_object())
            question_card(host, *canvas, *game, v, row.as_object(), index++);
}

} // namespace shop_packs

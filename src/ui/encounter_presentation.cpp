// The encounter presentation. Events only change fields and ask for a redraw; the frame's step
// ages and times them; the picture is recorded once per change and stays standing in between.

#include "ui/encounter_presentation.h"

#include "base/big_number.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/resources.h"
#include "engine/text_draw.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr const char *LOG_TAG = "MORVANE_ENCOUNTER";
// Shared by the end-of-fight fade and the veil, which differ only in their alpha.
constexpr Color NEAR_BLACK(0.015f, 0.018f, 0.019f);
constexpr Color BOSS_FLASH(0.06f, 0.0f, 0.05f);
constexpr Color BAND_FILL(0.035f, 0.04f, 0.04f, 0.84f);
constexpr Color GOLD_TINT = Color::bytes(0xb8, 0x97, 0x59);
constexpr Color RED_TINT = Color::bytes(0xb9, 0x5b, 0x49);
constexpr Color REWARD_INK = Color::bytes(0xc9, 0xc2, 0xa5);
constexpr Color ROW_SHADE(0.02f, 0.02f, 0.03f);
constexpr Color GOLD_ACCENT = Color::bytes(0xf1, 0xc7, 0x66);
constexpr Color XP_ACCENT = Color::bytes(0x8f, 0xd3, 0xff);
constexpr Color PLAIN_ACCENT = Color::bytes(0xe8, 0xdc, 0xc0);
// Seconds the boss flash takes to die away, counted from the start of the warning and separate
// from the warning's own length in the policy.
constexpr double FLASH_SECONDS = 0.6;
// A row fades over the last 0.38 seconds of its life and slides in over its first 0.18. A merged
// gain sets the row's age to zero, so it slides in again.
constexpr double ROW_FADE = 0.38;
constexpr double ROW_SLIDE = 0.18;
constexpr int TITLE_SIZE = 26;
constexpr int REWARD_SIZE = 22;

// The fixed kinds' icons, in the order of the kinds.
constexpr std::array<std::string_view, 7> FIXED_ICONS = {
    "assets/presentation/ui/icons_px/currency_gold.png",
    "assets/presentation/icons/currency_exp.png",
    "assets/presentation/icons/soul_splinter_v2.png",
    "assets/presentation/icons/oath_sigil.png",
    "assets/presentation/ui/icons_px/currency_essence.png",
    "assets/presentation/ui/icons_px/currency_iron.png",
    "assets/presentation/ui/icons_px/currency_craft_leaves.png"};

// Covers the fixed kinds only. Card kinds are made at run time and are recognised in _push_gain by
// their prefix and a registered icon.
bool known_kind(std::string_view kind) {
    return std::find(EncounterPresentation::GAIN_KINDS.begin(), EncounterPresentation::GAIN_KINDS.end(),
                     kind) != EncounterPresentation::GAIN_KINDS.end();
}

Color accent_of(std::string_view kind) {
    if (kind == "gold")
        return GOLD_ACCENT;
    if (kind == "xp")
        return XP_ACCENT;
    return PLAIN_ACCENT;
}

// An amount as a whole number of its own size: gold outgrows every integer type, so it is cut,
// never converted. Anything that is no finite number counts as none.
double whole_amount(const Dict &d, std::string_view key) {
    const Value *v = d.if_contains(key);
    const std::optional<double> n = v ? json::number_of(*v) : std::nullopt;
    // Cuts toward zero, so 12.9 becomes 12. A negative amount stays negative here and is turned
    // away later by _push_gain.
    return n && std::isfinite(*n) ? std::trunc(*n) : 0.0;
}

// A gain as the rows show it: anything that is no finite number, or below zero, counts as none.
double real_number(double n) {
    return std::isfinite(n) ? std::max(0.0, n) : 0.0;
}

// Letters, digits and "_": an id that can name a file.
bool plain_id(std::string_view id) {
    // Neither "/" nor "." passes, so the id stays a single file name when _push_payout joins it to
    // the icon directory.
    return !id.empty() && id.size() <= EncounterPresentation::CARD_ID_MAX &&
           std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
           });
}

// One NaN or infinite side is enough to refuse the whole rectangle, since it would spread through
// every position worked out from it.
bool finite_rect(const Rect2 &r) {
    return std::isfinite(r.position.x) && std::isfinite(r.position.y) && std::isfinite(r.size.x) &&
           std::isfinite(r.size.y);
}

// A horizontal gradient across `r`, from `left` to `right`. Its look is named by its size and
// colours, so a renderer that keeps pictures draws each one once; every row of it is alike.
void gradient(Canvas &canvas, const Rect2 &r, Color left, Color right) {
    // The corners run top left, top right, bottom right, bottom left, and the colours follow the
    // same order, so both left corners share one colour and both right corners the other.
    const Vec2 corners[4] = {r.position, {r.right(), r.top()}, r.end(), {r.left(), r.bottom()}};
    const Color colors[4] = {left, right, right, left};
    canvas.draw_quad(corners, colors);
    // The raw bytes of the floats make the key, so two gradients share a look only when size and
    // colours match exactly. The position is left out, so a sliding row keeps its look.
    std::string look = "gain_gradient";
    for (float v : {r.size.x, r.size.y, left.r, left.g, left.b, left.a, right.r, right.g, right.b, right.a})
        look.append(reinterpret_cast<const char *>(&v), sizeof v);
    canvas.set_last_look(std::move(look), Rect2(r.left(), r.top(), 0.0f, r.size.y));
}

// NaN and both infinities give 0, so a broken value turns a layer invisible rather than solid.
float clamp01(double v) {
    return std::isfinite(v) ? float(std::clamp(v, 0.0, 1.0)) : 0.0f;
}

} // namespace

std::string_view text_of(PresentationState state) {
    switch (state) {
    case PresentationState::Field:
        return "field";
    case PresentationState::BossWarning:
        return "boss_warning";
    case PresentationState::BossFight:
        return "boss_fight";
    case PresentationState::Victory:
        return "victory";
    case PresentationState::ClearResult:
        return "clear_result";
    case PresentationState::Defeat:
        return "defeat";
    case PresentationState::FieldCycle:
        return "field_cycle";
    case PresentationState::WaveClear:
        return "wave_clear";
    case PresentationState::FadeOut:
        return "fade_out";
    }
    // Reached only by a value outside the enum; the switch names the states without a default.
    return "field";
}

// Returns a usable policy for any input. It starts from the built-in values and replaces them key
// by key, so one bad entry costs only itself.
EncounterPolicy parse_encounter_policy(const std::optional<std::string> &text) {
    EncounterPolicy policy;
    const std::string path = EncounterPresentation::POLICY_PATH;
    if (!text) {
        log_line::warn(LOG_TAG, path + " is missing; the built-in timings are used");
        return policy;
    }
    const json::Parsed doc = json::parse_object(*text);
    if (!doc.ok()) {
        log_line::warn(LOG_TAG, path + " cannot be read; the built-in timings are used");
        return policy;
    }
    const Dict &d = doc.value.get_object();
    // Ties a key in the file to the policy field it fills. The pointers aim into the local
    // `policy`, so the table must not outlive this call.
    struct Key {
        const char *name;
        double *value;
        bool required;
    };
    const Key keys[] = {
        {"fade_seconds", &policy.fade_seconds, true},
        {"warning_seconds", &policy.warning_seconds, true},
        {"victory_seconds", &policy.victory_seconds, true},
        {"field_cycle_seconds", &policy.field_cycle_seconds, true},
        {"field_cycle_peak_alpha", &policy.field_cycle_peak_alpha, true},
        {"wave_clear_seconds", &policy.wave_clear_seconds, false},
    };
    for (const Key &key : keys) {
        const Value *v = d.if_contains(key.name);
        // An optional key that is absent keeps its default without a warning. If it is present but
        // wrong, it is reported like the others.
        if (!v && !key.required)
            continue;
        const std::optional<double> n = v ? json::number_of(*v) : std::nullopt;
        // Zero is refused as well as negative numbers, because step() divides by the fade and by
        // the cycle and wave durations.
        if (n && std::isfinite(*n) && *n > 0.0) {
            *key.value = *n;
            continue;
        }
        // The field has not been written at this point, so the message prints the default that
        // stays in force.
        log_line::warn(LOG_TAG, path + ": " + key.name + (v ? " is not a positive number" : " is missing") +
                                    "; using " + trimmed_decimal(*key.value, 2));
    }
    // The peak is an alpha, so 1.5 in the file becomes 1.
    policy.field_cycle_peak_alpha = std::min(policy.field_cycle_peak_alpha, 1.0);
    return policy;
}

EncounterPolicy read_encounter_policy(FileSystem *pack) {
    // A layer made without a packaged root (a tool, a test) times itself by the defaults.
    if (!pack)
        return EncounterPolicy();
    return parse_encounter_policy(pack->read_text(EncounterPresentation::POLICY_PATH));
}

// `pack` is read once for the policy and used again later by _card_icon_exists, so it has to live
// as long as this layer. Null is allowed.
EncounterPresentation::EncounterPresentation(FileSystem *pack)
    : Control("EncounterPresentation"), policy_(read_encounter_policy(pack)), pack_(pack) {
    set_mouse_filter(MouseFilter::Ignore);
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // Icons are matched to kinds by position alone, so a kind added to or moved in GAIN_KINDS
    // needs the same change in FIXED_ICONS.
    for (size_t i = 0; i < GAIN_KINDS.size(); ++i)
        icons_.emplace(std::string(GAIN_KINDS[i]), std::string(FIXED_ICONS[i]));
}

// Each change of state goes through here so that `age` counts from the new state's start and no
// opacity carries over from the old one.
void EncounterPresentation::_enter(PresentationState next) {
    state = next;
    age = 0.0;
    opacity = 0.0;
    queue_redraw();
}

// Asks for a redraw only when there were rows to take off the picture.
void EncounterPresentation::_clear_gains() {
    if (!_gain_rows.empty())
        queue_redraw();
    _gain_rows.clear();
}

void EncounterPresentation::receive(const CombatEvent &event, const CombatState &combat) {
    // Another stage's news (a late event of the attempt before) is not shown.
    auto other_stage = [&](std::optional<int64_t> stage) { return stage.value_or(-1) != combat.stage; };
    if (const auto *e = std::get_if<NormalGoldGainEvent>(&event)) {
        if (other_stage(e->stage))
            return;
        _push_gain("gold", real_number(e->amount));
    } else if (const auto *e = std::get_if<NormalXpGainEvent>(&event)) {
        _push_gain("xp", real_number(e->amount));
    } else if (const auto *e = std::get_if<SealEmberGainEvent>(&event)) {
        _push_gain("seal_ember", double(e->amount));
    } else if (const auto *e = std::get_if<OathSigilGainEvent>(&event)) {
        _push_gain("oath_sigil", double(e->amount));
    } else if (const auto *e = std::get_if<EssenceDropEvent>(&event)) {
        _push_gain("essence", double(e->amount));
    } else if (const auto *e = std::get_if<TerminalEnterEvent>(&event)) {
        if (other_stage(e->stage))
            return;
        // The first enemy's uid tells one boss fight from the next on the same stage; the event's
        // boss id serves only when no enemy is listed.
        const std::string who = combat.enemies.empty() ? e->boss_id : combat.enemies.front().uid;
        const std::string key = std::to_string(combat.stage) + "/" + who;
        // The same entry told twice must not restart the warning.
        if (key == last_boss)
            return;
        last_boss = key;
        // A new boss fight may end just as the last one did, so the old result is forgotten.
        last_result.clear();
        _enter(PresentationState::BossWarning);
    } else if (const auto *e = std::get_if<StageResultEvent>(&event)) {
        if (other_stage(e->stage))
            return;
        if (e->success)
            _push_payout(e->record);
        else
            _clear_gains();
        // Built from stage, boss key and outcome. For stage 5 and last_boss "5/b1", a win reads
        // "5/5/b1/true". An equal key means the result is already on show, and its state is not
        // entered again.
        const std::string key =
            std::to_string(e->stage.value_or(-1)) + "/" + last_boss + "/" + (e->success ? "true" : "false");
        if (key == last_result)
            return;
        last_result = key;
        // The text is fixed at this moment with the number style of the latest step. ClearResult
        // shows it later, once the victory time has passed.
        _reward = e->success
                      ? fill("+%s Gold · +%s XP", {BigNumber::short_text(real_number(e->gold), abbreviate_),
                                                   BigNumber::short_text(real_number(e->xp), abbreviate_)})
                      : "";
        _enter(e->success ? PresentationState::Victory : PresentationState::Defeat);
    } else if (const auto *e = std::get_if<FieldCycleCompleteEvent>(&event)) {
        if (other_stage(e->stage))
            return;
        _push_payout(e->reward);
        const std::string key = std::to_string(e->stage) + "/" + std::to_string(e->cycle);
        if (key == last_cycle)
            return;
        last_cycle = key;
        _enter(PresentationState::FieldCycle);
    } else if (std::holds_alternative<WaveClearEvent>(event)) {
        // There is no key to compare here, so every wave clear starts the state and its clock
        // anew.
        _enter(PresentationState::WaveClear);
    } else if (std::holds_alternative<StageBoundaryEvent>(event)) {
        _clear_gains();
        // The stage may be run again with the same cycle numbers, and a key kept from before would
        // swallow the first of them.
        last_cycle.clear();
        // A later boundary starts fully dark and lets _step_veil open the view.
        if (started) {
            veil = 1.0;
            _veil_opening = true;
        }
        // The first stage of a run starts in the clear.
        started = true;
        _enter(PresentationState::Field);
    }
}

// Adds to the row of this kind or starts a new one at the end. Amounts of zero or less, infinite
// amounts and unknown kinds are dropped, and a kind holds at most one row.
void EncounterPresentation::_push_gain(const std::string &kind, double amount) {
    // The negated comparison also catches NaN, for which `amount > 0.0` is false.
    if (!(amount > 0.0) || !std::isfinite(amount))
        return;
    // A card kind counts only once its icon is registered, so _push_payout has to do that before
    // it calls here.
    if (!known_kind(kind) && !(kind.starts_with(CARD_PREFIX) && icons_.contains(kind)))
        return;
    for (size_t i = _gain_rows.size(); i-- > 0;) {
        GainRow &row = _gain_rows[i];
        if (row.kind != kind)
            continue;
        // A steady stream of kills keeps one growing row; a late one starts afresh.
        if (row.age < GAIN_LIFETIME * 0.6) {
            // Capped so that a long stream of merged gains cannot grow past the largest amount
            // BigNumber writes in full.
            row.amount = std::min(row.amount + amount, BigNumber::FULL_LIMIT);
            row.age = 0.0;
            queue_redraw();
            return;
        }
        // Erasing during the walk is sound because it runs from the end: the rows that move down
        // were visited already.
        _gain_rows.erase(_gain_rows.begin() + std::ptrdiff_t(i));
    }
    _gain_rows.push_back({kind, amount, 0.0});
    // One row was added, so removing the front one is enough. The front row is the one added
    // longest ago, even if it has been growing since.
    if (_gain_rows.size() > GAIN_LIMIT)
        _gain_rows.erase(_gain_rows.begin());
    queue_redraw();
}

void EncounterPresentation::_push_payout(const Dict &payout) {
    // Kinds the payout does not name come back as 0, and _push_gain drops them, so no check is
    // needed here.
    for (std::string_view kind : GAIN_KINDS)
        _push_gain(std::string(kind), whole_amount(payout, kind));
    const std::string card = json::text(payout, "skill_card");
    const double count = whole_amount(payout, "skill_card_count");
    // The card needs a plain id and a count of at least 1 after the cut: 0.9 becomes 0 and shows
    // nothing.
    if (!plain_id(card) || !(count > 0.0))
        return;
    const std::string path = std::string(CARD_ICON_DIR) + card + ".png";
    if (!path_ok(path) || !_card_icon_exists(path))
        return;
    const std::string kind = std::string(CARD_PREFIX) + card;
    // Must come before _push_gain, which refuses a card kind without an icon. A card seen before
    // keeps its entry.
    icons_.emplace(kind, path);
    _push_gain(kind, count);
}

bool EncounterPresentation::_card_icon_exists(const std::string &path) const {
    // Inside a tree with a cache, the cache alone answers. Otherwise the pack is asked, and with
    // neither the card counts as having no icon.
    if (ResourceCache *files = tree() ? tree()->service<ResourceCache>() : nullptr)
        return files->exists(path);
    return pack_ && pack_->exists(path);
}

std::string EncounterPresentation::icon_path(std::string_view kind) const {
    auto it = icons_.find(kind);
    return it == icons_.end() ? "" : it->second;
}

// Moves the veil between 0, clear, and 1, black. Entering or leaving a boss fight shuts it at once
// and starts it opening; the end of a field pause darkens it step by step.
void EncounterPresentation::_step_veil(double dt, const CombatState &combat) {
    const FightMode mode = combat.mode;
    // On the first step there is no earlier mode to compare with, so a run does not open behind a
    // veil.
    if (_last_mode && *_last_mode != mode && (*_last_mode == FightMode::Boss || mode == FightMode::Boss)) {
        veil = 1.0;
        _veil_opening = true;
    }
    _last_mode = mode;
    const double beat = std::isfinite(combat.field_clear_beat) ? combat.field_clear_beat : 0.0;
    if (mode == FightMode::Field && beat > 0.0 && beat <= VEIL_OUT) {
        // The screen darkens as the pause after a cleared cycle runs out.
        _veil_opening = false;
        // `beat` counts down: at VEIL_OUT the target is 0, at half of it 0.5, near zero almost 1.
        // The maximum keeps a veil that is already darker from lightening in between.
        veil = std::max(veil, 1.0 - beat / VEIL_OUT);
    } else if (_veil_opening) {
        // Takes VEIL_IN seconds from black to clear, whatever the frame rate.
        veil = std::max(0.0, veil - dt / VEIL_IN);
        if (veil <= 0.0)
            _veil_opening = false;
    } else if ((beat <= 0.0 || mode != FightMode::Field) && veil > 0.0) {
        // Clears what the darkening left behind once the beat has run out or the field is left, as
        // that branch does not mark the veil as opening.
        veil = std::max(0.0, veil - dt / VEIL_IN);
    }
}

// Tells step() whether the picture may change from frame to frame. Field, BossFight and FadeOut
// draw nothing of their own, so they count only through opacity, veil or rows.
bool EncounterPresentation::_showing() const {
    if (opacity > 0.0 || veil > 0.0 || !_gain_rows.empty())
        return true;
    switch (state) {
    case PresentationState::FieldCycle:
    case PresentationState::WaveClear:
    case PresentationState::BossWarning:
    case PresentationState::Victory:
    case PresentationState::ClearResult:
    case PresentationState::Defeat:
        return true;
    default:
        return false;
    }
}

// Runs once a frame: takes in the arena and settings, advances the clocks, moves the state on and
// decides whether to redraw. The clocks come before the state switch, so the switch judges by this
// frame's age.
void EncounterPresentation::step(double delta, const CombatState &combat, const Rect2 &rect, bool reduced,
                                 bool abbreviate_numbers) {
    const bool first = steps_ == 0;
    ++steps_;
    // A broken rectangle becomes an empty one, for which draw() paints nothing.
    arena_ = finite_rect(rect) ? rect : Rect2();
    low_effects = reduced;
    // The standing rows were recorded with the other number style and need their text drawn again.
    if (abbreviate_ != abbreviate_numbers && !_gain_rows.empty())
        queue_redraw();
    abbreviate_ = abbreviate_numbers;
    // A paused fight keeps its picture and its clocks as they are.
    if (combat.paused) {
        queue_redraw();
        return;
    }

    // A negative or non-finite delta counts as no time passed, so the clocks cannot run backward.
    const double dt = std::isfinite(delta) ? std::max(0.0, delta) : 0.0;
    _step_veil(dt, combat);
    for (GainRow &row : _gain_rows)
        row.age += dt;
    std::erase_if(_gain_rows, [](const GainRow &row) { return row.age >= GAIN_LIFETIME; });
    age += dt;

    const FightPhase phase = combat.phase();
    const double restart = std::isfinite(combat.restart_timer) ? combat.restart_timer : 0.0;
    // The end of a won or lost fight overrides whichever state is showing once the restart timer
    // is within the fade. The last test keeps _enter from resetting the fade every frame.
    if ((phase == FightPhase::Won || phase == FightPhase::Failed) && restart <= policy_.fade_seconds &&
        state != PresentationState::FadeOut)
        _enter(PresentationState::FadeOut);

    switch (state) {
    case PresentationState::FadeOut:
        // Follows the restart timer, not `age`: with a fade of 0.5 seconds and 0.125 left, the
        // opacity is 0.75. No case here leaves this state; an event does, such as the stage
        // boundary.
        opacity = clamp01(1.0 - restart / policy_.fade_seconds);
        break;
    // Leaving boss mode ends the warning whatever its age. A boss attack being announced also cuts
    // it short, so the banner does not cover the telegraph.
    case PresentationState::BossWarning:
        if (combat.mode != FightMode::Boss)
            _enter(PresentationState::Field);
        else if (age >= policy_.warning_seconds || combat.boss_telegraph.active)
            _enter(PresentationState::BossFight);
        break;
    case PresentationState::BossFight:
        if (combat.mode != FightMode::Boss)
            _enter(PresentationState::Field);
        break;
    // Victory passes to ClearResult by age. ClearResult and Defeat have no case of their own and
    // stand until the fade or an event.
    case PresentationState::Victory:
        if (age >= policy_.victory_seconds)
            _enter(PresentationState::ClearResult);
        break;
    case PresentationState::FieldCycle:
    case PresentationState::WaveClear: {
        const bool cycle = state == PresentationState::FieldCycle;
        const double duration = cycle ? policy_.field_cycle_seconds : policy_.wave_clear_seconds;
        // Half a sine wave: 0 at the start, the policy's peak at half the duration, back to about
        // 0 at the end. A wave clear or reduced effects leave the screen undimmed.
        opacity = cycle && !reduced ? std::sin(std::min(age / duration, 1.0) * std::numbers::pi) *
                                          policy_.field_cycle_peak_alpha
                                    : 0.0;
        opacity = clamp01(opacity);
        if (age >= duration)
            _enter(PresentationState::Field);
        break;
    }
    default:
        break;
    }

    const bool showing = _showing();
    // `was_showing_` grants one more redraw after the last thing vanishes; without it the final
    // recorded picture would stay on screen. The gauge is compared because its frame moves with
    // it.
    if (first || showing || was_showing_ || field_gauge_rect != last_gauge_rect_)
        queue_redraw();
    was_showing_ = showing;
    last_gauge_rect_ = field_gauge_rect;
}

// Works out where the gain rows go from the control's width, the arena and the HUD's lower edge.
// feed_floor and _draw_feed both use it, so their figures agree.
EncounterPresentation::FeedLayout EncounterPresentation::feed_layout() const {
    FeedLayout f;
    // A width of 360 gives scale 1 and 720 gives 2. Narrow screens stop at 0.85 and wide ones at
    // 3.
    f.scale = std::clamp(size().x / 360.0f, 0.85f, 3.0f);
    if (!std::isfinite(f.scale))
        f.scale = 1.0f;
    const float s = f.scale;
    f.top = arena_.top() + 80.0f * s;
    // The feed starts below the HUD when that reaches lower than the usual 80 scaled units under
    // the arena's top.
    if (std::isfinite(hud_floor))
        f.top = std::max(f.top, hud_floor + 6.0f * s);
    f.left = arena_.left() + 6.0f * s;
    // At scale 1 an arena 200 wide allows 92 instead of 112, so the rows stay in its left part.
    f.width = std::min(112.0f * s, arena_.size.x * 0.46f);
    const float stride = (GAIN_ROW_H + GAIN_ROW_GAP) * s;
    const float rows = std::floor((arena_.bottom() - 8.0f * s - f.top) / stride);
    // Whole rows that fit above the arena's lower margin, at most GAIN_LIMIT. A negative or NaN
    // count fails the comparison and gives 0.
    f.fit = rows > 0.0f ? int(std::min(rows, float(GAIN_LIMIT))) : 0;
    return f;
}

// Reserves room for the full GAIN_LIMIT rows, not for those now showing, so the value does not
// jump as gains come and go. An arena without width gives 0.
float EncounterPresentation::feed_floor() const {
    if (arena_.size.x <= 0.0f)
        return 0.0f;
    const FeedLayout f = feed_layout();
    return f.top + float(GAIN_LIMIT) * (GAIN_ROW_H + GAIN_ROW_GAP) * f.scale;
}

Rect2 EncounterPresentation::veil_rect() const {
    if (full_screen)
        return Rect2(Vec2(), size());
    // Starts at the top of the control, not of the arena, so what lies above the arena darkens
    // too. Everything below the arena stays clear unless `full_screen` is set.
    return Rect2(0.0f, 0.0f, size().x, std::max(0.0f, arena_.bottom()));
}

Dict EncounterPresentation::snapshot() const {
    List rows;
    for (const GainRow &row : _gain_rows)
        rows.push_back(Dict{{"kind", row.kind}, {"amount", row.amount}, {"age", row.age}});
    return Dict{{"state", std::string(text_of(state))},
                {"age", age},
                {"opacity", opacity},
                {"last_boss", last_boss},
                {"last_result", last_result},
                {"last_cycle", last_cycle},
                {"gain_rows", std::move(rows)}};
}

// Steps the size down by one until the text takes at most 82 percent of the room or the floor is
// reached. At scale 2 it starts at 26 and stops at 18. Text at the floor can still be too wide;
// _draw_feed clips it.
int EncounterPresentation::fit_gain_size(float scale, float room, const std::function<float(int)> &width_at) {
    const int floor = std::max(8, int(std::lround(9.0f * scale)));
    int size = std::max(13, int(std::lround(13.0f * scale)));
    while (size > floor && width_at(size) > room * 0.82f)
        --size;
    return std::max(size, floor);
}

namespace {} // namespace

TextureRef EncounterPresentation::_icon_texture(const std::string &kind) {
    auto held = textures_.find(kind);
    if (held != textures_.end())
        return held->second;
    const std::string path = icon_path(kind);
    ResourceCache *files = tree() ? tree()->service<ResourceCache>() : nullptr;
    // Without its picture a row draws its disc and number.
    TextureRef texture = files && !path.empty() && files->exists(path) ? files->texture(path) : nullptr;
    // An empty result is kept as well, so a kind without a picture is looked up once and not at
    // every redraw.
    textures_.emplace(kind, texture);
    return texture;
}

// Paints from back to front: fade, veil, boss flash, banner, gain rows. The dark layers come
// first, so the banner and the rows stay readable over them.
void EncounterPresentation::draw(Canvas &canvas) {
    ++repaints_;
    if (arena_.size.x <= 0.0f || arena_.size.y <= 0.0f)
        return;
    const Rect2 area = veil_rect();
    if (opacity > 0.0)
        canvas.draw_rect(area, NEAR_BLACK.with_alpha(clamp01(opacity)));
    if (veil > 0.0)
        canvas.draw_rect(area, NEAR_BLACK.with_alpha(clamp01(veil)));
    if (state == PresentationState::BossWarning && age < FLASH_SECONDS) {
        const double peak = low_effects ? 0.3 : 0.42;
        canvas.draw_rect(Rect2(0.0f, arena_.top(), size().x, arena_.size.y),
                         BOSS_FLASH.with_alpha(clamp01(peak * (1.0 - age / FLASH_SECONDS))));
    }
    // These two states have no banner; they frame the field gauge instead, drawn after the rows.
    // The early return keeps the feed from being drawn twice.
    if (state == PresentationState::FieldCycle || state == PresentationState::WaveClear) {
        _draw_feed(canvas);
        if (field_gauge_rect.size.x > 0.0f && finite_rect(field_gauge_rect))
            canvas.draw_rect(field_gauge_rect, GOLD_TINT, false, 2.0f);
        return;
    }
    _draw_banner(canvas);
    _draw_feed(canvas);
}

void EncounterPresentation::_draw_banner(Canvas &canvas) {
    std::string title;
    Color tint = GOLD_TINT;
    switch (state) {
    case PresentationState::BossWarning:
        title = "BOSS APPROACHES";
        tint = RED_TINT;
        break;
    case PresentationState::Victory:
        title = "VICTORY";
        break;
    case PresentationState::ClearResult:
        title = "STAGE CLEAR";
        break;
    case PresentationState::Defeat:
        title = "DEFEATED";
        tint = RED_TINT;
        break;
    default:
        // States without a title draw no band either.
        return;
    }
    const bool reward = state == PresentationState::ClearResult && !_reward.empty();
    const float y = arena_.top() + 0.38f * arena_.size.y;
    // The band reaches 12 units lower when it holds a reward line. In an arena from 100 with
    // height 500, y is 290 and the band runs from 253 to 323, or to 335 with the reward.
    const float band_top = y - 37.0f, band_bottom = y + (reward ? 45.0f : 33.0f);
    const float w = size().x;
    canvas.draw_rect(Rect2(0.0f, band_top, w, band_bottom - band_top), BAND_FILL);
    canvas.draw_rect(Rect2(0.0f, band_top, w, 2.0f), tint);
    canvas.draw_rect(Rect2(0.0f, band_bottom - 2.0f, w, 2.0f), tint);

    UiContext *u = ui();
    TextRenderer *text = u ? u->text() : nullptr;
    const FontRef font = ui_kit::label_font(*this);
    // Without a text renderer or a font the coloured band still stands, only without words.
    if (!text || !font)
        return;
    const float cx = arena_.center().x;
    const std::string shown = translated(*this, title);
    TextPaint paint;
    paint.color = tint;
    // Centred on the arena, not on the control, by measuring the translated text at the size it is
    // drawn in. Alone it sits 10 units lower than with a reward line beneath it.
    text->draw_text(canvas, *font, shown,
                    Vec2(cx - font->string_width(shown, TITLE_SIZE) / 2, y + (reward ? 0 : 10)), TITLE_SIZE,
                    paint);
    if (reward) {
        const std::string line = translated(*this, _reward);
        paint.color = REWARD_INK;
        text->draw_text(canvas, *font, line, Vec2(cx - font->string_width(line, REWARD_SIZE) / 2, y + 32.0f),
                        REWARD_SIZE, paint);
    }
}

void EncounterPresentation::_draw_feed(Canvas &canvas) {
    if (hide_gain_feed || _gain_rows.empty() || arena_.size.x <= 0.0f)
        return;
    const FeedLayout f = feed_layout();
    if (f.fit <= 0)
        return;
    const float s = f.scale;
    const float row_h = GAIN_ROW_H * s, stride = (GAIN_ROW_H + GAIN_ROW_GAP) * s;
    const float icon = 14.0f * s;
    // The 11 units are the 4 before the icon, the 5 after it and 2 left free at the right edge: at
    // scale 1 a row 112 wide leaves 87 for the number.
    const float room = f.width - icon - 11.0f * s;
    UiContext *u = ui();
    TextRenderer *text = u ? u->text() : nullptr;
    const FontRef font = ui_kit::label_font(*this);
    // When not all rows fit, the ones at the front are skipped and the newest stay: three rows
    // with room for two start at index 1.
    const size_t first = _gain_rows.size() > size_t(f.fit) ? _gain_rows.size() - size_t(f.fit) : 0;
    for (size_t i = first; i < _gain_rows.size(); ++i) {
        const GainRow &row = _gain_rows[i];
        // Stays at 1 until 0.38 seconds of life remain, then falls evenly: with 0.19 seconds left
        // it is 0.5.
        const float fade = clamp01((GAIN_LIFETIME - row.age) / ROW_FADE);
        // Starts 18 scaled units to the left and reaches its place after 0.18 seconds; halfway
        // through it is 9 units out at scale 1.
        const float slide = -18.0f * s * (1.0f - float(std::min(row.age / ROW_SLIDE, 1.0)));
        const float x = f.left + slide;
        // Counted from the first row drawn, so skipped rows leave no gap at the top.
        const float y = f.top + float(i - first) * stride;
        const Color accent = accent_of(row.kind);

        gradient(canvas, Rect2(x, y, f.width, row_h), ROW_SHADE.with_alpha(0.62f * fade),
                 ROW_SHADE.with_alpha(0.0f));
        const float strip_h = 1.5f * s;
        gradient(canvas, Rect2(x, y + row_h - strip_h, f.width * 0.75f, strip_h),
                 accent.with_alpha(0.4f * fade), accent.with_alpha(0.0f));

        const Rect2 icon_rect(x + 4.0f * s, y + (row_h - icon) / 2, icon, icon);
        canvas.draw_circle(icon_rect.center(), 0.62f * icon, accent.with_alpha(0.16f * fade), 24);
        if (TextureRef picture = _icon_texture(row.kind))
            canvas.draw_texture_rect(picture, icon_rect, WHITE.with_alpha(fade));

        // Skips only the number; shade, strip and icon are already drawn. It comes before
        // push_clip, so the clip stack stays balanced.
        if (!text || !font || room <= 0.0f)
            continue;
        const std::string number = "+" + BigNumber::short_text(row.amount, abbreviate_);
        const int font_size = fit_gain_size(s, room, [&](int px) { return font->string_width(number, px); });
        const float tx = icon_rect.right() + 5.0f * s;
        TextPaint under;
        under.color = BLACK.with_alpha(fade);
        // At least one pixel, so the outline does not vanish at a small scale.
        under.outline = std::max(1, int(std::lround(2.0f * s)));
        under.outline_color = BLACK.with_alpha(fade);
        TextPaint over;
        over.color = accent.with_alpha(fade);
        // Cuts off a number that is too wide even at the smallest size, so it does not run past
        // the row.
        canvas.push_clip(Rect2(tx, y, room, row_h));
        // The outline is a run of its own under the fill.
        text->draw_text(canvas, *font, number, Vec2(tx, y + row_h * 0.72f), font_size, under);
        text->draw_text(canvas, *font, number, Vec2(tx, y + row_h * 0.72f), font_size, over);
        canvas.pop_clip();
    }
}

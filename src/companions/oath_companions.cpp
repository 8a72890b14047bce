/*
 * Checks the companion's content document, then guards and changes her one saved record. At
 * start-up `load` accepts the document only when `problems` finds nothing, and the runtime keeps
 * its own copy. The three player operations all pass through `operate`, which judges them on a
 * fresh `snapshot`, itself refused when `valid` fails, and then writes the record, recalculates
 * the hero and saves. Art is checked separately, by reading image headers from the packaged root.
 * The stat and fingerprint hooks are wired up to the runtime but contribute nothing.
 */
#include "companions/oath_companions.h"
#include "combat/game_fight.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "companions/companion_challenge_contract.h"
#include "game/content_db.h"
#include "game/content_loaders.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace oath_companions {

namespace {

bool oath_whole(const Value *v, double low, double high) {
    return companion_challenge_contract::integer(v, low, high);
}

// A missing key or a value of another type counts as a mismatch, not as an error of its own.
bool text_is(const Dict &d, std::string_view key, std::string_view expected) {
    const Value *v = d.if_contains(key);
    return v && v->is_string() && v->get_string() == expected;
}

// Stops at the first broken row, because each row's limits come from the one before. `gates` may
// then be partly filled, so callers must not use it when errors were added.
void check_ranks(const Dict &doc, std::string_view path, std::array<int64_t, RANKS> &gates,
                 std::vector<std::string> &errors) {
    const Value *ranks = doc.if_contains("ranks");
    if (!ranks || !ranks->is_array() || ranks->get_array().size() != size_t(RANKS)) {
        errors.push_back(content_error::line(path, "ranks", "not a list of exactly 3 ranks"));
        return;
    }
    // Starting from zero makes the first stage at least 1 and the first bonus positive. After a
    // stage of 10, the next row must name 11 or more.
    int64_t previous_stage = 0;
    double previous_crit = 0.0;
    const List &rows = ranks->get_array();
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string where = "ranks[" + std::to_string(i) + "]";
        const Dict *row = rows[i].if_object();
        if (!row) {
            errors.push_back(content_error::line(path, where, "not a record"));
            return;
        }
        const Value *stage = row->if_contains("clear_stage");
        if (!oath_whole(stage, double(previous_stage + 1), double(CLEAR_STAGE_MAX))) {
            errors.push_back(content_error::line(
                path, where + ".clear_stage",
                fill("not a whole number from %d to %d", {previous_stage + 1, CLEAR_STAGE_MAX})));
            return;
        }
        // Equal bonuses are refused too: 0.05 followed by 0.05 fails. The bonus is only checked;
        // the stage is what leaves this function.
        const std::optional<double> crit = json::finite_of(row->if_contains("crit_bonus"));
        if (!crit || !(*crit > previous_crit) || *crit > CRIT_BONUS_MAX) {
            errors.push_back(content_error::line(path, where + ".crit_bonus",
                                                 "not a number above the previous rank's and at most 0.2"));
            return;
        }
        previous_stage = json::whole(*stage);
        previous_crit = *crit;
        // The index fits because the list was found to hold exactly `RANKS` rows.
        gates[i] = previous_stage;
    }
}

// Goes on after a broken field so that one run reports them together, though the ranks add at most
// one line.
std::vector<std::string> check(const Dict &doc, std::string_view path, std::array<int64_t, RANKS> &gates) {
    std::vector<std::string> errors;
    // A missing or unusable number gives an empty optional, which never equals 1.0, so it fails
    // like a wrong version.
    if (json::finite_of(doc.if_contains("schema_version")) != std::optional<double>(1.0))
        errors.push_back(content_error::line(path, "schema_version", "must be 1"));
    if (!text_is(doc, "id", ID))
        errors.push_back(content_error::line(path, "id", "must be mara_bellwatch"));
    if (!text_is(doc, "element", ELEMENT))
        errors.push_back(content_error::line(path, "element", "must be light"));
    if (!validator_kit::is_text(doc.if_contains("name")))
        errors.push_back(content_error::line(path, "name", "not a text"));
    if (!validator_kit::is_flag(doc.if_contains("economy_approved")))
        errors.push_back(content_error::line(path, "economy_approved", "not true or false"));
    check_ranks(doc, path, gates, errors);
    return errors;
}

const Dict &saved_record(const Dict &state) {
    return json::rec(state, KEY);
}

// The image at `path` under `pack` measures exactly `size`.
bool image_is(FileSystem &pack, const Value *path, std::pair<int, int> size) {
    // A path from content names a packaged file only when it stays inside the root.
    if (!path || !path->is_string() || path->get_string().empty() || !path_ok(path->get_string()))
        return false;
    const std::optional<std::string> bytes = pack.read_text(path->get_string());
    // An empty result from `png_size` compares unequal to the wanted size, so a file that is not a
    // PNG fails here as well.
    return bytes && png_size(*bytes) == std::optional<std::pair<int, int>>(size);
}

// Looks for the gate stage itself in the saved list; the highest stage reached plays no part.
bool first_cleared(const Dict &state, int64_t stage) {
    return companion_challenge_contract::has_number(json::list(state, "first_clears"), double(stage));
}

} // namespace

std::vector<std::string> problems(const Dict &document, std::string_view path) {
    std::array<int64_t, RANKS> gates{};
    return check(document, path, gates);
}

// The check writes straight into `content.gates`, so a failure returns a fresh `Content` in place
// of one with half its gates set.
Content accept(const Dict &document, std::string_view path) {
    Content content;
    if (!check(document, path, content.gates).empty())
        return Content{};
    content.loaded = true;
    content.name = json::text(document, "name");
    content.economy_approved = json::flag(document, "economy_approved");
    // Copied without judging, and only when present. A bad value here does not reject the
    // document; it only keeps `presentation_check` from passing.
    for (std::string_view key : {"presentation_accepted", "character_animation", "portrait_path",
                                 "character_path", "skill_icon_path"})
        if (const Value *v = document.if_contains(key))
            content.presentation[key] = *v;
    return content;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_loaders::load_keeping_missing<Content>(
        files, PATH, errors, [&](const Dict &doc, Content &content) {
            // A rejected document stops the start-up, so it can never silently make a save holding the
            // record unloadable.
            const std::vector<std::string> found = problems(doc, PATH);
            // Added to the end, so errors already in the caller's list stay.
            errors.insert(errors.end(), found.begin(), found.end());
            if (found.empty())
                content = accept(doc, PATH);
        });
}

// Needs only the first 24 bytes: the signature in 0 to 7, the chunk name at 12, the width at 16
// and the height at 20. The length test comes first so that no later read passes the end.
std::optional<std::pair<int, int>> png_size(std::string_view bytes) {
    static constexpr std::string_view SIGNATURE("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < 24 || bytes.substr(0, 8) != SIGNATURE || bytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    // Reads four bytes, highest first: 00 00 01 70 gives 368. The `uint8_t` cast keeps a byte
    // above 0x7f from being sign-extended and spoiling the higher bits.
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = (v << 8) | uint8_t(bytes[at + i]);
        return v;
    };
    const uint32_t w = be32(16), h = be32(20);
    // PNG allows sizes from 1 to 2^31 - 1; the upper limit also makes the casts to `int` below
    // exact.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu)
        return std::nullopt;
    return std::pair<int, int>{int(w), int(h)};
}

// Cheap tests on the document come before any file is read, and a null `pack` is refused before it
// is dereferenced.
bool presentation_check(const Dict &presentation, FileSystem *pack) {
    if (!pack || !json::flag(presentation, "presentation_accepted"))
        return false;
    const Value *anim = presentation.if_contains("character_animation");
    if (!anim || !anim->is_object())
        return false;
    const Dict &a = anim->get_object();
    // All three must equal 4. Four columns of 92 pixels make one row 368 wide and 92 high, which
    // is the size the character image must have.
    for (std::string_view key : {"frames", "columns", "fps"})
        if (!oath_whole(a.if_contains(key), double(ANIMATION_FRAMES), double(ANIMATION_FRAMES)))
            return false;
    if (!oath_whole(a.if_contains("frame_size"), double(FRAME_SIZE), double(FRAME_SIZE)))
        return false;
    return image_is(*pack, presentation.if_contains("portrait_path"), PORTRAIT_SIZE) &&
           image_is(*pack, presentation.if_contains("character_path"), CHARACTER_SIZE) &&
           image_is(*pack, presentation.if_contains("skill_icon_path"), SKILL_ICON_SIZE);
}

bool valid_saved(const Dict &state, SaveCheck &check) {
    return runtime_valid(check.game ? &check.game->part<OathCompanions>() : nullptr, SAVED.key, state, check);
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    game.part<OathCompanions>().apply_to_stats(stats, game.state());
}

// An empty record becomes a default `Value` instead of an empty object, which is how the piece is
// left out.
Value fingerprint_piece(const GameState &game) {
    Dict piece = game.part<OathCompanions>().fingerprint(game.state(), game.fight().fight_stats());
    return piece.empty() ? Value() : Value(std::move(piece));
}

} // namespace oath_companions

namespace oc = oath_companions;

// The database is used only during construction, but `pack` is kept as a plain pointer and must
// outlive this object.
OathCompanions::OathCompanions(const ContentDB *db, FileSystem *pack) : pack_(pack) {
    const auto &content = content_document::of<oc::Content>(db ? db->document(oc::CONTENT) : nullptr);
    // A rejected document is the database's error already; a missing one is reported here.
    content_ = content;
    content_errors_ = content.loaded ? std::vector<std::string>{} : content.errors;
    if (!db)
        content_errors_.push_back(std::string(oc::PATH) + ": file: missing");
}

// Problems with the document itself are collected first, and any of them returns before `document`
// is dereferenced.
OathCompanions::OathCompanions(const Value *document, FileSystem *pack)
    : content_errors_(validator_kit::unloaded_content(document, "Oath companions", oc::PATH)), pack_(pack) {
    if (!content_errors_.empty())
        return;
    content_errors_ = oc::problems(document->get_object(), oc::PATH);
    if (content_errors_.empty())
        content_ = oc::accept(document->get_object(), oc::PATH);
}

// The defaults of a player without the companion. `operate` lays the saved fields over them, so a
// field missing from an older record gains its default at the next change.
Dict OathCompanions::empty() {
    return Dict{{"version", 1}, {"revision", 0}, {"owned", false}, {"equipped", false}, {"rank", 0}};
}

bool OathCompanions::valid(const Dict &state, SaveCheck &check) const {
    using namespace validator_kit;
    if (!companion_challenge_contract::valid_ledger(state))
        return fail(check, oc::KEY, "the companion challenge ledger or materials break their rules");
    const Value *v = state.if_contains(oc::KEY);
    if (!v)
        return true;
    if (!content_.loaded)
        return fail(check, oc::KEY, "its content did not load");
    if (!v->is_object())
        return fail(check, oc::KEY, "must be a record");
    const Dict &r = v->get_object();
    // An absent field passes, a present one must fit. Limits travel as doubles, which hold
    // `REVISION_MAX` exactly.
    auto whole_or_default = [&](std::string_view key, double low, double high) {
        const Value *f = r.if_contains(key);
        return !f || oc::oath_whole(f, low, high);
    };
    auto flag_or_default = [&](std::string_view key) {
        const Value *f = r.if_contains(key);
        return !f || f->is_bool();
    };
    if (!whole_or_default("version", 1, 1) || !whole_or_default("revision", 0, double(oc::REVISION_MAX)) ||
        !whole_or_default("rank", 0, double(oc::RANKS)) || !flag_or_default("owned") ||
        !flag_or_default("equipped"))
        return fail(check, oc::KEY, "a field breaks its limits");
    const bool owned = json::flag(r, "owned");
    const int64_t rank = json::whole(r, "rank");
    // Owned with rank 2 passes whether she follows or not. Owned with rank 0 fails, and so does a
    // record with only `owned` set, since its missing rank reads as 0. Unowned with any rank, or
    // equipped, fails.
    if (owned ? rank < 1 : (json::flag(r, "equipped") || rank != 0))
        return fail(check, oc::KEY, "owned needs a rank, and an unowned companion neither follows nor ranks");
    return true;
}

bool OathCompanions::valid(const Dict &state) const {
    SaveCheck check;
    return valid(state, check);
}

// The first answer is kept for the life of the object, a refusal included, so art added afterwards
// is not noticed.
bool OathCompanions::presentation_ready() const {
    if (!presented_)
        presented_ = content_.loaded && oc::presentation_check(content_.presentation, pack_);
    return *presented_;
}

// Validates the state each time, so a broken record or missing content gives a refusal with a
// message and none of the other fields.
Dict OathCompanions::snapshot(const Dict &state, int64_t published) const {
    if (!content_.loaded || !valid(state))
        return Dict{{"ok", false}, {"message", UNAVAILABLE}};
    const Dict &r = oc::saved_record(state);
    const bool owned = json::flag(r, "owned");
    const int64_t rank = std::clamp<int64_t>(json::whole(r, "rank"), 0, oc::RANKS);
    // The rank is also the index of the next step: rank 0 looks at the recruiting gate, rank 2 at
    // the gate of rank 3. At rank 3 the index stays at 2, inside the array.
    const int64_t gate = content_.gates[size_t(std::min<int64_t>(rank, oc::RANKS - 1))];
    // Both are needed: a saved first clear does not count while the content offers fewer stages
    // than the gate.
    const bool earned = published >= gate && oc::first_cleared(state, gate);
    return Dict{{"ok", true},
                {"message", ""},
                {"id", oc::ID},
                {"name", content_.name},
                {"element", oc::ELEMENT},
                {"role", "Passive support"},
                {"owned", owned},
                {"equipped", json::flag(r, "equipped")},
                {"rank", rank},
                {"revision", std::max<int64_t>(0, json::whole(r, "revision"))},
                {"gate", gate},
                {"claimable", !owned && earned},
                {"upgradeable", owned && rank < oc::RANKS && earned},
                {"bonus", 0.0},
                {"next_bonus", 0.0},
                {"economy_approved", content_.economy_approved}};
}

Dict OathCompanions::recruit(GameState &game, int64_t expected_revision) {
    return operate(game, Action::Recruit, expected_revision);
}

Dict OathCompanions::equip(GameState &game, bool enabled, int64_t expected_revision) {
    return operate(game, enabled ? Action::Equip : Action::Unequip, expected_revision);
}

Dict OathCompanions::advance(GameState &game, int64_t expected_revision) {
    return operate(game, Action::Advance, expected_revision);
}

// The refusals come before the first change, so a refused operation leaves the state and its
// revision as they were. An accepted one raises the revision by exactly one.
Dict OathCompanions::operate(GameState &game, Action action, int64_t expected_revision) {
    // Without a database no stage is published, so nothing can be earned, as accepted gates start
    // at 1.
    const int64_t published = game.data() ? game.data()->max_stage() : 0;
    const Dict view = snapshot(game.state(), published);
    if (!json::flag(view, "ok"))
        return game.result(false, json::text(view, "message"));
    if (!content_.economy_approved)
        return game.result(false, AWAITS_APPROVAL);
    if (!presentation_ready())
        return game.result(false, NOT_PRESENTED);
    const int64_t revision = json::whole(view, "revision");
    // A page opened before another change holds an old revision and is refused. The upper limit
    // leaves room for the increase below: 999,999,999,999 may still become `REVISION_MAX`, which
    // `valid` accepts.
    if (expected_revision >= oc::REVISION_MAX || expected_revision != revision)
        return game.result(false, STALE);
    if (game.combat().phase() == FightPhase::RewardPending)
        return game.result(false, PENDING);
    const bool owned = json::flag(view, "owned");
    if (action == Action::Recruit && !json::flag(view, "claimable"))
        return game.result(false, fill(GATE, {json::whole(view, "gate")}));
    if (action == Action::Advance && !json::flag(view, "upgradeable"))
        return game.result(false, NOT_EARNED);
    // False for the other three actions, but read only for equipping and unequipping.
    const bool wanted = action == Action::Equip;
    // Asking for what is already so is refused, which avoids a save and a new revision for no
    // change.
    if ((action == Action::Equip || action == Action::Unequip) &&
        (!owned || json::flag(view, "equipped") == wanted))
        return game.result(false, UNCHANGED);

    // Must be taken before the record is touched, as it is what a failed save goes back to.
    Dict previous = game.path_transaction_snapshot();
    Dict record = empty();
    // Copies whatever the saved record holds, so fields this code does not know survive the
    // rewrite.
    for (const auto &kv : oc::saved_record(game.state()))
        record[kv.key()] = kv.value();
    const char *message = "";
    switch (action) {
    case Action::Recruit:
        record["owned"] = true;
        record["rank"] = 1;
        message = JOINED;
        break;
    case Action::Advance:
        record["rank"] = std::min<int64_t>(oc::RANKS, json::whole(view, "rank") + 1);
        message = STRENGTHENED;
        break;
    case Action::Equip:
    // Only the following flag changes; ownership and rank stay.
    case Action::Unequip:
        record["equipped"] = wanted;
        message = wanted ? FOLLOWS : HIDDEN;
        break;
    }
    record["revision"] = revision + 1;
    game.state()[oc::KEY] = std::move(record);
    // Runs after the record is in the state and before the save, so the hero's figures and the
    // save both reflect the change.
    game.recalculate();
    if (!game.save_now(std::move(previous), false))
        return game.result(false, UNSAVED);
    return game.result(true, message);
}

double OathCompanions::bonus(const Dict & /*state*/) const {
    return 0.0;
}

void OathCompanions::apply_to_stats(HeroStats & /*stats*/, const Dict & /*state*/) const {}

// Empty, so `fingerprint_piece` returns its default `Value` and the companion does not alter the
// build's fingerprint.
Dict OathCompanions::fingerprint(const Dict & /*state*/, const HeroStats & /*stats*/) const {
    return {};
}

// The database may be null here; the constructor then reports the document as missing and leaves
// the operations refusing.
std::unique_ptr<OathCompanions> oath_companions::make_runtime(GameState &game) {
    return std::make_unique<OathCompanions>(game.data().get(), game.services().pack);
}

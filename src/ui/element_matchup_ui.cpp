/*
 * Shows combat elements as badges and lays out the matchup help built from them. set_element
 * reduces a value to a known element id, remembers it as metadata on the control and hands an
 * AffinityBadge the matching picture path. The badge can be made outside a tree: its picture then
 * waits for the Enter notice, which also sizes it from the screen density. When no picture is
 * found, draw paints a coloured disc and a child label shows the initial. build_help composes the
 * section from badges, density-scaled labels and one target_cell per relation, and falls back to
 * neutral values without a content database.
 */
#include "ui/element_matchup_ui.h"

#include "combat/element_affinity.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace element_matchup_ui {

namespace {

constexpr std::string_view INITIAL = "AffinityInitial";
constexpr std::string_view FULL_NAME_MARK = "affinity_full_name";

// True once the node is queued for freeing or outside a tree. A resize deferred to later can run
// in that state, so resize_to_density asks this first.
bool affinity_leaving(const Node &node) {
    return node.queued_for_freeing() || !node.inside_tree();
}

// Finds the letter by the child's name, so the constructor has to use the same name. The result is
// null when no such label exists, and the callers check for that.
Label *initial_of(AffinityBadge &badge) {
    return dynamic_cast<Label *>(badge.find_child(INITIAL));
}

} // namespace

std::string_view icon_path(std::string_view element) {
    for (const ElementIcon &icon : ICONS)
        if (icon.element == element)
            return icon.path;
    // An id outside the table, "" and the "?" mark included, gives an empty path, which load()
    // takes as "no picture wanted" rather than as a missing one.
    return {};
}

Color element_color(std::string_view element) {
    for (const ElementIcon &icon : ICONS)
        if (icon.element == element)
            return icon.color;
    return ui_kit::STONE;
}

std::string element_of(const Value &value) {
    if (!value.is_string())
        return "";
    // The text goes through the enum and back, so what is stored and compared later is the enum's
    // own spelling, not the caller's.
    const Element e = element_from(value.get_string());
    return e == Element::None ? std::string() : std::string(text_of(e));
}

// Changes only a first byte from a to z: "fire" becomes "Fire", while an empty text or one that
// starts with any other byte comes back as it was.
std::string title_case(std::string_view text) {
    std::string out(text);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = char(out[0] - 'a' + 'A');
    return out;
}

// Formats with two decimals, then strips from the right: 1.5 goes "1.50" to "1.5", and 10 goes
// "10.00" to "10." to "10". The zeros before the point survive because stripping stops at the
// point. NaN and infinity read "0".
std::string number(double value) {
    if (!std::isfinite(value))
        return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    std::string text(buf);
    for (int i = 0; i < 2 && !text.empty() && text.back() == '0'; ++i)
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    // A tiny negative such as -0.001 prints as "-0.00" and strips to "-0", so the sign is dropped
    // here.
    return text == "-0" ? "0" : text;
}

AffinityBadge::AffinityBadge(float dp_, std::string name) : TextureRect(std::move(name)), dp(dp_) {
    set_mouse_filter(MouseFilter::Ignore);
    set_filter(FilterMode::Nearest);
    // The picture's own pixel size must not count, since resize_to_density sets the side through
    // the minimum size.
    set_ignore_texture_size(true);
    set_stretch_mode(StretchMode::KeepAspectCentered);
    auto initial = std::make_unique<Label>(std::string(INITIAL));
    initial->set_auto_translate(AutoTranslate::Off);
    initial->set_mouse_filter(MouseFilter::Ignore);
    initial->set_horizontal_alignment(TextAlign::Center);
    initial->set_vertical_alignment(TextVAlign::Center);
    initial->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    initial->set_font_color(WHITE);
    // Hidden until load() knows that a path was given but no picture came of it.
    initial->set_visible(false);
    // The density layout leaves the badge's letter to the badge.
    initial->set_meta(skills_density_layout::SKIP, true);
    add(std::move(initial));
}

// A repeated path that is already settled costs nothing. The same path still waiting for a tree
// goes on to load() again.
void AffinityBadge::show_picture(std::string path) {
    if (path == path_ && loaded_)
        return;
    path_ = std::move(path);
    loaded_ = false;
    load();
}

void AffinityBadge::load() {
    if (loaded_)
        return;
    // The cache is reached through the tree, so a badge that has not been added yet has none.
    ResourceCache *files = tree() ? tree()->service<ResourceCache>() : nullptr;
    if (!path_.empty() && !files && !inside_tree())
        return; // loaded when the badge joins a tree
    // Marks the path as settled whether or not a picture follows. A badge inside a tree without a
    // cache therefore falls back to disc and letter, and a failed load is not tried again until
    // the path changes.
    loaded_ = true;
    TextureRef picture;
    if (!path_.empty() && files) {
        ++loads_;
        picture = files->texture(path_);
    }
    // An empty reference is set too, which removes the picture of the element shown before.
    set_texture(picture);
    const std::string element(get_meta(ELEMENT_MARK, "").is_string() ? get_meta(ELEMENT_MARK, "").get_string()
                                                                     : "");
    if (Label *initial = initial_of(*this)) {
        initial->set_text(element.empty() || element == "?" ? "" : title_case(element).substr(0, 1));
        // The letter needs a known path with no picture behind it; "water" then shows "W". With an
        // empty path there is no element to name.
        initial->set_visible(!picture && !path_.empty());
    }
    queue_redraw();
}

void AffinityBadge::resize_to_density() {
    if (affinity_leaving(*this))
        return;
    const skills_density_layout::Metrics units = skills_density_layout::read_metrics(*this);
    const Vec2 scale = screen_scale();
    // Density points become pixels, and dividing by the screen scale turns them into local units,
    // rounded up. The small subtraction absorbs float error: 22.00001 stays 22 instead of growing
    // to 23.
    const Vec2 side(std::ceil(float(dp * units.dp) / scale.x - 1e-4f),
                    std::ceil(float(dp * units.dp) / scale.y - 1e-4f));
    if (custom_minimum_size() != side)
        set_custom_minimum_size(side);
    // A container lays out its children itself from their minimum size, so the size is set
    // directly only under another kind of parent.
    if (!dynamic_cast<Container *>(parent()) && size() != side)
        set_size(side);
    if (Label *initial = initial_of(*this))
        initial->set_font_size(std::max(8, int(side.y * 0.55f)));
}

void AffinityBadge::notification(Notice notice) {
    TextureRect::notification(notice);
    if (notice == Notice::Enter) {
        load();
        resize_to_density();
    } else if (notice == Notice::ViewResized && tree()) {
        // Put off rather than done inside the notice. The badge may leave the tree before the call
        // runs, which resize_to_density checks again.
        tree()->defer(this, [this] { resize_to_density(); });
    }
}

void AffinityBadge::draw(Canvas &canvas) {
    if (texture()) {
        TextureRect::draw(canvas);
        return;
    }
    const Value mark = get_meta(ELEMENT_MARK, "");
    const std::string element = mark.is_string() ? std::string(mark.get_string()) : "";
    if (element.empty() || element == "?")
        return;
    // Half the shorter side keeps the disc inside the control: 22 by 30 gives a radius of 11.
    const float r = std::min(size().x, size().y) / 2;
    canvas.draw_circle(size() / 2, r, element_color(element), 32);
}

std::unique_ptr<AffinityBadge> badge(std::string_view value, float dp) {
    auto b = std::make_unique<AffinityBadge>(dp);
    b->set_h_size_flags(SizeFlags{Place::Center, false});
    b->set_v_size_flags(SizeFlags{Place::Center, false});
    // The badge has no tree yet, so this stores the mark and the path, and the picture is fetched
    // when the caller's parent brings it into one.
    set_element(*b, Value(value));
    return b;
}

void set_element(Control &icon, const Value &value) {
    const std::string id = element_of(value);
    const Value was = icon.get_meta(ELEMENT_MARK, "?");
    // The default "?" equals no element id, so the first call counts as a change even for an
    // untyped value. Later calls with the same element skip the picture work.
    const bool changed = !was.is_string() || was.get_string() != id;
    // Written before show_picture, because load() reads the mark back to choose the initial.
    icon.set_meta(ELEMENT_MARK, Value(id));
    if (changed) {
        const std::string path(icon_path(id));
        // The badge is itself a TextureRect, so it has to be tested first to keep its waiting load
        // and its letter.
        if (auto *b = dynamic_cast<AffinityBadge *>(&icon)) {
            b->show_picture(path);
        } else if (auto *picture = dynamic_cast<TextureRect *>(&icon)) {
            ResourceCache *files = icon.tree() ? icon.tree()->service<ResourceCache>() : nullptr;
            picture->set_texture(files && !path.empty() ? files->texture(path) : TextureRef());
        }
    }
    icon.set_visible(!id.empty());
    icon.accessible_name = id.empty() ? "No elemental affinity" : title_case(id) + " element";
}

Label *label(ScreenHost &host, std::string text, Control &parent, double sp) {
    auto made = widgets::label(host.kit(), std::move(text), 24, ui_kit::BONE, "body");
    Label *l = parent.add(std::move(made));
    if (!l)
        return nullptr;
    // Noted before apply_control, which may attach an adapter. Only a newly attached one takes
    // `sp`; an adapter that was there already keeps its own font size.
    const bool had = skills_density_layout::adapter_of(*l) != nullptr;
    if (skills_density_layout::SkillsDensity *adapter = skills_density_layout::apply_control(*l);
        adapter && !had) {
        adapter->font_sp = sp;
        adapter->refresh();
    }
    return l;
}

Label *full_name(ScreenHost &host, std::string text, Control &parent) {
    Label *l = label(host, std::move(text), parent);
    if (!l)
        return nullptr;
    l->set_autowrap(TextWrap::None);
    l->set_overrun(TextOverrun::None);
    l->set_clip_text(false);
    l->set_meta(FULL_NAME_MARK, true);
    return l;
}

VBoxContainer *target_cell(ScreenHost &host, std::string_view element,
                           const std::vector<std::string> &targets, Control &parent, std::string_view kind) {
    auto *cell =
        parent.make_child<VBoxContainer>("Affinity_" + std::string(element) + "_" + std::string(kind));
    boost::json::array listed;
    for (const std::string &t : targets)
        listed.emplace_back(t);
    cell->set_meta("affinity_targets", listed);
    cell->set_meta("affinity_relation", Value(kind));
    // Any kind other than "strong" gets the down arrow and the "Weak against" name.
    const bool strong = kind == "strong";
    const ContentDB *db = host.session().db();
    for (const std::string &target : targets) {
        auto *row = cell->make_child<HBoxContainer>("AffinityRow_" + target);
        row->add_theme_constant_override("separation", 6);
        Label *arrow = label(host, strong ? "↑" : "↓", *row);
        arrow->set_auto_translate(AutoTranslate::Off);
        arrow->accessible_name = strong ? "Strong against" : "Weak against";
        row->add(badge(target));
        Label *name = label(host, title_case(target), *row);
        name->set_h_size_flags(EXPAND_FILL);
        // Without a content database the row still appears, with the neutral factor 1.
        const double factor = db ? element_affinity::multiplier(*db, Value(element), Value(target)) : 1.0;
        Label *value = label(host, "×" + number(factor), *row);
        value->set_auto_translate(AutoTranslate::Off);
        value->set_meta("affinity_factor", true);
        // One spoken line stands for the whole row, for example "Water strong against Fire ×1.5"
        // when the factor is 1.5.
        row->accessible_name = title_case(element) + " " + std::string(kind) + " against " +
                               title_case(target) + " ×" + number(factor);
    }
    return cell;
}

// Builds heading, skill line, legend, one card per element and the closing line, in that order
// from top to bottom. Without content the table stays empty, but the other parts are still made.
VBoxContainer *build_help(ScreenHost &host, Control &parent, std::string_view id) {
    const ContentDB *db = host.session().db();
    const std::string skill_element = element_of(Value(host.session()._skill_presentation_element(id)));
    auto *help = parent.make_child<VBoxContainer>("ElementMatchupHelp");
    help->set_meta("affinity_skill_element", Value(skill_element));
    help->set_meta("affinity_fingerprint", Value(db ? element_affinity::fingerprint(*db) : std::string()));
    help->add_theme_constant_override("separation", 8);

    label(host, "MORVANE ELEMENTS", *help, 18)->set_name("ElementMatchupHeading");
    auto *line = help->make_child<HBoxContainer>("ElementMatchupSkill");
    line->add_theme_constant_override("separation", 8);
    if (!skill_element.empty())
        line->add(badge(skill_element, 26));
    label(host, skill_element.empty() ? "Physical / untyped" : "Skill: " + title_case(skill_element), *line)
        ->set_name("ElementMatchupSkillLine");
    Label *legend = label(host, "↑ Strong · ↓ Weak\nDamage only.", *help);
    legend->set_name("ElementMatchupLegend");

    auto *table = help->make_child<VBoxContainer>("AffinityTable");
    table->add_theme_constant_override("separation", 6);
    const std::vector<std::string> elements =
        db ? element_affinity::elements(*db) : std::vector<std::string>{};
    // Reads one list of the profile and passes over entries that are not text, so one bad entry
    // does not cost the others their rows.
    auto listed = [](const Dict &profile, std::string_view key) {
        std::vector<std::string> out;
        for (const Value &v : json::list(profile, key))
            if (v.is_string())
                out.emplace_back(v.get_string());
        return out;
    };
    for (const std::string &e : elements) {
        auto *card = table->make_child<VBoxContainer>("AffinityCard_" + e);
        auto *head = card->make_child<HBoxContainer>("AffinityCardHead");
        head->add_theme_constant_override("separation", 8);
        head->add(badge(e, 26));
        Label *name = full_name(host, title_case(e), *head);
        name->set_name("AffinityCardName");
        name->set_font_color(e == skill_element ? ui_kit::GOLD : ui_kit::BONE);
        // `db` is not null here: without it the element list is empty and this body does not run.
        const Dict profile = element_affinity::profile(*db, Value(e));
        target_cell(host, e, listed(profile, "strong_against"), *card, "strong");
        target_cell(host, e, listed(profile, "weak_against"), *card, "weak");
        card->make_child<HSeparator>("AffinityDivider");
    }
    // Two untyped sides ask the rules for their neutral factor, so the closing line follows the
    // content instead of a fixed 1.
    const double neutral = db ? element_affinity::multiplier(*db, Value(""), Value("")) : 1.0;
    label(host, "Other pairs / untyped: ×" + number(neutral) + ".\nHeal, Mana & ward unchanged.", *help)
        ->set_name("ElementMatchupClosing");
    return help;
}

} // namespace element_matchup_ui

#include "ui/help_sheet.h"

#include "base/log.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "progression/growth_points.h"
#include "tutorial/help_pages.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace help_sheet {

namespace {
constexpr std::string_view HELP_MARK = "help_sheet_button";
}

std::string fill_places(std::string_view text, const Dict &args) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('{', i);
        if (open == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        const size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, open - i));
        const std::string_view key = text.substr(open + 1, close - open - 1);
        const Value *v = args.if_contains(key);
        if (!v)
            out.append(text.substr(open, close - open + 1));
        else if (v->is_string())
            out.append(v->get_string());
        else if (v->is_number())
            out.append(window_kit::fmt_num(v->to_number<double>()));
        else
            out.append(text.substr(open, close - open + 1));
        i = close + 1;
    }
    return out;
}

void open(ScreenHost &host, std::string_view id, const Dict &args, std::function<void()> back) {
    const help_pages::Page *page = host.db() ? help_pages::pages(*host.db()).find(id) : nullptr;
    const std::string missing_mark = "help_missing_" + std::string(id);
    if (!page && !host.has_meta(missing_mark)) {
        host.set_meta(missing_mark, true);
        log_line::info("HELP", "no help page " + std::string(id));
    }
    VBoxContainer *box = window_kit::window(host, page ? page->title : std::string(id), NAME);
    if (!box)
        return;
    if (page)
        for (size_t k = 0; k < page->texts.size(); ++k) {
            auto text = host._label(fill_places(page->texts[k], args), ui_kit::FONT_BODY, ui_kit::BONE);
            text->set_name("HelpSheetText_" + std::to_string(k));
            text->set_autowrap(TextWrap::Word);
            box->add_child(std::move(text));
        }
    if (back) {
        ScreenHost *h = &host;
        host.set_modal_back([h, back = std::move(back)] {
            h->_close_modal();
            back();
        });
    }
}

Dict topic_args(const ScreenHost &host, std::string_view id) {
    if (id != "growth_points" && id != "growth_enhance")
        return {};
    const growth_points::Rules &rules = growth_points::rules_of(host.db());
    return Dict{{"points", rules.points_per_level}, {"reset", rules.reset_cost_diamond}};
}

Button *button(ScreenHost &host, Control &parent, std::string id, std::function<void()> back, Dict args,
               std::string name) {
    ScreenHost *h = &host;
    auto made = host._small_button(
        "?",
        [h, id, back = std::move(back), args = std::move(args)] {
            open(*h, id, args.empty() ? topic_args(*h, id) : args, back);
        },
        false, window_kit::HELP_SIDE, window_kit::HELP_SIDE);
    made->set_name(name);
    made->set_meta(HELP_MARK, true);
    made->tooltip = "Help";
    made->accessible_name = "Help";
    HBoxContainer *header = host.modal_header();
    auto shown = [header] {
        for (Node *n : header->children())
            if (auto *c = dynamic_cast<Control *>(n);
                c && c->is_visible() && (c->name() == BUTTON || c->has_meta(HELP_MARK)))
                return true;
        return false;
    };
    if (header && &parent == host.modal_box() && !shown()) {
        Node *close = header->find_child("WindowClose");
        const int at = close ? close->index() : header->child_count();
        return static_cast<Button *>(header->insert_child(at, std::move(made)));
    }
    auto *row = parent.make_child<HBoxContainer>("WindowHelpRow");
    row->set_alignment(BoxAlign::End);
    row->set_mouse_filter(MouseFilter::Ignore);
    return row->add(std::move(made));
}

} // namespace help_sheet

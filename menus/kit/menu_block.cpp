#include "menus/kit/menu_block.h"

#include <utility>

#include "menus/kit/menu_text.h"

namespace zelkor::menus {

void ItemLists::append(MenuItem item) {
    lists_.back().push_back(std::move(item));
}

void ItemLists::open_submenu(MenuItem item) {
    if (open_.size() >= kMaxSubmenuDepth) {
        ++ignored_;
        return;
    }
    open_.push_back(std::move(item));
    lists_.emplace_back();
}

void ItemLists::close_submenu() {
    if (ignored_ > 0) {
        --ignored_;
        return;
    }
    if (lists_.size() < 2 || open_.empty()) return;
    MenuItem submenu = std::move(open_.back());
    open_.pop_back();
    submenu.children = std::move(lists_.back());
    lists_.pop_back();
    lists_.back().push_back(std::move(submenu));
}

void ItemLists::close_all() {
    ignored_ = 0;
    while (lists_.size() > 1)
        close_submenu();
}

std::vector<MenuItem> ItemLists::take() {
    close_all();
    std::vector<MenuItem> root = std::move(lists_.front());
    reset();
    return root;
}

void ItemLists::reset() {
    lists_.assign(1, {});
    open_.clear();
    ignored_ = 0;
}

void MenuBlockBuilder::finish_top() {
    std::vector<MenuItem> root = items_.take();
    if (!tops_.empty()) tops_.back().items = std::move(root);
}

std::optional<MenuApply> MenuBlockBuilder::on_command(const wire::CommandArgs& args) {
    using wire::CommandId;
    switch (args.id) {
    case CommandId::menubegin:
        target_ = args.window_form ? args.window_id : std::string();
        open_ = true;
        tops_.clear();
        items_.reset();
        break;
    case CommandId::menu_top:
        finish_top();
        if (args.keyword == "MENUROLE ")
            tops_.push_back({"", {}, args.text});
        else
            tops_.push_back({args.text, {}, ""});
        break;
    case CommandId::item:
        items_.append(item_from_fields(args.fields));
        break;
    case CommandId::sep: {
        MenuItem separator;
        separator.separator = true;
        items_.append(std::move(separator));
        break;
    }
    case CommandId::roleitem: {
        MenuItem role;
        role.role = args.text;
        items_.append(std::move(role));
        break;
    }
    case CommandId::sub:
        items_.open_submenu(submenu_from_fields(args.fields));
        break;
    case CommandId::subend:
        items_.close_submenu();
        break;
    case CommandId::menuend:
        // Outside a block the last block is applied as it was: the item lists
        // may be filling a tray or context-menu block meanwhile.
        if (std::exchange(open_, false)) finish_top();
        return MenuApply{target_, tops_};
    default:
        break;
    }
    return std::nullopt;
}

std::vector<MenuApply> BlockLineReader::feed(std::string_view line) {
    std::vector<MenuApply> applied;
    auto args = wire::match_command(line, flags_);
    if (!args) return applied;
    flags_.apply(args->id);
    if (auto apply = builder_.on_command(*args)) applied.push_back(std::move(*apply));
    return applied;
}

} // namespace zelkor::menus

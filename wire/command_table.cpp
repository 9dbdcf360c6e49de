#include "wire/command_table.h"

#include <utility>

#include "common/text_scan.h"
#include "wire/menu_blocks.h"
#include "wire/wire_text.h"

namespace zelkor::wire {
namespace {

constexpr CommandPattern prefix(std::string_view text) {
    return {text, false};
}
constexpr CommandPattern exact(std::string_view text) {
    return {text, true};
}
constexpr CommandPattern unused{};

using Id = CommandId;

constexpr CommandRow kTable[] = {
#define ZELKOR_COMMAND(id, first, second, scope, cut, thread, reply, purpose)                      \
    {Id::id,           {first, second}, BlockScope::scope, CutRule::cut, CommandThread::thread,    \
     ReplyRule::reply, purpose},
#include "wire/commands.def"
#include "area_commands.inc"
#undef ZELKOR_COMMAND
};
static_assert(std::size(kTable) == kCommandCount);

std::array<ReaderHandler, kCommandCount> g_reader_slots{};
std::array<UiHandler, kCommandCount> g_ui_slots{};

// The text after the pattern when the line has it.
std::optional<std::string_view> match_pattern(const CommandPattern& p, std::string_view line) {
    // A row with one pattern leaves the other slot empty, and an empty prefix would match every
    // line.
    if (p.text.empty()) return std::nullopt;
    // A full match returns an empty view, which is different from no match.
    if (p.exact) return line == p.text ? std::optional(std::string_view()) : std::nullopt;
    return cut_simple(line, p.text);
}

// A matched line as the cut rules see it.
struct MatchedLine {
    const CommandPattern& pattern;
    std::string_view line;
    std::string_view after; // the line after the pattern
    bool at;                // the pattern ends in "@": the window form
};

// "id rest" or "id" alone; has_rest says which.
void cut_reply_optional(std::string_view after, CommandArgs& a) {
    // "12 hello world" gives reply id "12" and text "hello world". "12" alone sets only the reply
    // id and leaves has_rest false, which route_of and immediate_reply depend on.
    if (auto parts = split_at_space(after)) {
        a.reply_id = parts->first;
        a.text = parts->second;
        a.has_rest = true;
    } else {
        a.reply_id = after;
    }
}

// Each field is unescaped straight from the line: a field of many megabytes
// (a CLIPWRITE image) is copied once.
std::vector<std::string> unescaped_fields(std::string_view text) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = text.find('\t', start);
        fields.push_back(wire_unescape(text.substr(start, tab == text.npos ? tab : tab - start)));
        if (tab == text.npos) return fields;
        start = tab + 1;
    }
}

// Rules that take the text after the keyword as one piece.
bool cut_plain(CutRule rule, const MatchedLine& m, CommandArgs& a) {
    switch (rule) {
    case CutRule::text:
        a.text = m.after;
        break;
    case CutRule::fields:
        a.fields = split_tabs(m.after);
        break;
    case CutRule::fields_unescaped:
        a.fields = unescaped_fields(m.after);
        break;
    case CutRule::flag_one:
        a.flag = m.after == "1";
        break;
    case CutRule::number:
        a.number = text_atoi(m.after);
        break;
    case CutRule::reply_rest:
        a.reply_id = m.after;
        break;
    case CutRule::reply_word:
        a.reply_id = next_word(m.line, m.pattern.text.size());
        break;
    case CutRule::nothing:
    default:
        break;
    }
    return true;
}

// The window form: "@" id, space, rest. Without "@" the default window and the
// text after the keyword.
std::optional<std::string_view> window_and_rest(const MatchedLine& m,
                                                std::string_view default_window, CommandArgs& a) {
    if (!m.at) {
        a.window_id = default_window;
        return m.after;
    }
    auto form = cut_window_form(m.line, m.pattern.text);
    if (!form) return std::nullopt;
    a.window_id = form->window_id;
    return form->rest;
}

// Rules that address a window.
bool cut_window(CutRule rule, const MatchedLine& m, CommandArgs& a) {
    switch (rule) {
    case CutRule::window_only:
        a.window_id = m.pattern.exact ? kMainWindowId : m.after;
        return true;
    case CutRule::window_only_or_main:
        a.window_id = m.pattern.exact || m.after.empty() ? kMainWindowId : m.after;
        return true;
    case CutRule::window_fields_or_all:
    case CutRule::window_fields: {
        const auto rest = window_and_rest(
            m, rule == CutRule::window_fields ? kMainWindowId : std::string_view(), a);
        if (!rest) return false;
        a.fields = split_tabs(*rest);
        return true;
    }
    case CutRule::size: {
        const auto rest = window_and_rest(m, kMainWindowId, a);
        if (!rest) return false;
        a.number = m.at ? 600 : 960;
        a.number2 = m.at ? 400 : 640;
        scan_int_int(*rest, a.number, a.number2);
        return true;
    }
    case CutRule::window_text:
    case CutRule::window_text_unescaped:
    default: {
        const auto rest = window_and_rest(m, kMainWindowId, a);
        if (!rest) return false;
        a.text = rule == CutRule::window_text ? std::string(*rest) : wire_unescape(*rest);
        return true;
    }
    }
}

// Rules that begin with a reply id that must be there.
bool cut_request_form(CutRule rule, const MatchedLine& m, CommandArgs& a) {
    if (rule == CutRule::window_request) {
        auto window = cut_window_form(m.line, m.pattern.text);
        if (!window) return false;
        auto request = split_at_space(window->rest);
        if (!request) return false;
        a.window_id = window->window_id;
        a.reply_id = request->first;
        a.text = request->second;
        return true;
    }
    auto request = cut_request(m.line, m.pattern.text);
    if (!request) return false;
    if (rule == CutRule::call_result) {
        auto status = split_at_space(request->rest);
        if (!status) return false;
        a.reply_id = request->reply_id;
        a.number = text_atoi(status->first);
        a.text = status->second;
        return true;
    }
    a.reply_id = request->reply_id;
    if (rule == CutRule::request_text) {
        a.text = request->rest;
        return true;
    }
    a.fields = split_tabs(request->rest);
    return rule == CutRule::request_fields || a.fields.size() >= 2;
}

// Rules with a reply id whose rest is optional.
bool cut_optional_reply(CutRule rule, const MatchedLine& m, CommandArgs& a) {
    if (rule == CutRule::optional_request) {
        if (m.pattern.exact) return true;
        a.has_reply = true;
    }
    cut_reply_optional(m.after, a);
    if (rule == CutRule::reply_then_capture && !a.has_rest) a.text = "0";
    if (rule == CutRule::reply_then_unescaped) a.text = wire_unescape(a.text);
    if (rule == CutRule::reply_then_fields) {
        if (a.has_rest) a.fields = split_tabs(a.text);
        a.text.clear();
    }
    return true;
}

// Rules whose arguments follow one separator character right after the keyword.
bool cut_separated(CutRule rule, const MatchedLine& m, CommandArgs& a) {
    switch (rule) {
    case CutRule::separator_fields:
        if (!m.after.empty()) {
            a.has_rest = true;
            a.fields = split_tabs(m.after.substr(1));
        }
        break;
    case CutRule::separator_count:
        a.number = m.after.empty() ? 0 : text_atoi(m.after.substr(1));
        break;
    case CutRule::separator_fraction:
    default:
        a.fraction = m.after.size() < 2 ? -1.0 : text_atof(m.after.substr(1));
        break;
    }
    return true;
}

bool cut_ai_request(const MatchedLine& m, CommandArgs& a) {
    auto parts = split_at_space(m.after);
    if (!parts) return false;
    a.text = parts->first;
    a.reply_id = next_word(parts->second, 0);
    return true;
}

// Paths after the first field, each unescaped, empty ones left out; the window
// id of the "@" form is read past and not kept.
bool cut_dragout(const MatchedLine& m, CommandArgs& a) {
    std::string_view rest = m.after;
    if (m.at) {
        auto form = cut_window_form(m.line, m.pattern.text);
        if (!form) return false;
        rest = form->rest;
    }
    auto paths = unescaped_fields(rest);
    paths.erase(paths.begin());
    std::erase_if(paths, [](const std::string& path) { return path.empty(); });
    a.fields = std::move(paths);
    return true;
}

// Cuts a matched line by its row's rule; false drops the line.
bool cut_line(const CommandRow& row, const MatchedLine& m, CommandArgs& a) {
    a.window_form = m.at;
    switch (row.cut) {
    case CutRule::nothing:
    case CutRule::text:
    case CutRule::fields:
    case CutRule::fields_unescaped:
    case CutRule::flag_one:
    case CutRule::number:
    case CutRule::reply_rest:
    case CutRule::reply_word:
        return cut_plain(row.cut, m, a);
    case CutRule::window_text:
    case CutRule::window_text_unescaped:
    case CutRule::window_fields:
    case CutRule::window_fields_or_all:
    case CutRule::window_only:
    case CutRule::window_only_or_main:
    case CutRule::size:
        return cut_window(row.cut, m, a);
    case CutRule::request_text:
    case CutRule::request_fields:
    case CutRule::request_two_fields:
    case CutRule::call_result:
    case CutRule::window_request:
        return cut_request_form(row.cut, m, a);
    case CutRule::optional_unescaped:
        if (!m.pattern.exact) a.text = wire_unescape(m.after);
        return true;
    case CutRule::optional_request:
    case CutRule::reply_then_text:
    case CutRule::reply_then_capture:
    case CutRule::reply_then_unescaped:
    case CutRule::reply_then_fields:
        return cut_optional_reply(row.cut, m, a);
    case CutRule::separator_fields:
    case CutRule::separator_count:
    case CutRule::separator_fraction:
        return cut_separated(row.cut, m, a);
    case CutRule::ai_request:
        return cut_ai_request(m, a);
    case CutRule::dragout:
        return cut_dragout(m, a);
    }
    return false;
}

} // namespace

std::span<const CommandRow> command_table() {
    return kTable;
}

// Plain indexing works because the static_assert ties row order to the ids.
const CommandRow& row_of(CommandId id) {
    return kTable[static_cast<std::size_t>(id)];
}

std::vector<std::string_view> row_keywords(const CommandRow& row) {
    std::vector<std::string_view> words;
    for (const auto& p : row.patterns) {
        std::string_view word = p.text;
        // Stripping the last character makes "WINOP " and "WINOP@" the same word, listed once.
        // Only neighbours are compared, so "PERMCHK" and "PERMREQ" both stay.
        if (word.ends_with(' ') || word.ends_with('@')) word.remove_suffix(1);
        if (!word.empty() && (words.empty() || words.back() != word)) words.push_back(word);
    }
    return words;
}

std::optional<CommandArgs> match_command(std::string_view line, const MenuBuilder& builder) {
    for (const CommandRow& row : kTable) {
        if (!builder.admits(row.scope)) continue;
        for (const CommandPattern& p : row.patterns) {
            const auto after = match_pattern(p, line);
            if (!after) continue;
            CommandArgs a;
            a.id = row.id;
            a.keyword = p.text;
            if (!cut_line(row, {p, line, *after, p.text.ends_with('@')}, a)) return std::nullopt;
            return a;
        }
    }
    return std::nullopt;
}

CommandRoute route_of(const CommandArgs& args) {
    // The builder closes its block on the reader thread before the end is posted.
    if (is_builder_line(args.id)) return {true, row_of(args.id).thread == CommandThread::ui};
    switch (row_of(args.id).thread) {
    case CommandThread::reader:
        return {true, false};
    case CommandThread::ui:
        return {false, true};
    case CommandThread::reader_and_ui:
        return {true, true};
    case CommandThread::reader_or_ui:
        // "LOGIN 3" stays on the reader thread, while "LOGIN 3 on" goes to the UI thread.
        return {!args.has_rest, args.has_rest};
    }
    return {};
}

// Gives the commands that need no handler their answer at once; an empty result means the answer
// must come from elsewhere.
std::optional<std::string> immediate_reply(const CommandArgs& args) {
    switch (args.id) {
    case Id::osa_ocr:
    case Id::record:
    case Id::winctrl:
    case Id::pickcolor_spotlight:
        return got_line(args.reply_id, kUnsupportedJson);
    case Id::ai:
        return got_line(args.reply_id, args.text == "available"
                                           ? "{\"status\":\"unsupported\"}"
                                           : "{\"ok\":false,\"error\":\"not built in\"}");
    case Id::login:
        // Must agree with route_of: a LOGIN with more text goes to the UI thread, and answering it
        // here as well would give one request two replies.
        if (args.has_rest) return std::nullopt;
        return got_line(args.reply_id, "{\"status\":\"unsupported\"}");
    default:
        return std::nullopt;
    }
}

ReplyRule reply_rule_of(CommandId id) {
    return row_of(id).reply;
}

bool owes_got(const CommandArgs& args) {
    switch (reply_rule_of(args.id)) {
    case ReplyRule::got:
        return true;
    case ReplyRule::got_with_id:
        return !args.reply_id.empty();
    case ReplyRule::none:
        break;
    }
    return false;
}

void set_reader_handler(CommandId id, ReaderHandler handler) {
    g_reader_slots[static_cast<std::size_t>(id)] = std::move(handler);
}
void set_ui_handler(CommandId id, UiHandler handler) {
    g_ui_slots[static_cast<std::size_t>(id)] = std::move(handler);
}
const ReaderHandler& reader_handler_of(CommandId id) {
    return g_reader_slots[static_cast<std::size_t>(id)];
}
const UiHandler& ui_handler_of(CommandId id) {
    return g_ui_slots[static_cast<std::size_t>(id)];
}

} // namespace zelkor::wire

/*
 * Recognizes a wire line as a command, cuts it into arguments and decides which thread handles it.
 * match_command walks the table in order, skips rows that the open block doesn't admit, and lets
 * cut_line fill the arguments by the row's cut rule. route_of and immediate_reply then work from
 * those arguments, mainly the id and has_rest. The table and both handler arrays are indexed by
 * CommandId, so the order of the rows must follow the enum.
 */
#include "wire/command_table.h"

#include <atomic>

#include "common/text_scan.h"
#include "wire/menu_blocks.h"
#include "wire/wire_text.h"

namespace zelkor::wire {
namespace {

// Matches any line that begins with the text. A trailing space or "@" belongs to the pattern,
// which keeps "TITLE " and "TITLE@" apart.
constexpr CommandPattern prefix(std::string_view text) {
    return {text, false};
}
// Matches only when the whole line equals the text, so "SEP" doesn't accept "SEP x".
constexpr CommandPattern exact(std::string_view text) {
    return {text, true};
}

using enum CutRule;
using enum BlockScope;
constexpr auto kR = CommandThread::reader;
constexpr auto kU = CommandThread::ui;
constexpr auto kRU = CommandThread::reader_and_ui;
constexpr auto kRorU = CommandThread::reader_or_ui;
using Id = CommandId;

// Each row gives the id, its patterns, the block scope, the cut rule, the thread and a
// description. The first match wins, so order matters where patterns overlap: "AUDIOTAP STOP" must
// come before "AUDIOTAP ", which would also match it. Patterns without a trailing space, such as
// "PROGRESS", use a cut rule that skips the separator itself.
constexpr CommandRow kTable[] = {
    {Id::ret, {prefix("RET ")}, anywhere, call_result, kU, "answer a page call"},
    {Id::eval,
     {prefix("EVAL "), prefix("EVAL@")},
     anywhere,
     window_text_unescaped,
     kU,
     "run a script in a page"},
    {Id::title_at, {prefix("TITLE@")}, anywhere, window_text, kU, "set a window's title"},
    {Id::title, {prefix("TITLE ")}, anywhere, window_text, kU, "set the main window's title"},
    {Id::size_at, {prefix("SIZE@")}, anywhere, size, kU, "size a window"},
    {Id::size, {prefix("SIZE ")}, anywhere, size, kU, "size the main window"},
    {Id::winopen, {prefix("WINOPEN ")}, anywhere, fields, kU, "open a secondary window"},
    {Id::pipelock, {prefix("PIPELOCK ")}, anywhere, text, kR, "lock down another pipe"},
    {Id::winclose, {prefix("WINCLOSE ")}, anywhere, window_only, kU, "close a window"},
    {Id::dlg, {prefix("DLG ")}, anywhere, request_fields, kU, "show a native dialog"},
    {Id::menubegin,
     {exact("MENUBEGIN"), prefix("MENUBEGIN@")},
     anywhere,
     window_only,
     kR,
     "begin a menu bar block"},
    {Id::menureset, {prefix("MENURESET@")}, anywhere, window_only, kU, "remove a window's menus"},
    {Id::menu_top,
     {prefix("MENU "), prefix("MENUROLE ")},
     menu_block,
     text,
     kR,
     "new top-level menu"},
    {Id::item, {prefix("ITEM ")}, any_block, fields, kR, "menu item"},
    {Id::sep, {exact("SEP")}, any_block, nothing, kR, "menu separator"},
    {Id::roleitem, {prefix("ROLEITEM ")}, any_block, text, kR, "menu item with a role"},
    {Id::sub, {prefix("SUB ")}, any_block, fields, kR, "begin a submenu"},
    {Id::subend, {exact("SUBEND")}, any_block, nothing, kR, "end a submenu"},
    {Id::menuend, {exact("MENUEND")}, anywhere, nothing, kU, "end the menu block"},
    {Id::traybegin, {prefix("TRAYBEGIN")}, anywhere, separator_fields, kR, "begin a tray block"},
    {Id::trayend, {exact("TRAYEND")}, anywhere, nothing, kU, "end the tray block"},
    {Id::trayremove, {exact("TRAYREMOVE")}, anywhere, nothing, kU, "remove the tray icon"},
    {Id::winop,
     {prefix("WINOP "), prefix("WINOP@")},
     anywhere,
     window_text,
     kU,
     "window operation"},
    {Id::ctxbegin, {exact("CTXBEGIN")}, anywhere, nothing, kR, "begin a context-menu block"},
    {Id::ctxend, {exact("CTXEND")}, anywhere, nothing, kU, "end the context-menu block"},
    {Id::ctxclear, {exact("CTXCLEAR")}, anywhere, nothing, kU, "clear the context menu"},
    {Id::ctxsuppress,
     {prefix("CTXSUPPRESS ")},
     anywhere,
     flag_one,
     kRU,
     "suppress the context menu"},
    {Id::hkreg, {prefix("HKREG ")}, anywhere, request_two_fields, kU, "register a hotkey"},
    {Id::hkunreg, {prefix("HKUNREG ")}, anywhere, text, kU, "unregister a hotkey"},
    {Id::menuupd,
     {prefix("MENUUPD "), prefix("MENUUPD@")},
     anywhere,
     window_fields_or_all,
     kU,
     "update a menu item"},
    {Id::get, {prefix("GET ")}, anywhere, request_text, kU, "system query"},
    {Id::notify, {prefix("NOTIFY ")}, anywhere, fields, kU, "show a notification"},
    {Id::chrome,
     {prefix("CHROME "), prefix("CHROME@")},
     anywhere,
     window_fields,
     kU,
     "window chrome"},
    {Id::dragwin,
     {exact("DRAGWIN"), prefix("DRAGWIN@")},
     anywhere,
     window_only_or_main,
     kU,
     "start moving a window"},
    {Id::resizewin,
     {prefix("RESIZEWIN "), prefix("RESIZEWIN@")},
     anywhere,
     window_text,
     kU,
     "start resizing a window"},
    {Id::clipwrite, {prefix("CLIPWRITE ")}, anywhere, fields_unescaped, kU, "write the clipboard"},
    {Id::clipwatch, {prefix("CLIPWATCH ")}, anywhere, number, kU, "watch the clipboard"},
    {Id::keystroke, {prefix("KEYSTROKE ")}, anywhere, request_text, kU, "send keystrokes"},
    {Id::perm,
     {prefix("PERMCHK "), prefix("PERMREQ ")},
     anywhere,
     request_text,
     kU,
     "check or request a permission"},
    {Id::shell, {prefix("SHELL ")}, anywhere, request_text, kU, "shell operation"},
    {Id::power, {prefix("POWER ")}, anywhere, request_text, kU, "power operation"},
    {Id::sound, {exact("SOUND"), prefix("SOUND ")}, anywhere, optional_request, kU, "play a sound"},
    {Id::secret, {prefix("SECRET ")}, anywhere, request_text, kU, "stored secrets"},
    {Id::cookies, {prefix("COOKIES ")}, anywhere, request_text, kU, "browser cookies"},
    {Id::attention, {prefix("ATTENTION")}, anywhere, separator_count, kU, "request attention"},
    {Id::badge,
     {exact("BADGE"), prefix("BADGE ")},
     anywhere,
     optional_unescaped,
     kU,
     "taskbar badge"},
    {Id::progress, {prefix("PROGRESS")}, anywhere, separator_fraction, kU, "taskbar progress"},
    {Id::appicon,
     {exact("APPICON"), prefix("APPICON ")},
     anywhere,
     optional_unescaped,
     kU,
     "application icon"},
    {Id::login, {prefix("LOGIN ")}, anywhere, reply_then_text, kRorU, "login item"},
    {Id::voices, {prefix("VOICES ")}, anywhere, reply_rest, kU, "list speech voices"},
    {Id::saystop, {exact("SAYSTOP")}, anywhere, nothing, kU, "stop speaking"},
    {Id::say, {prefix("SAY ")}, anywhere, request_text, kU, "speak text"},
    {Id::pdf, {prefix("PDF ")}, anywhere, request_text, kU, "print the main page to PDF"},
    {Id::pdf_at, {prefix("PDF@")}, anywhere, window_request, kU, "print a page to PDF"},
    {Id::capture, {prefix("CAPTURE ")}, anywhere, reply_then_capture, kU, "screen capture"},
    {Id::thumb, {prefix("THUMB ")}, anywhere, request_text, kU, "file thumbnail"},
    {Id::dragout,
     {prefix("DRAGOUT "), prefix("DRAGOUT@")},
     anywhere,
     dragout,
     kU,
     "drag files out"},
    {Id::auth, {prefix("AUTH ")}, anywhere, reply_then_unescaped, kU, "user authentication"},
    {Id::osa_ocr, {prefix("OSA "), prefix("OCR ")}, anywhere, reply_word, kR, "unsupported"},
    {Id::record, {prefix("RECORD ")}, anywhere, reply_word, kR, "unsupported"},
    {Id::winctrl, {prefix("WINCTRL ")}, anywhere, reply_word, kR, "unsupported"},
    {Id::pickcolor_spotlight,
     {prefix("PICKCOLOR "), prefix("SPOTLIGHT ")},
     anywhere,
     reply_word,
     kR,
     "unsupported"},
    {Id::ai, {prefix("AI ")}, anywhere, ai_request, kR, "built-in AI (not built in)"},
    {Id::audiotap_stop, {prefix("AUDIOTAP STOP")}, anywhere, nothing, kR, "stop the audio tap"},
    {Id::audiotap, {prefix("AUDIOTAP ")}, anywhere, reply_then_fields, kR, "start the audio tap"},
    {Id::print, {exact("PRINT")}, anywhere, window_only, kU, "print the main page"},
    {Id::print_at, {prefix("PRINT@")}, anywhere, window_only, kU, "print a page"},
    {Id::reload, {exact("RELOAD")}, anywhere, nothing, kU, "reload the main page"},
    {Id::navr, {prefix("NAVR ")}, anywhere, request_text, kU, "answer a navigation question"},
    {Id::popupr, {prefix("POPUPR ")}, anywhere, request_text, kU, "answer a popup question"},
    {Id::find, {prefix("FIND ")}, anywhere, request_fields, kU, "find in page"},
    {Id::stopfind, {prefix("STOPFIND ")}, anywhere, reply_rest, kU, "stop finding"},
    {Id::quit, {exact("QUIT")}, anywhere, nothing, kU, "end the launcher"},
};

// Row i must have id i. A swapped, doubled or skipped row breaks this at compile time, before
// row_of could return the wrong one.
constexpr bool table_is_in_id_order() {
    for (std::size_t i = 0; i < std::size(kTable); ++i)
        if (static_cast<std::size_t>(kTable[i].id) != i) return false;
    // The loop can't notice rows missing at the end; the count does.
    return std::size(kTable) == kCommandCount;
}
static_assert(table_is_in_id_order(), "rows must be listed once each, in command_id order");

// Reader handlers are atomic, so one can be set while another thread loads it; the handler type
// must therefore be trivially copyable. The UI handlers below are plain objects and belong to one
// thread.
std::array<std::atomic<ReaderHandler>, kCommandCount> g_reader_slots{};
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

// Splits first and unescapes afterwards, so a tab that comes out of an escape stays inside its
// field.
std::vector<std::string> unescaped_fields(std::string_view text) {
    auto fields = split_tabs(text);
    for (auto& f : fields)
        f = wire_unescape(f);
    return fields;
}

// `after` is the line after the pattern that matched it.
bool cut_line(const CommandRow& row, const CommandPattern& p, std::string_view line,
              std::string_view after, CommandArgs& a) {
    // The matched pattern, not the line, tells whether the command names a window.
    const bool at = p.text.ends_with('@');
    a.window_form = at;
    // The window form: "@" id, space, rest. Without "@" the main window and the rest.
    auto window_and_rest = [&](std::string_view default_window) -> std::optional<std::string_view> {
        // "WINOP hide" gives the default window and "hide"; "WINOP@a hide" gives window "a" and
        // "hide". The second form is cut from the whole line and may fail, which makes the command
        // malformed.
        if (!at) {
            a.window_id = default_window;
            return after;
        }
        auto form = cut_window_form(line, p.text);
        if (!form) return std::nullopt;
        a.window_id = form->window_id;
        return form->rest;
    };

    // A false result means the pattern matched but the rest was malformed. match_command then
    // gives up on the line.
    switch (row.cut) {
    case nothing:
        return true;
    case text:
        a.text = after;
        return true;
    case window_text:
    case window_text_unescaped: {
        auto rest = window_and_rest(kMainWindowId);
        if (!rest) return false;
        // EVAL text is unescaped here; titles and window operations are passed on as they came.
        a.text = row.cut == window_text ? std::string(*rest) : wire_unescape(*rest);
        return true;
    }
    case window_fields:
    case window_fields_or_all: {
        // MENUUPD without "@" gets an empty window id, so its handler can tell "no window named"
        // from the main window.
        auto rest = window_and_rest(row.cut == window_fields ? kMainWindowId : std::string_view());
        if (!rest) return false;
        a.fields = split_tabs(*rest);
        return true;
    }
    case window_only:
        // An exact pattern has no room for an id, so it means the main window: "PRINT" is main,
        // "PRINT@a" is "a".
        a.window_id = p.exact ? kMainWindowId : after;
        return true;
    case window_only_or_main:
        // Differs from the case above for an empty id: "DRAGWIN@" also means the main window.
        a.window_id = p.exact || after.empty() ? kMainWindowId : after;
        return true;
    case size: {
        auto rest = window_and_rest(kMainWindowId);
        if (!rest) return false;
        // The defaults are set before scanning, so a number that the scan doesn't write keeps its
        // default: 600 by 400 for a named window, 960 by 640 for the main one.
        a.number = at ? 600 : 960;
        a.number2 = at ? 400 : 640;
        scan_int_int(*rest, a.number, a.number2);
        return true;
    }
    case fields:
        a.fields = split_tabs(after);
        return true;
    case fields_unescaped:
        a.fields = unescaped_fields(after);
        return true;
    case request_text:
    case request_fields:
    case request_two_fields: {
        auto request = cut_request(line, p.text);
        if (!request) return false;
        a.reply_id = request->reply_id;
        if (row.cut == request_text) {
            a.text = request->rest;
            return true;
        }
        a.fields = split_tabs(request->rest);
        // HKREG needs two fields; with fewer the line is rejected, so its handler can read both
        // without checking.
        return row.cut == request_fields || a.fields.size() >= 2;
    }
    case call_result: {
        auto call = cut_request(line, p.text);
        if (!call) return false;
        // "RET 5 0 abc" gives reply id "5", number 0 and text "abc". The status must be followed
        // by a space, even when the text after it is empty.
        auto status = split_at_space(call->rest);
        if (!status) return false;
        a.reply_id = call->reply_id;
        a.number = text_atoi(status->first);
        a.text = status->second;
        return true;
    }
    case window_request: {
        auto window = cut_window_form(line, p.text);
        if (!window) return false;
        // "PDF@a 9 rest" gives window "a", reply id "9" and text "rest"; if any of the three parts
        // can't be cut, the line is rejected.
        auto request = split_at_space(window->rest);
        if (!request) return false;
        a.window_id = window->window_id;
        a.reply_id = request->first;
        a.text = request->second;
        return true;
    }
    case separator_fields:
        // The character after the keyword is skipped whatever it is. A bare "TRAYBEGIN" has
        // nothing to skip, and has_rest stays false.
        if (!after.empty()) {
            a.has_rest = true;
            a.fields = split_tabs(after.substr(1));
        }
        return true;
    case flag_one:
        // Only "1" turns the flag on; any other text, including none, turns it off.
        a.flag = after == "1";
        return true;
    case number:
        a.number = text_atoi(after);
        return true;
    case separator_count:
        // "ATTENTION" gives 0 and "ATTENTION 3" gives 3; the empty check also keeps substr(1)
        // within range.
        a.number = after.empty() ? 0 : text_atoi(after.substr(1));
        return true;
    case separator_fraction:
        // "PROGRESS 0.5" gives 0.5. With no value, or only the separator, the result is -1.0,
        // which a handler can tell from a real 0.
        a.fraction = after.size() < 2 ? -1.0 : text_atof(after.substr(1));
        return true;
    case optional_unescaped:
        // "BADGE" and "BADGE " both end with empty text.
        if (!p.exact) a.text = wire_unescape(after);
        return true;
    case optional_request:
        if (!p.exact) {
            // Tells "SOUND", which expects no reply, from "SOUND 4", which does.
            a.has_reply = true;
            cut_reply_optional(after, a);
        }
        return true;
    case reply_then_text:
        cut_reply_optional(after, a);
        return true;
    case reply_then_capture:
        cut_reply_optional(after, a);
        // "CAPTURE 4" is treated like "CAPTURE 4 0".
        if (!a.has_rest) a.text = "0";
        return true;
    case reply_then_unescaped:
        cut_reply_optional(after, a);
        // Unescaped after the reply id has been cut off, so a space produced by an escape can't
        // move that cut.
        a.text = wire_unescape(a.text);
        return true;
    case reply_then_fields:
        cut_reply_optional(after, a);
        // The text was only a stop on the way to the fields, and is cleared so that the arguments
        // carry it once.
        if (a.has_rest) a.fields = split_tabs(a.text);
        a.text.clear();
        return true;
    case reply_rest:
        a.reply_id = after;
        return true;
    case reply_word:
        // Only the first word after the keyword is kept, which is enough to send an answer.
        a.reply_id = next_word(line, p.text.size());
        return true;
    case ai_request: {
        // The order is reversed here: "AI available 4" gives text "available" and reply id "4".
        auto parts = split_at_space(after);
        if (!parts) return false;
        a.text = parts->first;
        a.reply_id = next_word(parts->second, 0);
        return true;
    }
    case dragout: {
        std::string_view rest = after;
        if (at) {
            // The window form is cut only to reach the paths; the id isn't stored in the
            // arguments.
            auto form = cut_window_form(line, p.text);
            if (!form) return false;
            rest = form->rest;
        }
        auto paths = unescaped_fields(rest);
        // The first field isn't treated as a path and is dropped, then empty ones are removed:
        // fields x, a, empty, b leave a and b. This relies on split_tabs returning at least one
        // field.
        paths.erase(paths.begin());
        std::erase_if(paths, [](const std::string& path) { return path.empty(); });
        a.fields = std::move(paths);
        return true;
    }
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
        // A block line outside its block is skipped, not rejected, so later rows still get their
        // chance.
        if (!builder.admits(row.scope)) continue;
        for (const CommandPattern& p : row.patterns) {
            const auto after = match_pattern(p, line);
            if (!after) continue;
            CommandArgs a;
            a.id = row.id;
            // Keeps the pattern with its trailing character, so a handler shared by two keywords
            // can tell which one matched.
            a.keyword = p.text;
            // A malformed line ends the search, so a later row can't take it for a different
            // command.
            if (!cut_line(row, p, line, *after, a)) return std::nullopt;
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

// Replaces any earlier handler for the id; the atomic store makes the new one visible to the
// reader thread as a whole.
void set_reader_handler(CommandId id, ReaderHandler handler) {
    g_reader_slots[static_cast<std::size_t>(id)].store(handler);
}
void set_ui_handler(CommandId id, UiHandler handler) {
    g_ui_slots[static_cast<std::size_t>(id)] = std::move(handler);
}
ReaderHandler reader_handler_of(CommandId id) {
    return g_reader_slots[static_cast<std::size_t>(id)].load();
}
// Returns the slot itself, not a copy, so a later set_ui_handler for the same id changes what the
// reference shows.
const UiHandler& ui_handler_of(CommandId id) {
    return g_ui_slots[static_cast<std::size_t>(id)];
}

} // namespace zelkor::wire

// The command table: every wire command the launcher accepts, in matching
// order, with the rule that cuts its line into an argument record. The rows are
// declared once, in commands.def, from which both the ids and the table are
// made. The table is also the map to handlers: feature areas fill the handler
// slots by command id and never touch the matching. Plain code; matching runs
// on the reader thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::wire {

struct MenuBuilder;

// One id per table row, in table order; the rows are declared in commands.def.
enum class CommandId : std::uint8_t {
#define ZELKOR_COMMAND(id, ...) id,
#include "wire/commands.def"
#include "area_commands.inc"
#undef ZELKOR_COMMAND
};
// The rows of wire/commands.def come first; the feature areas' own follow.
inline constexpr std::size_t kWireCommandCount = 0
#define ZELKOR_COMMAND(...) +1
#include "wire/commands.def"
#undef ZELKOR_COMMAND
    ;
inline constexpr std::size_t kCommandCount = 0
#define ZELKOR_COMMAND(...) +1
#include "wire/commands.def"
#include "area_commands.inc"
#undef ZELKOR_COMMAND
    ;

// Which rows count in and out of menu-builder blocks.
enum class BlockScope {
    anywhere,
    menu_block, // only between MENUBEGIN and MENUEND
    any_block,  // only while a menu, tray or context block is open
};

// Where a matched command runs.
enum class CommandThread {
    reader,        // finished on the pipe reader thread
    ui,            // posted to the UI thread
    reader_and_ui, // first on the reader thread, then posted
    reader_or_ui,  // the reader answers the short form, the long form is posted
};

// How the text after the keyword becomes the record. Lines that lack a required
// separator are dropped.
enum class CutRule {
    nothing,     // the line carries no arguments
    text,        // the rest, as it is
    window_text, // rest, or "@" window id, space, rest
    window_text_unescaped,
    window_fields,        // fields, or "@" window id, space, fields
    window_fields_or_all, // as window_fields; without "@" the window id is empty (every window)
    window_only,          // nothing (main window) or "@" and the window id to the end
    window_only_or_main,  // as window_only; an empty id also means the main window
    size,                 // "%d %d", defaults 960 640 for the main window, 600 400 with "@"
    fields,               // the rest split at TABs
    fields_unescaped,
    request_text,       // reply id, space, rest
    request_fields,     // reply id, space, fields
    request_two_fields, // as request_fields, dropped with fewer than two fields
    call_result,        // call id, space, status (atoi), space, JSON
    window_request,     // "@" window id, space, reply id, space, rest
    separator_fields,   // nothing, or one separator character and fields
    flag_one,           // the flag is set when the rest is exactly "1"
    number,             // the rest read with atoi
    separator_count,    // one separator character and atoi, 0 when absent
    separator_fraction, // one separator character and atof, -1 when absent
    optional_unescaped, // nothing, or a space and a text to unescape
    optional_request,   // nothing, or a space, a reply id and optionally a space and text
    reply_then_text,    // reply id, optionally space and text
    reply_then_capture, // as reply_then_text, the text "0" when absent
    reply_then_unescaped,
    reply_then_fields,
    reply_rest, // the whole rest is the reply id
    reply_word, // the next word is the reply id
    ai_request, // operation, space, reply id (next word)
    dragout,    // fields after the first, each unescaped, empty ones left out; "@" id skipped
};

// One byte pattern of a row: the line begins with it, or equals it.
struct CommandPattern {
    std::string_view text;
    bool exact = false;
};

// Whether a row's requests are answered with one GOT for their reply id: always
// (an empty id included), only when the id is not empty, or never (rows that
// answer through a call id, or answer nothing).
enum class ReplyRule { none, got, got_with_id };

struct CommandRow {
    CommandId id;
    std::array<CommandPattern, 2> patterns; // a second empty pattern is unused
    BlockScope scope;
    CutRule cut;
    CommandThread thread;
    ReplyRule reply;
    std::string_view purpose; // a few words, for diagnostics and the protocol document
};

// The matching order.
std::span<const CommandRow> command_table();
const CommandRow& row_of(CommandId id);

// Distinct keyword words of a row: pattern texts without their trailing space or
// "@" ("EVAL " and "EVAL@" give one "EVAL").
std::vector<std::string_view> row_keywords(const CommandRow& row);

// What the dispatcher cut from a line. Members a rule does not use keep their
// defaults.
struct CommandArgs {
    CommandId id{};
    std::string_view keyword; // the pattern that matched, for rows with two keywords
    bool window_form = false; // the line used "@"
    std::string window_id;    // the addressed window ("main" without "@")
    std::string reply_id;     // reply id, or the call id of RET and FIND
    bool has_reply = false;   // optional_request: a reply id was given
    bool has_rest = false;    // the optional part after the reply id was present
    std::string text;         // title, script, query, role, pipe name, AI operation, ...
    std::vector<std::string> fields;
    int number = 0;  // RET status, width, count, interval
    int number2 = 0; // height
    double fraction = 0;
    bool flag = false;
};

// Matches `line` against the table in order, honouring the builder's block
// flags, and cuts it. Nothing when no row matches or the matched row drops the
// line. Never throws on malformed input (only on allocation failure).
std::optional<CommandArgs> match_command(std::string_view line, const MenuBuilder& builder);

// Which threads a matched command runs on. Builder lines always pass the reader
// thread (the builder), and block ends are then posted.
struct CommandRoute {
    bool reader = false;
    bool ui = false;
};
CommandRoute route_of(const CommandArgs& args);

ReplyRule reply_rule_of(CommandId id);
// True when the matched request is owed exactly one GOT.
bool owes_got(const CommandArgs& args);

// The GOT line the reader thread answers at once (OSA, OCR, RECORD, WINCTRL,
// PICKCOLOR, SPOTLIGHT, AI and the short LOGIN); nothing for other commands.
std::optional<std::string> immediate_reply(const CommandArgs& args);

// Handler slots. A reader handler runs on the pipe reader thread; a UI handler
// runs on the UI thread with the record, which it may move from and which is
// freed when it returns. Either may capture the object that installs it. Areas
// fill the slots while they install, before the reader thread starts (starting
// the thread publishes them).
using ReaderHandler = std::function<void(const CommandArgs& args)>;
using UiHandler = std::function<void(CommandArgs& args)>;

void set_reader_handler(CommandId id, ReaderHandler handler);
void set_ui_handler(CommandId id, UiHandler handler);
// Empty functions when the row has no handler of that kind.
const ReaderHandler& reader_handler_of(CommandId id);
const UiHandler& ui_handler_of(CommandId id);

} // namespace zelkor::wire

/*
 * Decides from the argument list how the process is to run, and builds the texts that launching
 * needs: the usage text, the JSON line for an open request and the quoted command line of a child.
 * choose_launch_mode only fills in a LaunchChoice and starts nothing. join_child_command_line
 * relies on quote_argument for each argument.
 */
#include "launcher/command_line.h"

#include <string>

#include "common/json_text.h"
#include "common/text_scan.h"

namespace zelkor::launcher {

LaunchChoice choose_launch_mode(const std::vector<std::string>& args) {
    LaunchChoice c;
    const std::size_t argc = args.size();
    const auto arg_is = [&](std::size_t i, std::string_view s) { return argc > i && args[i] == s; };

    if (argc == 4 && arg_is(1, "--embed-icon")) {
        c.mode = LaunchMode::embed_icon;
        c.embed_exe = args[2];
        c.embed_png = args[3];
        return c;
    }
    // Index 0 is the program, so this catches fewer than two real arguments; the reads of args[1]
    // and args[2] below depend on it.
    if (argc <= 2) {
        c.mode = LaunchMode::usage;
        return c;
    }
    if (arg_is(1, "--spawn")) {
        c.mode = LaunchMode::spawn;
        return c;
    }
    if (arg_is(1, "--run")) {
        c.mode = LaunchMode::run;
        return c;
    }
    // Tested before --open, because that branch reads args[3].
    if (argc == 3) {
        c.mode = LaunchMode::normal;
        c.normal.target = args[1];
        c.normal.pipe_name = args[2];
        return c;
    }
    if (arg_is(1, "--open")) {
        c.mode = LaunchMode::open;
        c.instance_pipe = args[2];
        c.app_exe = args[3];
        if (argc > 4) c.open_argument = args[4];
        return c;
    }
    if (argc == 4 && arg_is(1, "--handoff")) {
        c.mode = LaunchMode::handoff;
        c.instance_pipe = args[2];
        c.handoff_line = args[3];
        return c;
    }
    c.mode = LaunchMode::normal;
    c.normal.target = args[1];
    c.normal.pipe_name = args[2];
    if (argc >= 4) c.normal.title = args[3];
    if (argc >= 5) read_size(args[4], c.normal.width, c.normal.height);
    if (argc >= 6) c.normal.version = args[5];
    return c;
}

void read_size(std::string_view text, int& width, int& height) {
    scan_int_x_int(text, width, height);
}

std::string usage_text(std::string_view program) {
    std::string p(program);
    return "usage: " + p + " <html-file-or-url> <pipe-name> [title] [WxH] [version]\n       " + p +
           " --embed-icon <exe> <png>\n";
}

std::string open_handoff_line(std::string_view open_argument,
                              const std::function<bool(std::string_view)>& exists) {
    std::string line;
    if (open_argument.empty()) {
        line = "{\"activate\":true}";
    } else if (open_argument.find("://") != std::string_view::npos && !exists(open_argument)) {
        // Text with "://" counts as a URL only when nothing exists under that name; other text
        // goes out as a path without asking exists.
        line = "{\"url\":" + json_string(open_argument) + "}";
    } else {
        line = "{\"paths\":[" + json_string(open_argument) + "]}";
    }
    line.push_back('\n');
    return line;
}

std::string app_working_folder(std::string_view app_exe) {
    const std::size_t cut = app_exe.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? app_exe : app_exe.substr(0, cut));
}

std::wstring quote_argument(std::wstring_view argument) {
    // An empty argument must be quoted, or it would vanish from the line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring_view::npos)
        return std::wstring(argument);
    std::wstring out = L"\"";
    // Backslashes are held back until the next character shows whether they stand before a quote.
    std::size_t backslashes = 0;
    for (wchar_t ch : argument) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        if (ch == L'"') {
            // The doubled backslashes are halved again when the line is split, and the extra one
            // makes the quote literal: one backslash before a quote becomes three.
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        backslashes = 0;
        out.push_back(ch);
    }
    // These stand before the closing quote, so they are doubled; a single one would escape it and
    // the argument would run on.
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

std::wstring join_child_command_line(const std::vector<std::wstring>& args, std::size_t first) {
    std::wstring line;
    // A first at or past the end gives an empty line.
    for (std::size_t i = first; i < args.size(); ++i) {
        if (i > first) line.push_back(L' ');
        line += quote_argument(args[i]);
    }
    return line;
}

} // namespace zelkor::launcher

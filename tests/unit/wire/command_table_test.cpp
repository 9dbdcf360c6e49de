#include "wire/command_table.h"
#include "wire/events.h"
#include "wire/menu_blocks.h"
#include "wire/query_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>

#include "tests/support/area_table.h"

namespace zelkor::wire {
namespace {

using Id = CommandId;

// The members a cut filled, compactly: "@" window form, w= window, r= reply,
// "+" optional part present, t= text, f=[fields], n= m= numbers, x= fraction.
std::string summary(const CommandArgs& a) {
    std::ostringstream out;
    auto part = [&](const std::string& s) { out << (out.tellp() > 0 ? ";" : "") << s; };
    if (a.window_form) part("@");
    if (!a.window_id.empty()) part("w=" + a.window_id);
    if (!a.reply_id.empty() || a.has_reply) part("r=" + a.reply_id);
    if (a.has_rest) part("+");
    if (!a.text.empty()) part("t=" + a.text);
    if (!a.fields.empty()) {
        std::string f = "f=[";
        for (std::size_t i = 0; i < a.fields.size(); ++i)
            f += (i ? "|" : "") + a.fields[i];
        part(f + "]");
    }
    if (a.number) part("n=" + std::to_string(a.number));
    if (a.number2) part("m=" + std::to_string(a.number2));
    if (a.fraction != 0) {
        std::ostringstream x;
        x << a.fraction;
        part("x=" + x.str());
    }
    if (a.flag) part("flag");
    return out.str();
}

enum Block { none_open, menu_open, tray_open, ctx_open };

MenuBuilder builder_in(Block b) {
    MenuBuilder m;
    m.in_menu = b == menu_open;
    m.in_tray = b == tray_open;
    m.in_ctx = b == ctx_open;
    return m;
}

struct CutCase {
    std::string line;
    std::optional<CommandId> expected; // nothing: not matched, or dropped
    std::string fields = "";
    Block in = none_open;
};

const std::vector<CutCase>& cut_cases() {
    static const std::vector<CutCase> cases = {
        {"RET c1 0 {\"a\":1}", Id::ret, "r=c1;t={\"a\":1}"},
        {"RET c1 -2 null", Id::ret, "r=c1;t=null;n=-2"},
        {"RET c1 7x {}", Id::ret, "r=c1;t={};n=7"},
        {"RET c1 0 ", Id::ret, "r=c1"},
        {"RET c1 0", std::nullopt},
        {"RET c1", std::nullopt},
        {"RET", std::nullopt},
        {"EVAL a\\nb", Id::eval, "w=main;t=a\nb"},
        {"EVAL@w2 x\\ty", Id::eval, "@;w=w2;t=x\ty"},
        {"EVAL@* go()", Id::eval, "@;w=*;t=go()"},
        {"EVAL@w2", std::nullopt},
        {"EVAL", std::nullopt},
        {"EVALx y", std::nullopt},
        {"TITLE@w hello  world", Id::title_at, "@;w=w;t=hello  world"},
        {"TITLE@w", std::nullopt},
        {"TITLE x", Id::title, "w=main;t=x"},
        {"TITLE ", Id::title, "w=main"},
        {"TITLEx", std::nullopt},
        {"SIZE@w 300 200", Id::size_at, "@;w=w;n=300;m=200"},
        {"SIZE@w 300", Id::size_at, "@;w=w;n=300;m=400"},
        {"SIZE@w junk", Id::size_at, "@;w=w;n=600;m=400"},
        {"SIZE@w", std::nullopt},
        {"SIZE 800 600", Id::size, "w=main;n=800;m=600"},
        {"SIZE  -5\t+7px", Id::size, "w=main;n=-5;m=7"},
        {"SIZE x 5", Id::size, "w=main;n=960;m=640"},
        {"SIZE 99999999999 1", Id::size, "w=main;n=2147483647;m=1"},
        {"WINOPEN a\t\tb\t", Id::winopen, "f=[a||b|]"},
        {"PIPELOCK \\\\.\\pipe\\x y", Id::pipelock, "t=\\\\.\\pipe\\x y"},
        {"WINCLOSE w3", Id::winclose, "w=w3"},
        {"DLG d1 open\tPick one", Id::dlg, "r=d1;f=[open|Pick one]"},
        {"DLG d1", std::nullopt},
        {"MENUBEGIN", Id::menubegin, "w=main"},
        {"MENUBEGIN@w2", Id::menubegin, "@;w=w2"},
        {"MENUBEGIN ", std::nullopt},
        {"MENURESET@w2", Id::menureset, "@;w=w2"},
        {"MENU File", std::nullopt},
        {"MENU File", Id::menu_top, "t=File", menu_open},
        {"MENUROLE window", Id::menu_top, "t=window", menu_open},
        {"MENU File", std::nullopt, "", tray_open},
        {"ITEM a\tb", std::nullopt},
        {"ITEM a\tb", Id::item, "f=[a|b]", menu_open},
        {"ITEM a\tb", Id::item, "f=[a|b]", tray_open},
        {"ITEM a\tb", Id::item, "f=[a|b]", ctx_open},
        {"SEP", std::nullopt},
        {"SEP", Id::sep, "", tray_open},
        {"SEP ", std::nullopt, "", tray_open},
        {"ROLEITEM quit", std::nullopt},
        {"ROLEITEM quit", Id::roleitem, "t=quit", ctx_open},
        {"SUB Edit", std::nullopt},
        {"SUB Edit\tx", Id::sub, "f=[Edit|x]", menu_open},
        {"SUBEND", std::nullopt},
        {"SUBEND", Id::subend, "", menu_open},
        {"MENUEND", Id::menuend, ""},
        {"MENUEND", Id::menuend, "", menu_open},
        {"TRAYBEGIN", Id::traybegin, ""},
        {"TRAYBEGIN|icon.png\ttip", Id::traybegin, "+;f=[icon.png|tip]"},
        {"TRAYEND", Id::trayend, ""},
        {"TRAYREMOVE", Id::trayremove, ""},
        {"WINOP maximize", Id::winop, "w=main;t=maximize"},
        {"WINOP@w2 hide now", Id::winop, "@;w=w2;t=hide now"},
        {"WINOPEN x", Id::winopen, "f=[x]"},
        {"WINOPx", std::nullopt},
        {"CTXBEGIN", Id::ctxbegin, ""},
        {"CTXEND", Id::ctxend, ""},
        {"CTXCLEAR", Id::ctxclear, ""},
        {"CTXSUPPRESS 1", Id::ctxsuppress, "flag"},
        {"CTXSUPPRESS 1 ", Id::ctxsuppress, ""},
        {"CTXSUPPRESS 0", Id::ctxsuppress, ""},
        {"HKREG h1 save\tCtrl+S", Id::hkreg, "r=h1;f=[save|Ctrl+S]"},
        {"HKREG h1 save", std::nullopt},
        {"HKREG h1", std::nullopt},
        {"HKUNREG save all", Id::hkunreg, "t=save all"},
        {"MENUUPD id\t1", Id::menuupd, "f=[id|1]"},
        {"MENUUPD@w2 id\t0", Id::menuupd, "@;w=w2;f=[id|0]"},
        {"MENUUPD@w2", std::nullopt},
        {"GET g1 screens", Id::get, "r=g1;t=screens"},
        {"GET g1 ", Id::get, "r=g1"},
        {"GET g1", std::nullopt},
        {"NOTIFY t\tb", Id::notify, "f=[t|b]"},
        {"CHROME hidden", Id::chrome, "w=main;f=[hidden]"},
        {"CHROME@w x\ty", Id::chrome, "@;w=w;f=[x|y]"},
        {"DRAGWIN", Id::dragwin, "w=main"},
        {"DRAGWIN@", Id::dragwin, "@;w=main"},
        {"DRAGWIN@w2", Id::dragwin, "@;w=w2"},
        {"DRAGWIN x", std::nullopt},
        {"RESIZEWIN left", Id::resizewin, "w=main;t=left"},
        {"RESIZEWIN@w top", Id::resizewin, "@;w=w;t=top"},
        {"CLIPWRITE a\\tb\tc\\\\", Id::clipwrite, "f=[a\tb|c\\]"},
        {"CLIPWATCH 250", Id::clipwatch, "n=250"},
        {"CLIPWATCH -1", Id::clipwatch, "n=-1"},
        {"CLIPWATCH x", Id::clipwatch, ""},
        {"KEYSTROKE k1 ctrl+a", Id::keystroke, "r=k1;t=ctrl+a"},
        {"PERMCHK p1 camera", Id::perm, "r=p1;t=camera"},
        {"PERMREQ p2 mic", Id::perm, "r=p2;t=mic"},
        {"SHELL s1 open\thttp://x", Id::shell, "r=s1;t=open\thttp://x"},
        {"POWER p1 sleep", Id::power, "r=p1;t=sleep"},
        {"SOUND", Id::sound, ""},
        {"SOUND ", Id::sound, "r="},
        {"SOUND s1", Id::sound, "r=s1"},
        {"SOUND s1 beep", Id::sound, "r=s1;+;t=beep"},
        {"SOUNDx", std::nullopt},
        {"SECRET s1 get\tk", Id::secret, "r=s1;t=get\tk"},
        {"COOKIES c1 list", Id::cookies, "r=c1;t=list"},
        {"ATTENTION", Id::attention, ""},
        {"ATTENTION 3", Id::attention, "n=3"},
        {"ATTENTION:5", Id::attention, "n=5"},
        {"BADGE", Id::badge, ""},
        {"BADGE 5\\n", Id::badge, "t=5\n"},
        {"BADGEx", std::nullopt},
        {"PROGRESS", Id::progress, "x=-1"},
        {"PROGRESS ", Id::progress, "x=-1"},
        {"PROGRESS 0.25", Id::progress, "x=0.25"},
        {"PROGRESS x", Id::progress, ""},
        {"APPICON", Id::appicon, ""},
        {"APPICON C:\\\\a b.png", Id::appicon, "t=C:\\a b.png"},
        {"LOGIN l1", Id::login, "r=l1"},
        {"LOGIN l1 enable", Id::login, "r=l1;+;t=enable"},
        {"VOICES v1", Id::voices, "r=v1"},
        {"SAYSTOP", Id::saystop, ""},
        {"SAY s1 hello there", Id::say, "r=s1;t=hello there"},
        {"SAY s1", std::nullopt},
        {"PDF p1 C:\\out.pdf", Id::pdf, "r=p1;t=C:\\out.pdf"},
        {"PDF@w p1 out.pdf", Id::pdf_at, "@;w=w;r=p1;t=out.pdf"},
        {"PDF@w p1", std::nullopt},
        {"CAPTURE c1", Id::capture, "r=c1;t=0"},
        {"CAPTURE c1 2", Id::capture, "r=c1;+;t=2"},
        {"THUMB t1 C:\\x", Id::thumb, "r=t1;t=C:\\x"},
        {"DRAGOUT x\tC:\\\\a\tb", Id::dragout, "f=[C:\\a|b]"},
        {"DRAGOUT@w x\tp", Id::dragout, "@;f=[p]"},
        {"DRAGOUT only", Id::dragout, ""},
        {"DRAGOUT@w", std::nullopt},
        {"DRAGOUT@w\tx\tp", std::nullopt},
        {"DRAGOUTx\tp", std::nullopt},
        {"DRAGOUT x\t\ta\t\t\\\\b\t", Id::dragout, "f=[a|\\b]"},
        {"DRAGOUT x", Id::dragout, ""},
        {"AUTH a1", Id::auth, "r=a1"},
        {"AUTH a1 Sign\\tin", Id::auth, "r=a1;+;t=Sign\tin"},
        {"OSA r1 x", Id::osa_ocr, "r=r1"},
        {"OCR r2", Id::osa_ocr, "r=r2"},
        {"OSA ", Id::osa_ocr, ""},
        {"RECORD r3 y", Id::record, "r=r3"},
        {"WINCTRL r4", Id::winctrl, "r=r4"},
        {"PICKCOLOR r5", Id::pickcolor_spotlight, "r=r5"},
        {"SPOTLIGHT r6 q", Id::pickcolor_spotlight, "r=r6"},
        {"AI available q2", Id::ai, "r=q2;t=available"},
        {"AI chat q3 more", Id::ai, "r=q3;t=chat"},
        {"AI available", std::nullopt},
        {"AUDIOTAP STOP", Id::audiotap_stop, ""},
        {"AUDIOTAP a1", Id::audiotap, "r=a1"},
        {"AUDIOTAP a1 x\ty", Id::audiotap, "r=a1;+;f=[x|y]"},
        {"PRINT", Id::print, "w=main"},
        {"PRINT@w2", Id::print_at, "@;w=w2"},
        {"PRINTx", std::nullopt},
        {"RELOAD", Id::reload, ""},
        {"RELOAD ", std::nullopt},
        {"NAVR n1 allow", Id::navr, "r=n1;t=allow"},
        {"POPUPR p1 deny", Id::popupr, "r=p1;t=deny"},
        {"FIND f1 text\t1", Id::find, "r=f1;f=[text|1]"},
        {"FIND f1", std::nullopt},
        {"STOPFIND f1", Id::stopfind, "r=f1"},
        {"QUIT", Id::quit, ""},
        {"QUIT\r", std::nullopt},
        {"QUIT ", std::nullopt},
        {"quit", std::nullopt},
        {"", std::nullopt},
        {"HELLO x", std::nullopt},
        {"GOT r1 {}", std::nullopt},
    };
    return cases;
}

TEST(CommandTable, MatchesAndCutsEveryRowInTableOrder) {
    std::set<CommandId> seen;
    for (const auto& c : cut_cases()) {
        const auto got = match_command(c.line, builder_in(c.in));
        SCOPED_TRACE("line: \"" + c.line + "\" block " + std::to_string(c.in));
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->id, *c.expected);
        EXPECT_EQ(summary(*got), c.fields);
        seen.insert(got->id);
    }
    // The wire's own rows; a feature area's own rows have their cases beside it.
    for (const auto& row : command_table().first(kWireCommandCount))
        EXPECT_TRUE(seen.count(row.id)) << "no case matches " << row_keywords(row)[0];
}

TEST(CommandTable, RowsWithTwoKeywordsRecordWhichOneMatched) {
    const std::pair<std::string, std::string_view> cases[] = {
        {"PERMCHK p x", "PERMCHK "}, {"PERMREQ p x", "PERMREQ "},   {"OSA r", "OSA "},
        {"OCR r", "OCR "},           {"PICKCOLOR r", "PICKCOLOR "}, {"SPOTLIGHT r", "SPOTLIGHT "},
        {"EVAL@w x", "EVAL@"},       {"EVAL x", "EVAL "},
    };
    for (const auto& [line, keyword] : cases) {
        const auto got = match_command(line, {});
        ASSERT_TRUE(got) << line;
        EXPECT_EQ(got->keyword, keyword) << line;
    }
    MenuBuilder menu;
    menu.in_menu = true;
    EXPECT_EQ(match_command("MENUROLE help", menu)->keyword, "MENUROLE ");
}

TEST(MenuBlocks, FlagsFollowBeginAndEndAndGeneralCommandsStillWork) {
    const struct {
        std::string line;
        std::optional<CommandId> expected;
    } script[] = {
        {"ITEM early", std::nullopt},
        {"MENUBEGIN", Id::menubegin},
        {"MENU File", Id::menu_top},
        {"ITEM Open\to", Id::item},
        {"TITLE inside", Id::title},
        {"SUB Recent", Id::sub},
        {"SEP", Id::sep},
        {"SUBEND", Id::subend},
        {"MENUEND", Id::menuend},
        {"MENU Late", std::nullopt},
        {"SEP", std::nullopt},
        {"TRAYBEGIN", Id::traybegin},
        {"MENU NotInTray", std::nullopt},
        {"ITEM Show\ts", Id::item},
        {"TRAYEND", Id::trayend},
        {"ROLEITEM quit", std::nullopt},
        {"CTXBEGIN", Id::ctxbegin},
        {"ROLEITEM copy", Id::roleitem},
        {"CTXEND", Id::ctxend},
        {"SUBEND", std::nullopt},
    };
    MenuBuilder builder;
    for (const auto& step : script) {
        auto got = match_command(step.line, builder);
        ASSERT_EQ(got.has_value(), step.expected.has_value()) << step.line;
        if (!got) continue;
        EXPECT_EQ(got->id, *step.expected) << step.line;
        builder.apply(got->id);
    }
    EXPECT_FALSE(builder.in_any_block());

    // Blocks nest independently: closing the tray leaves the menu block open.
    MenuBuilder both;
    for (auto i : {Id::menubegin, Id::traybegin, Id::trayend})
        both.apply(i);
    EXPECT_TRUE(both.in_menu);
    EXPECT_FALSE(both.in_tray);
    EXPECT_TRUE(both.admits(BlockScope::any_block));
}

TEST(CommandRoutes, ReaderUiAndTheTwoSplitRows) {
    const struct {
        std::string line;
        bool reader, ui;
    } cases[] = {
        {"PIPELOCK x", true, false},
        {"OSA r", true, false},
        {"AI available r", true, false},
        {"AUDIOTAP STOP", true, false},
        {"AUDIOTAP r", true, false},
        {"LOGIN l1", true, false},
        {"LOGIN l1 enable", false, true},
        {"CTXSUPPRESS 1", true, true},
        {"QUIT", false, true},
        {"RET c 0 {}", false, true},
        {"MENUBEGIN", true, false},
        {"ITEM a", true, false},
        {"SUBEND", true, false},
        // The builder finishes a block on the reader thread and the end is posted.
        {"MENUEND", true, true},
        {"TRAYEND", true, true},
        {"CTXEND", true, true},
        {"TRAYREMOVE", false, true},
        {"CTXCLEAR", false, true},
    };
    for (const auto& c : cases) {
        const auto got = match_command(c.line, builder_in(ctx_open));
        ASSERT_TRUE(got) << c.line;
        const auto route = route_of(*got);
        EXPECT_EQ(route.reader, c.reader) << c.line;
        EXPECT_EQ(route.ui, c.ui) << c.line;
    }
}

TEST(ImmediateReplies, UnsupportedAiAndShortLogin) {
    const std::string unsupported = "{\"ok\":false,\"error\":\"unsupported on windows\"}";
    const struct {
        std::string line;
        std::optional<std::string> reply;
    } cases[] = {
        {"OSA q1 tell app", "GOT q1 " + unsupported},
        {"OSA ", "GOT  " + unsupported},
        {"OCR q2", "GOT q2 " + unsupported},
        {"RECORD q3 start", "GOT q3 " + unsupported},
        {"WINCTRL q4", "GOT q4 " + unsupported},
        {"PICKCOLOR q5", "GOT q5 " + unsupported},
        {"SPOTLIGHT q6 x", "GOT q6 " + unsupported},
        {"AI available q7", "GOT q7 {\"status\":\"unsupported\"}"},
        {"AI summarize q8 text", "GOT q8 {\"ok\":false,\"error\":\"not built in\"}"},
        {"AI  q9", "GOT q9 {\"ok\":false,\"error\":\"not built in\"}"},
        {"LOGIN l1", "GOT l1 {\"status\":\"unsupported\"}"},
        {"LOGIN l1 enable", std::nullopt},
        {"GET g1 screens", std::nullopt},
        {"PIPELOCK x", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = match_command(c.line, {});
        ASSERT_TRUE(got) << c.line;
        EXPECT_EQ(immediate_reply(*got), c.reply) << c.line;
    }
}

TEST(ReplyRules, WhichMatchedRequestsOweAGot) {
    const struct {
        std::string line;
        bool owes;
    } cases[] = {
        {"SECRET s1 get\tsvc\tacct", true},
        {"SOUND", true},
        {"SOUND  beep", true},
        {"HKREG k1 a\tCtrl+K", true},
        {"HKREG  a\tCtrl+K", false},
        {"AUDIOTAP a1", true},
        {"LOGIN l1", true},
        {"NAVR n1 allow", false},
        {"FIND q1 x", false},
        {"DLG q2 open", false},
        {"QUIT", false},
    };
    for (const auto& c : cases) {
        const auto got = match_command(c.line, {});
        ASSERT_TRUE(got) << c.line;
        EXPECT_EQ(owes_got(*got), c.owes) << c.line;
    }
}

// Every line that matches must be explained by its row, and no input may crash
// or hang the matcher: truncated and extended keywords, then random bytes.
TEST(CommandTable, MalformedLinesNeverMisbehave) {
    auto check = [](std::string_view line) {
        for (Block b : {none_open, menu_open, tray_open, ctx_open}) {
            const MenuBuilder builder = builder_in(b);
            const auto got = match_command(line, builder);
            if (!got) continue;
            const CommandRow& row = row_of(got->id);
            EXPECT_TRUE(builder.admits(row.scope));
            bool explained = false;
            for (const auto& p : row.patterns)
                explained |=
                    !p.text.empty() && (p.exact ? line == p.text : line.starts_with(p.text));
            EXPECT_TRUE(explained) << std::string(line);
        }
    };
    const std::string tails[] = {"",    " ",       "@",  "\t", std::string(1, '\0'),
                                 " @ ", "@ ",      "  ", "\r", std::string(5000, ' '),
                                 "\\",  "@\t\t \\"};
    for (const auto& row : command_table())
        for (const auto& p : row.patterns)
            for (std::size_t n = 0; n <= p.text.size(); ++n)
                for (const auto& tail : tails)
                    check(std::string(p.text.substr(0, n)) + tail);

    std::mt19937 rng(20240611);
    const std::string alphabet = "AEIMNOPRSTUDLGQ@ \t\\\r\x01\xff"
                                 "0123456789-";
    for (int i = 0; i < 20000; ++i) {
        std::string line(rng() % 24, ' ');
        for (char& ch : line)
            ch = alphabet[rng() % alphabet.size()];
        check(line);
    }
}

// The repository folder, with its trailing separator.
std::string source_root() {
    std::string path = __FILE__;
    path.erase(path.rfind("tests"));
    return path;
}

// The rows of one "## " section's table in the protocol document, each as the
// backticked words of its first cell ("#" column skipped when present).
std::vector<std::vector<std::string>> document_rows(const std::string& section) {
    const std::string path = source_root() + "docs/wire-protocol.md";
    std::ifstream doc(path);
    EXPECT_TRUE(doc) << "cannot read " << path;

    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool inside = false;
    while (std::getline(doc, line)) {
        if (line.starts_with("## ")) inside = line == "## " + section;
        if (!inside || !line.starts_with("| ") || line.size() < 3) continue;
        const bool numbered = std::isdigit(static_cast<unsigned char>(line[2]));
        if (line[2] != '`' && !numbered) continue; // header and rule
        const std::size_t start = numbered ? line.find('|', 1) + 1 : 1;
        const std::string cell = line.substr(start, line.find('|', start) - start);
        std::vector<std::string> words;
        for (std::size_t q = cell.find('`'); q != std::string::npos; q = cell.find('`', q + 1)) {
            const std::size_t end = cell.find('`', q + 1);
            EXPECT_NE(end, std::string::npos) << line;
            if (end == std::string::npos) break;
            words.push_back(cell.substr(q + 1, end - q - 1));
            q = end;
        }
        rows.push_back(words);
    }
    return rows;
}

// The protocol document lists every command row, in table order, by keyword.
TEST(ProtocolDocument, CommandListMatchesTheTable) {
    const auto listed = document_rows("Commands");
    const auto table = command_table();
    ASSERT_EQ(listed.size(), table.size()) << "command rows in the document";
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto words = row_keywords(table[i]);
        EXPECT_EQ(listed[i], std::vector<std::string>(words.begin(), words.end()))
            << "document row " << i + 1;
    }
}

// The last cell of each row of the protocol document's command table.
std::vector<std::string> document_answers() {
    std::ifstream doc(source_root() + "docs/wire-protocol.md");
    std::vector<std::string> answers;
    std::string line;
    bool inside = false;
    while (std::getline(doc, line)) {
        if (line.starts_with("## ")) inside = line == "## Commands";
        if (!inside || !line.starts_with("| ") || line.size() < 3 ||
            !std::isdigit(static_cast<unsigned char>(line[2])))
            continue;
        const std::size_t end = line.rfind('|');
        const std::size_t start = line.rfind('|', end - 1) + 1;
        answers.push_back(line.substr(start, end - start));
    }
    return answers;
}

// The rows the dispatcher answers for when their handler fails are the rows
// the document answers with GOT; HKREG's only with a reply id.
TEST(ProtocolDocument, RowsAnsweredWithGotAreTheTablesRequests) {
    const auto answers = document_answers();
    const auto table = command_table();
    ASSERT_EQ(answers.size(), table.size()) << "command rows in the document";
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string& answer = answers[i];
        const ReplyRule expected =
            answer.find("GOT") == std::string::npos ? ReplyRule::none
            : answer.find("when the reply id is not empty") != std::string::npos
                ? ReplyRule::got_with_id
                : ReplyRule::got;
        EXPECT_EQ(reply_rule_of(table[i].id), expected)
            << "document row " << i + 1 << ": " << answer;
    }
}

// The document's GET key table lists the keys in matching order; a prefix key
// is written with its argument's placeholder ("win:<id>").
TEST(ProtocolDocument, QueryKeyListMatchesTheKeyTable) {
    std::vector<std::string> listed;
    for (const auto& words : document_rows("System queries"))
        for (const std::string& word : words)
            listed.push_back(word.substr(0, word.find('<')));
    std::vector<std::string> keys;
    for (const QueryKey& key : query_keys())
        keys.emplace_back(key.text);
    EXPECT_EQ(listed, keys) << "GET keys in the document, in order";
}

// The document's event table names exactly the events the launcher sends, in
// the order of the list the senders build their lines from.
TEST(ProtocolDocument, EventListMatchesWhatTheLauncherSends) {
    std::vector<std::string> listed;
    for (const auto& words : document_rows("Events")) {
        ASSERT_FALSE(words.empty()) << "an event row without a backticked name";
        listed.push_back(words.front());
    }
    std::vector<std::string> sent;
    for (std::string_view lead : kSentEvents)
        sent.emplace_back(event_name(lead));
    for (const auto& name : sent)
        EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 1)
            << "the document should list the event " << name << " once";
    for (const auto& name : listed)
        EXPECT_TRUE(std::find(sent.begin(), sent.end(), name) != sent.end())
            << "the document lists " << name << ", which the launcher does not send";
    EXPECT_EQ(listed, sent) << "event rows in the document, in order";
}

// The text of every product source: each .cpp and .h under the repository
// root, wherever its area lives, but for tests, builds, benchmarks, examples,
// hidden folders and the event declarations themselves.
std::string product_sources() {
    namespace fs = std::filesystem;
    const std::set<std::string> skipped_folders = {"tests", "build", "bench", "examples"};
    const std::set<std::string> skipped_files = {"events.h", "events.def"};
    std::string sources;
    const fs::path root = source_root();
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            if (name.starts_with('.') || (it.depth() == 0 && skipped_folders.count(name)))
                it.disable_recursion_pending();
            continue;
        }
        const auto ext = it->path().extension();
        if ((ext != ".cpp" && ext != ".h") || skipped_files.count(name)) continue;
        std::ifstream in(it->path());
        sources.append(std::istreambuf_iterator<char>(in), {});
    }
    return sources;
}

// The constant a sender names for an event's lead: "events::k" and each word
// of the event capitalised.
std::string event_constant(std::string_view lead) {
    std::string constant = "events::k";
    bool word_start = true;
    for (char c : event_name(lead)) {
        if (c == ' ') {
            word_start = true;
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        constant += static_cast<char>(word_start ? std::toupper(u) : std::tolower(u));
        word_start = false;
    }
    return constant;
}

// Whether `sources` name `constant` as a whole name: "events::kNav" is not
// "events::kNavq".
bool names_whole(std::string_view sources, std::string_view constant) {
    for (auto at = sources.find(constant); at != std::string_view::npos;
         at = sources.find(constant, at + 1)) {
        const std::size_t end = at + constant.size();
        const char next = end < sources.size() ? sources[end] : ' ';
        if (!std::isalnum(static_cast<unsigned char>(next)) && next != '_') return true;
    }
    return false;
}

// Each listed event has a sender: some product source builds a line from its
// lead (named after the event: "k" and its words capitalised), so an event whose
// sender is gone cannot stay in the list and the document.
TEST(ProtocolDocument, EveryListedEventIsBuiltBySomeSender) {
    const std::string sources = product_sources();
    ASSERT_FALSE(sources.empty()) << "no product source read under " << source_root();
    // Tests name the constants too; read as senders, they would hide a lost one.
    EXPECT_FALSE(names_whole(sources, "names_whole")) << "tests were read as product sources";
    for (std::string_view lead : kSentEvents) {
        const std::string constant = event_constant(lead);
        EXPECT_TRUE(names_whole(sources, constant))
            << "no sender uses " << constant << " (\"" << lead << "\")";
    }
}

// The words in backticks of one text.
std::vector<std::string> backticked(std::string_view text) {
    std::vector<std::string> words;
    for (std::size_t q = text.find('`'); q != std::string_view::npos; q = text.find('`', q + 1)) {
        const std::size_t end = text.find('`', q + 1);
        if (end == std::string_view::npos) break;
        words.emplace_back(text.substr(q + 1, end - q - 1));
        q = end;
    }
    return words;
}

// The README's capability table: each row's area (its first cell) and the
// backticked words of its second cell, the commands, events and page calls.
struct ReadmeRow {
    std::string area;
    std::vector<std::string> words;
};

std::vector<ReadmeRow> readme_capability_rows() {
    const std::string path = source_root() + "README.md";
    std::ifstream readme(path);
    EXPECT_TRUE(readme) << "cannot read " << path;
    std::vector<ReadmeRow> rows;
    std::string line;
    bool inside = false;
    while (std::getline(readme, line)) {
        if (line.starts_with("## ")) inside = line == "## Capabilities by area";
        if (!inside || !line.starts_with("| `")) continue;
        const std::size_t first = line.find('|', 1);
        const std::size_t second = first == std::string::npos ? first : line.find('|', first + 1);
        EXPECT_NE(second, std::string::npos) << "a row without a second cell: " << line;
        if (second == std::string::npos) continue;
        const auto area = backticked(std::string_view(line).substr(1, first - 1));
        rows.push_back({area.empty() ? "" : area.front(),
                        backticked(std::string_view(line).substr(first + 1, second - first - 1))});
    }
    return rows;
}

std::string source_text(const std::string& name) {
    std::ifstream in(source_root() + name);
    EXPECT_TRUE(in) << "cannot read " << source_root() << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folders of the feature areas.
std::vector<std::string> feature_areas() {
    std::vector<std::string> areas;
    for (const test_support::AreaRow& row : test_support::kAreaRows)
        if (row.feature) areas.emplace_back(row.folder);
    return areas;
}

// The one version number of CMakeLists.txt is the one the README's package
// names and the changelog's newest entry give.
TEST(Readme, PackageAndChangelogTakeTheBuildsVersion) {
    const std::string cmake = source_text("CMakeLists.txt");
    const std::string opening = "project(zelkor_launcher VERSION ";
    const std::size_t start = cmake.find(opening);
    ASSERT_NE(start, std::string::npos) << "no " << opening << " in CMakeLists.txt";
    const std::size_t from = start + opening.size();
    const std::string version = cmake.substr(from, cmake.find(' ', from) - from);
    ASSERT_FALSE(version.empty());

    const std::string readme = source_text("README.md");
    const std::string package = "zelkor-launcher-";
    int named = 0;
    for (std::size_t at = readme.find(package); at != std::string::npos;
         at = readme.find(package, at + 1)) {
        const std::size_t end = readme.find("-win64", at);
        if (end == std::string::npos) continue;
        const std::string given = readme.substr(at + package.size(), end - at - package.size());
        if (given.find_first_not_of("0123456789.") != std::string::npos) continue;
        EXPECT_EQ(given, version) << "the README names a package of another version";
        ++named;
    }
    EXPECT_GT(named, 0) << "the README names no package";

    const std::string changelog = source_text("CHANGELOG.md");
    const std::size_t entry = changelog.find("\n## ");
    ASSERT_NE(entry, std::string::npos) << "the changelog has no entry";
    EXPECT_EQ(changelog.substr(entry + 4, version.size() + 1), version + " ")
        << "the changelog's newest entry is not the build's version";
}

// One row per area: the launch modes, the wire, every feature area and the
// icon tool, each once, and no row for anything else.
TEST(Readme, CapabilityTableHasOneRowPerArea) {
    std::vector<std::string> expected = {"launcher/", "wire/", "tools/"};
    const auto areas = feature_areas();
    EXPECT_GE(areas.size(), 2u) << "feature areas of the generated area table";
    for (const auto& area : areas)
        expected.push_back(area + "/");
    std::vector<std::string> listed;
    for (const auto& row : readme_capability_rows())
        listed.push_back(row.area);
    for (const auto& area : expected)
        EXPECT_EQ(std::count(listed.begin(), listed.end(), area), 1)
            << "the README's capability table should have one row for " << area;
    for (const auto& area : listed)
        EXPECT_TRUE(std::find(expected.begin(), expected.end(), area) != expected.end())
            << "the README's capability table has a row for " << area << ", which is no area";
}

// The table names every command keyword and every event the launcher sends, and
// no upper-case word that is neither (a command that does not exist).
TEST(Readme, CapabilityTableNamesEveryCommandAndEvent) {
    std::set<std::string> named;
    for (const auto& row : readme_capability_rows())
        named.insert(row.words.begin(), row.words.end());
    std::set<std::string> known;
    for (const auto& row : command_table())
        for (std::string_view keyword : row_keywords(row)) {
            EXPECT_TRUE(named.count(std::string(keyword)))
                << "the README's capability table does not name the command " << keyword;
            known.emplace(keyword);
        }
    for (std::string_view lead : kSentEvents) {
        const std::string name(event_name(lead));
        EXPECT_TRUE(named.count(name))
            << "the README's capability table does not name the event " << name;
        known.insert(name);
    }
    for (const auto& word : named) {
        const bool wire_like = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || c == ' ';
        });
        if (wire_like) {
            EXPECT_TRUE(known.count(word)) << "the README's capability table names " << word
                                           << ", which is neither a command nor an event";
        }
    }
}

} // namespace
} // namespace zelkor::wire

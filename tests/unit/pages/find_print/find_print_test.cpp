// Find in page and PDF as text: lines cut by the command table become find
// requests and PDF requests, the find script's call, the window a call id
// names, and the answers built from results.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pages/find_print/find_print_text.h"
#include "scripts/page_scripts.h"
#include "wire/command_table.h"
#include "wire/menu_blocks.h"

namespace zelkor::find_print {
namespace {

std::optional<wire::CommandArgs> cut(const std::string& line) {
    wire::MenuBuilder builder;
    return wire::match_command(line, builder);
}

TEST(FindPrintText, FindLinesBecomeRequests) {
    struct Row {
        const char* line;
        const char* call_id;
        const char* term;
        bool forward;
        bool match_case;
    };
    const Row rows[] = {
        {"FIND q42 t", "q42", "t", true, false},
        {"FIND q42 t\t0", "q42", "t", false, false},
        {"FIND q42 t\t1\t1", "q42", "t", true, true},
        {"FIND q42 t\t\t1", "q42", "t", true, true},
        {"FIND q42 t\t0\t0", "q42", "t", false, false},
        {"FIND q42 t\tno\ttrue", "q42", "t", true, false}, // only "0" and "1" count
        {"FIND q42 t\t00\t1 ", "q42", "t", true, false},
        {"FIND w2:7 two words\t0", "w2:7", "two words", false, false},
        {"FIND main:7 a\\tb\\n", "main:7", "a\\tb\\n", true, false}, // the term is raw
        {"FIND q1 ", "q1", "", true, false},
        {"FIND q1 \t0\t1", "q1", "", false, true},
    };
    for (const auto& r : rows) {
        const auto args = cut(r.line);
        ASSERT_TRUE(args) << r.line;
        ASSERT_EQ(args->id, wire::CommandId::find) << r.line;
        EXPECT_EQ(args->reply_id, r.call_id) << r.line;
        const FindRequest request = parse_find_fields(args->fields);
        EXPECT_EQ(request.term, r.term) << r.line;
        EXPECT_EQ(request.forward, r.forward) << r.line;
        EXPECT_EQ(request.match_case, r.match_case) << r.line;
    }
    EXPECT_FALSE(cut("FIND q42")) << "without the space after the call id the line is dropped";
    const FindRequest none = parse_find_fields({});
    EXPECT_EQ(none.term, "");
    EXPECT_TRUE(none.forward);
    EXPECT_FALSE(none.match_case);
}

TEST(FindPrintText, CallIdsNameTheirWindow) {
    struct Row {
        const char* call_id;
        const char* window;
    };
    const Row rows[] = {
        {"q42", "main"}, {"main:7", "main"},     {":7", "main"},
        {"w2:7", "w2"},  {"popup3:1", "popup3"}, {"w2:", "w2"},
        {"a:b:c", "a"},  {"0123abcdef", "main"}, {"", "main"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(window_of_call(r.call_id), r.window) << r.call_id;
}

TEST(FindPrintText, TheFindScriptIsCalledWithTermCaseAndDirection) {
    const std::string_view script = scripts::find_script();
    ASSERT_TRUE(script.ends_with("(")) << script;
    struct Row {
        FindRequest request;
        const char* arguments;
    };
    const Row rows[] = {
        {{"t", true, false}, R"("t",false,true))"},
        {{"t", false, true}, R"("t",true,false))"},
        {{"say \"hi\" \\ now", true, true}, R"("say \"hi\" \\ now",true,true))"},
        {{"tab\there\nline", false, false}, R"("tab\there\nline",false,false))"},
        {{"\xc3\xa9t\xc3\xa9", true, false}, "\"\xc3\xa9t\xc3\xa9\",false,true)"},
        {{"</script>'", true, false}, R"("</script>'",false,true))"},
    };
    for (const auto& r : rows) {
        const std::string call = find_call(script, r.request);
        EXPECT_EQ(call, std::string(script) + r.arguments) << r.request.term;
    }
}

TEST(FindPrintText, ResultsWithoutAValueAreNotFound) {
    struct Row {
        bool succeeded;
        const char* json;
        const char* answer;
    };
    const Row rows[] = {
        {true, R"({"found":true,"matches":3,"activeMatch":1})",
         R"({"found":true,"matches":3,"activeMatch":1})"},
        {true, R"({"found":true})", R"({"found":true})"},
        {true, R"({"found":false,"matches":0,"activeMatch":0})",
         R"({"found":false,"matches":0,"activeMatch":0})"},
        {true, "null", R"({"found":false})"},
        {true, "", R"({"found":false})"},
        {false, R"({"found":true})", R"({"found":false})"},
        {false, "", R"({"found":false})"},
        {true, "\"null\"", "\"null\""}, // a JSON string is a value
    };
    for (const auto& r : rows)
        EXPECT_EQ(find_answer(r.succeeded, r.json), r.answer) << r.succeeded << " " << r.json;
}

TEST(FindPrintText, PdfLinesBecomeRequests) {
    struct Row {
        const char* line;
        const char* window;
        const char* reply;
        const char* path;
    };
    const Row rows[] = {
        {"PDF r1 C:\\\\out\\\\page.pdf", "main", "r1", "C:\\out\\page.pdf"},
        {"PDF r1 C:\\out\\a b.pdf", "main", "r1", "C:outa b.pdf"},
        {"PDF r2 two\\nlines\\t.pdf", "main", "r2", "two\nlines\t.pdf"},
        {"PDF r3 ", "main", "r3", ""},
        {"PDF@w2 r4 Z:\\\\tmp\\\\w2.pdf", "w2", "r4", "Z:\\tmp\\w2.pdf"},
        {"PDF@main r5 x.pdf", "main", "r5", "x.pdf"},
        {"PDF@ r6 x.pdf", "main", "r6", "x.pdf"},
        {"PDF@popup1 r7 with space.pdf", "popup1", "r7", "with space.pdf"},
        {"PDF@w9 r8 trailing\\", "w9", "r8", "trailing\\"},
    };
    for (const auto& r : rows) {
        const auto args = cut(r.line);
        ASSERT_TRUE(args) << r.line;
        const PdfRequest request = pdf_request(args->window_id, args->reply_id, args->text);
        EXPECT_EQ(request.window_id, r.window) << r.line;
        EXPECT_EQ(request.reply_id, r.reply) << r.line;
        EXPECT_EQ(request.path, r.path) << r.line;
    }
    for (const char* dropped : {"PDF r1", "PDF@w2 r1", "PDF@w2"})
        EXPECT_FALSE(cut(dropped)) << dropped;
}

TEST(FindPrintText, PdfRepliesCarryThePathAsJson) {
    EXPECT_EQ(pdf_saved_reply("C:\\out\\page.pdf"), R"({"ok":true,"path":"C:\\out\\page.pdf"})");
    EXPECT_EQ(pdf_saved_reply("a \"b\"\n"), R"({"ok":true,"path":"a \"b\"\n"})");
    EXPECT_EQ(pdf_saved_reply(""), R"({"ok":true,"path":""})");
    EXPECT_EQ(kPdfFailed, R"({"ok":false,"error":"pdf failed"})");
    EXPECT_EQ(kPdfFailedToStart, R"({"ok":false,"error":"pdf failed to start"})");
    EXPECT_EQ(kPdfTooOld, R"({"ok":false,"error":"WebView2 runtime too old for PrintToPdf"})");
}

} // namespace
} // namespace zelkor::find_print

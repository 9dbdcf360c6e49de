#include "wire/dispatcher.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "peer.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"

namespace zelkor::wire {
namespace {

std::optional<CommandArgs> g_seen_ui;
std::optional<CommandArgs> g_seen_reader;
DWORD g_ui_handler_thread = 0;

void record_ui(CommandArgs& args) {
    g_ui_handler_thread = GetCurrentThreadId();
    g_seen_ui = std::move(args);
}
void record_reader(const CommandArgs& args) {
    g_seen_reader = args;
}

// Runs posted work on this thread until `done` holds or the deadline passes.
template <typename Pred> bool pump_until(Pred done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            run_posted(msg.message, msg.wParam, msg.lParam);
        else
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

// A window of this thread that receives the posted work, as the owner window
// does in the launcher; the tests run what arrives themselves.
HWND sink_window() {
    static const HWND sink = CreateWindowExW(0, L"STATIC", L"sink", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                             nullptr, GetModuleHandleW(nullptr), nullptr);
    return sink;
}

// Puts back the handlers areas installed elsewhere in this process.
struct SlotsReset {
    UiHandler get = ui_handler_of(CommandId::get);
    UiHandler suppress = ui_handler_of(CommandId::ctxsuppress);
    ReaderHandler suppress_reader = reader_handler_of(CommandId::ctxsuppress);
    ~SlotsReset() {
        set_ui_handler(CommandId::get, get);
        set_ui_handler(CommandId::ctxsuppress, suppress);
        set_reader_handler(CommandId::ctxsuppress, suppress_reader);
    }
};

TEST(Dispatcher, RegisteredHandlersGetTheirRecordOnTheirThread) {
    SlotsReset reset;
    bind_ui_thread(sink_window());
    set_ui_handler(CommandId::get, record_ui);
    g_seen_ui.reset();

    // Posted from another thread, as the reader does, and run here.
    std::thread reader([] { dispatch_line("GET g7 screens now"); });
    reader.join();
    ASSERT_TRUE(pump_until([] { return g_seen_ui.has_value(); })) << "the GET record never arrived";
    EXPECT_EQ(g_ui_handler_thread, GetCurrentThreadId());
    EXPECT_EQ(g_seen_ui->id, CommandId::get);
    EXPECT_EQ(g_seen_ui->reply_id, "g7");
    EXPECT_EQ(g_seen_ui->text, "screens now");

    // A row that runs on both threads: the reader sees it before the UI does.
    set_reader_handler(CommandId::ctxsuppress, record_reader);
    set_ui_handler(CommandId::ctxsuppress, record_ui);
    g_seen_ui.reset();
    g_seen_reader.reset();
    dispatch_line("CTXSUPPRESS 1");
    ASSERT_TRUE(g_seen_reader.has_value()) << "the reader handler runs inside dispatch_line";
    EXPECT_TRUE(g_seen_reader->flag);
    EXPECT_FALSE(g_seen_ui.has_value());
    ASSERT_TRUE(pump_until([] { return g_seen_ui.has_value(); }));
    EXPECT_TRUE(g_seen_ui->flag);
}

TEST(Dispatcher, RowsWithoutAHandlerPostNothing) {
    bind_ui_thread(sink_window());
    // Areas installed elsewhere in this process handle some of these rows.
    const CommandId emptied[] = {CommandId::title, CommandId::notify, CommandId::menuend,
                                 CommandId::size};
    std::vector<UiHandler> saved;
    std::vector<ReaderHandler> saved_readers;
    for (CommandId id : emptied) {
        saved.push_back(ui_handler_of(id));
        saved_readers.push_back(reader_handler_of(id));
        set_ui_handler(id, nullptr);
        set_reader_handler(id, nullptr);
    }
    struct Restore {
        const CommandId (&ids)[4];
        std::vector<UiHandler>& handlers;
        std::vector<ReaderHandler>& readers;
        ~Restore() {
            for (std::size_t i = 0; i < handlers.size(); ++i) {
                set_ui_handler(ids[i], handlers[i]);
                set_reader_handler(ids[i], readers[i]);
            }
        }
    } restore_slots{emptied, saved, saved_readers};
    for (const char* line : {"TITLE x", "NOTIFY a\tb", "MENUEND", "SIZE 1 2"})
        dispatch_line(line);
    // The marker is posted after them; nothing may arrive before it.
    bool marker = false;
    ASSERT_TRUE(post_to_ui(std::make_unique<UiTask>([&] { marker = true; })));
    MSG msg;
    ASSERT_TRUE(pump_until([&] { return PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != 0; }));
    EXPECT_EQ(msg.message, kPostedWorkMessage);
    run_posted(msg.message, msg.wParam, msg.lParam);
    EXPECT_TRUE(marker) << "the first posted work was not the marker";
}

TEST(Dispatcher, CommandsAfterQuitRunBeforeTheLoopEnds) {
    SlotsReset reset;
    bind_ui_thread(sink_window());
    set_ui_handler(CommandId::get, record_ui);
    g_seen_ui.reset();
    std::thread reader([] {
        dispatch_line("QUIT");
        dispatch_line("GET g9 after quit");
    });
    reader.join();
    MSG msg;
    int loop_result = 0;
    while ((loop_result = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        if (!run_posted(msg.message, msg.wParam, msg.lParam)) DispatchMessageW(&msg);
    }
    EXPECT_EQ(loop_result, 0) << "the loop ends on the quit message";
    ASSERT_TRUE(g_seen_ui.has_value()) << "the command after QUIT was dropped";
    EXPECT_EQ(g_seen_ui->reply_id, "g9");
}

// The wire connected to a pipe of this test, so that the GOT lines of the
// handlers can be read back. The pipe closes with the suite; sends after that
// fail quietly, as after the runtime went away.
class RequestReplies : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new peer::PipeServer(peer::unique_pipe_name("dispatcher-replies"));
        ASSERT_TRUE(server_->valid());
        ASSERT_TRUE(connect_wire(server_->name()));
        ASSERT_TRUE(server_->accept());
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    // Every line sent up to a marker sent now from this thread.
    static std::vector<std::string> lines_so_far() {
        send_line("MARK");
        std::vector<std::string> lines;
        while (auto line = server_->read_line()) {
            if (*line == "MARK") return lines;
            lines.push_back(*line);
        }
        ADD_FAILURE() << "the marker never arrived";
        return lines;
    }

    static peer::PipeServer* server_;
};
peer::PipeServer* RequestReplies::server_ = nullptr;

TEST_F(RequestReplies, EveryRequestGetsExactlyOneGotWhateverItsHandlerDoes) {
    enum class Does { throws, answers_then_throws, returns_unanswered };
    const std::string failed = "{\"ok\":false,\"error\":\"request failed\"}";
    const struct {
        const char* line;
        CommandId id;
        bool reader;
        Does does;
        std::vector<std::string> expected;
    } cases[] = {
        {"SECRET s1 get\tsvc\tacct", CommandId::secret, false, Does::throws, {"GOT s1 " + failed}},
        {"SHELL h1 open\tC:\\x", CommandId::shell, false, Does::throws, {"GOT h1 " + failed}},
        {"CAPTURE c1", CommandId::capture, false, Does::throws, {"GOT c1 " + failed}},
        {"LOGIN l1 enable\tC:\\app.exe",
         CommandId::login,
         false,
         Does::throws,
         {"GOT l1 " + failed}},
        {"SOUND", CommandId::sound, false, Does::throws, {"GOT  " + failed}},
        {"HKREG k1 name\tCtrl+K", CommandId::hkreg, false, Does::throws, {"GOT k1 " + failed}},
        {"AUDIOTAP a1", CommandId::audiotap, true, Does::throws, {"GOT a1 " + failed}},
        // The handler's own answer is the one, even when it fails after it.
        {"POWER p1 keep\t1",
         CommandId::power,
         false,
         Does::answers_then_throws,
         {"GOT p1 {\"own\":1}"}},
        // Answered later, from elsewhere: the dispatcher adds nothing.
        {"THUMB t1 C:\\x.png", CommandId::thumb, false, Does::returns_unanswered, {}},
        // No GOT is owed: an answer row, and a hotkey registered without an id.
        {"NAVR n1 allow", CommandId::navr, false, Does::throws, {}},
        {"HKREG  name\tCtrl+K", CommandId::hkreg, false, Does::throws, {}},
    };
    bind_ui_thread(sink_window());
    for (const auto& c : cases) {
        const UiHandler saved_ui = ui_handler_of(c.id);
        const ReaderHandler saved_reader = reader_handler_of(c.id);
        bool ran = false;
        auto body = [&, does = c.does](const CommandArgs& args) {
            ran = true;
            if (does == Does::returns_unanswered) return;
            if (does == Does::answers_then_throws) send_got(args.reply_id, "{\"own\":1}");
            throw std::runtime_error("handler failed");
        };
        if (c.reader) {
            set_reader_handler(c.id, body);
        } else {
            set_ui_handler(c.id, body);
        }
        dispatch_line(c.line);
        EXPECT_TRUE(pump_until([&] { return ran; })) << c.line << ": the handler never ran";
        EXPECT_EQ(lines_so_far(), c.expected) << c.line;
        set_ui_handler(c.id, saved_ui);
        set_reader_handler(c.id, saved_reader);
    }
}

} // namespace
} // namespace zelkor::wire

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/auth/auth_reply.h"

namespace zelkor::auth {
namespace {

// Every GOT the record sent, as "<id> <json>".
struct Sent {
    std::mutex lock;
    std::vector<std::string> lines;
    AuthReply::Sender sender() {
        return [this](std::string_view id, std::string_view json) {
            std::lock_guard guard(lock);
            lines.push_back(std::string(id) + " " + std::string(json));
        };
    }
};

TEST(AuthReply, TheFirstAnswerIsSentAndEveryLaterOneDropped) {
    struct Row {
        const char* label;
        std::vector<bool> answers;
        std::string sent;
    };
    const Row rows[] = {
        {"verified first", {true, false, true}, "a1 {\"ok\":true}"},
        {"refused first", {false, true}, "a1 {\"ok\":false}"},
        {"never answered: refused when let go", {}, "a1 {\"ok\":false}"},
    };
    for (const Row& r : rows) {
        Sent sent;
        {
            const auto reply = AuthReply::make("a1", sent.sender());
            for (std::size_t i = 0; i < r.answers.size(); ++i)
                EXPECT_EQ(reply->answer(r.answers[i]), i == 0) << r.label << " answer " << i;
            EXPECT_EQ(reply->answered(), !r.answers.empty()) << r.label;
        }
        EXPECT_EQ(sent.lines, std::vector<std::string>{r.sent}) << r.label;
    }
}

TEST(AuthReply, HoldersRacingOnSeveralThreadsSendOneReply) {
    Sent sent;
    std::atomic<int> claimed{0};
    {
        const auto reply = AuthReply::make("race", sent.sender());
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, holder = reply, i] {
                while (!go.load())
                    std::this_thread::yield();
                if (holder->answer(i % 2 == 0)) ++claimed;
            });
        go = true;
        for (std::thread& t : threads)
            t.join();
    }
    EXPECT_EQ(claimed.load(), 1);
    ASSERT_EQ(sent.lines.size(), 1u);
    EXPECT_TRUE(sent.lines[0] == "race {\"ok\":true}" || sent.lines[0] == "race {\"ok\":false}")
        << sent.lines[0];
}

TEST(AuthReply, ThePromptSaysAuthenticateWithoutAReason) {
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"", "authenticate"},
        {"Sign in", "Sign in"},
        {" ", " "},
        {"a\tb\nc", "a\tb\nc"},
    };
    for (const auto& [reason, message] : rows)
        EXPECT_EQ(verification_message(reason), message) << "reason '" << reason << "'";
}

} // namespace
} // namespace zelkor::auth

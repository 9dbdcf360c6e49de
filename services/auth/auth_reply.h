// One AUTH request's reply, shared by the UI thread and the runtime's
// completion threads: whichever path answers first sends it, every later
// attempt is dropped, and a request that no path answered is refused when its
// last holder lets it go, so each AUTH gets exactly one reply.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zelkor::auth {

inline constexpr std::string_view kVerifiedReply = "{\"ok\":true}";
inline constexpr std::string_view kRefusedReply = "{\"ok\":false}";
inline constexpr std::string_view kDefaultMessage = "authenticate";

// The prompt's text: the runtime's reason, or the default when it gave none.
std::string_view verification_message(std::string_view reason);

class AuthReply {
  public:
    // Sends one GOT line; must not throw.
    using Sender = std::function<void(std::string_view reply_id, std::string_view json)>;

    // Shared through an atomic count: the command, the handlers and the posted
    // verification each hold the record for as long as they may answer.
    static std::shared_ptr<AuthReply> make(std::string reply_id, Sender send);

    AuthReply(std::string reply_id, Sender send)
        : reply_id_(std::move(reply_id)), send_(std::move(send)) {}
    ~AuthReply() { answer(false); }
    AuthReply(const AuthReply&) = delete;
    AuthReply& operator=(const AuthReply&) = delete;

    // Sends ok `verified` unless the request was answered already; true when
    // this call sent it.
    bool answer(bool verified);
    bool answered() const { return answered_.load(); }
    const std::string& reply_id() const { return reply_id_; }

  private:
    const std::string reply_id_;
    const Sender send_;
    std::atomic<bool> answered_{false};
};

} // namespace zelkor::auth

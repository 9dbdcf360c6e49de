#include "services/auth/auth_reply.h"

namespace zelkor::auth {

std::string_view verification_message(std::string_view reason) {
    return reason.empty() ? kDefaultMessage : reason;
}

std::shared_ptr<AuthReply> AuthReply::make(std::string reply_id, Sender send) {
    return std::make_shared<AuthReply>(std::move(reply_id), std::move(send));
}

bool AuthReply::answer(bool verified) {
    bool expected = false;
    if (!answered_.compare_exchange_strong(expected, true)) return false;
    if (send_) send_(reply_id_, verified ? kVerifiedReply : kRefusedReply);
    return true;
}

} // namespace zelkor::auth

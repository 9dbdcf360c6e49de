// The page bridge: page calls leave as CALL events, the runtime's RET answers
// them, EVAL and PRINT run script in windows. UI thread.
#pragma once

#include <string>

namespace zelkor::bridge {

// The engine binding "__invoke" of the main window.
void on_invoke(const std::string& id, const std::string& params, void* arg);

// Registers the bridge's command handlers; called once before the reader starts.
void install_handlers();

} // namespace zelkor::bridge

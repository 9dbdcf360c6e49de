// Changing this test process's own environment, for code it hosts in-process
// (the engine, the stand-in) that reads variables when it starts its work.
#pragma once

#include <windows.h>

#include <cstdlib>

namespace peer {

// Sets `name`, or removes it when `value` is null, in both copies: the process's
// own and the C runtime's, since the code under test may read either.
inline void set_env(const char* name, const char* value) {
    SetEnvironmentVariableA(name, value);
    _putenv_s(name, value ? value : "");
}

} // namespace peer

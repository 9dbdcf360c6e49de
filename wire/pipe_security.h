// Connection security for pipes the launcher opens as a client: the check that
// a pipe's server runs as the same user, client ends that never let a server
// impersonate us, and PIPELOCK's lock-down of another pipe's access list.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace zelkor::wire {

using SidBytes = std::vector<unsigned char>;

// CreateFileW(OPEN_EXISTING, no sharing) on a pipe's client end. Identification
// level only, so a server squatting on the name cannot act as our user.
HANDLE open_pipe_client(const std::wstring& name, DWORD access, DWORD flags);

// The user SID of a process (empty on any failure).
SidBytes process_user_sid(HANDLE process);

// True only for two non-empty SIDs of the same length that EqualSid accepts.
bool same_user(const SidBytes& a, const SidBytes& b);

// True when the pipe's server process runs as the current user.
bool server_identity_check(HANDLE pipe);

// PIPELOCK: give `pipe_name` a protected DACL for this user and SYSTEM only.
// Reports failures on standard error; sends nothing on the wire.
void pipe_lock_down(std::string_view pipe_name);

} // namespace zelkor::wire

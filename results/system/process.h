// Starting another program and waiting for it (process_posix.cpp, process_win32.cpp). No shell is
// involved: the program path and every argument reach the child exactly as given.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChildProcess {
public:
    // Starts `program` with `arguments` in `workingDirectory`, standard streams inherited.
    // Throws PlatformError naming the program and the reason when it cannot be started.
    // Strings are UTF-8. A relative program path is taken from the caller's current folder (not the
    // child's); an empty workingDirectory keeps the caller's. The child inherits no other handles.
    static std::unique_ptr<ChildProcess> Start(const std::string& program, const std::vector<std::string>& arguments,
                                               const std::string& workingDirectory);
    // A child still running when its ChildProcess goes is ended (no stray windows, no zombies).
    virtual ~ChildProcess() = default;

    // Waits at most timeoutMs (0 polls). True once the process has ended; exitCode is then its exit
    // code (on POSIX a process killed by signal n reports 128 + n). Throws PlatformError only when
    // the system has lost the process (reaped elsewhere).
    virtual bool Wait(int timeoutMs, int& exitCode) = 0;
    // Ends the process at once (for callers that give up on it); Wait then reports 137 (128 + SIGKILL)
    // on every system. Does nothing once the process has ended.
    virtual void Kill() = 0;
    // The processor time (user and system) the process took, in seconds, once Wait has seen it end;
    // unknown before, or where the system does not say. Under Wine, which answers another process's
    // times with the caller's own, it is the time last listed for the process at the start of a Wait:
    // short waits keep it close.
    virtual std::optional<double> ProcessorSeconds() const = 0;
};

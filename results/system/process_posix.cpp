// Child processes on POSIX (glibc 2.34 or later): posix_spawn, which reports a failed exec such as a
// missing program as its own error, so Start can name the reason; the working folder changed and the
// caller's other descriptors closed in the child before the exec; waitpid polled for a bounded wait.
#include "results/system/process.h"

#include <signal.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/platform_error.h"

extern char** environ;

namespace {

class PosixChildProcess final : public ChildProcess {
public:
    explicit PosixChildProcess(pid_t pid) : pid_(pid) {}
    ~PosixChildProcess() override;
    PosixChildProcess(const PosixChildProcess&) = delete;
    PosixChildProcess& operator=(const PosixChildProcess&) = delete;

    bool Wait(int timeoutMs, int& exitCode) override;
    void Kill() override;
    std::optional<double> ProcessorSeconds() const override { return processorSeconds_; }

private:
    // True once the child has been reaped; exitCode_ is then its code.
    bool Reap(int options);

    pid_t pid_;
    bool ended_ = false;
    int exitCode_ = 0;
    std::optional<double> processorSeconds_;
};

PosixChildProcess::~PosixChildProcess() {
    // Nobody can wait for it any more: end it rather than leave a stray window or a zombie behind.
    if (!ended_) {
        kill(pid_, SIGKILL);
        try {
            Reap(0);
        } catch (const PlatformError&) {
            // Already reaped elsewhere: nothing is left to end.
        }
    }
}

bool PosixChildProcess::Reap(int options) {
    int status = 0;
    rusage usage{};
    pid_t result;
    // wait4: the child's own processor time comes with its end.
    do {
        result = wait4(pid_, &status, options, &usage);
    } while (result < 0 && errno == EINTR);
    if (result == 0) return false;
    if (result < 0) {
        // Someone else reaped it (SIGCHLD ignored, or a stray waitpid(-1)): its code is gone.
        throw PlatformError("cannot wait for process " + std::to_string(pid_) + ": " + std::strerror(errno));
    }
    ended_ = true;
    processorSeconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    exitCode_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    return true;
}

bool PosixChildProcess::Wait(int timeoutMs, int& exitCode) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // Short naps first, so a child that ends quickly is seen quickly; longer ones later keep a long
    // wait from costing the machine anything.
    auto nap = std::chrono::milliseconds(1);
    while (!ended_ && !Reap(WNOHANG)) {
        const auto now = Clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(nap, deadline - now));
        nap = std::min(nap * 2, std::chrono::milliseconds(20));
    }
    exitCode = exitCode_;
    return true;
}

void PosixChildProcess::Kill() {
    // Until it is reaped the pid still belongs to the child, even when it has already exited.
    if (!ended_) kill(pid_, SIGKILL);
}

// posix_spawn's own objects, released on every path out of Start.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::string& workingDirectory) {
    const std::string failed = "cannot start \"" + program + "\": ";
    if (program.empty()) throw PlatformError("cannot start a program: no program named");
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != std::string::npos)
            throw PlatformError(failed + "an argument contains a NUL character");
    }
    std::error_code error;
    if (!workingDirectory.empty() && !std::filesystem::is_directory(workingDirectory, error))
        throw PlatformError(failed + "the working folder \"" + workingDirectory + "\" does not exist");
    // The child changes folder before the exec, so a relative program path is taken from the caller's
    // folder here, as it would be on Windows.
    const std::string path = std::filesystem::absolute(program, error).string();
    if (error) throw PlatformError(failed + error.message());

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnSetup setup;
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, workingDirectory.c_str());
    // Only the standard streams go to the child: a descriptor of the caller's that leaked into it (a
    // pipe's write end, say) would keep the caller waiting for an end of file until the child ends.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    // The child starts with default signal handling and nothing blocked, whatever the caller set
    // for itself (an ignored SIGPIPE, a blocked SIGINT).
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const int result =
        posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (result != 0) throw PlatformError(failed + std::strerror(result));
    return std::make_unique<PosixChildProcess>(pid);
}

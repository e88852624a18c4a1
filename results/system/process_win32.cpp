// Child processes on Windows: CreateProcessW with a command line quoted so that the C runtime's
// parser (the MSVC argv rules) hands the child exactly the arguments given, and only the standard
// streams inherited (a handle list, so files the caller has open do not leak into the child).
#include "results/system/process.h"

#include "platform/win32/windows_include.h"

#include <winternl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "platform/services/win32_text.h"

namespace {

// What a killed child reports: the code a POSIX shell gives a process ended by SIGKILL, so a run
// that was given up on reads the same in records from both systems.
constexpr UINT KILLED_EXIT_CODE = 128 + 9;

// CreateProcessW's limit, counting the terminating NUL.
constexpr std::size_t MAX_COMMAND_LINE = 32767;

// Throws with `failed` in front when the text is not valid UTF-8 (a lone byte would otherwise turn
// into U+FFFD and the child would see a different argument).
std::wstring Utf16(const std::string& text, const std::string& failed) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) throw PlatformError(failed + "\"" + text + "\" is not valid UTF-8");
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), length);
    return wide;
}

std::string SystemMessage(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == L'\r' || text.back() == L'\n' || text.back() == L'.' || text.back() == L' '))
        text.pop_back();
    const std::string code = "error " + std::to_string(error);
    return text.empty() ? code : Utf8FromUtf16(text) + " (" + code + ")";
}

std::wstring FullPath(const std::wstring& path) {
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    full.resize(written);
    return full;
}

// The MSVC rules: whitespace separates arguments unless inside quotes; a quote preceded by 2n
// backslashes is n backslashes and a quote that opens or closes; by 2n+1 backslashes, n backslashes
// and a literal quote; backslashes before anything else are literal. So an argument that needs
// quotes doubles the backslashes in front of each quote and in front of the closing quote.
void AppendQuoted(std::wstring& commandLine, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        commandLine += argument;
        return;
    }
    commandLine += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            commandLine.append(backslashes * 2 + 1, L'\\');
        } else {
            commandLine.append(backslashes, L'\\');
        }
        backslashes = 0;
        commandLine += c;
    }
    commandLine.append(backslashes * 2, L'\\');
    commandLine += L'"';
}

// Wine answers GetProcessTimes for another process with the caller's own times; its list of processes
// has each one's own, read from the host while the process lives.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A live process's user and kernel time from the system's process list; unknown once it has gone.
std::optional<double> ListedProcessorSeconds(DWORD pid) {
    using QueryProc = NTSTATUS(WINAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto query = ntdll ? reinterpret_cast<QueryProc>(
                                   reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")))
                             : nullptr;
    if (query == nullptr) return std::nullopt;
    // SYSTEM_PROCESS_INFORMATION entries, 8-byte aligned.
    std::vector<ULONGLONG> buffer(1 << 16);
    for (int tries = 0; tries < 4; ++tries) {
        ULONG needed = 0;
        const auto bytes = static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG));
        const NTSTATUS status = query(SystemProcessInformation, buffer.data(), bytes, &needed);
        if (status == static_cast<NTSTATUS>(0xC0000004L)) {  // STATUS_INFO_LENGTH_MISMATCH
            buffer.resize(std::max<std::size_t>(needed, bytes) / sizeof(ULONGLONG) * 2);
            continue;
        }
        if (status < 0) return std::nullopt;
        const auto* at = reinterpret_cast<const unsigned char*>(buffer.data());
        for (;;) {
            const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(at);
            if (static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(entry->UniqueProcessId)) == pid)
                return static_cast<double>(entry->UserTime.QuadPart + entry->KernelTime.QuadPart) / 1e7;
            if (entry->NextEntryOffset == 0) return std::nullopt;
            at += entry->NextEntryOffset;
        }
    }
    return std::nullopt;
}

class Win32ChildProcess final : public ChildProcess {
public:
    explicit Win32ChildProcess(HANDLE process) : process_(process) {}
    ~Win32ChildProcess() override;
    Win32ChildProcess(const Win32ChildProcess&) = delete;
    Win32ChildProcess& operator=(const Win32ChildProcess&) = delete;

    bool Wait(int timeoutMs, int& exitCode) override;
    void Kill() override;
    std::optional<double> ProcessorSeconds() const override;

private:
    HANDLE process_;
    bool ended_ = false;
    int exitCode_ = 0;
    // Under Wine: the time last listed while the process lived (each Wait samples it first).
    std::optional<double> listedSeconds_;
};

Win32ChildProcess::~Win32ChildProcess() {
    // Nobody can wait for it any more: end it rather than leave a stray window behind.
    if (!ended_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, KILLED_EXIT_CODE);
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
}

bool Win32ChildProcess::Wait(int timeoutMs, int& exitCode) {
    if (!ended_ && UnderWine()) {
        if (const std::optional<double> listed = ListedProcessorSeconds(GetProcessId(process_)))
            listedSeconds_ = listed;
    }
    if (!ended_) {
        const DWORD result = WaitForSingleObject(process_, static_cast<DWORD>(std::max(timeoutMs, 0)));
        if (result == WAIT_TIMEOUT) return false;
        DWORD code = 0;
        if (result != WAIT_OBJECT_0 || !GetExitCodeProcess(process_, &code))
            throw PlatformError("cannot wait for process " + std::to_string(GetProcessId(process_)) + ": " +
                                SystemMessage(GetLastError()));
        ended_ = true;
        // NTSTATUS codes of a crash (0xC0000005, ...) come out negative, as C runtimes report them.
        exitCode_ = static_cast<int>(code);
    }
    exitCode = exitCode_;
    return true;
}

std::optional<double> Win32ChildProcess::ProcessorSeconds() const {
    if (!ended_) return std::nullopt;
    if (UnderWine()) return listedSeconds_;
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process_, &created, &exited, &kernel, &user)) return std::nullopt;
    const auto seconds = [](const FILETIME& time) {
        return static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) /
               1e7;
    };
    return seconds(kernel) + seconds(user);
}

void Win32ChildProcess::Kill() {
    if (!ended_) TerminateProcess(process_, KILLED_EXIT_CODE);
}

// The caller's standard streams as inheritable duplicates, closed again once the child has its own.
class InheritedStreams {
public:
    InheritedStreams() {
        for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
            HANDLE original = GetStdHandle(which);
            HANDLE copy = nullptr;
            if (original != nullptr && original != INVALID_HANDLE_VALUE &&
                DuplicateHandle(GetCurrentProcess(), original, GetCurrentProcess(), &copy, 0, TRUE,
                                DUPLICATE_SAME_ACCESS)) {
                streams_.push_back(copy);
            } else {
                streams_.push_back(nullptr);
            }
        }
    }
    ~InheritedStreams() {
        for (HANDLE stream : streams_)
            if (stream != nullptr) CloseHandle(stream);
    }
    InheritedStreams(const InheritedStreams&) = delete;
    InheritedStreams& operator=(const InheritedStreams&) = delete;

    HANDLE Input() const { return streams_[0]; }
    HANDLE Output() const { return streams_[1]; }
    HANDLE Error() const { return streams_[2]; }
    std::vector<HANDLE> Valid() const {
        std::vector<HANDLE> valid;
        for (HANDLE stream : streams_)
            if (stream != nullptr) valid.push_back(stream);
        return valid;
    }

private:
    std::vector<HANDLE> streams_;
};

// A process attribute list naming the only handles the child inherits.
class HandleListAttribute {
public:
    explicit HandleListAttribute(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        initialised_ = true;
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                      handles_.size() * sizeof(HANDLE), nullptr, nullptr))
            list_ = list;
    }
    ~HandleListAttribute() {
        if (initialised_)
            DeleteProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()));
    }
    HandleListAttribute(const HandleListAttribute&) = delete;
    HandleListAttribute& operator=(const HandleListAttribute&) = delete;

    // Null when the system could not make the list.
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    bool initialised_ = false;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::string& workingDirectory) {
    const std::string failed = "cannot start \"" + program + "\": ";
    if (program.empty()) throw PlatformError("cannot start a program: no program named");

    // Relative paths are taken from the caller's folder, not from the child's working folder.
    const std::wstring path = FullPath(Utf16(program, failed));
    std::wstring commandLine;
    // The runtime reads argv[0] up to the next quote without escapes; a Windows path holds no quote.
    commandLine += L'"' + path + L'"';
    for (const std::string& argument : arguments) {
        if (argument.find('\0') != std::string::npos)
            throw PlatformError(failed + "an argument contains a NUL character");
        commandLine += L' ';
        AppendQuoted(commandLine, Utf16(argument, failed));
    }
    if (commandLine.size() >= MAX_COMMAND_LINE)
        throw PlatformError(failed + "the command line is " + std::to_string(commandLine.size()) +
                            " characters long, more than Windows takes");

    std::wstring folder;
    if (!workingDirectory.empty()) {
        folder = FullPath(Utf16(workingDirectory, failed));
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            throw PlatformError(failed + "the working folder \"" + workingDirectory + "\" does not exist");
    }

    const InheritedStreams streams;
    const std::vector<HANDLE> inherited = streams.Valid();
    const HandleListAttribute handleList(inherited);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    DWORD flags = 0;
    // Without a list that limits inheritance, nothing is inherited: a leaked handle (an open file,
    // a pipe's write end) could keep a caller waiting for an end that never comes.
    const bool inherit = !inherited.empty() && handleList.List() != nullptr;
    if (inherit) {
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = streams.Input();
        startup.StartupInfo.hStdOutput = streams.Output();
        startup.StartupInfo.hStdError = streams.Error();
        startup.lpAttributeList = handleList.List();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    } else {
        startup.StartupInfo.cb = sizeof startup.StartupInfo;
    }

    PROCESS_INFORMATION created{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, inherit ? TRUE : FALSE, flags,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &created))
        throw PlatformError(failed + SystemMessage(GetLastError()));
    CloseHandle(created.hThread);
    return std::make_unique<Win32ChildProcess>(created.hProcess);
}

#include "platform/win32/command_channel.h"

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <memory>

#include "command/channel_io.h"
#include "platform/win32/win32_platform.h"
#include "win32/wide.h"

// The channel is a named pipe rather than WM_COPYDATA: its security descriptor lets only this
// user's account (and the system) open it, remote clients are turned away, and a reply as
// large as --list --json needs goes back on the same connection.
namespace pastrel {

namespace {

// How long a client may take to send its request, and the program to take its reply.
constexpr DWORD request_read_ms = 5000;
constexpr DWORD reply_write_ms = 30000;
// How long a client waits for the answer (an import of a large file takes a while).
constexpr DWORD answer_wait_ms = 125000;
constexpr DWORD most_connections = 16;

LONG replies_in_flight = 0;

// The SID of the user this program runs as, as text ("S-1-5-21-..."); empty when unknown.
std::wstring user_sid() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
        return L"";
    unique_handle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::unique_ptr<BYTE[]> buffer(new BYTE[size ? size : 1]);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.get(), size, &size))
        return L"";
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text))
        return L"";
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

// One name per user and session, so that another session's program is never reached.
std::wstring pipe_name() {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    // The number written out by hand: the run time's wide formatting would bring its whole
    // printf engine into the exe for this one number.
    std::wstring number;
    do {
        number.insert(number.begin(), static_cast<wchar_t>(L'0' + session % 10));
        session /= 10;
    } while (session != 0);
    return L"\\\\.\\pipe\\Varnock.Pastrel.Command." + number + L"." + user_sid();
}

DWORD ms_left(ULONGLONG deadline) {
    ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 0x7fffffff));
}

// One overlapped read or write of all `size` bytes, within the deadline.
bool pipe_io(HANDLE pipe, bool writing, char* data, std::size_t size, ULONGLONG deadline) {
    unique_handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event)
        return false;
    while (size > 0) {
        OVERLAPPED ov{};
        ov.hEvent = event.get();
        ResetEvent(ov.hEvent);
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20)), n = 0;
        BOOL ok = writing ? WriteFile(pipe, data, chunk, nullptr, &ov)
                          : ReadFile(pipe, data, chunk, nullptr, &ov);
        if (!ok && GetLastError() != ERROR_IO_PENDING)
            return false;
        if (WaitForSingleObject(ov.hEvent, ms_left(deadline)) != WAIT_OBJECT_0) {
            CancelIo(pipe);
            GetOverlappedResult(pipe, &ov, &n, TRUE);
            return false;
        }
        if (!GetOverlappedResult(pipe, &ov, &n, FALSE) || n == 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

read_exact reader(HANDLE pipe, DWORD timeout_ms) {
    ULONGLONG deadline = GetTickCount64() + timeout_ms;
    return [pipe, deadline](char* data, std::size_t size) {
        return pipe_io(pipe, false, data, size, deadline);
    };
}
write_all writer(HANDLE pipe, DWORD timeout_ms) {
    ULONGLONG deadline = GetTickCount64() + timeout_ms;
    return [pipe, deadline](const char* data, std::size_t size) {
        return pipe_io(pipe, true, const_cast<char*>(data), size, deadline);
    };
}

// Only this user's account and the system may open the pipe, and nobody else may change that.
struct pipe_security {
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ~pipe_security() {
        if (descriptor)
            LocalFree(descriptor);
    }
    bool make() {
        std::wstring sid = user_sid();
        if (sid.empty())
            return false;
        std::wstring sddl = L"O:" + sid + L"D:P(A;;GA;;;" + sid + L")(A;;GA;;;SY)";
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                  &descriptor, nullptr))
            return false;
        attributes.lpSecurityDescriptor = descriptor;
        return true;
    }
};

// An instance of the pipe that waits for a client; the first one fails when someone else
// made a pipe of that name already.
HANDLE make_instance(bool first) {
    pipe_security security;
    if (!security.make())
        return INVALID_HANDLE_VALUE;
    DWORD open_mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED |
                      (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    return CreateNamedPipeW(pipe_name().c_str(), open_mode,
                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT |
                                PIPE_REJECT_REMOTE_CLIENTS,
                            most_connections, 64 * 1024, 64 * 1024, 0, &security.attributes);
}

// Waits for a client on `pipe`, for as long as the program runs.
bool wait_for_client(HANDLE pipe) {
    unique_handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED ov{};
    ov.hEvent = event.get();
    if (ConnectNamedPipe(pipe, &ov))
        return true;
    DWORD e = GetLastError();
    if (e == ERROR_PIPE_CONNECTED)
        return true;
    if (e != ERROR_IO_PENDING)
        return false;
    DWORD n = 0;
    return GetOverlappedResult(pipe, &ov, &n, TRUE) != 0;
}

struct connection {
    unique_handle pipe;
    received_request request;
    bool connected = false;
    HANDLE next = INVALID_HANDLE_VALUE;  // the instance made for the next client
};

void write_and_close(std::shared_ptr<connection> c, const reply& r) {
    InterlockedIncrement(&replies_in_flight);
    bool started = start_thread([c, r] {
        send_reply(r, writer(c->pipe.get(), reply_write_ms));
        FlushFileBuffers(c->pipe.get());
        DisconnectNamedPipe(c->pipe.get());
        c->pipe.close();
        InterlockedDecrement(&replies_in_flight);
    });
    if (!started)
        InterlockedDecrement(&replies_in_flight);
}

// The request is read off the window's thread, within its time; the command then runs on
// the window's thread, and the reply is written off it again.
void read_request(win32_system_services& sys, std::shared_ptr<connection> c) {
    sys.run_in_background(
        [c] { c->request = receive_request(reader(c->pipe.get(), request_read_ms)); },
        [&sys, c] {
            if (!c->request.cmd) {
                write_and_close(c, c->request.refusal);
                return;
            }
            if (!sys.on_command) {
                write_and_close(c, {exit_failed, "", "pastrel: Pastrel does not take commands yet\n"});
                return;
            }
            sys.on_command(*c->request.cmd, [c](const reply& r) { write_and_close(c, r); });
        });
}

// Waits for a client on `instance` off the window's thread; once one came, the next instance
// waits for the next client while this one's request is read.
void listen_on(win32_system_services& sys, HANDLE instance) {
    auto c = std::make_shared<connection>();
    c->pipe.reset(instance);
    sys.run_in_background(
        [c] {
            c->connected = wait_for_client(c->pipe.get());
            if (c->connected)
                c->next = make_instance(false);
        },
        [&sys, c] {
            if (!c->connected)
                return;
            if (c->next != INVALID_HANDLE_VALUE)
                listen_on(sys, c->next);
            c->next = INVALID_HANDLE_VALUE;
            read_request(sys, c);
        });
}

}  // namespace

bool win32_system_services::open_command_channel() {
    HANDLE first = make_instance(true);
    if (first == INVALID_HANDLE_VALUE)
        return false;
    listen_on(*this, first);
    return true;
}

bool win32_system_services::send_to_running(const command& cmd, reply& answer) {
    return ask_running_program(cmd, answer, 0);
}

void finish_command_replies() {
    ULONGLONG until = GetTickCount64() + 2000;
    while (InterlockedCompareExchange(&replies_in_flight, 0, 0) > 0 && GetTickCount64() < until)
        Sleep(10);
}

bool ask_running_program(const command& cmd, reply& answer, int wait_ms) {
    // The user started this process, so it may hand the foreground on: the running program
    // may bring the picker or the settings window to the front for the command.
    AllowSetForegroundWindow(ASFW_ANY);
    std::wstring name = pipe_name();
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(wait_ms, 0));
    for (int busy = 0;;) {
        // Identification only: the program may learn who asks, never act as this user.
        HANDLE raw = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT |
                                     SECURITY_IDENTIFICATION,
                                 nullptr);
        if (raw != INVALID_HANDLE_VALUE) {
            unique_handle pipe(raw);
            std::optional<reply> r = exchange_command(cmd, writer(pipe.get(), answer_wait_ms),
                                                      reader(pipe.get(), answer_wait_ms));
            answer = r ? *r
                       : reply{exit_failed, "",
                               "pastrel: the running Pastrel ended without an answer\n"};
            return true;
        }
        DWORD e = GetLastError();
        // Every instance serves a client now: one is free again in a moment.
        if (e == ERROR_PIPE_BUSY && ++busy <= 10) {
            WaitNamedPipeW(name.c_str(), 1000);
            continue;
        }
        if (e == ERROR_ACCESS_DENIED) {
            answer = {exit_failed, "",
                      "pastrel: the running Pastrel was not asked: its pipe belongs to another "
                      "user\n"};
            return true;
        }
        if (ms_left(deadline) == 0)
            return false;
        Sleep(50);
    }
}

bool start_program_in_background() {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    if (n == 0 || n >= std::size(path))
        return false;
    std::wstring line = L"\"" + std::wstring(path, n) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(path, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

}  // namespace pastrel

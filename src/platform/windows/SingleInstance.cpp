#include "platform/SingleInstance.h"

#include <juce_events/juce_events.h>

#include <windows.h>

#include <sddl.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace dorva::platform
{
namespace
{
    /** How long a client has, once connected, to deliver its line and read the answer. */
    constexpr DWORD clientTimeMs = 1000;

    /** Closes a handle when it goes; null and INVALID_HANDLE_VALUE both mean none. */
    class Handle
    {
    public:
        Handle() = default;
        explicit Handle (HANDLE h)
            : handle (h == INVALID_HANDLE_VALUE ? nullptr : h)
        {
        }
        Handle (Handle&& other) noexcept
            : handle (std::exchange (other.handle, nullptr))
        {
        }
        ~Handle() { reset(); }

        Handle& operator= (Handle&& other) noexcept
        {
            if (this != &other)
            {
                reset();
                handle = std::exchange (other.handle, nullptr);
            }

            return *this;
        }

        void reset()
        {
            if (handle != nullptr)
                CloseHandle (handle);

            handle = nullptr;
        }

        HANDLE get() const { return handle; }
        explicit operator bool() const { return handle != nullptr; }

    private:
        HANDLE handle = nullptr;
    };

    class Deadline
    {
    public:
        static Deadline never() { return Deadline(); }
        static Deadline after (DWORD ms) { return Deadline (GetTickCount64() + ms); }

        DWORD remaining() const
        {
            if (end == ~0ull)
                return INFINITE;

            const auto now = GetTickCount64();
            return now >= end ? 0 : (DWORD) std::min<ULONGLONG> (end - now, INFINITE - 1);
        }

    private:
        Deadline() = default;
        explicit Deadline (ULONGLONG e)
            : end (e)
        {
        }

        ULONGLONG end = ~0ull;
    };

    /** Who a process runs as: its token's user SID and its session. */
    struct ProcessOwner
    {
        std::vector<BYTE> sid;
        DWORD session = 0;

        bool operator== (const ProcessOwner& other) const
        {
            return session == other.session && ! sid.empty() && ! other.sid.empty()
                   && EqualSid ((PSID) sid.data(), (PSID) other.sid.data());
        }
    };

    std::vector<BYTE> userOf (HANDLE token)
    {
        DWORD size = 0;
        GetTokenInformation (token, TokenUser, nullptr, 0, &size);

        if (size == 0 || size > 4096)
            return {};

        std::vector<BYTE> buffer (size);

        if (! GetTokenInformation (token, TokenUser, buffer.data(), size, &size))
            return {};

        const auto sid = reinterpret_cast<const TOKEN_USER*> (buffer.data())->User.Sid;

        if (sid == nullptr || ! IsValidSid (sid))
            return {};

        std::vector<BYTE> copy (GetLengthSid (sid));
        return CopySid ((DWORD) copy.size(), copy.data(), sid) ? copy : std::vector<BYTE>();
    }

    /** Nothing when the process cannot be opened or its token read (e.g. another user's). */
    std::optional<ProcessOwner> ownerOf (DWORD processId)
    {
        Handle process (OpenProcess (PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
        HANDLE rawToken = nullptr;

        if (! process || ! OpenProcessToken (process.get(), TOKEN_QUERY, &rawToken))
            return std::nullopt;

        const Handle token (rawToken);
        ProcessOwner owner { userOf (token.get()), 0 };
        DWORD size = 0;

        if (owner.sid.empty() || ! GetTokenInformation (token.get(), TokenSessionId, &owner.session, sizeof (owner.session), &size))
            return std::nullopt;

        return owner;
    }

    bool sameOwner (const std::optional<ProcessOwner>& other, const std::optional<ProcessOwner>& self)
    {
        return other.has_value() && self.has_value() && *other == *self;
    }

    /** Waits for overlapped I/O until the deadline or until stop is set; on either the I/O is
        cancelled and its end awaited (so the OVERLAPPED is never left in use), and false. */
    bool waitFor (HANDLE file, OVERLAPPED& overlapped, Deadline deadline, HANDLE stop)
    {
        const HANDLE events[] = { overlapped.hEvent, stop };

        if (WaitForMultipleObjects (stop != nullptr ? 2 : 1, events, FALSE, deadline.remaining()) == WAIT_OBJECT_0)
            return true;

        CancelIoEx (file, &overlapped);
        DWORD ignored = 0;
        GetOverlappedResult (file, &overlapped, &ignored, TRUE);
        return false;
    }

    /** Reads or writes exactly size bytes on an overlapped pipe by the deadline. */
    bool transfer (HANDLE pipe, bool writing, void* data, size_t size, Deadline deadline, HANDLE stop)
    {
        const Handle event (CreateEventW (nullptr, TRUE, FALSE, nullptr));
        auto* bytes = static_cast<BYTE*> (data);
        size_t done = 0;

        if (! event)
            return false;

        while (done < size)
        {
            OVERLAPPED overlapped {};
            overlapped.hEvent = event.get();
            const auto part = (DWORD) std::min<size_t> (size - done, 65536);
            const auto started = writing ? WriteFile (pipe, bytes + done, part, nullptr, &overlapped)
                                         : ReadFile (pipe, bytes + done, part, nullptr, &overlapped);
            DWORD count = 0;

            if ((! started && GetLastError() != ERROR_IO_PENDING) || ! waitFor (pipe, overlapped, deadline, stop)
                || ! GetOverlappedResult (pipe, &overlapped, &count, FALSE) || count == 0)
                return false;

            done += count;
        }

        return true;
    }

    /** Holds the descriptor made from an SDDL text for as long as the attributes are used. */
    class ObjectSecurity
    {
    public:
        explicit ObjectSecurity (const juce::String& sddl)
        {
            if (sddl.isNotEmpty())
                ConvertStringSecurityDescriptorToSecurityDescriptorW (sddl.toWideCharPointer(), SDDL_REVISION_1, &descriptor, nullptr);

            attributes.nLength = sizeof (attributes);
            attributes.lpSecurityDescriptor = descriptor;
            attributes.bInheritHandle = FALSE;
        }

        ~ObjectSecurity() { LocalFree (descriptor); }

        SECURITY_ATTRIBUTES* get() { return descriptor != nullptr ? &attributes : nullptr; }

    private:
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        SECURITY_ATTRIBUTES attributes {};

        JUCE_DECLARE_NON_COPYABLE (ObjectSecurity)
    };

    /** A client that is still busy (ERROR_PIPE_BUSY) or a first instance that has not made its
        pipe yet is tried again until the deadline. The server learns only who we are, it cannot
        act as us (identification level). */
    Handle connectTo (const juce::String& pipeName, Deadline deadline)
    {
        for (;;)
        {
            Handle pipe (CreateFileW (pipeName.toWideCharPointer(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));

            if (pipe)
                return pipe;

            const auto error = GetLastError();
            const auto wait = deadline.remaining();

            if ((error != ERROR_PIPE_BUSY && error != ERROR_FILE_NOT_FOUND) || wait == 0)
                return {};

            Sleep (std::min<DWORD> (wait, 20));
        }
    }

    using Delivery = std::function<bool (const juce::String&)>;

    /** One connected client: its owner checked, one message read, handed on, answered. */
    void serveClient (HANDLE pipe, HANDLE stop, const std::optional<ProcessOwner>& self, const Delivery& deliver)
    {
        const auto deadline = Deadline::after (clientTimeMs);
        ULONG clientId = 0;

        if (! GetNamedPipeClientProcessId (pipe, &clientId) || ! sameOwner (ownerOf (clientId), self))
            return;

        char header[instanceMessageHeaderSize];

        if (! transfer (pipe, false, header, sizeof (header), deadline, stop))
            return;

        const auto size = instanceMessagePayloadSize (header, sizeof (header));

        if (! size.has_value())
            return;

        std::vector<char> payload (*size);

        if (! transfer (pipe, false, payload.data(), payload.size(), deadline, stop))
            return;

        const auto text = instanceMessageText (payload.data(), payload.size());

        if (! text.has_value() || ! deliver (*text))
            return;

        auto answer = instanceMessageAccepted;

        if (! transfer (pipe, true, &answer, 1, deadline, stop))
            return;

        // disconnecting throws away what the client has not read yet: wait until it closes
        char more = 0;
        transfer (pipe, false, &more, 1, deadline, stop);
    }

    /** Waits for the next client; false when stopped or the pipe failed. */
    bool awaitClient (HANDLE pipe, HANDLE stop)
    {
        const Handle event (CreateEventW (nullptr, TRUE, FALSE, nullptr));

        if (! event)
            return false;

        OVERLAPPED overlapped {};
        overlapped.hEvent = event.get();

        if (ConnectNamedPipe (pipe, &overlapped))
            return true;

        switch (GetLastError())
        {
            case ERROR_PIPE_CONNECTED:
            case ERROR_NO_DATA: // one that has been and gone already: served (and dropped) as any other
                return true;
            case ERROR_IO_PENDING:
            {
                DWORD ignored = 0;
                return waitFor (pipe, overlapped, Deadline::never(), stop) && GetOverlappedResult (pipe, &overlapped, &ignored, FALSE);
            }
            default:
                return false;
        }
    }

    /** Posts the line to the message thread for as long as the owner lives. */
    bool postLine (const std::shared_ptr<std::atomic<bool>>& alive, const std::function<void (const juce::String&)>& callback, const juce::String& line)
    {
        return juce::MessageManager::callAsync ([alive, callback, line]
                                                {
                                                    if (alive->load())
                                                        callback (line); });
    }
} // namespace

std::optional<InstanceIdentity> currentInstanceIdentity()
{
    const auto owner = ownerOf (GetCurrentProcessId());
    LPWSTR text = nullptr;

    if (! owner.has_value() || ! ConvertSidToStringSidW ((PSID) owner->sid.data(), &text) || text == nullptr)
        return std::nullopt;

    InstanceIdentity identity { juce::String (text), (juce::uint32) owner->session };
    LocalFree (text);
    return identity;
}

struct SingleInstance::Native
{
    ~Native()
    {
        alive->store (false);

        if (listener.joinable())
        {
            SetEvent (stop.get());
            listener.join();
        }
    }

    void listenLoop (const std::function<void (const juce::String&)>& callback)
    {
        const Delivery deliver = [this, &callback] (const juce::String& line)
        { return postLine (alive, callback, line); };

        while (WaitForSingleObject (stop.get(), 0) != WAIT_OBJECT_0)
        {
            if (awaitClient (pipe.get(), stop.get()))
                serveClient (pipe.get(), stop.get(), self, deliver);
            else if (WaitForSingleObject (stop.get(), 100) == WAIT_OBJECT_0) // a failing pipe is not spun on
                break;

            DisconnectNamedPipe (pipe.get());
        }
    }

    std::optional<ProcessOwner> self = ownerOf (GetCurrentProcessId());
    juce::String pipeName;
    bool first = true;
    // the pipe goes before the lock, so whoever takes the lock next can make the pipe anew
    Handle lock;
    Handle pipe;
    Handle stop { CreateEventW (nullptr, TRUE, FALSE, nullptr) };
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::thread listener;
};

SingleInstance::SingleInstance (const juce::String& applicationName)
    : native (std::make_unique<Native>())
{
    auto& n = *native;
    const auto identity = currentInstanceIdentity();

    if (! identity.has_value())
        return;

    const auto lockName = instanceLockName (applicationName, *identity);
    ObjectSecurity security (instanceObjectSecurity (identity->userSid));

    if (lockName.isEmpty() || security.get() == nullptr)
        return;

    Handle lock (CreateMutexW (security.get(), FALSE, lockName.toWideCharPointer()));
    const auto error = GetLastError();

    // a mutex of that name that we may not open is somebody else's: we are not first, and the
    // pipe's owner is checked before anything is sent
    if (! lock && error != ERROR_ACCESS_DENIED)
        return;

    n.pipeName = instancePipeName (applicationName, *identity);

    if (! lock || error == ERROR_ALREADY_EXISTS)
    {
        n.first = false;
        return;
    }

    n.lock = std::move (lock);
    n.pipe = Handle (CreateNamedPipeW (n.pipeName.toWideCharPointer(),
                                       PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                       1,
                                       64,
                                       (DWORD) (instanceMessageHeaderSize + maxInstanceMessageBytes),
                                       0,
                                       security.get()));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isFirst() const
{
    return native->first;
}

bool SingleInstance::sendToFirst (const juce::String& commandLine, int timeoutMs)
{
    const auto& n = *native;
    auto message = frameInstanceMessage (commandLine);

    if (n.first || n.pipeName.isEmpty() || ! message.has_value())
        return false;

    const auto deadline = Deadline::after ((DWORD) juce::jmax (0, timeoutMs));
    const auto pipe = connectTo (n.pipeName, deadline);
    ULONG serverId = 0;

    // whoever made a pipe of this name first must be this user in this session
    if (! pipe || ! GetNamedPipeServerProcessId (pipe.get(), &serverId) || ! sameOwner (ownerOf (serverId), n.self))
        return false;

    char answer = 0;
    return transfer (pipe.get(), true, message->getData(), message->getSize(), deadline, nullptr)
           && transfer (pipe.get(), false, &answer, 1, deadline, nullptr) && answer == instanceMessageAccepted;
}

bool SingleInstance::listen (std::function<void (const juce::String&)> onCommandLine)
{
    auto& n = *native;

    if (! n.first || ! n.pipe || ! n.stop || n.listener.joinable() || onCommandLine == nullptr)
        return false;

    n.listener = std::thread ([&n, callback = std::move (onCommandLine)]
                              { n.listenLoop (callback); });
    return true;
}
} // namespace dorva::platform

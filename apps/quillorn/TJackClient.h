#pragma once
// TJackClient: one client of a running JACK server, open for the life of the
// object; closing it (which also deactivates it) removes its ports from the
// server. It never starts a server itself, as libjack otherwise would with
// whatever settings it finds: with none running, opening fails with a
// one-line TCliError that says how to start one. libjack's own messages are
// kept off the terminal; the latest is kept for a failure's message.
// Thread: the main thread (the server's name is read from the environment,
// JACK_DEFAULT_SERVER, as libjack reads it).

#include <jack/jack.h>

#include <string>

namespace quillorn
{

class TJackClient
{
public:
    // Opens a client named name. With exactName a name in use is refused;
    // otherwise the server makes it unique ("quillorn-01").
    TJackClient(const std::string& name, bool exactName);
    ~TJackClient();
    TJackClient(const TJackClient&) = delete;
    TJackClient& operator=(const TJackClient&) = delete;

    jack_client_t* Handle() const noexcept { return FClient; }
    // The name the server gave the client.
    std::string Name() const;

    // The longest client name the server takes, in bytes.
    static size_t MaxNameLength() noexcept;
    // Throws a usage error naming option when name cannot be a client's
    // name: empty, too long, or with a ':' (which parts a port's full name).
    static void CheckName(const std::string& name, const std::string& option);

    // The line that says no server runs and how to start one.
    static std::string NoServerMessage();

    // Holds libjack's messages back from standard error for the rest of the
    // process; the latest error is kept. [main thread, before any client]
    static void QuietLibrary();
    // libjack's latest error message, empty if none.
    static std::string LastLibraryError();

private:
    jack_client_t* FClient = nullptr;
};

} // namespace quillorn

/*
 * Opens a client on a JACK server that is already running and turns each way of failing into a
 * one-line error. QuietLibrary redirects libjack's messages to KeepError, which holds the latest
 * error in a shared buffer, and the constructor reads it back through LastLibraryError when the
 * status bits give no clearer cause. QuietLibrary therefore has to come before the first client
 * for that reason to be captured.
 */
#include "TJackClient.h"

#include "TCliError.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace quillorn
{

namespace
{

// libjack's latest error, written by whichever thread libjack reports on; a
// message that arrives while another is being written is dropped, so that no
// thread ever waits here.
char LastError[512];
// Guards LastError for its writers and its reader alike: whoever exchanges false for true owns the
// buffer until storing false again.
std::atomic<bool> LastErrorBusy{false};

extern "C" void KeepError(const char* message)
{
    if (message == nullptr || LastErrorBusy.exchange(true, std::memory_order_acquire))
        return;
    // Copies at most 511 bytes; strncpy adds no terminator when it cuts a longer message, so the
    // next line sets one.
    std::strncpy(LastError, message, sizeof LastError - 1);
    LastError[sizeof LastError - 1] = '\0';
    LastErrorBusy.store(false, std::memory_order_release);
}

extern "C" void DropInfo(const char*) {}

std::string ServerName()
{
    // Unset, empty and "default" all give the empty text, which makes NoServerMessage leave out a
    // server name.
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name != nullptr && *name != '\0' && std::strcmp(name, "default") != 0 ? name : "";
}

} // namespace

void TJackClient::QuietLibrary()
{
    jack_set_error_function(KeepError);
    jack_set_info_function(DropInfo);
}

std::string TJackClient::LastLibraryError()
{
    // If a message is being written at this moment, the result is empty rather than a half-written
    // text; the acquire pairs with the release in KeepError.
    if (LastErrorBusy.exchange(true, std::memory_order_acquire))
        return std::string();
    std::string message = LastError;
    LastErrorBusy.store(false, std::memory_order_release);
    return message;
}

size_t TJackClient::MaxNameLength() noexcept
{
    // The size counts the terminating zero.
    const int size = jack_client_name_size();
    // A reported size of 1 or less gives 0, which keeps the subtraction from wrapping round in
    // size_t.
    return size > 1 ? static_cast<size_t>(size - 1) : 0;
}

void TJackClient::CheckName(const std::string& name, const std::string& option)
{
    if (name.empty())
        throw UsageError(option + ": the client name is empty");
    if (name.size() > MaxNameLength())
        throw UsageError(option + ": '" + name + "' is " + std::to_string(name.size()) +
                         " bytes long; a JACK client name takes at most " +
                         std::to_string(MaxNameLength()));
    if (name.find(':') != std::string::npos)
        throw UsageError(option + ": '" + name +
                         "' has a ':', which JACK puts between a client's name and its port's");
}

std::string TJackClient::NoServerMessage()
{
    const std::string server = ServerName();
    return (server.empty() ? std::string("no JACK server is running")
                           : "no JACK server named '" + server + "' is running") +
           "; start one first, for example with 'jackd -d alsa' (or, on a system with PipeWire, "
           "run 'pw-jack quillorn live')";
}

TJackClient::TJackClient(const std::string& name, bool exactName)
{
    // JackNoStartServer: never start a server, whatever JACK_START_SERVER
    // says. A name in use is told by the server's renaming the client (with
    // JackUseExactName it would only say that it failed).
    jack_status_t status{};
    FClient = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (FClient != nullptr && exactName && (status & JackNameNotUnique) != 0)
    {
        // A constructor that throws never runs its destructor, so the client must be closed here
        // or it would stay open on the server.
        jack_client_close(FClient);
        FClient = nullptr;
        throw TCliError("a JACK client named '" + name +
                        "' is already running; give another name with --name");
    }
    // Success is judged by the handle and not by status, which can carry bits such as
    // JackNameNotUnique for a client that did open.
    if (FClient != nullptr)
        return;
    if ((status & JackServerFailed) != 0)
        throw TCliError(NoServerMessage());
    if ((status & JackVersionError) != 0)
        throw TCliError("the JACK server speaks another version of the protocol than this "
                        "program's libjack; install libjack from the same release as the server");
    const std::string reason = LastLibraryError();
    throw TCliError("the JACK server refused the client '" + name + "'" +
                    (reason.empty() ? std::string() : " (" + reason + ")"));
}

TJackClient::~TJackClient()
{
    if (FClient != nullptr)
        jack_client_close(FClient);
}

std::string TJackClient::Name() const
{
    const char* name = jack_get_client_name(FClient);
    return name != nullptr ? name : "";
}

} // namespace quillorn

#pragma once
// A failure of the command-line program: a one-line message for standard
// error, naming the file, option or value at fault and what is allowed, and
// the exit status to end with.

#include <stdexcept>
#include <string>

namespace quillorn
{

// Exit statuses: a command line that cannot be run, or a run that failed.
constexpr int ExitUsage = 2;
constexpr int ExitFailure = 1;

class TCliError : public std::runtime_error
{
public:
    explicit TCliError(const std::string& message, int exitCode = ExitFailure)
        : std::runtime_error(message), FExitCode(exitCode)
    {
    }
    int ExitCode() const noexcept { return FExitCode; }

private:
    int FExitCode;
};

// A command line that asks for something not allowed: exit status 2.
inline TCliError UsageError(const std::string& message)
{
    return TCliError(message, ExitUsage);
}

} // namespace quillorn

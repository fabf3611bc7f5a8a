#pragma once
// Where a command's output goes, and how it gets there safely.
//
// A new or existing regular file is written aside, to a hidden temporary file
// in its folder, and given its name by Commit; a run that fails or is
// interrupted removes the temporary file and leaves an earlier file as it
// was. A replaced file keeps its permissions (and, where the system allows,
// its owner); a file the user may not write is refused, never replaced. A
// symbolic link is followed to its target, which is written as above, and the
// link stays. Anything else that exists under the name (a device, a named
// pipe, a socket) and "-" (standard output) is written directly, and its
// write errors are reported. Every failure is a TCliError naming the output.
// Thread: the main thread.

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace quillorn
{

class TOutputFile
{
public:
    // Checks the output (without creating or opening anything): path as the
    // user gave it, "-" for standard output; role names it in messages
    // ("output", "--csv").
    TOutputFile(const std::string& path, const std::string& role);
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    // True when the data go straight to the target: standard output, a
    // device, a named pipe or a socket.
    bool Direct() const noexcept { return FDirect; }
    // True when the target cannot seek: a pipe or socket, also as standard output.
    bool Stream() const noexcept { return FStream; }
    bool StandardOutput() const noexcept { return FPath == "-"; }
    // The path as given.
    const std::string& Path() const noexcept { return FPath; }
    // The path of what is finally written: the target of a link; "-" as given.
    const std::string& TargetPath() const noexcept { return FTarget; }

    // Creates the temporary file or opens the target (a named pipe waits for
    // its reader here); returns the descriptor to write to.
    int Open();
    int Descriptor() const noexcept { return FFd; }

    // Writes all of size bytes, or throws.
    void Write(const void* data, size_t size);

    // Finishes the output: closes it and, for a file written aside, gives it
    // its final name. Throws if that fails or the run was interrupted.
    void Commit();

    // "output 'name'" or "output (standard output)", for messages.
    std::string Describe() const;
    // The reason of a failed write as a sentence part ("the disk is full").
    static std::string WriteFailure(int error);

private:
    void Discard() noexcept;

    std::string FPath;
    std::string FRole;
    std::string FTarget;
    std::string FTempPath;
    bool FDirect = false;
    bool FStream = false;
    bool FReplace = false; // an existing regular file is replaced
    mode_t FMode = 0;      // its permission bits
    uid_t FOwner = 0;
    gid_t FGroup = 0;
    int FFd = -1;
    bool FCommitted = false;
};

} // namespace quillorn

/*
 * Classifies an output path first and touches the file system for writing only later. The
 * constructor decides between direct writing and replacement through a temporary file, Open acts
 * on that decision, Write fills the descriptor, and Commit closes it and renames the temporary
 * file over the target. The calls must come in that order. FCommitted is the switch between
 * success and cleanup: until Commit sets it, the destructor closes the descriptor and removes the
 * temporary file, which also covers exceptions thrown midway.
 */
#include "TOutputFile.h"

#include "Interruption.h"
#include "TCliError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quillorn
{

namespace
{

// Keeps the trailing slash, so a name can be appended directly: "/a/b.wav" gives "/a/". A bare
// name gives an empty string, which leaves the result relative to the working directory.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path a chain of symbolic links ends at (the last one may point to
// nothing yet); the path itself when it is no link. Links in the folders on
// the way need no following: the kernel follows them.
std::string FollowLinks(const std::string& path, const std::string& describe)
{
    std::string current = path;
    // The hop limit is what ends a circular chain, since lstat succeeds on each link in it.
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat st
        {
        };
        // lstat looks at the link itself, where stat would follow it. A path that does not exist
        // is returned too, because a dangling link may name a file yet to be created.
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        // st_size is the length of the link's text, but some file systems report 0, hence the
        // fallback of 255. The extra byte exposes truncation: for a length of 10 the buffer holds
        // 11, and a result of 11 means the link grew after lstat and may be cut off.
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = readlink(current.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size())
            throw TCliError(describe + " is a link that cannot be read: " + std::strerror(errno));
        // readlink adds no terminating zero, so the length must be passed explicitly.
        const std::string link(target.data(), static_cast<size_t>(n));
        // A relative target counts from the link's own folder: "/a/x" pointing to "b/y" continues
        // at "/a/b/y".
        current = link.front() == '/' ? link : FolderOf(current) + link;
    }
    throw TCliError(describe + " is a link that leads round in a circle");
}

// The mode an ordinary new file would get: a mask of 022 turns 0666 into 0644. The mask can only
// be read by setting it, and it belongs to the whole process, so it is put back at once.
mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

// Expects an errno value and returns a phrase without the output's name, which callers put in
// front.
std::string TOutputFile::WriteFailure(int error)
{
    switch (error)
    {
    case ENOSPC:
        return "the disk or device is full";
    case EDQUOT:
        return "the disk quota is used up";
    case EPIPE:
        return "the program reading it stopped reading (broken pipe)";
    case EFBIG:
        return "the file would grow beyond the largest size allowed";
    case EIO:
        return "the device reported an input/output error";
    default:
        return std::strerror(error);
    }
}

TOutputFile::TOutputFile(const std::string& path, const std::string& role)
    : FPath(path), FRole(role), FTarget(path)
{
    if (path == "-")
    {
        FDirect = true;
        struct stat st
        {
        };
        // Standard output redirected to a regular file is still direct but not a stream, because
        // such a file can seek.
        FStream = fstat(STDOUT_FILENO, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
        return;
    }
    FTarget = FollowLinks(path, Describe());
    struct stat st
    {
    };
    if (stat(FTarget.c_str(), &st) != 0)
    {
        if (errno == ENOENT)
            return; // a new file; its folder is checked when it is created
        throw TCliError(Describe() + " cannot be written: " + std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode))
        throw UsageError(Describe() + " is a folder; give a file name");
    // Renaming needs write permission on the folder only, so without this check a read-only file
    // would be replaced despite its permissions.
    if (access(FTarget.c_str(), W_OK) != 0)
        throw TCliError(Describe() +
                        (errno == EROFS ? " is on a read-only file system"
                                        : " may not be written by you (it is "
                                          "read-only or belongs to someone else)") +
                        "; give another name, or change its permissions first");
    if (S_ISREG(st.st_mode))
    {
        // Mode and owner are remembered here because the replacement is a new file and would
        // otherwise lose them. The mask 07777 keeps the set-user, set-group and sticky bits along
        // with the usual nine.
        FReplace = true;
        FMode = st.st_mode & 07777;
        FOwner = st.st_uid;
        FGroup = st.st_gid;
        return;
    }
    // What is left is a device, pipe or socket. It is opened in place, as a rename would put a
    // regular file where the node was.
    FDirect = true;
    FStream = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

TOutputFile::~TOutputFile()
{
    if (!FCommitted)
        Discard();
}

std::string TOutputFile::Describe() const
{
    return FPath == "-" ? FRole + " (standard output)" : FRole + " '" + FPath + "'";
}

// Must succeed before Write is called. Standard output is already open, so its descriptor is only
// borrowed.
int TOutputFile::Open()
{
    if (FPath == "-")
    {
        FFd = STDOUT_FILENO;
        return FFd;
    }
    if (FDirect)
    {
        // A named pipe blocks here until its reader opens it; a signal ends the wait.
        do
            FFd = open(FTarget.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        while (FFd < 0 && errno == EINTR && !Interrupted());
        if (FFd < 0)
        {
            if (Interrupted())
                throw TCliError("interrupted while waiting for " + Describe() + " to be read");
            throw TCliError(Describe() + " cannot be opened for writing: " + std::strerror(errno));
        }
        return FFd;
    }
    // "/a/out.wav" gives "/a/.out.wav.XXXXXX". Staying in the target's folder keeps both names on
    // one file system, which rename requires.
    std::string pattern = FolderOf(FTarget) + "." + NameOf(FTarget) + ".XXXXXX";
    FFd = CreateTemporaryFile(pattern);
    if (FFd < 0)
    {
        // Saved first, because building the message may change errno.
        const int error = errno;
        if (FReplace && (error == EACCES || error == EPERM))
            throw TCliError(Describe() + " cannot be replaced: its folder does not let quillorn " +
                            "create the temporary file it writes first; write elsewhere");
        throw TCliError(Describe() + " cannot be written: " + std::strerror(error));
    }
    // The pattern now holds the real name. Setting FTempPath is what lets Discard remove the file.
    FTempPath = pattern;
    if (FReplace)
    {
        // Owner first: changing it may clear the set-user and set-group bits.
        if (fchown(FFd, FOwner, FGroup) != 0)
        {
            // Not allowed to give the file away: it becomes the user's own.
        }
        fchmod(FFd, FMode);
    }
    else
        fchmod(FFd, NewFileMode());
    return FFd;
}

void TOutputFile::Write(const void* data, size_t size)
{
    // write may accept less than asked. If 400 of 1000 bytes go out, the pointer moves on by 400
    // and the loop tries the other 600.
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = write(FFd, p, size);
        // A signal that is not an interruption of the run only cuts the call short, so the same
        // bytes are tried again.
        if (n < 0 && errno == EINTR && !Interrupted())
            continue;
        if (n < 0 && Interrupted())
            throw TCliError("interrupted");
        if (n < 0)
            throw TCliError(Describe() + ": writing failed: " + WriteFailure(errno));
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void TOutputFile::Commit()
{
    // Checked before anything is finalised, so an interrupted run does not give a partial file the
    // final name.
    if (Interrupted())
        throw TCliError("interrupted");
    if (FPath == "-")
    {
        // Standard output belongs to the process and stays open.
        FFd = -1;
        FCommitted = true;
        return;
    }
    const int fd = FFd;
    // Cleared before closing, so that a failure below does not make Discard close the same number
    // again, which might by then belong to another file.
    FFd = -1;
    // Some file systems report a delayed write error only at close, so a failure here means the
    // data may be incomplete. The throw leaves FCommitted false and the temporary file is removed.
    if (close(fd) != 0 && errno != EINTR)
        throw TCliError(Describe() + ": completing it failed: " + WriteFailure(errno));
    if (FDirect)
    {
        FCommitted = true;
        return;
    }
    // The rename swaps the file in as one step: other programs see the old content or the new, not
    // a mixture.
    if (std::rename(FTempPath.c_str(), FTarget.c_str()) != 0)
    {
        if (Interrupted())
            throw TCliError("interrupted");
        throw TCliError(Describe() + " cannot be created: " + std::strerror(errno));
    }
    WithdrawTemporaryFile();
    FCommitted = true;
}

// Does nothing if Open was not called, as the descriptor is -1 and the temporary name empty. An
// existing target is left alone.
void TOutputFile::Discard() noexcept
{
    if (FFd >= 0 && FPath != "-")
        close(FFd);
    FFd = -1;
    if (!FTempPath.empty())
    {
        WithdrawTemporaryFile();
        unlink(FTempPath.c_str());
    }
}

} // namespace quillorn

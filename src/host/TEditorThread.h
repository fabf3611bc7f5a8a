#pragma once
// The library's own user-interface thread for editors in X11 windows. X11 has
// no message loop that a host shares with its plug-ins, and a host that embeds
// an editor in one of its windows does not pump our connection; so every
// editor that DelphiCreateEditor puts into a host's window (outside Windows)
// lives on this thread: it is made, shown, connected, repainted and destroyed
// here, its window events and timer are delivered here (PumpNativeEvents,
// every PumpInterval ms and whenever a call is handed over), and so the
// effect's ParameterChanged from a host's thread only records the change,
// which the editor's timer then shows on this thread.
//
// Host calls that touch such an editor (create, connect, focus, destroy, and
// freeing an effect, which an editor may still refer to) are handed to the
// thread with Call and wait for it: the host's thread never touches the
// editor itself. The thread is started by the first such editor and stopped
// when the last one is destroyed, or when the library is unloaded.
//
// Editors whose native window is headless (no X server, or QUILLORN_HEADLESS)
// get their timer tick from the thread's loop instead.
//
// Thread: every function is [ui] (any host thread, never an audio thread);
// the thread's mutex is held only to hand calls over.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillorn
{

class TForm;

class TEditorThread
{
public:
    // How often the thread looks for window events, in milliseconds.
    static constexpr int PumpInterval = 10;

    // The running thread, started if need be.
    static TEditorThread& Start();
    // The running thread, or nullptr.
    static TEditorThread* Running();
    // Stops the thread (after the calls handed to it) if it runs. Editors that
    // still live on it are left as they are.
    static void Stop();

    TEditorThread(const TEditorThread&) = delete;
    TEditorThread& operator=(const TEditorThread&) = delete;
    ~TEditorThread();

    // Runs task on the thread and returns when it is done; on the thread
    // itself, at once. An exception of task is raised again here.
    void Call(const std::function<void()>& task);
    bool OnThread() const;

    // The editors that live on the thread. Adopt and Release are called
    // from tasks on the thread.
    void Adopt(TForm* editor);
    void Release(TForm* editor);
    bool Holds(const TForm* editor) const;
    bool Idle() const;

private:
    TEditorThread();
    void Run();

    struct TTask
    {
        const std::function<void()>* Body = nullptr;
        std::exception_ptr Error;
        bool Done = false;
    };

    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FDone;
    std::vector<TTask*> FTasks;
    std::vector<TForm*> FEditors;
    bool FStopping = false;
    std::thread FThread;
};

} // namespace quillorn

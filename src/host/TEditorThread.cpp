/*
 * Runs one worker thread that alternates between tasks handed over by other threads and the
 * delivery of window events. Call queues a task and sleeps until Run has executed it, so a task's
 * effects are complete when Call returns. FMutex guards the task queue, the editor list and the
 * stop flag, and it is released while tasks or event handlers run, because these may take it
 * themselves through Adopt, Release or Holds.
 */
#include "host/TEditorThread.h"

#include "platform/ErrorReport.h"
#include "platform/ScopedFloatMode.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TNativeWindow.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace quillorn
{

namespace
{

std::mutex InstanceMutex;
std::unique_ptr<TEditorThread> Instance;

} // namespace

TEditorThread& TEditorThread::Start()
{
    const std::lock_guard lock(InstanceMutex);
    if (Instance == nullptr)
        Instance.reset(new TEditorThread());
    return *Instance;
}

TEditorThread* TEditorThread::Running()
{
    const std::lock_guard lock(InstanceMutex);
    return Instance.get();
}

void TEditorThread::Stop()
{
    // The object is moved out under the lock but destroyed after it, so a last task that calls
    // Running does not block against the join. Stop must come from another thread, as a thread
    // cannot join itself.
    std::unique_ptr<TEditorThread> thread;
    {
        const std::lock_guard lock(InstanceMutex);
        thread = std::move(Instance);
    }
    // The destructor lets the thread finish and waits for it.
}

// FThread is the last member declared, so the mutex, conditions and lists exist before Run uses
// them.
TEditorThread::TEditorThread() : FThread([this] { Run(); }) {}

TEditorThread::~TEditorThread()
{
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
}

bool TEditorThread::OnThread() const
{
    return std::this_thread::get_id() == FThread.get_id();
}

void TEditorThread::Call(const std::function<void()>& task)
{
    // Queueing from the thread itself would wait for ever, since only this thread empties the
    // queue.
    if (OnThread())
    {
        task();
        return;
    }
    // Lives on the caller's stack, which is enough because Call does not return before Done is
    // set.
    TTask call;
    call.Body = &task;
    std::unique_lock lock(FMutex);
    FTasks.push_back(&call);
    FWake.notify_all();
    // FDone is shared by all waiting callers, so each one tests its own Done after waking.
    FDone.wait(lock, [&] { return call.Done; });
    lock.unlock();
    if (call.Error)
        std::rethrow_exception(call.Error);
}

void TEditorThread::Adopt(TForm* editor)
{
    const std::lock_guard lock(FMutex);
    if (std::find(FEditors.begin(), FEditors.end(), editor) == FEditors.end())
        FEditors.push_back(editor);
}

void TEditorThread::Release(TForm* editor)
{
    const std::lock_guard lock(FMutex);
    FEditors.erase(std::remove(FEditors.begin(), FEditors.end(), editor), FEditors.end());
}

bool TEditorThread::Holds(const TForm* editor) const
{
    const std::lock_guard lock(FMutex);
    return std::find(FEditors.begin(), FEditors.end(), editor) != FEditors.end();
}

bool TEditorThread::Idle() const
{
    const std::lock_guard lock(FMutex);
    return FEditors.empty();
}

void TEditorThread::Run()
{
    const ScopedFloatMode mode;
    std::unique_lock lock(FMutex);
    for (;;)
    {
        while (!FTasks.empty())
        {
            TTask* task = FTasks.front();
            FTasks.erase(FTasks.begin());
            lock.unlock();
            try
            {
                (*task->Body)();
            }
            catch (...)
            {
                // Kept for the caller: Call raises it again on the thread that asked, and this
                // loop goes on.
                task->Error = std::current_exception();
            }
            lock.lock();
            // Set under the lock, so the caller cannot miss the notification. The task must not be
            // touched once the lock is released again, as its caller may have returned.
            task->Done = true;
            FDone.notify_all();
        }
        // Tested only when the queue is empty, so tasks queued before the stop still run.
        if (FStopping)
            break;
        const std::vector<TForm*> editors = FEditors;
        lock.unlock();
        try
        {
            PumpNativeEvents();
            // A headless window has no timer of its own: the loop ticks it.
            for (TForm* editor : editors)
                if (editor->NativeWindow() == nullptr || !editor->NativeWindow()->IsOnScreen())
                    editor->NativeTimer();
        }
        catch (...)
        {
            ReportError("The editor thread could not deliver the window events");
        }
        lock.lock();
        // The condition is tested before sleeping too, so a task queued during event delivery
        // starts without waiting out the interval.
        FWake.wait_for(lock, std::chrono::milliseconds(PumpInterval),
                       [this] { return !FTasks.empty() || FStopping; });
    }
}

} // namespace quillorn

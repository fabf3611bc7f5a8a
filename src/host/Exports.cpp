// The 23 exported functions. Each runs in the library's floating-point mode and
// gives the caller's mode back on return; no exception leaves any of them.
// A null effect handle, and a null pointer where the call would read or write
// through it, make the call do nothing: it returns NotDone where its result
// is a status, "no" where it answers a question, and 0.0 for a parameter.

#include "host/QuillornExports.h"

#include "host/GuidText.h"
#include "host/LibraryState.h"
#include "host/TDelphiDirectXPluginBase.h"
#include "host/TEffectRegistration.h"
#include "platform/ErrorReport.h"
#include "platform/ScopedFloatMode.h"
#include "platform/TForm.h"

#if !defined(_WIN32)
#include "host/TEditorThread.h"
#endif

#include <cstring>
#include <functional>
#include <string>

using namespace quillorn;

namespace
{

// Process-wide, not per effect. DelphiGetEditorSize fills it, EditorToHandOut passes its editor
// on, and UnloadLibraryState deletes that editor if it was not handed out. It has no lock of its
// own, so calls that touch it must not overlap.
TEditorSizeCache SizeCache;

// The status of a call that did nothing because a handle or pointer was null.
constexpr int32_t NotDone = 1;

// The handle is the object's address and is not checked here: callers refuse 0 first, and any
// other value must come from DelphiCreateEffect and not have been freed yet.
TDelphiDirectXPluginBase* EffectOf(QuillornEffect effect)
{
    return reinterpret_cast<TDelphiDirectXPluginBase*>(effect);
}

// Copies at most maxLength characters and then adds the closing zero, so buffer needs room for
// maxLength + 1 bytes. A longer name is cut: "Quillorn" with maxLength 5 gives "Quill" and a zero
// at buffer[5], six bytes in all.
int32_t CopyName(const std::string& name, char* buffer, int32_t maxLength)
{
    CheckRegistered();
    if (buffer == nullptr)
        return NotDone;
    // A zero or negative maxLength gives count 0, so only the closing zero is written. The sign is
    // tested before the cast, since a negative value cast to size_t would be huge and let the
    // whole name through.
    const size_t count = maxLength > 0 ? std::min(name.size(), static_cast<size_t>(maxLength)) : 0;
    std::memcpy(buffer, name.data(), count);
    buffer[count] = '\0';
    return 0;
}

// Writes 16 bytes to guid. A text that GuidFromText rejects leaves bytes all zero, and these are
// copied with status 0.
int32_t CopyGuid(const std::string& text, void* guid)
{
    CheckRegistered();
    if (guid == nullptr)
        return NotDone;
    TGuidBytes bytes;
    GuidFromText(text, bytes);
    std::memcpy(guid, bytes.data(), bytes.size());
    return 0;
}

// Gives null when no editor class is registered. DelphiGetEditorSize then leaves the cache
// unmeasured, and DelphiCreateEditor leaves its outputs alone.
TForm* NewEditor()
{
    const TEditorClass editorClass = Registration().EditorClass;
    return editorClass != nullptr ? editorClass() : nullptr;
}

// Runs task on the user-interface thread of editor: the library's editor
// thread for an editor that lives there, else the calling thread.
void OnEditorThread(const TForm* editor, const std::function<void()>& task)
{
#if !defined(_WIN32)
    // Asked anew on each call, because the thread comes and goes: DelphiCreateEditor starts it,
    // DelphiDestroyEditor and unload stop it. A null editor, or one the thread does not hold,
    // drops through to the direct call below.
    if (TEditorThread* thread = TEditorThread::Running())
    {
        if (editor != nullptr && thread->Holds(editor))
        {
            // Callers capture locals by reference and read them as soon as this function returns,
            // so Call has to finish the task before it returns.
            thread->Call(task);
            return;
        }
    }
#else
    (void)editor;
#endif
    task();
}

// Hands an editor to the host's window: hidden, a child of parent at (0, 0),
// shown. Gives its window handle.
QuillornWindow PlaceEditor(TForm* editor, QuillornWindow parent)
{
    // Hidden first, so that the change of parent and the move to the corner are not seen on
    // screen. The handle is read last, from the form in its final place.
    editor->SetVisible(false);
    editor->SetParentWindow(parent);
    editor->MoveTo(0, 0);
    editor->SetVisible(true);
    return editor->Handle();
}

// The editor to hand out: the measured one the first time, else a new one.
TForm* EditorToHandOut()
{
    // The pointer stays set after the hand-over; only the flag tells unload to leave the form
    // alone. After a size query, two calls of DelphiCreateEditor give the measured form first and
    // a new one second.
    if (SizeCache.MeasuredEditor != nullptr && !SizeCache.MeasuredEditorHandedOut)
    {
        SizeCache.MeasuredEditorHandedOut = true;
        return SizeCache.MeasuredEditor;
    }
    return NewEditor();
}

// Runs body in the library's mode; any exception becomes the fallback result.
template <class R, class F> R Guarded(R fallback, F&& body) noexcept
{
    // R comes from the fallback alone and body's result is converted to it, so the fallback must
    // have the type of the exported result. The mode is set before body starts and given back only
    // after its result has been computed.
    ScopedFloatMode mode;
    try
    {
        return body();
    }
    catch (...)
    {
        return fallback;
    }
}

} // namespace

namespace quillorn
{

const TEditorSizeCache& EditorSizeCache() noexcept
{
    return SizeCache;
}

void UnloadLibraryState() noexcept
{
    ScopedFloatMode mode;
    try
    {
#if !defined(_WIN32)
        // The editor thread goes first, because code running there could still use the editor or
        // the registration texts released below.
        TEditorThread::Stop();
#endif
        // Clearing the pointer after the delete keeps a second call from deleting the form again
        // and makes EditorToHandOut create a new one. The cached width and height stay.
        if (SizeCache.MeasuredEditor != nullptr && !SizeCache.MeasuredEditorHandedOut)
        {
            delete SizeCache.MeasuredEditor;
            SizeCache.MeasuredEditor = nullptr;
        }
        ReleaseRegistrationTexts();
    }
    catch (...)
    {
    }
}

} // namespace quillorn

extern "C"
{

    int32_t QUILLORN_CALL DelphiDDXSDKVersion()
    {
        return Guarded(0, [] { return QuillornInterfaceVersion; });
    }

    int32_t QUILLORN_CALL DelphiEffectCLSID(void* guid)
    {
        // Registration() is called inside the lambda, so an exception from it is caught as well.
        return Guarded(0, [&] { return CopyGuid(Registration().EffectCLSID, guid); });
    }

    int32_t QUILLORN_CALL DelphiPropertiesCLSID(void* guid)
    {
        return Guarded(0, [&] { return CopyGuid(Registration().PropertiesCLSID, guid); });
    }

    int32_t QUILLORN_CALL DelphiEffectName(char* buffer, int32_t maxLength)
    {
        return Guarded(0, [&] { return CopyName(Registration().EffectName, buffer, maxLength); });
    }

    int32_t QUILLORN_CALL DelphiEffectDesc(char* buffer, int32_t maxLength)
    {
        return Guarded(0, [&] { return CopyName(Registration().EffectDesc, buffer, maxLength); });
    }

    int32_t QUILLORN_CALL DelphiEffectHelpFile(char* buffer, int32_t maxLength)
    {
        return Guarded(0,
                       [&] { return CopyName(Registration().EffectHelpFile, buffer, maxLength); });
    }

    int32_t QUILLORN_CALL DelphiPropertiesName(char* buffer, int32_t maxLength)
    {
        return Guarded(0,
                       [&] { return CopyName(Registration().PropertiesName, buffer, maxLength); });
    }

    QuillornEffect QUILLORN_CALL DelphiCreateEffect()
    {
        // The typed zero makes R the handle type; a plain 0 would make it int, which cannot hold a
        // 64-bit address.
        return Guarded(QuillornEffect{0},
                       []
                       {
                           CheckRegistered();
                           // Without a registered class the host gets handle 0, which the calls
                           // that take an effect refuse. EffectOf casts a handle straight back to
                           // the base class, so effectClass must return a pointer of that same
                           // type.
                           const TEffectClass effectClass = Registration().EffectClass;
                           return effectClass != nullptr
                                      ? reinterpret_cast<QuillornEffect>(effectClass())
                                      : QuillornEffect{0};
                       });
    }

    int32_t QUILLORN_CALL DelphiFreeEffect(QuillornEffect effect)
    {
        return Guarded(0,
                       [&]
                       {
                           // A running editor thread gets the delete without being asked whether
                           // it holds an editor of this effect. With no such thread the delete
                           // runs on the calling thread.
                           if (effect == 0)
                               return NotDone;
                // An editor on the editor thread may still refer to
                // the effect: it goes between two of that thread's
                // events, never during one.
#if !defined(_WIN32)
                           if (TEditorThread* thread = TEditorThread::Running())
                               thread->Call([&] { delete EffectOf(effect); });
                           else
#endif
                               delete EffectOf(effect);
                           // Comes after the delete, so that reports made while the effect is
                           // destroyed are included.
                           ShowPendingErrors();
                           return 0;
                       });
    }

    int32_t QUILLORN_CALL DelphiCheckInputFormat(QuillornEffect effect, const TWaveFormatEx* format)
    {
        return Guarded(0,
                       [&]
                       {
                           // The answer is yes or no, so a refusal is 0: NotDone is 1 and would
                           // read as yes.
                           if (effect == 0 || format == nullptr)
                               return 0;
                           return EffectOf(effect)->CheckInputFormat(format);
                       });
    }

    int32_t QUILLORN_CALL DelphiSetInputFormat(QuillornEffect effect, const TWaveFormatEx* format)
    {
        return Guarded(0,
                       [&]
                       {
                           if (effect == 0 || format == nullptr)
                               return NotDone;
                           return EffectOf(effect)->SetInputFormat(format);
                       });
    }

    int32_t QUILLORN_CALL DelphiSetParameter(QuillornEffect effect, int32_t index, float value)
    {
        return Guarded(0,
                       [&]
                       {
                           if (effect == 0)
                               return NotDone;
                           return EffectOf(effect)->SetParameter(index, value);
                       });
    }

    float QUILLORN_CALL DelphiGetParameter(QuillornEffect effect, int32_t index)
    {
        // The fallback is 0.0f and not 0 because it fixes the result type: with an int, a value of
        // 0.75 would reach the host as 0.
        return Guarded(0.0f,
                       [&]
                       {
                           if (effect == 0)
                               return 0.0f;
                           return EffectOf(effect)->GetParameter(index);
                       });
    }

    int32_t QUILLORN_CALL DelphiGetParamsDirty(QuillornEffect effect)
    {
        return Guarded(0,
                       [&]
                       {
                           // 0 again stands for no; NotDone would read as dirty.
                           if (effect == 0)
                               return 0;
                           return EffectOf(effect)->GetParamsDirty();
                       });
    }

    int32_t QUILLORN_CALL DelphiSetParamsDirty(QuillornEffect effect, int32_t flag)
    {
        return Guarded(0,
                       [&]
                       {
                           if (effect == 0)
                               return NotDone;
                           EffectOf(effect)->SetParamsDirty(flag);
                           return 0;
                       });
    }

    int32_t QUILLORN_CALL DelphiStartTransform(QuillornEffect effect)
    {
        return Guarded(0,
                       [&]
                       {
                           if (effect == 0)
                               return NotDone;
                           return EffectOf(effect)->StartTransform();
                       });
    }

    int32_t QUILLORN_CALL DelphiStopTransform(QuillornEffect effect)
    {
        // The streaming thread's call: reports stay for the user-interface
        // entry points to show.
        return Guarded(0,
                       [&]
                       {
                           if (effect == 0)
                               return NotDone;
                           return EffectOf(effect)->StopTransform();
                       });
    }

    int32_t QUILLORN_CALL DelphiTransformInPlace(QuillornEffect effect, void* data, int32_t frames)
    {
        return Guarded(0,
                       [&]
                       {
                           // Null data is refused only when there are frames to process; with
                           // frames at 0 or below the call still reaches the effect.
                           if (effect == 0 || (data == nullptr && frames > 0))
                               return NotDone;
                           return EffectOf(effect)->TransformInPlace(data, frames);
                       });
    }

    int32_t QUILLORN_CALL DelphiGetEditorSize(int32_t* width, int32_t* height)
    {
        return Guarded(0,
                       [&]
                       {
                           if (width == nullptr || height == nullptr)
                               return NotDone;
                           // -1 means not measured yet. If no form can be made it stays, the host
                           // gets -1 for both sizes with status 0, and the next call tries again.
                           if (SizeCache.EditorWidth == -1)
                           {
                               TForm* editor = NewEditor();
                               if (editor != nullptr)
                               {
                                   // Kept and not deleted after measuring: the next
                                   // DelphiCreateEditor hands it out, or unload deletes it.
                                   SizeCache.MeasuredEditor = editor;
                                   editor->SetVisible(false);
                                   SizeCache.EditorWidth = editor->ClientWidth();
                                   SizeCache.EditorHeight = editor->ClientHeight();
                               }
                           }
                           *width = SizeCache.EditorWidth;
                           *height = SizeCache.EditorHeight;
                           return 0;
                       });
    }

    int32_t QUILLORN_CALL DelphiCreateEditor(int32_t, QuillornWindow parent, QuillornWindow* window,
                                             QuillornEditor* editorOut)
    {
        return Guarded(0,
                       [&]
                       {
                           CheckRegistered();
                           if (window == nullptr || editorOut == nullptr)
                               return NotDone;
                           TForm* editor = nullptr;
                           QuillornWindow handle = nullptr;
#if !defined(_WIN32)
                           // In a host's window the editor lives on the
                           // library's editor thread (X11 has no shared loop).
                           if (parent != nullptr)
                           {
                               TEditorThread& thread = TEditorThread::Start();
                               // editor and handle are filled on the editor thread and read here
                               // as soon as Call returns. A new form is also created there, on the
                               // thread that will serve it.
                               thread.Call(
                                   [&]
                                   {
                                       editor = EditorToHandOut();
                                       if (editor == nullptr)
                                           return;
                                       thread.Adopt(editor);
                                       handle = PlaceEditor(editor, parent);
                                   });
                               // If no editor was made, nothing was adopted, and a thread started
                               // just for this call should not be left running.
                               if (thread.Idle())
                                   TEditorThread::Stop();
                           }
                           else
#endif
                           {
                               // Without a parent, and on Windows in every case, the form is made
                               // and placed on the calling thread.
                               editor = EditorToHandOut();
                               if (editor != nullptr)
                                   handle = PlaceEditor(editor, parent);
                           }
                           // The outputs stay untouched when no editor was made, although the
                           // status is 0, so a host must clear them beforehand to notice.
                           if (editor == nullptr)
                               return 0;
                           *window = handle;
                           *editorOut = reinterpret_cast<QuillornEditor>(editor);
                           return 0;
                       });
    }

    int32_t QUILLORN_CALL DelphiConnectEditor(QuillornEffect effect, QuillornEditor editor)
    {
        return Guarded(0,
                       [&]
                       {
                           if (effect == 0)
                               return NotDone;
                           // An editor handle of 0 is not refused: it becomes a null form, which
                           // OnEditorThread serves on the calling thread and ConnectEditor then
                           // receives.
                           TForm* form = reinterpret_cast<TForm*>(editor);
                           int32_t result = 0;
                           OnEditorThread(form,
                                          [&] { result = EffectOf(effect)->ConnectEditor(form); });
                           return result;
                       });
    }

    int32_t QUILLORN_CALL DelphiFocusEditor(QuillornEffect effect)
    {
        return Guarded(0,
                       [&]
                       {
                           if (effect == 0)
                               return NotDone;
                           int32_t result = 0;
                           // GetEditorForm runs on the calling thread, only to choose where the
                           // task goes; the focus call itself runs where the editor lives.
                           OnEditorThread(EffectOf(effect)->GetEditorForm(),
                                          [&] { result = EffectOf(effect)->FocusEditor(); });
                           ShowPendingErrors();
                           return result;
                       });
    }

    int32_t QUILLORN_CALL DelphiDestroyEditor(QuillornEffect effect)
    {
        return Guarded(0,
                       [&]
                       {
                           if (effect == 0)
                               return NotDone;
                           // An effect without an editor is no error: the call ends with 0, not
                           // NotDone.
                           TForm* editor = EffectOf(effect)->TakeEditorForm();
                           if (editor == nullptr)
                               return 0;
                           OnEditorThread(editor,
                                          [&]
                                          {
                                              // Disabled and hidden first, so the form takes no
                                              // input and is off the screen before it is
                                              // destroyed.
                                              editor->SetEnabled(false);
                                              editor->SetVisible(false);
                                              delete editor;
#if !defined(_WIN32)
                                              if (TEditorThread* thread = TEditorThread::Running())
                                                  thread->Release(editor);
#endif
                                          });
#if !defined(_WIN32)
                           // Done after the task has ended and outside it, so that Stop is not
                           // called from the very thread it stops. The thread is kept until it
                           // reports that it is idle.
                           if (TEditorThread* thread = TEditorThread::Running())
                               if (thread->Idle())
                                   TEditorThread::Stop();
#endif
                           return 0;
                       });
    }

} // extern "C"

/*
 * Hosts the library's editor in an X window and polls the effect for changed values. The
 * constructor gets the display and the effect, Show makes the window and the editor and records
 * the starting values, and Run reports those and then each difference from them. Show must
 * therefore come before Run. The record in FReported decides what counts as a change.
 */
#include "TEditorWindow.h"

#include "TCliError.h"
#include "TFieldReader.h"
#include "TSettingsResolver.h"
#include "params/SettingsText.h"
#include "params/tParams.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdio>
#include <cstring>

namespace quillorn
{

namespace
{

constexpr int EditorWidth = 829;
constexpr int EditorHeight = 387;
// How often the effect is looked at, in milliseconds.
constexpr int WatchInterval = 20;

// Inverts SettingFieldIndex by trying each field number. Fields count from 1, which leaves 0 to
// mean that none matches.
int32_t FieldOfIndex(int32_t index)
{
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
        if (SettingFieldIndex(field) == index)
            return field;
    return 0;
}

bool SameBits(float a, float b)
{
    // Comparing bytes makes a NaN equal to itself, so it is not reported again on each pass, and
    // it tells 0 from -0.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEditorWindow::TEditorWindow(const TQuillornExports& api) : FApi(api)
{
    FDisplay = XOpenDisplay(nullptr);
    if (FDisplay == nullptr)
        throw TCliError("editor: no X display can be reached (is DISPLAY set?)");
    FEffect = FApi.CreateEffect();
    if (FEffect == 0)
    {
        // A constructor that throws gets no destructor call, so the display is closed by hand
        // here.
        XCloseDisplay(FDisplay);
        throw TCliError("editor: the library made no effect");
    }
}

TEditorWindow::~TEditorWindow()
{
    // The editor goes before the effect it is connected to and before the window it sits in. The
    // display closes last because XDestroyWindow still needs it.
    if (FEditorMade)
        FApi.DestroyEditor(FEffect);
    FApi.FreeEffect(FEffect);
    if (FWindow != 0)
        XDestroyWindow(FDisplay, FWindow);
    XCloseDisplay(FDisplay);
}

void TEditorWindow::SetParameter(int32_t index, float value)
{
    FApi.SetParameter(FEffect, index, value);
}

void TEditorWindow::Show()
{
    const int screen = DefaultScreen(FDisplay);
    FWindow =
        XCreateSimpleWindow(FDisplay, RootWindow(FDisplay, screen), 0, 0, EditorWidth, EditorHeight,
                            0, BlackPixel(FDisplay, screen), BlackPixel(FDisplay, screen));
    XStoreName(FDisplay, FWindow, "Quillorn");
    XSizeHints* hints = XAllocSizeHints();
    if (hints != nullptr)
    {
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = EditorWidth;
        hints->min_height = hints->max_height = EditorHeight;
        XSetWMNormalHints(FDisplay, FWindow, hints);
        XFree(hints);
    }
    Atom deleteWindow = XInternAtom(FDisplay, "WM_DELETE_WINDOW", False);
    FDeleteWindow = deleteWindow;
    XSetWMProtocols(FDisplay, FWindow, &deleteWindow, 1);
    XMapWindow(FDisplay, FWindow);
    // Waits until the server has handled the requests, so that the window exists before its id is
    // passed to the library.
    XSync(FDisplay, False);

    QuillornWindow child = nullptr;
    QuillornEditor editor = 0;
    FApi.CreateEditor(0, reinterpret_cast<QuillornWindow>(static_cast<uintptr_t>(FWindow)), &child,
                      &editor);
    if (editor == 0)
        throw TCliError("editor: the library made no editor");
    FEditorMade = true;
    FApi.ConnectEditor(FEffect, editor);
    FApi.SetParamsDirty(FEffect, 0);
    for (int32_t i = 0; i < ParamCount; ++i)
        FReported[static_cast<size_t>(i)] = FApi.GetParameter(FEffect, i);
}

void TEditorWindow::Run(const std::function<bool()>& stop,
                        const std::function<void(const std::string&)>& report)
{
    for (int32_t i = 0; i < ParamCount; ++i)
        report(Describe(i, FReported[static_cast<size_t>(i)]));
    bool closed = false;
    while (!closed && !stop())
    {
        // Empties Xlib's own queue before the wait below, since poll sees only the socket and not
        // events already read from it.
        while (XPending(FDisplay) > 0)
        {
            XEvent event;
            XNextEvent(FDisplay, &event);
            if (event.type == ClientMessage &&
                static_cast<unsigned long>(event.xclient.data.l[0]) == FDeleteWindow)
                closed = true;
        }
        if (FApi.GetParamsDirty(FEffect) != 0)
        {
            // Cleared before the values are read: a change made during the loop sets the flag
            // again and is picked up on the next pass.
            FApi.SetParamsDirty(FEffect, 0);
            for (int32_t i = 0; i < ParamCount; ++i)
            {
                const float value = FApi.GetParameter(FEffect, i);
                float& reported = FReported[static_cast<size_t>(i)];
                if (SameBits(value, reported))
                    continue;
                reported = value;
                report(Describe(i, value));
            }
        }
        pollfd connection{ConnectionNumber(FDisplay), POLLIN, 0};
        // Returns early when the server sends something; otherwise the timeout bounds how late
        // stop() and the dirty flag are looked at.
        poll(&connection, 1, WatchInterval);
    }
}

std::string TEditorWindow::Describe(int32_t index, float value)
{
    tParams params;
    params.Items(index).SetValue(value);
    char line[160];
    std::snprintf(line, sizeof line, "  %-11s  %-8s  %s",
                  TSettingsResolver::KeyOfIndex(index).c_str(), TFieldReader::Tidy(value).c_str(),
                  TFieldReader::Display(params, FieldOfIndex(index)).c_str());
    return line;
}

} // namespace quillorn

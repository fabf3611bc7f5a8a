/*
 * Asks for one line of text in a modal window and blocks in a message loop until the user answers.
 * The window procedure finds its object through the pointer kept in GWLP_USERDATA; the buttons,
 * the close box and the keys picked out by the loop all end in Close, which sets FDone and so ends
 * the loop in Run. Close reads the edit control, so the window has to exist until then: Run only
 * hides it, and the destructor destroys it and gives the window class back.
 */
#include "platform/win32/TWin32InputBox.h"

#include "platform/win32/TWin32WindowClass.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace quillorn
{

namespace
{
LRESULT CALLBACK InputBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // CreateWindowExA passes the object as its last argument, and it arrives here. Messages sent
    // earlier find a null pointer and take the default handling.
    if (message == WM_NCCREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* box = reinterpret_cast<TWin32InputBox*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (box != nullptr)
    {
        switch (message)
        {
        case WM_COMMAND:
            // The low word of wParam is the control identifier. Notifications from the edit field
            // carry EditId and fall through to DefWindowProcA.
            if (LOWORD(wParam) == TWin32InputBox::OkId ||
                LOWORD(wParam) == TWin32InputBox::CancelId)
            {
                box->Close(LOWORD(wParam) == TWin32InputBox::OkId);
                return 0;
            }
            break;
        case WM_CLOSE:
            box->Close(false);
            return 0;
        default:
            break;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TWin32WindowClass BoxClass("QuillornInputBox", &InputBoxProc);

HWND AddControl(HWND box, const char* type, const char* text, DWORD style, DWORD extended, int id,
                int left, int top, int width, int height)
{
    // For a child window the menu argument carries the control identifier, which comes back in
    // WM_COMMAND.
    HWND control =
        CreateWindowExA(extended, type, text, WS_CHILD | WS_VISIBLE | style, left, top, width,
                        height, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        static_cast<HINSTANCE>(BoxClass.Instance()), nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    return control;
}

// The thread's enabled top-level windows, which the box disables while it
// runs (as a modal dialog box does its owner).
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM list)
{
    // Windows that are disabled already stay off the list, so Run does not enable them at the end.
    if (IsWindowVisible(hwnd) != FALSE && IsWindowEnabled(hwnd) != FALSE)
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}
} // namespace

TWin32InputBox::TWin32InputBox(std::string_view caption, std::string_view prompt,
                               std::string_view text)
    : FCaption(caption), FPrompt(prompt), FText(text)
{
}

TWin32InputBox::~TWin32InputBox()
{
    if (FWindow != nullptr)
    {
        // Detached first, so the messages that DestroyWindow sends do not reach an object under
        // destruction.
        SetWindowLongPtrA(static_cast<HWND>(FWindow), GWLP_USERDATA, 0);
        DestroyWindow(static_cast<HWND>(FWindow));
        BoxClass.Release();
    }
}

void TWin32InputBox::Close(bool confirmed)
{
    // The first answer counts: a later call changes neither FConfirmed nor FText.
    if (FDone)
        return;
    FDone = true;
    FConfirmed = confirmed;
    if (confirmed)
    {
        HWND edit = static_cast<HWND>(FEdit);
        // One char more for the terminating zero: "abc" has length 3, needs a buffer of 4, and 3
        // chars are copied to FText.
        std::vector<char> buffer(static_cast<std::size_t>(GetWindowTextLengthA(edit)) + 1);
        const int length = GetWindowTextA(edit, buffer.data(), static_cast<int>(buffer.size()));
        FText.assign(buffer.data(), static_cast<std::size_t>(std::max(length, 0)));
    }
}

bool TWin32InputBox::Run()
{
    const char* className = BoxClass.Acquire();
    if (className == nullptr)
        return false;
    // With the constants of the header the client area is 300 + 24 = 324 wide. The edit field
    // starts at 12 + 16 + 4 = 32, the buttons at 32 + 21 + 12 = 65, and the height is 65 + 23 + 12
    // = 100.
    const int clientWidth = EditWidth + 2 * Margin;
    const int editTop = Margin + PromptHeight + 4;
    const int buttonsTop = editTop + EditHeight + Margin;
    const int clientHeight = buttonsTop + ButtonHeight + Margin;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD extended = WS_EX_DLGMODALFRAME;
    RECT frame{0, 0, clientWidth, clientHeight};
    // CreateWindowExA takes the outer size, so the caption and the frame are added to the client
    // size here.
    AdjustWindowRectEx(&frame, style, FALSE, extended);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    HWND owner = GetActiveWindow();
    // Centred on the primary screen; the lower bound of 0 keeps the top left corner visible if the
    // box is larger than the screen.
    HWND box =
        CreateWindowExA(extended, className, FCaption.c_str(), style,
                        std::max((GetSystemMetrics(SM_CXSCREEN) - width) / 2, 0),
                        std::max((GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0), width, height,
                        owner, nullptr, static_cast<HINSTANCE>(BoxClass.Instance()), this);
    if (box == nullptr)
    {
        // FWindow is still null here, so the destructor will not release the class for this failed
        // attempt.
        BoxClass.Release();
        return false;
    }
    FWindow = box;
    // Lets the caller tell a cancelled box from one that never appeared, since Run returns false
    // for both.
    FMade = true;
    AddControl(box, "STATIC", FPrompt.c_str(), SS_LEFT | SS_NOPREFIX, 0, -1, Margin, Margin,
               EditWidth, PromptHeight);
    HWND edit = AddControl(box, "EDIT", FText.c_str(), WS_TABSTOP | ES_AUTOHSCROLL,
                           WS_EX_CLIENTEDGE, EditId, Margin, editTop, EditWidth, EditHeight);
    FEdit = edit;
    // OK starts at 324 - 12 - 150 - 8 = 154 and ends at 229; Cancel starts at 237, which leaves
    // the gap of 8.
    AddControl(box, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, OkId,
               clientWidth - Margin - 2 * ButtonWidth - Gap, buttonsTop, ButtonWidth, ButtonHeight);
    AddControl(box, "BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, CancelId,
               clientWidth - Margin - ButtonWidth, buttonsTop, ButtonWidth, ButtonHeight);

    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&disabled));
    // The box itself has to stay enabled to take input.
    std::erase(disabled, box);
    for (HWND window : disabled)
        EnableWindow(window, FALSE);

    ShowWindow(box, SW_SHOW);
    SetForegroundWindow(box);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);

    MSG message;
    while (!FDone)
    {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0)
        {
            // WM_QUIT: close, and leave it for the loop outside.
            PostQuitMessage(static_cast<int>(message.wParam));
            Close(false);
            break;
        }
        // GetMessageA returns -1 on an error and leaves no message to dispatch, so the box ends as
        // cancelled.
        if (got < 0)
        {
            Close(false);
            break;
        }
        const bool ours = message.hwnd == box || IsChild(box, message.hwnd) != FALSE;
        // Tested before IsDialogMessageA sees the key, so Enter confirms and Escape cancels
        // whichever control of the box has the focus.
        if (ours && message.message == WM_KEYDOWN &&
            (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE))
        {
            Close(message.wParam == VK_RETURN);
            continue;
        }
        // Moves the focus with Tab among the WS_TABSTOP controls. A message it has processed is
        // already dispatched and must not be dispatched again.
        if (IsDialogMessageA(box, &message) != FALSE)
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // Enabled again before the box goes, so that the owner is activated.
    for (HWND window : disabled)
        EnableWindow(window, TRUE);
    ShowWindow(box, SW_HIDE);
    return FConfirmed;
}

} // namespace quillorn

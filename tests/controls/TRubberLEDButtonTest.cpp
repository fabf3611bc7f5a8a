// The LED button on a headless form: its state table under the form's mouse
// dispatch, the notifications and their order, and the picture each state
// shows.

#include "controls/TRubberLEDButton.h"

#include "ControlsTestSupport.h"
#include "platform/ui/TForm.h"

#include <gtest/gtest.h>

#include <string>

namespace quillorn
{
namespace
{

using test::AddPicture;

// The colours all differ, so one pixel read from the surface tells which picture the button is
// showing.
constexpr TColour UpOffColour = 0x000010;
constexpr TColour DownOffColour = 0x000020;
constexpr TColour UpOnColour = 0x000030;
constexpr TColour DownOnColour = 0x000040;
constexpr TColour DisabledOffColour = 0x000050;
constexpr TColour DisabledOnColour = 0x000060;

// Gives the colour of the enabled picture only; the disabled colours are checked by their own
// test. The 0 after the switch matches none of the picture colours, so a state outside the four
// fails the comparison.
TColour StateColour(TRubberLEDButtonState state)
{
    switch (state)
    {
    case rlbUpOff:
        return UpOffColour;
    case rlbDownOff:
        return DownOffColour;
    case rlbUpOn:
        return UpOnColour;
    case rlbDownOn:
        return DownOnColour;
    }
    return 0;
}

// Each test gets a new form with one button at (10, 10), 24 by 34, so the point (20, 20) used for
// both the mouse and the pixel lies inside it. The constructor paints once; after that Shown reads
// the surface without asking for a repaint, so a check on it passes only if the button has redrawn
// itself.
class LEDButtonTest : public testing::Test
{
protected:
    LEDButtonTest()
    {
        button.SetBounds(10, 10, 24, 34);
        button.SetUpOff(&AddPicture(form, 24, 34, UpOffColour));
        button.SetDownOff(&AddPicture(form, 24, 34, DownOffColour));
        button.SetUpOn(&AddPicture(form, 24, 34, UpOnColour));
        button.SetDownOn(&AddPicture(form, 24, 34, DownOnColour));
        // Both handlers append a word to the same string, so comparing log checks the number of
        // notifications and their order together.
        button.OnLEDChange = [this](TControl* sender)
        {
            EXPECT_EQ(sender, &button);
            log += "led ";
        };
        button.OnChange = [this](TControl* sender)
        {
            EXPECT_EQ(sender, &button);
            log += "change ";
        };
        form.Repaint();
    }

    // What the surface shows now, without an update of the form.
    TColour Shown() const { return form.Surface().Pixel(20, 20); }
    void Down() { form.NativeMouseDown(mbLeft, 20, 20); }
    void Up() { form.NativeMouseUp(mbLeft, 20, 20); }

    TForm form{60, 60};
    // Members are built in declaration order and this one is made by form, so form must stay
    // declared above it.
    TRubberLEDButton& button = form.AddControl<TRubberLEDButton>();
    std::string log;
};

TEST_F(LEDButtonTest, StateTable)
{
    struct Row
    {
        TRubberLEDButtonState from;
        bool down; // the event: button-down, else button-up
        bool quick;
        TRubberLEDButtonState to;
        const char* notifications;
    };
    // With quick change the LED toggles on the press, otherwise on the release; OnChange comes
    // with the release either way. From rlbUpOff a quick press gives rlbDownOn and "led ", and its
    // release rlbUpOn and "change "; without quick the press gives rlbDownOff and no notification,
    // and the release rlbUpOn and "led change ".
    const Row rows[] = {
        {rlbUpOff, true, true, rlbDownOn, "led "},
        {rlbUpOff, true, false, rlbDownOff, ""},
        {rlbDownOn, false, true, rlbUpOn, "change "},
        {rlbDownOff, false, false, rlbUpOn, "led change "},
        {rlbUpOn, true, true, rlbDownOff, "led "},
        {rlbUpOn, true, false, rlbDownOn, ""},
        {rlbDownOff, false, true, rlbUpOff, "change "},
        {rlbDownOn, false, false, rlbUpOff, "led change "},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "from " << row.from << (row.down ? " down" : " up")
                                        << (row.quick ? " quick" : ""));
        button.SetQuickChange(row.quick);
        if (row.down)
        {
            button.SetButtonState(row.from);
            EXPECT_EQ(Shown(), StateColour(row.from));
            log.clear();
            Down();
        }
        else
        {
            // The press that comes before, then the state to start from.
            button.SetButtonState(rlbUpOff);
            Down();
            button.SetButtonState(row.from);
            EXPECT_EQ(Shown(), StateColour(row.from));
            // Drops what the preparing press logged, so that only the release is compared.
            log.clear();
            Up();
        }
        EXPECT_EQ(button.ButtonState(), row.to);
        EXPECT_EQ(log, row.notifications);
        EXPECT_EQ(Shown(), StateColour(row.to));
        // Ends the press, so the next row starts with the mouse button up.
        if (row.down)
            Up();
    }
}

TEST_F(LEDButtonTest, AnLEDHandlerThatAssignsTheStateDecidesTheDownState)
{
    // The quick press has already lit the LED when this runs. Assigning rlbUpOff puts it out
    // again, but the button is still held, so the press ends in rlbDownOff and not in the assigned
    // state.
    button.OnLEDChange = [this](TControl*) { button.SetButtonState(rlbUpOff); };
    Down();
    EXPECT_EQ(button.ButtonState(), rlbDownOff);
    Up();
    EXPECT_EQ(button.ButtonState(), rlbUpOff);
}

TEST_F(LEDButtonTest, AssignedLitStateGoesOutAtTheNextQuickPress)
{
    // The log is not cleared after this assignment, so the final comparison also shows that
    // assigning a state notifies nobody.
    button.SetButtonState(rlbDownOn);
    Down();
    EXPECT_EQ(button.ButtonState(), rlbDownOff);
    Up();
    EXPECT_EQ(button.ButtonState(), rlbUpOff);
    EXPECT_EQ(log, "led change ");
}

TEST_F(LEDButtonTest, DisabledPicturesStandInForTheReleasedOnesWhenThereAreAny)
{
    struct Case
    {
        TRubberLEDButtonState state;
        bool disabledPictures;
        TColour shown;
    };
    // Only the two up states switch to a disabled picture; a down state keeps its own picture even
    // while the button is disabled. With null disabled pictures the up states fall back to the
    // enabled ones.
    const Case cases[] = {
        {rlbUpOn, false, UpOnColour},      {rlbUpOff, false, UpOffColour},
        {rlbUpOn, true, DisabledOnColour}, {rlbUpOff, true, DisabledOffColour},
        {rlbDownOn, true, DownOnColour},   {rlbDownOff, true, DownOffColour},
    };
    TImage& disabledOff = AddPicture(form, 24, 34, DisabledOffColour);
    TImage& disabledOn = AddPicture(form, 24, 34, DisabledOnColour);
    button.SetEnabled(false);
    for (const Case& c : cases)
    {
        button.SetDisabledOff(c.disabledPictures ? &disabledOff : nullptr);
        button.SetDisabledOn(c.disabledPictures ? &disabledOn : nullptr);
        button.SetButtonState(c.state);
        EXPECT_EQ(Shown(), c.shown) << c.state << (c.disabledPictures ? " with" : " without");
    }
    // Enabling shows the enabled picture at once; a disabled button gets no
    // clicks.
    button.SetButtonState(rlbUpOn);
    Down();
    Up();
    // Nothing has cleared the log since the test began, so this covers the assignments in the loop
    // as well as the click.
    EXPECT_EQ(log, "");
    button.SetEnabled(true);
    EXPECT_EQ(Shown(), UpOnColour);
}

} // namespace
} // namespace quillorn

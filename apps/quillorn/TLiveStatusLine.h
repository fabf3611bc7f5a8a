#pragma once
// The status line of `quillorn live`: what the effect hears and shows, in
// one line that is redrawn in place on a terminal. Thread: the main thread.

#include <cstdint>
#include <string>

namespace quillorn
{

struct TLiveStatus
{
    double PitchHz = 0.0;    // the tracked pitch after scale snapping; 0 when unvoiced
    double MiddleA = 440.0;  // the effect's middle A, Hz
    double InputPeak = 0.0;  // the input's peak since the last line, full scale 1.0
    std::string Lcd;         // the LCD's text
    bool Collecting = false; // the LCD's re-blocking mark
    int64_t Xruns = 0;
    double Load = 0.0; // the server's load, percent
};

class TLiveStatusLine
{
public:
    // A pitch as the nearest note and its distance in cents from it, tuned
    // to middleA Hz, in scientific pitch notation (middle A is A4): "A4 +0",
    // "C#3 -12". "-" for no pitch (0, negative or not finite).
    static std::string NoteOf(double hz, double middleA);

    // The line, cut to width characters (no cut for width 0).
    static std::string Format(const TLiveStatus& status, size_t width = 0);

    // On a terminal: the line drawn over the previous one. Does nothing when
    // standard output is no terminal.
    explicit TLiveStatusLine(bool show);
    ~TLiveStatusLine();
    TLiveStatusLine(const TLiveStatusLine&) = delete;
    TLiveStatusLine& operator=(const TLiveStatusLine&) = delete;

    bool Shown() const noexcept { return FShow; }
    void Draw(const TLiveStatus& status);
    // Clears the line, so that what is printed next starts on a clean line.
    void Erase();

private:
    bool FShow;
    bool FDrawn = false;
};

} // namespace quillorn

/*
 * Turns a snapshot of the live state into one line of text and keeps it in place on a terminal.
 * Format builds the line, with NoteOf for the pitch, and touches no terminal; Draw measures the
 * window, has Format cut the line to it and writes it over the last one. FDrawn records whether a
 * line is standing, so Erase prints nothing when there is none.
 */
#include "TLiveStatusLine.h"

#include "TLevelMeter.h"
#include "params/NoteSet.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace quillorn
{

std::string TLiveStatusLine::NoteOf(double hz, double middleA)
{
    // Written as negated comparisons so that a NaN, for which every comparison is false, also ends
    // up here.
    if (!(hz > 0.0) || !std::isfinite(hz) || !(middleA > 0.0))
        return "-";
    // Semitones from middle A, which is note 69 of the MIDI numbering.
    const double semitones = 12.0 * std::log2(hz / middleA);
    // The quotient can overflow to infinity or underflow to 0, whose logarithm is infinite; the
    // bound keeps such values away from lrint.
    if (!(std::fabs(semitones) < 1000.0))
        return "-";
    // At 445 Hz with middle A at 440, semitones is about 0.196, so nearest is 0, cents is 20 and
    // the text is "A4 +20".
    const long nearest = std::lrint(semitones);
    long cents = std::lrint(100.0 * (semitones - static_cast<double>(nearest)));
    const long midi = 69 + nearest;
    // The remainder of a negative number is negative in C++, so the count is added and reduced
    // again: 9 semitones below A gives -9, then 3, which is C.
    const long name = ((nearest % NoteCount) + NoteCount) % NoteCount;
    // Octaves begin at C: C4 is MIDI 60.
    const long octave = (midi >= 0 ? midi / 12 : (midi - 11) / 12) - 1;
    char text[48];
    std::snprintf(text, sizeof text, "%s%ld %s%ld",
                  std::string(NoteNames[static_cast<size_t>(name)]).c_str(), octave,
                  cents < 0 ? "-" : "+", cents < 0 ? -cents : cents);
    return text;
}

std::string TLiveStatusLine::Format(const TLiveStatus& status, size_t width)
{
    std::string line = "pitch " + NoteOf(status.PitchHz, status.MiddleA);
    if (status.PitchHz > 0.0 && std::isfinite(status.PitchHz))
        line += " cents";
    char level[32];
    const double db = TLevelMeter::Decibels(status.InputPeak);
    if (std::isfinite(db))
        std::snprintf(level, sizeof level, "%.1f dBFS", db);
    else
        std::snprintf(level, sizeof level, "silent");
    line += std::string(" | input ") + level;
    line += " | LCD \"" + status.Lcd + "\"";
    if (status.Collecting)
        line += " BAM";
    char tail[64];
    std::snprintf(tail, sizeof tail, " | xruns %lld | load %.0f%%",
                  static_cast<long long>(status.Xruns),
                  std::isfinite(status.Load) ? status.Load : 0.0);
    line += tail;
    if (width > 0 && line.size() > width)
        line.resize(width);
    return line;
}

TLiveStatusLine::TLiveStatusLine(bool show) : FShow(show && isatty(STDOUT_FILENO) == 1) {}

TLiveStatusLine::~TLiveStatusLine()
{
    Erase();
}

void TLiveStatusLine::Draw(const TLiveStatus& status)
{
    if (!FShow)
        return;
    struct winsize size
    {
    };
    size_t width = 0;
    // One column stays free so that the line cannot wrap; a carriage return goes back to the start
    // of the last row alone. If the size is unknown, width stays 0 and the line is not cut.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        width = static_cast<size_t>(size.ws_col) - 1;
    // Back to the start of the line, the line, and clear what an earlier,
    // longer one left.
    std::printf("\r%s\033[K", Format(status, width).c_str());
    std::fflush(stdout);
    FDrawn = true;
}

void TLiveStatusLine::Erase()
{
    if (!FDrawn)
        return;
    std::printf("\r\033[K");
    std::fflush(stdout);
    FDrawn = false;
}

} // namespace quillorn

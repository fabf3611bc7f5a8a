/*
 * Turns the totals gathered by Add into readings; a level of 0.5 reads as about -6.02 dB.
 */
#include "TLevelMeter.h"

namespace quillorn
{

double TLevelMeter::Rms() const noexcept
{
    return FCount == 0 ? 0.0 : std::sqrt(FSumSquares / static_cast<double>(FCount));
}

double TLevelMeter::Decibels(double level) noexcept
{
    return level > 0.0 ? 20.0 * std::log10(level) : -std::numeric_limits<double>::infinity();
}

} // namespace quillorn

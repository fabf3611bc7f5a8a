#include "TLevelMeter.h"

#include <cmath>
#include <limits>

namespace quillorn
{

void TLevelMeter::Add(float sample) noexcept
{
    const double x = sample;
    const double a = std::fabs(x);
    // NaN samples count as full peaks rather than vanishing from the reading.
    if (a > FPeak || std::isnan(a))
        FPeak = std::isnan(a) ? std::numeric_limits<double>::quiet_NaN() : a;
    FSumSquares += x * x;
    ++FCount;
}

double TLevelMeter::Rms() const noexcept
{
    return FCount == 0 ? 0.0 : std::sqrt(FSumSquares / static_cast<double>(FCount));
}

double TLevelMeter::Decibels(double level) noexcept
{
    return level > 0.0 ? 20.0 * std::log10(level) : -std::numeric_limits<double>::infinity();
}

} // namespace quillorn

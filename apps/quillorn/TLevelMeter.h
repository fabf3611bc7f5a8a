#pragma once
// Peak and RMS of a stream of samples, over all channels, full scale 1.0.

#include <cstdint>

namespace quillorn
{

class TLevelMeter
{
public:
    void Add(float sample) noexcept;
    void Add(int16_t sample) noexcept { Add(static_cast<float>(sample) / 32768.0f); }

    double Peak() const noexcept { return FPeak; }
    double Rms() const noexcept;
    // A level as decibels relative to full scale; "-inf" for silence.
    static double Decibels(double level) noexcept;

private:
    double FPeak = 0.0;
    double FSumSquares = 0.0;
    int64_t FCount = 0;
};

} // namespace quillorn

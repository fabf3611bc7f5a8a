/*
 * Works out the effect's timing and its usable pitch range from the sample rate, and words them
 * for the user. The block length and the spectral lag both grow in steps with the rate, and the
 * latency is put together from them; the pitch estimate feeds the advice on low rates. The
 * functions share no state and can be called in any order.
 */
#include "EffectFacts.h"

#include <cmath>

namespace quillorn
{

// The limits themselves belong to the lower step: 50000 Hz has factor 1, 96000 Hz factor 2 and
// 192000 Hz factor 4. Rounding comes after the multiplication, so factor 2 gives 4915 (from
// 4915.2), not twice 2458.
int32_t EffectBlockLength(int32_t sampleRate) noexcept
{
    const int32_t rateFactor = sampleRate > 100000 ? 4 : sampleRate > 50000 ? 2 : 1;
    return static_cast<int32_t>(std::lrint(rateFactor * 2457.6));
}

// Uses the same rate steps as EffectBlockLength; the two have to be kept in line.
int32_t EffectSpectralLag(int32_t sampleRate) noexcept
{
    const int32_t rateFactor = sampleRate > 100000 ? 4 : sampleRate > 50000 ? 2 : 1;
    return 640 * rateFactor;
}

// At 44100 Hz a first block of 512 frames gives 2458, or 3098 with the spectral stage. A block of
// exactly 2458 still counts as collected; from 2459 on only the spectral lag of 640, if used, is
// left.
int32_t EffectLatency(int32_t sampleRate, int32_t firstBlockFrames, bool spectral) noexcept
{
    const int32_t blockLength = EffectBlockLength(sampleRate);
    return (firstBlockFrames > blockLength ? 0 : blockLength) +
           (spectral ? EffectSpectralLag(sampleRate) : 0);
}

int32_t HighestFollowedPitch(int32_t sampleRate) noexcept
{
    // Measured on steady tones: the level of a pitch above the input's
    // low-pass corner (800 Hz at 44100 Hz) falls below the tracking threshold
    // at about 1000 Hz x rate / 44100 for a loud voice, sooner for a quiet one.
    const double pitch = 1000.0 * sampleRate / DesignedRateLow;
    // Rounded to tens, as the figure is only approximate: 16000 Hz gives 362.8 and so 360, 8000 Hz
    // gives 181.4 and so 180.
    return static_cast<int32_t>(std::lrint(pitch / 10.0) * 10);
}

std::string SampleRateAdvice(int32_t sampleRate)
{
    const std::string rate = std::to_string(sampleRate) + " Hz";
    if (sampleRate < DesignedRateLow)
        return "warning: at " + rate + " the effect follows pitches up to about " +
               std::to_string(HighestFollowedPitch(sampleRate)) +
               " Hz only (less for a quiet voice), and the output drops out above that: its "
               "filters are tuned for 44100 Hz and move down with the rate; resample the input "
               "to 44100 or 48000 Hz for its full range of 80 to 1000 Hz";
    if (sampleRate > DesignedRateHigh)
    {
        // The ratio is taken to 44100 Hz, the rate for which the band is stated, not to the upper
        // limit tested above. At 96000 Hz it is about 2.177, so the text says 218 to 1741 Hz.
        const double scale = static_cast<double>(sampleRate) / DesignedRateLow;
        return "note: at " + rate +
               " the effect's input band (100 to 800 Hz at 44100 Hz) moves up to " +
               std::to_string(std::lrint(100 * scale)) + " to " +
               std::to_string(std::lrint(800 * scale)) +
               " Hz, so a low voice with a weak fundamental may be tracked too high; 44100 or "
               "48000 Hz suits the effect best";
    }
    return std::string();
}

std::string SampleRateRange()
{
    // The 360 and 180 Hz are typed in, not computed; they agree with HighestFollowedPitch and must
    // be changed along with it.
    return "  44100 and 48000 Hz: as designed, pitches of 80 to 1000 Hz\n"
           "  below 44100 Hz: pitches up to about rate / 44 only (360 Hz at 16000 Hz,\n"
           "    180 Hz at 8000 Hz); above, the output drops out\n"
           "  above 48000 Hz (up to 384000 Hz tried): the input band rises with the rate,\n"
           "    so low voices with a weak fundamental may be tracked too high\n";
}

std::string TrackingRange()
{
    return "  80 to 1000 Hz, the pitch heard in the input; a higher one (a whistle) is read\n"
           "    an octave or more low, a lower one too high\n"
           "  autocorrelation (the default, ZCrossings=No) suits voices above about 120 Hz:\n"
           "    most women's and children's voices and sung melodies\n"
           "  zero crossings (--set ZCrossings=Yes) suits low men's voices, which\n"
           "    autocorrelation tends to read at a formant harmonic, several times too high;\n"
           "    on high voices it jumps more than autocorrelation\n"
           "  the robust detector (--detector robust, outside the settings) follows\n"
           "    60 to 1500 Hz, low and high voices alike, and seldom jumps an octave;\n"
           "    with Tuning on, pitches outside 80 to 1000 Hz snap to the nearest end\n";
}

} // namespace quillorn

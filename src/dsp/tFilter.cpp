/*
 * Turns a kind, a frequency, a Q and a ready-made gain factor into the normalised biquad
 * coefficients Process runs on. The settings are stored first, then the sine and cosine of the
 * design frequency feed one group of formulas per kind. Each group writes the coefficients Process
 * reads for its kind and leaves the others at values from earlier designs, so the formulas here
 * and the cases in Process have to change together.
 */
#include "dsp/tFilter.h"

#include <cmath>
#include <numbers>

namespace quillorn
{

void tFilter::SetParams(int32_t sampleRate, uint8_t kind, float frequency, float q, float gainDb,
                        double gainFactor) noexcept
{
    if (Unchanged(sampleRate, kind, frequency, q, gainDb))
        return;
    FFrequency = frequency;
    FQ = q;
    FGainDb = gainDb;
    FKind = kind;
    // The settings are already replaced here, so with a kind above 7 the old coefficients stay but
    // Process returns 0.
    if (kind > ftPeaking)
        return;

    // Locals in double; a coefficient is rounded to float when stored, and a
    // formula that names a stored coefficient uses its stored value.
    const double w0 = 2.0 * std::numbers::pi * double(frequency) / double(FDesignSampleRate);
    const double sn = std::sin(w0);
    const double cs = std::cos(w0);
    switch (kind)
    {
    case ftGain:
        FB0 = static_cast<float>(gainFactor);
        break;
    case ftLowPass:
    case ftHighPass:
    case ftBandPass:
    case ftNotch:
    {
        const double a = gainFactor;
        const double alpha = sn / (2.0 * double(q));
        FC0 = static_cast<float>(1.0 / (1.0 + alpha));
        FA1 = static_cast<float>(-2.0 * cs * FC0);
        FA2 = static_cast<float>((1.0 - alpha) * FC0);
        if (kind == ftLowPass)
        {
            // At 11025 Hz, Q 0.5 and factor 1, cs is practically 0 and alpha 1, so c0 = 0.5, b1 =
            // 0.5 and b0 = 0.25; the sum 0.25 + 0.5 + 0.25 passes DC at gain 1.
            FB1 = static_cast<float>((1.0 - cs) * FC0 * a);
            FB0 = FB1 * 0.5f;
        }
        else if (kind == ftHighPass)
        {
            FB1 = static_cast<float>(-(1.0 + cs) * FC0 * a);
            FB0 = -FB1 * 0.5f;
        }
        else if (kind == ftBandPass)
            FB0 = static_cast<float>(alpha * FC0 * a);
        else
        {
            FB0 = static_cast<float>(FC0 * a);
            FB1 = static_cast<float>(FA1 * a);
        }
        break;
    }
    case ftLowShelf:
    case ftHighShelf:
    {
        // The low shelf's gain at DC works out to a squared, hence the division by 40 in
        // GainFactor: 12 dB gives a of about 1.995 and a lift of about 3.98.
        const double a = gainFactor;
        // Shelf slope S = 1, so sqrt((A^2 + 1)/S - (A - 1)^2) = sqrt(2A).
        constexpr double S = 1.0;
        const double beta = sn * std::sqrt((a * a + 1.0) / S - (a - 1.0) * (a - 1.0));
        if (kind == ftLowShelf)
        {
            FC0 = static_cast<float>(1.0 / ((a + 1.0) + (a - 1.0) * cs + beta));
            FA1 = static_cast<float>(-2.0 * ((a - 1.0) + (a + 1.0) * cs) * FC0);
            FA2 = static_cast<float>(((a + 1.0) + (a - 1.0) * cs - beta) * FC0);
            FB0 = static_cast<float>(a * ((a + 1.0) - (a - 1.0) * cs + beta) * FC0);
            FB1 = static_cast<float>(2.0 * a * ((a - 1.0) - (a + 1.0) * cs) * FC0);
            FB2 = static_cast<float>(a * ((a + 1.0) - (a - 1.0) * cs - beta) * FC0);
        }
        else
        {
            FC0 = static_cast<float>(1.0 / ((a + 1.0) - (a - 1.0) * cs + beta));
            FA1 = static_cast<float>(2.0 * ((a - 1.0) - (a + 1.0) * cs) * FC0);
            FA2 = static_cast<float>(((a + 1.0) - (a - 1.0) * cs - beta) * FC0);
            FB0 = static_cast<float>(a * ((a + 1.0) + (a - 1.0) * cs + beta) * FC0);
            FB1 = static_cast<float>(-2.0 * a * ((a - 1.0) + (a + 1.0) * cs) * FC0);
            FB2 = static_cast<float>(a * ((a + 1.0) + (a - 1.0) * cs - beta) * FC0);
        }
        break;
    }
    case ftPeaking:
    {
        // The gain at the centre frequency is alpha * a over alpha / a, again a squared.
        const double a = gainFactor;
        const double alpha = sn / (2.0 * double(q));
        FC0 = static_cast<float>(1.0 / (1.0 + alpha / a));
        FA1 = static_cast<float>(-2.0 * cs * FC0);
        FA2 = static_cast<float>((1.0 - alpha / a) * FC0);
        FB0 = static_cast<float>((1.0 + alpha * a) * FC0);
        FB2 = static_cast<float>((1.0 - alpha * a) * FC0);
        break;
    }
    default:
        break;
    }
}

} // namespace quillorn

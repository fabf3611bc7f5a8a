// Two sections in series in double lanes against the same sections one
// sample at a time, bit for bit.

#include "dsp/tFilterLanes.h"

#include "common/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

namespace quillorn
{
namespace
{

// Bits of a and b agree, or both are NaN (whose payload the lanes need not
// keep).
bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
}

bool SameHistory(const tFilter& f, const tFilter& g)
{
    return SameBits(f.X1(), g.X1()) && SameBits(f.X2(), g.X2()) && SameBits(f.Y1(), g.Y1()) &&
           SameBits(f.Y2(), g.Y2());
}

// Non-finite state reset between blocks, as the engine does.
void ResetBetweenBlocks(std::initializer_list<tFilter*> filters)
{
    for (tFilter* f : filters)
        f->ResetIfNotFinite();
}

// A voice-like tone with 1e30 spikes, a stretch of subnormals, one of signed
// zeros and a NaN near the end.
std::vector<float> Input()
{
    std::vector<float> x;
    for (int32_t i = 0; i < 4000; ++i)
    {
        const double phase = 2.0 * 3.14159265358979 * 180.0 * i / 44100.0;
        x.push_back(static_cast<float>(0.5 * std::sin(phase) + 0.2 * std::sin(5.0 * phase)));
    }
    testing::MarkSpecialStretches(x, {300, 1500, 2000, 5, 2300, 2700, 3900});
    return x;
}

TEST(tFilterLanes, CascadeGivesTheBitsOfTheSectionsInTurn)
{
    struct TPair
    {
        uint8_t FirstKind;
        float FirstFrequency;
        uint8_t SecondKind;
        float SecondFrequency;
        float Q;
    };
    // The input filters, and pairs of the other kinds the lanes run; a
    // peaking section runs one sample at a time.
    const TPair pairs[] = {
        {ftHighPass, 100.0f, ftLowPass, 800.0f, 1.0f},
        {ftLowPass, 3000.0f, ftNotch, 1000.0f, 8.0f},
        {ftNotch, 60.0f, ftHighPass, 20.0f, 0.5f},
        {ftHighPass, 100.0f, ftPeaking, 800.0f, 1.0f},
    };
    const int32_t lengths[] = {0, 1, 2, 3, 9, 10, 11, 513, 4, 5, 1000, 7, 2000};
    const std::vector<float> input = Input();
    for (const TPair& p : pairs)
    {
        SCOPED_TRACE(::testing::Message() << int(p.FirstKind) << " then " << int(p.SecondKind));
        tFilter first, second;
        first.SetParams(44100, p.FirstKind, p.FirstFrequency, p.Q, 0.0f);
        second.SetParams(44100, p.SecondKind, p.SecondFrequency, p.Q, 3.0f);
        tFilter plainFirst = first, plainSecond = second;
        std::vector<float> x = input, between(input.size());
        std::vector<float> y = input, plainBetween(input.size());
        size_t at = 0;
        for (size_t k = 0; at < input.size(); ++k)
        {
            const int32_t n =
                std::min(lengths[k % std::size(lengths)], static_cast<int32_t>(input.size() - at));
            tFilterLanes::Cascade(first, second, x.data() + at, between.data() + at, n);
            for (size_t i = at; i < at + static_cast<size_t>(n); ++i)
            {
                plainBetween[i] = plainFirst.Process(y[i]);
                y[i] = plainSecond.Process(plainBetween[i]);
                ASSERT_TRUE(SameBits(between[i], plainBetween[i])) << "sample " << i;
                ASSERT_TRUE(SameBits(x[i], y[i])) << "sample " << i;
            }
            ASSERT_TRUE(SameHistory(first, plainFirst)) << "after sample " << at + n;
            ASSERT_TRUE(SameHistory(second, plainSecond)) << "after sample " << at + n;
            at += static_cast<size_t>(n);
            if (k % 4 == 3)
                ResetBetweenBlocks({&first, &second, &plainFirst, &plainSecond});
        }
    }
}

// A step with a recursion of its own, whose output shows the order of the
// samples it was given.
struct TRunningSum
{
    float Sum = 0.0f;
    float operator()(float h) noexcept
    {
        Sum = 0.75f * Sum + h;
        return Sum - 0.5f * h;
    }
};

TEST(tFilterLanes, CascadeWithAStepGivesTheBitsOfTheStepAfterwards)
{
    const int32_t lengths[] = {0, 1, 2, 3, 4, 9, 513, 1, 1, 5, 1000, 2, 2000};
    const std::vector<float> input = Input();
    for (const uint8_t secondKind : {uint8_t(ftLowPass), uint8_t(ftPeaking)})
    {
        SCOPED_TRACE(int(secondKind));
        tFilter first, second;
        first.SetParams(44100, ftHighPass, 100.0f, 1.0f, 0.0f);
        second.SetParams(44100, secondKind, 800.0f, 1.0f, 3.0f);
        tFilter plainFirst = first, plainSecond = second;
        TRunningSum step, plainStep;
        std::vector<float> x = input, between(input.size()), stepped(input.size());
        std::vector<float> y = input, plainBetween(input.size());
        size_t at = 0;
        for (size_t k = 0; at < input.size(); ++k)
        {
            const int32_t n =
                std::min(lengths[k % std::size(lengths)], static_cast<int32_t>(input.size() - at));
            tFilterLanes::Cascade(first, second, x.data() + at, between.data() + at,
                                  stepped.data() + at, n, step);
            tFilterLanes::Cascade(plainFirst, plainSecond, y.data() + at, plainBetween.data() + at,
                                  n);
            for (size_t i = at; i < at + static_cast<size_t>(n); ++i)
            {
                ASSERT_TRUE(SameBits(between[i], plainBetween[i])) << "sample " << i;
                ASSERT_TRUE(SameBits(x[i], y[i])) << "sample " << i;
                ASSERT_TRUE(SameBits(stepped[i], plainStep(plainBetween[i]))) << "sample " << i;
            }
            ASSERT_TRUE(SameBits(step.Sum, plainStep.Sum)) << "after sample " << at + n;
            ASSERT_TRUE(SameHistory(first, plainFirst)) << "after sample " << at + n;
            ASSERT_TRUE(SameHistory(second, plainSecond)) << "after sample " << at + n;
            at += static_cast<size_t>(n);
            if (k % 4 == 3)
            {
                ResetBetweenBlocks({&first, &second, &plainFirst, &plainSecond});
                if (!std::isfinite(step.Sum))
                    step.Sum = plainStep.Sum = 0.0f;
            }
        }
    }
}

} // namespace
} // namespace quillorn

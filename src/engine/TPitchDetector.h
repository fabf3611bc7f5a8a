#pragma once
// The effect's choice of pitch detector. It lies outside the 26 parameters and
// the settings text: hosts offer it as an option of their own (a command-line
// switch, a control port), and the effect reads it once per block.

#include <cstdint>

namespace quillorn
{

enum TPitchDetector : int32_t
{
    // The ZCrossings parameter picks autocorrelation or zero crossings.
    pdAsParameters = 0,
    // The difference-function detector, whatever ZCrossings says.
    pdRobust = 1,
};

constexpr int32_t PitchDetectorCount = 2;

// The name hosts show for each choice.
constexpr const char* PitchDetectorName(TPitchDetector detector)
{
    return detector == pdRobust ? "robust" : "as the parameters say";
}

} // namespace quillorn

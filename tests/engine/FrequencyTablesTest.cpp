// The FFT's tables are built when an effect is created, so that no transform
// on the audio thread builds them. A process of its own: nothing else has
// built them before.

#include "dsp/FrequencyAnalysis.h"
#include "engine/tQuillorn.h"

#include <gtest/gtest.h>

namespace quillorn
{
namespace
{

TEST(FrequencyTables, AreBuiltWhenAnEffectIsCreated)
{
    EXPECT_FALSE(FrequencyTablesReady());
    tQuillorn fx;
    EXPECT_TRUE(FrequencyTablesReady());
}

} // namespace
} // namespace quillorn

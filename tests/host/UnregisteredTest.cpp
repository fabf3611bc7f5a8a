/*
 * Checks that CheckRegistered ends the process with code 1 and a message while no effect is
 * registered.
 */
#include "host/TEffectRegistration.h"

#include <gtest/gtest.h>

namespace quillorn
{
namespace
{

TEST(RegisterCheckDeathTest, EndsTheProcessWithCodeOne)
{
    ASSERT_FALSE(Registration().Registered);
    EXPECT_EXIT(CheckRegistered(), ::testing::ExitedWithCode(1),
                "You have not called RegisterEffect");
}

} // namespace
} // namespace quillorn

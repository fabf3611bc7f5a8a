#include "platform/ErrorReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillorn
{
namespace
{

std::vector<std::string> Drain()
{
    std::vector<std::string> texts;
    DrainErrors([](const char* text, void* context)
                { static_cast<std::vector<std::string>*>(context)->push_back(text); },
                &texts);
    return texts;
}

TEST(ErrorReport, RecordsInOrderAndKeepsTheNewestWhenFull)
{
    Drain();
    ReportError("error 1");
    ReportError("error 2");
    EXPECT_EQ(Drain(), (std::vector<std::string>{"error 1", "error 2"}));
    EXPECT_TRUE(Drain().empty());

    for (int i = 0; i < 20; ++i)
        ReportError(i < 19 ? "old" : "newest");
    const auto texts = Drain();
    ASSERT_EQ(texts.size(), 16u);
    EXPECT_EQ(texts.back(), "newest");
}

} // namespace
} // namespace quillorn

#include "platform/core/ErrorReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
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

TEST(ErrorReport, ReportsMadeOnTwoThreadsAtOnceAreAllKept)
{
    Drain();
    // Two threads fill the ring's 16 slots together, as fast as they can.
    for (int round = 0; round < 300; ++round)
    {
        std::atomic<int> ready{0};
        auto writer = [&ready](const char* text)
        {
            ready.fetch_add(1);
            while (ready.load() < 2)
            {
            }
            for (int i = 0; i < 8; ++i)
                ReportError(text);
        };
        std::thread a(writer, "from a"), b(writer, "from b");
        a.join();
        b.join();
        const auto texts = Drain();
        ASSERT_EQ(texts.size(), 16u) << "round " << round;
        ASSERT_EQ(std::count(texts.begin(), texts.end(), "from a"), 8) << "round " << round;
    }
}

} // namespace
} // namespace quillorn

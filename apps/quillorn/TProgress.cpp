/*
 * Redraws one terminal line in place by starting each print with a carriage return. FDrawn records
 * whether a bar is on screen, which lets the first update through at once and tells Finish whether
 * there is anything to erase.
 */
#include "TProgress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace quillorn
{

TProgress::TProgress(std::string label, int64_t total, bool show)
    : FLabel(std::move(label)), FTotal(total), FEnabled(show && isatty(STDERR_FILENO) != 0)
{
}

TProgress::~TProgress()
{
    Finish();
}

void TProgress::Update(int64_t done)
{
    if (!FEnabled)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (FDrawn && now - FLastDraw < std::chrono::milliseconds(100))
        return;
    FLastDraw = now;
    FDrawn = true;
    if (FTotal > 0)
    {
        constexpr int width = 40;
        // Clamped because more frames than announced may arrive. 50 of 200 gives 0.25: 10 marks,
        // 30 dashes and 25%.
        const double share =
            std::clamp(static_cast<double>(done) / static_cast<double>(FTotal), 0.0, 1.0);
        const int filled = static_cast<int>(share * width);
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(width - filled), '-');
        std::fprintf(stderr, "\r%s [%s] %3d%%", FLabel.c_str(), bar.c_str(),
                     static_cast<int>(share * 100.0));
    }
    else
        std::fprintf(stderr, "\r%s %lld frames", FLabel.c_str(), static_cast<long long>(done));
    std::fflush(stderr);
}

void TProgress::Finish()
{
    if (!FEnabled || !FDrawn)
        return;
    // Returns to the line's start and erases to its end, leaving room for the next message.
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    FDrawn = false;
}

} // namespace quillorn

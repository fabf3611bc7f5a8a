#pragma once
// A progress bar on standard error, drawn only when standard error is a
// terminal, redrawn at most ten times a second and erased when done.

#include <chrono>
#include <cstdint>
#include <string>

namespace quillorn
{

class TProgress
{
public:
    // total: frames expected, or -1 when unknown (then only a count is shown);
    // show: false keeps it hidden even on a terminal.
    TProgress(std::string label, int64_t total, bool show = true);
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    void Update(int64_t done);
    void Finish();

private:
    std::string FLabel;
    int64_t FTotal;
    bool FEnabled;
    bool FDrawn = false;
    std::chrono::steady_clock::time_point FLastDraw;
};

} // namespace quillorn

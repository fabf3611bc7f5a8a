#pragma once
// TArtwork: every bitmap of the editor's skin that the controls and the
// faceplate draw from (knob caps and their disabled looks, the pointer dot,
// the shimmer overlays, the rubber keys in each state, the screw head, the
// recessed holes, the waveform symbols and the logo), drawn by our own code
// once per process and looked up by the name of the image component that
// holds it ("iKnob", "iUpOn", "iPresetsHole", "ImageScrew1", ...). Several
// components can share one picture (the four screws, the holes of the same
// size).
//
// Pixels are 32-bit colours 0x00BBGGRR, rows from the top, no padding.
// Transparent pictures are colour-keyed: pure white (0xFFFFFF) is transparent,
// and no other picture holds pure white where it would punch a hole. The
// pictures are the same bit for bit on every build.
//
// Thread: [any]. Instance() draws the process's set on its first call
// (thread-safe); the pictures never change afterwards. Constructing a
// TArtwork draws a set of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillorn
{

struct TArtImage
{
    int32_t Width = 0;
    int32_t Height = 0;
    const uint32_t* Pixels = nullptr; // Width x Height, row-major
    bool Transparent = false;         // white is transparent
};

class TArtwork
{
public:
    // The transparent colour of transparent pictures.
    static constexpr uint32_t TransparentColour = 0xFFFFFFu;

    static const TArtwork& Instance();

    // Draws a fresh set, always in the library's floating-point mode.
    TArtwork();
    ~TArtwork();
    TArtwork(const TArtwork&) = delete;
    TArtwork& operator=(const TArtwork&) = delete;

    // The picture of the named component, or nullptr for an unknown name.
    const TArtImage* Find(std::string_view name) const noexcept;
    // Every component name, in a fixed order.
    const std::vector<std::string>& Names() const noexcept { return FNames; }

private:
    struct TStore;
    std::unique_ptr<TStore> FStore;
    std::vector<std::string> FNames;
};

} // namespace quillorn

#pragma once
// The picture of a window's client area in the server's pixel format: the
// form's TColour pixels (red in the low byte) converted for the true-colour
// visual, and put on the window with MIT-SHM when the server offers it and
// accepts our segment (a local server), otherwise with a plain XPutImage.
// Thread: [ui], the thread of the connection.

#include "platform/ui/TRect.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

namespace quillorn
{

class TBitmap;
class TX11Display;

class TX11Image
{
public:
    TX11Image(TX11Display& display, int width, int height);
    ~TX11Image();
    TX11Image(const TX11Image&) = delete;
    TX11Image& operator=(const TX11Image&) = delete;

    // False when the image could not be made at all.
    bool Valid() const { return FImage != nullptr; }
    bool SharedMemory() const { return FShared; }

    // Converts the area of the surface (clipped to both sizes) and copies it
    // to the same place on the drawable; waits until the server has read a
    // shared segment, so it can be written again at once.
    void Put(Drawable drawable, GC gc, const TBitmap& surface, const TRect& area);

private:
    bool MakeShared(int width, int height);
    void MakePlain(int width, int height);
    void Convert(const TBitmap& surface, const TRect& area);

    struct TChannel
    {
        int Shift = 0;
        int Bits = 8;
        unsigned long Place(int value) const;
    };

    TX11Display& FDisplay;
    XImage* FImage = nullptr;
    bool FShared = false;
    XShmSegmentInfo FSegment{};
    TChannel FRed;
    TChannel FGreen;
    TChannel FBlue;
    bool FFast = false; // 32 bits per pixel, 8 per channel, our byte order
};

} // namespace quillorn

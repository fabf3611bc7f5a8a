/*
 * Holds an XImage in the visual's format, either in a shared memory segment or in heap memory. The
 * constructor tries the shared kind first and falls back to the plain one; if both fail the image
 * stays null and Put does nothing. Put clips the area, has Convert write those pixels into the
 * image and then sends them, waiting for the server only in the shared case. The destructor gives
 * the memory back in the way that fits its kind.
 */
#include "platform/x11/TX11Image.h"

#include "platform/ui/TBitmap.h"
#include "platform/x11/TX11Display.h"
#include "platform/x11/TX11ErrorTrap.h"

#include <X11/Xutil.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>

namespace quillorn
{

namespace
{
// For an empty mask countr_zero would return the full width of the type, which is no valid shift
// count.
int MaskShift(unsigned long mask)
{
    return mask == 0 ? 0 : std::countr_zero(mask);
}
int MaskBits(unsigned long mask)
{
    return std::popcount(mask);
}
} // namespace

// Scales 0..255 to the channel's range with rounding and moves it into position. With 5 bits at
// shift 11, 128 becomes (128 * 31 + 127) / 255 = 16, then 16 << 11 = 32768. With 8 bits the value
// stays as it is.
unsigned long TX11Image::TChannel::Place(int value) const
{
    const unsigned long top = (1UL << Bits) - 1;
    const unsigned long scaled = (static_cast<unsigned long>(value) * top + 127) / 255;
    return scaled << Shift;
}

TX11Image::TX11Image(TX11Display& display, int width, int height) : FDisplay(display)
{
    if (width <= 0 || height <= 0)
        return;
    if (!(FDisplay.SharedMemory() && MakeShared(width, height)))
        MakePlain(width, height);
    if (FImage == nullptr)
        return;
    const Visual* visual = FDisplay.TrueColourVisual();
    FRed = {MaskShift(visual->red_mask), MaskBits(visual->red_mask)};
    FGreen = {MaskShift(visual->green_mask), MaskBits(visual->green_mask)};
    FBlue = {MaskShift(visual->blue_mask), MaskBits(visual->blue_mask)};
    const int ourOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    // Only when all of this holds can Convert store whole 32-bit words itself; other layouts go
    // through XPutPixel.
    FFast = FImage->bits_per_pixel == 32 && FImage->byte_order == ourOrder && FRed.Bits == 8 &&
            FGreen.Bits == 8 && FBlue.Bits == 8;
}

// On failure each exit undoes the steps made so far and leaves FImage null, so the constructor can
// go on to MakePlain.
bool TX11Image::MakeShared(int width, int height)
{
    Display* display = FDisplay.Connection();
    XImage* image = XShmCreateImage(
        display, FDisplay.TrueColourVisual(), static_cast<unsigned int>(FDisplay.Depth()), ZPixmap,
        nullptr, &FSegment, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    if (image == nullptr)
        return false;
    // Xlib computes the line length, which may include padding, so the size is taken from the
    // image: 400 bytes per line and 50 lines need 20000 bytes.
    const auto size =
        static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height);
    FSegment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (FSegment.shmid < 0)
    {
        XDestroyImage(image);
        return false;
    }
    void* address = shmat(FSegment.shmid, nullptr, 0);
    // shmat reports failure with -1, not null. The segment has to be removed explicitly, because
    // it would outlive the process.
    if (address == reinterpret_cast<void*>(-1))
    {
        shmctl(FSegment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return false;
    }
    FSegment.shmaddr = image->data = static_cast<char*>(address);
    FSegment.readOnly = False;
    bool attached = false;
    {
        // A server on another machine cannot attach the segment.
        TX11ErrorTrap trap(display);
        // XShmAttach only queues the request; a refusal comes later as a protocol error. Failed
        // waits for the answer, so the segment is not marked for removal before the server has
        // tried to attach.
        attached = XShmAttach(display, &FSegment) != False && !trap.Failed();
    }
    // Once the server holds it (or never will), the segment goes when the
    // last user detaches, even if this process dies.
    shmctl(FSegment.shmid, IPC_RMID, nullptr);
    if (!attached)
    {
        shmdt(FSegment.shmaddr);
        // The pixels belong to the segment, already detached, so XDestroyImage must not be left a
        // pointer to them.
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    FImage = image;
    FShared = true;
    return true;
}

void TX11Image::MakePlain(int width, int height)
{
    Display* display = FDisplay.Connection();
    // The 0 for bytes per line lets Xlib work it out from the width and the 32-bit line padding.
    XImage* image = XCreateImage(
        display, FDisplay.TrueColourVisual(), static_cast<unsigned int>(FDisplay.Depth()), ZPixmap,
        0, nullptr, static_cast<unsigned int>(width), static_cast<unsigned int>(height), 32, 0);
    if (image == nullptr)
        return;
    // XDestroyImage frees the data with free().
    const auto size =
        static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height);
    image->data = static_cast<char*>(std::calloc(size, 1));
    if (image->data == nullptr)
    {
        XDestroyImage(image);
        return;
    }
    FImage = image;
}

TX11Image::~TX11Image()
{
    if (FImage == nullptr)
        return;
    if (FShared)
    {
        Display* display = FDisplay.Connection();
        {
            // The trap's destructor syncs, so the server has handled the detach before the memory
            // is unmapped here.
            TX11ErrorTrap trap(display);
            XShmDetach(display, &FSegment);
        }
        shmdt(FSegment.shmaddr);
        FImage->data = nullptr;
    }
    XDestroyImage(FImage);
}

// The area must already lie within both the surface and the image, as Put ensures; nothing is
// checked here.
void TX11Image::Convert(const TBitmap& surface, const TRect& area)
{
    for (int y = area.Top; y < area.Bottom; ++y)
    {
        const TColour* source = surface.ScanLine(y);
        if (FFast)
        {
            // Lines are found by bytes_per_line, not by the width, because they may be padded.
            auto* row = reinterpret_cast<std::uint32_t*>(
                FImage->data + static_cast<std::ptrdiff_t>(y) * FImage->bytes_per_line);
            for (int x = area.Left; x < area.Right; ++x)
            {
                const TColour c = source[x];
                // With red at shift 16, green at 8 and blue at 0, RGB(0, 120, 215) becomes 120 *
                // 256 + 215 = 30935.
                row[x] = static_cast<std::uint32_t>(
                    FRed.Place(RedOf(c)) | FGreen.Place(GreenOf(c)) | FBlue.Place(BlueOf(c)));
            }
        }
        else
        {
            for (int x = area.Left; x < area.Right; ++x)
            {
                const TColour c = source[x];
                XPutPixel(FImage, x, y,
                          FRed.Place(RedOf(c)) | FGreen.Place(GreenOf(c)) | FBlue.Place(BlueOf(c)));
            }
        }
    }
}

void TX11Image::Put(Drawable drawable, GC gc, const TBitmap& surface, const TRect& area)
{
    if (FImage == nullptr)
        return;
    // Image and surface may differ in size: an area 300 wide on an image of 200 and a surface of
    // 250 is cut to 200.
    const TRect a = area.Intersect({0, 0, FImage->width, FImage->height})
                        .Intersect({0, 0, surface.Width(), surface.Height()});
    if (a.IsEmpty())
        return;
    Convert(surface, a);
    Display* display = FDisplay.Connection();
    const auto w = static_cast<unsigned int>(a.Width());
    const auto h = static_cast<unsigned int>(a.Height());
    if (FShared)
    {
        XShmPutImage(display, drawable, gc, FImage, a.Left, a.Top, a.Left, a.Top, w, h, False);
        // The server reads the segment itself, some time after the request. Without the wait, the
        // next Convert could change pixels it has not read yet.
        XSync(display, False);
    }
    else
    {
        XPutImage(display, drawable, gc, FImage, a.Left, a.Top, a.Left, a.Top, w, h);
        // XPutImage has copied the pixels into the request, so sending it off is enough and no
        // round trip is needed.
        XFlush(display);
    }
}

} // namespace quillorn

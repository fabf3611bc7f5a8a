/*
 * Drives libpng with a memory buffer in place of a file. The caller's pixels are passed as row
 * pointers, and libpng hands the compressed bytes back through a write callback that appends them
 * to the result.
 */
#include "TPngEncoder.h"

#include "TCliError.h"

#include <png.h>

#include <csetjmp>

namespace quillorn
{

namespace
{

// The I/O pointer is the result vector registered with png_set_write_fn. libpng calls this
// repeatedly, so each piece goes at the end.
void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void Flush(png_structp) {}

} // namespace

std::vector<uint8_t> TPngEncoder::Encode(int32_t width, int32_t height,
                                         const std::vector<uint8_t>& rgb)
{
    // The factors are widened before multiplying, so large pictures do not overflow 32 bits. A 2 x
    // 2 picture needs exactly 12 bytes.
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        throw TCliError("PNG: the picture is empty or its size does not match its pixels");
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr)
    {
        png_destroy_write_struct(&png, &info);
        throw TCliError("PNG: out of memory");
    }
    // Rows are packed without padding: at width 4, row 1 starts at byte 12. The pointers refer to
    // the caller's pixels, without copying them.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgb.data()) +
                                       static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    // libpng reports its errors by a long jump; nothing here needs unwinding.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        throw TCliError("PNG: the picture could not be encoded");
    }
    png_set_write_fn(png, &out, &Append, &Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    // Reached on success only; the error branch above frees both structures itself.
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace quillorn

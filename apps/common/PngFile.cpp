/*
 * Converts between TBitmap and 8-bit RGB PNG files through libpng, one row at a time. Both
 * directions open the file, create libpng's two structs, set the error jump, deal with the header
 * and then pass the rows through one reused byte buffer. A libpng error lands in the setjmp
 * branch, which frees the structs and reports failure through the return value.
 */
#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace quillorn
{

namespace
{
struct TFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;
} // namespace

bool WritePng(const TBitmap& bitmap, const std::string& path, int scale)
{
    TFile file(std::fopen(path.c_str(), "wb"));
    if (!file || scale < 1)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // With no error handlers given, libpng signals a fatal error by jumping back here, where
    // setjmp then returns nonzero. The null test comes first because png_jmpbuf needs a valid png;
    // the destroy call accepts null structs.
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const auto width = static_cast<std::size_t>(bitmap.Width());
    const auto factor = static_cast<std::size_t>(scale);
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width * factor),
                 static_cast<png_uint_32>(bitmap.Height() * scale), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(width * factor * 3);
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        const TColour* pixels = bitmap.ScanLine(y);
        // x counts output pixels, and the integer division picks the source pixel. With width 2
        // and scale 3, x runs from 0 to 5 and x / factor gives 0, 0, 0, 1, 1, 1.
        for (std::size_t x = 0; x < width * factor; ++x)
        {
            const TColour c = pixels[x / factor];
            row[3 * x] = static_cast<png_byte>(RedOf(c));
            row[3 * x + 1] = static_cast<png_byte>(GreenOf(c));
            row[3 * x + 2] = static_cast<png_byte>(BlueOf(c));
        }
        // Writing the widened row scale times gives the vertical enlargement and the Height() *
        // scale rows that the header declared.
        for (int i = 0; i < scale; ++i)
            png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    const bool written = std::ferror(file.get()) == 0;
    png_destroy_write_struct(&png, &info);
    return written;
}

std::optional<TBitmap> ReadPng(const std::string& path)
{
    TFile file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    // Together these four transforms bring palette, grey, 16-bit and alpha images to three 8-bit
    // channels, which the 3 * x indexing below relies on.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    // Must follow the transforms, so that png_get_rowbytes gives the size of the converted row:
    // 300 bytes at width 100.
    png_read_update_info(png, info);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    TBitmap bitmap(width, height);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (int y = 0; y < height; ++y)
    {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < width; ++x)
        {
            const png_byte* p = row.data() + 3 * static_cast<std::size_t>(x);
            bitmap.SetPixel(x, y, RGB(p[0], p[1], p[2]));
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return bitmap;
}

} // namespace quillorn

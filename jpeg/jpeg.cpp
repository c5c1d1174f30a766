#include "jpeg/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace nivra {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void Silent(j_common_ptr) {}

// Decodes into a malloc'd buffer. Only plain C objects live in this frame, so
// the jump back from libjpeg's error handler skips no destructor.
unsigned char* DecodeToBuffer(const unsigned char* data, unsigned long size, int& width, int& height)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    unsigned char* volatile pixels = nullptr;

    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = Silent;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, const_cast<unsigned char*>(data), size);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || info.output_width == 0 || info.output_height == 0 ||
        info.output_width > 16384 || info.output_height > 16384) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3;
    pixels = static_cast<unsigned char*>(std::malloc(stride * info.output_height));
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    jpeg_destroy_decompress(&info);
    return pixels;
}

}  // namespace

std::optional<Picture> DecodeJpeg(std::string_view data)
{
    if (data.empty()) return std::nullopt;
    int width = 0, height = 0;
    unsigned char* pixels = DecodeToBuffer(reinterpret_cast<const unsigned char*>(data.data()),
                                           static_cast<unsigned long>(data.size()), width, height);
    if (!pixels) return std::nullopt;
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
    std::free(pixels);
    return picture;
}

}  // namespace nivra

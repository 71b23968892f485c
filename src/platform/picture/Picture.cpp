#include "platform/picture/Picture.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <fstream>
#include <iterator>

namespace brisklet {

namespace picture {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::array<std::uint8_t, 3> kJpegSignature = {0xFF, 0xD8, 0xFF};

template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& start) {
    return bytes.size() >= N && std::equal(start.begin(), start.end(), bytes.begin());
}

// The header's size, unless it claims no pixels or more than the limit.
Result<Header> checkedSize(std::string_view format, Header header, const Settings& settings) {
    const std::string size = std::to_string(header.width) + "x" + std::to_string(header.height);
    if (header.width <= 0 || header.height <= 0)
        return Error{std::string(format) + ": the header claims " + size};
    if (static_cast<std::int64_t>(header.width) * header.height > settings.maxPixels)
        return Error{std::string(format) + ": " + size + " is more than " +
                     std::to_string(settings.maxPixels) + " pixels"};
    return header;
}

// libjpeg reports through callbacks that must not return; the jump leads back to the call
// that set it. Warnings (corrupt data, data that ends early) refuse the picture as errors do.
struct JpegError {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    std::array<char, JMSG_LENGTH_MAX> message{};
};

[[noreturn]] void jpegFail(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message.data());
    std::longjmp(error->jump, 1);
}

void jpegMessage(j_common_ptr info, int level) {
    if (level < 0) jpegFail(info);
}

void useJpegErrors(jpeg_common_struct& info, JpegError& error) {
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegMessage;
}

// The header alone (`image` stays empty) or the whole picture. Objects with destructors live
// outside the jump's reach: only `info`, `error` and the caller's outputs are touched after it.
bool readJpeg(std::span<const std::uint8_t> bytes, const Layout* layout, Header& header,
              cv::Mat& image, std::string& message) {
    jpeg_decompress_struct info{};
    JpegError error;
    useJpegErrors(*reinterpret_cast<jpeg_common_struct*>(&info), error);
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        message = error.message.data();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    header = {Format::Jpeg, static_cast<int>(info.image_width),
              static_cast<int>(info.image_height)};
    if (layout) {
        info.out_color_space = *layout == Layout::Bgr ? JCS_EXT_BGR : JCS_EXT_RGBA;
        jpeg_start_decompress(&info);
        image.create(static_cast<int>(info.output_height), static_cast<int>(info.output_width),
                     *layout == Layout::Bgr ? CV_8UC3 : CV_8UC4);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = image.ptr(static_cast<int>(info.output_scanline));
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return true;
}

Result<Header> probeJpeg(std::span<const std::uint8_t> bytes, const Settings& settings) {
    Header header;
    cv::Mat none;
    std::string message;
    if (!readJpeg(bytes, nullptr, header, none, message)) return Error{"JPEG: " + message};
    return checkedSize("JPEG", header, settings);
}

// libpng's simplified interface: its own errors come back as a message, never as a jump here.
struct PngRead {
    png_image image{};
    PngRead() { image.version = PNG_IMAGE_VERSION; }
    ~PngRead() { png_image_free(&image); }
    PngRead(const PngRead&) = delete;
    PngRead& operator=(const PngRead&) = delete;
};

Result<Header> probePng(PngRead& png, std::span<const std::uint8_t> bytes,
                        const Settings& settings) {
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
        return Error{std::string("PNG: ") + png.image.message};
    const int width = static_cast<int>(std::min<png_uint_32>(png.image.width, INT32_MAX));
    const int height = static_cast<int>(std::min<png_uint_32>(png.image.height, INT32_MAX));
    return checkedSize("PNG", {Format::Png, width, height}, settings);
}

Result<cv::Mat> decodePng(std::span<const std::uint8_t> bytes, Layout layout,
                          const Settings& settings) {
    PngRead png;
    TRY(const Header header, probePng(png, bytes, settings));
    png.image.format = layout == Layout::Bgr ? PNG_FORMAT_BGR : PNG_FORMAT_RGBA;
    cv::Mat image(header.height, header.width, layout == Layout::Bgr ? CV_8UC3 : CV_8UC4);
    const png_color paper = {255, 255, 255};  // what shows through a transparent page
    if (!png_image_finish_read(&png.image, &paper, image.data, static_cast<png_int_32>(image.step),
                               nullptr))
        return Error{std::string("PNG: ") + png.image.message};
    return image;
}

Result<cv::Mat> decodeJpeg(std::span<const std::uint8_t> bytes, Layout layout,
                           const Settings& settings) {
    TRY_VOID(probeJpeg(bytes, settings));
    Header header;
    cv::Mat image;
    std::string message;
    if (!readJpeg(bytes, &layout, header, image, message)) return Error{"JPEG: " + message};
    return image;
}

constexpr std::string_view kNeither = "neither a PNG nor a JPEG picture";

}  // namespace

Result<Header> probe(std::span<const std::uint8_t> bytes, const Settings& settings) {
    if (startsWith(bytes, kPngSignature)) {
        PngRead png;
        return probePng(png, bytes, settings);
    }
    if (startsWith(bytes, kJpegSignature)) return probeJpeg(bytes, settings);
    return Error{std::string(kNeither)};
}

Result<cv::Mat> decode(std::span<const std::uint8_t> bytes, Layout layout,
                       const Settings& settings) {
    try {
        if (startsWith(bytes, kPngSignature)) return decodePng(bytes, layout, settings);
        if (startsWith(bytes, kJpegSignature)) return decodeJpeg(bytes, layout, settings);
        return Error{std::string(kNeither)};
    } catch (const std::exception& e) {  // the picture's memory could not be had
        return Error{e.what()};
    }
}

Result<cv::Mat> readFile(const std::string& path, Layout layout, const Settings& settings) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return Error{"cannot open " + path};
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    Result<cv::Mat> decoded = decode(bytes, layout, settings);
    if (!decoded.ok()) return Error{path + ": " + decoded.error()};
    return decoded;
}

Result<> writePng(const std::string& path, const cv::Mat& picture) {
    if (picture.depth() != CV_8U || (picture.channels() != 3 && picture.channels() != 4))
        return Error{"cannot write " + path + ": an 8-bit BGR or BGRA picture is needed"};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.cols);
    image.height = static_cast<png_uint_32>(picture.rows);
    image.format = picture.channels() == 3 ? PNG_FORMAT_BGR : PNG_FORMAT_BGRA;
    if (png_image_write_to_file(&image, path.c_str(), 0, picture.data,
                                static_cast<png_int_32>(picture.step), nullptr))
        return {};
    std::string message = "cannot write " + path + ": " + image.message;
    png_image_free(&image);
    return Error{std::move(message)};
}

Result<std::vector<std::uint8_t>> encodeJpeg(const cv::Mat& bgr, int quality) {
    if ((bgr.type() != CV_8UC3 && bgr.type() != CV_8UC1) || bgr.empty())
        return Error{"JPEG: an 8-bit BGR or grey picture is needed"};
    jpeg_compress_struct info{};
    JpegError error;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    useJpegErrors(*reinterpret_cast<jpeg_common_struct*>(&info), error);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return Error{std::string("JPEG: ") + error.message.data()};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(bgr.cols);
    info.image_height = static_cast<JDIMENSION>(bgr.rows);
    info.input_components = bgr.channels();
    info.in_color_space = bgr.channels() == 3 ? JCS_EXT_BGR : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bgr.ptr(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

}  // namespace picture

Result<picture::Header> PngJpegDecoder::probe(std::span<const std::uint8_t> bytes) const {
    return picture::probe(bytes, m_settings);
}

Result<cv::Mat> PngJpegDecoder::decode(std::span<const std::uint8_t> bytes,
                                       picture::Layout layout) const {
    return picture::decode(bytes, layout, m_settings);
}

}  // namespace brisklet

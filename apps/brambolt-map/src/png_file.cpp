#include "png_file.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "torvanel/bake/text_file.hpp"

namespace torvanel::map {
namespace {

// What libpng's callbacks share with the encoder.
struct Sink {
  std::string* bytes;
  char error[200];
};

void append(png_structp png, png_bytep data, size_t size) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  sink->bytes->append(reinterpret_cast<const char*>(data), size);
}

void no_flush(png_structp) {}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::strncpy(sink->error, message, sizeof sink->error - 1);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The encoding itself. libpng reports errors by longjmp back into this
// function, so nothing here may own a resource with a destructor: every
// object it touches lives in the caller. Returns false on an error, with
// its message in `sink`.
bool encode(const Raster& raster, const char* title, Sink& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, append, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(raster.width()),
               static_cast<png_uint_32>(raster.height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<png_charp>("Title");
  text.text = const_cast<png_charp>(title);
  png_set_text(png, info, &text, 1);
  png_write_info(png, info);
  for (int y = 0; y < raster.height(); ++y) png_write_row(png, raster.row(y).data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bake::Result<std::string> encode_png(const Raster& raster, std::string_view title) {
  std::string bytes;
  const std::string title_text(title);
  Sink sink{&bytes, "libpng could not start"};
  if (!encode(raster, title_text.c_str(), sink)) {
    return std::unexpected(bake::Error::msg(sink.error).context("encode PNG"));
  }
  return bytes;
}

bake::Result<void> write_png(const std::filesystem::path& path, const Raster& raster,
                             std::string_view title) {
  TV_TRY(std::string bytes, encode_png(raster, title));
  return bake::write_text_file(path, bytes);
}

}  // namespace torvanel::map

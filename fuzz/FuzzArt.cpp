// Picture and palette text. The first line of the input up to a 0 byte is a
// palette that the picture may name as "palette shared"; a parsed picture
// must have every pixel its size says.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Art.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t zero = all.find('\0');
  std::string_view paletteText = zero == std::string_view::npos ? std::string_view() : all.substr(0, zero);
  std::string_view pictureText = zero == std::string_view::npos ? all : all.substr(zero + 1);
  rf::PaletteSet palettes;
  std::string error;
  rf::Palette p;
  if (rf::parsePalette(paletteText, "shared.palette", p, error))
    palettes["shared"] = p;
  else if (error.empty())
    __builtin_trap();
  rf::Image image;
  error.clear();
  if (rf::parseArt(pictureText, "fuzz.txt", palettes, image, error)) {
    if (image.width <= 0 || image.height <= 0 || image.frames <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * image.frames)
      __builtin_trap();
    rf::Image f = rf::frameImage(image, image.frames - 1);
    rf::Image s = rf::nineSlice(image, 1 + image.width % 7, 1 + image.height % 5);
    (void)f;
    (void)s;
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}

/*
 * Loads pixel-art pictures and their shared palettes from disk, and cuts or resizes images already
 * in memory. Both loading paths read a folder's palettes before parsing a picture, because its
 * "palette" line is looked up in that set. loadArtFile handles one file, while PictureStore::load
 * passes loadFolder a callback that builds a batch of files against one set. frameImage and
 * nineSlice return new images and leave their source unchanged.
 */
#include "platform/Art.h"

#include <algorithm>
#include <cassert>
#include <filesystem>

#include "platform/JsonReader.h"

namespace rf {

uint32_t Image::pixel(int x, int y, int frame) const {
  assert(x >= 0 && x < width && y >= 0 && y < height && frame >= 0 && frame < frames);
  // Rows run on across frames: with width 4 and height 3, pixel (2, 1) of frame 1 is at (1 × 3 +
  // 1) × 4 + 2 = 18.
  return rgba[(static_cast<size_t>(frame) * height + y) * width + x];
}

void Palette::set(char c, uint32_t rgba) {
  unsigned char i = static_cast<unsigned char>(c) & 127;
  colours[i] = rgba;
  defined[i] = true;
}

namespace {

// Loads every *.palette of a folder; false with the first error.
bool loadPalettes(const std::filesystem::path& dir, PaletteSet& out, std::vector<std::string>& errors) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file(ec) && e.path().extension() == ".palette") files.push_back(e.path());
  // Directory iteration has no specified order; sorting keeps the error lines in the same order on
  // every run.
  std::sort(files.begin(), files.end());
  bool ok = true;
  for (const auto& f : files) {
    std::string text, error;
    Palette palette;
    if (readTextFile(f.string(), text, error) && parsePalette(text, f.string(), palette, error)) {
      out[f.stem().string()] = palette;
    } else {
      errors.push_back(error);
      ok = false;
    }
  }
  return ok;
}

}  // namespace

bool loadArtFile(const std::string& path, Image& out, std::string& error) {
  PaletteSet palettes;
  std::vector<std::string> errors;
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  if (dir.empty()) dir = ".";
  // One broken palette in the folder fails the load, even if this picture never names it.
  if (!loadPalettes(dir, palettes, errors)) {
    error = joinLines(errors);
    return false;
  }
  std::string text;
  return readTextFile(path, text, error) && parseArt(text, path, palettes, out, error);
}

Image frameImage(const Image& image, int frame) {
  Image out = image;
  frame = std::clamp(frame, 0, std::max(image.frames - 1, 0));
  size_t n = static_cast<size_t>(image.width) * image.height;
  out.frames = image.frames > 0 ? 1 : 0;
  if (image.frames > 0)
    out.rgba.assign(image.rgba.begin() + static_cast<ptrdiff_t>(n * frame),
                    image.rgba.begin() + static_cast<ptrdiff_t>(n * (frame + 1)));
  return out;
}

Image nineSlice(const Image& image, int width, int height, int frame) {
  Image out;
  out.pixelsPerUnit = image.pixelsPerUnit;
  out.framesPerSecond = 0;
  out.width = std::max(width, 0);
  out.height = std::max(height, 0);
  out.frames = 1;
  out.rgba.assign(static_cast<size_t>(out.width) * out.height, 0u);
  if (image.width <= 0 || image.height <= 0 || image.frames <= 0) return out;
  frame = std::clamp(frame, 0, image.frames - 1);

  SliceInsets s = image.slice;
  // Insets that leave no middle are dropped, so the picture repeats whole and the modulo below
  // never divides by zero.
  if (s.left + s.right >= image.width || s.top + s.bottom >= image.height) s = {};
  // Source coordinate of a target coordinate along one axis.
  auto source = [](int t, int target, int size, int lead, int trail) {
    if (t < lead) return t;
    if (t >= target - trail) return size - (target - t);
    int middle = size - lead - trail;
    // With size 8, insets 2 and 2 and target 12, targets 2 to 9 read 2, 3, 4, 5, 2, 3, 4, 5, and
    // targets 10 and 11 read the last two pixels, 6 and 7.
    return lead + (t - lead) % middle;
  };
  for (int y = 0; y < out.height; ++y) {
    int sy = source(y, out.height, image.height, s.top, s.bottom);
    for (int x = 0; x < out.width; ++x) {
      int sx = source(x, out.width, image.width, s.left, s.right);
      out.rgba[static_cast<size_t>(y) * out.width + x] = image.pixel(sx, sy, frame);
    }
  }
  return out;
}

bool PictureStore::load(const std::string& assetRoot, std::string& error) {
  return loadFolder(assetRoot, "art", ".txt", error,
                    [](const std::filesystem::path& dir, const std::vector<std::filesystem::path>& files,
                       std::vector<std::string>& errors) {
                      PaletteSet palettes;
                      // The result is not needed, as failures are already in errors. Parsing goes
                      // on, and a picture that names a broken palette reports it as unknown.
                      loadPalettes(dir, palettes, errors);
                      std::vector<Built> built(files.size());
                      for (size_t i = 0; i < files.size(); ++i) {
                        std::string text, path = files[i].string();
                        built[i].ok = readTextFile(path, text, built[i].error) &&
                                      parseArt(text, path, palettes, built[i].asset, built[i].error);
                      }
                      return built;
                    });
}

}  // namespace rf

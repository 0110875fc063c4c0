#pragma once
// Pictures: the game's pixel art, kept as text files and turned into RGBA
// images at start-up.
//
// A picture is assets/art/NAME.txt (the format is in docs/art-format.md): an
// optional shared palette, its own colours, a few hints, and one or more
// frames of pixel rows, one character per pixel. Shared palettes are
// assets/art/NAME.palette, so they never show up as picture names.
//
// Nothing here draws. The desktop back end turns each Image into a texture;
// the drawing model refers to pictures by name (PictureCatalogue, Drawing.h).
// Parsing and loading run once, before the first frame, on the thread that
// calls them; a loaded PictureStore is read-only and may then be read from
// any thread. The text format is read in ArtParser.cpp.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AssetStore.h"

namespace rf {

// Pixels are 0xRRGGBBAA with straight (not premultiplied) alpha: the packed
// layout of SDL_PIXELFORMAT_RGBA8888.
constexpr uint32_t packRgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
  return (r & 255) << 24 | (g & 255) << 16 | (b & 255) << 8 | (a & 255);
}
constexpr uint8_t redOf(uint32_t p) { return static_cast<uint8_t>(p >> 24); }
constexpr uint8_t greenOf(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
constexpr uint8_t blueOf(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
constexpr uint8_t alphaOf(uint32_t p) { return static_cast<uint8_t>(p); }

// Insets of a nine-slice picture, in pixels from each edge: the corners keep
// their size, the edges and the middle repeat to fill (see nineSlice). All 0
// for a picture that is not sliced.
struct SliceInsets {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool isEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool operator==(const SliceInsets&) const = default;
};

// An RGBA image of one or more equal frames.
//
// width and height are those of one frame. rgba holds width × height × frames
// pixels, rows from the top, frame after frame: the whole vector is also one
// image of width × (height × frames), the frames stacked top to bottom, which
// is how a back end can make one texture of an animated picture (frame f is
// the rectangle x 0, y f × height, width × height of that texture).
struct Image {
  int width = 0, height = 0;
  int frames = 0;
  std::vector<uint32_t> rgba;

  // Hints from the file. pixelsPerUnit: how many pixels make one world unit
  // at the intended size (a 24 × 24 picture at 16 is 1.5 × 1.5 units); the
  // scene's sprite size is what counts. framesPerSecond: the speed of the
  // frame loop, 0 for a picture whose frames are chosen by the animation
  // data (or that has one frame).
  float pixelsPerUnit = 16;
  float framesPerSecond = 0;
  SliceInsets slice;

  // The pixel at x (0 left), y (0 top) of a frame. No bounds check beyond
  // the assertions of a debug build.
  uint32_t pixel(int x, int y, int frame = 0) const;
  float worldWidth() const { return width / pixelsPerUnit; }
  float worldHeight() const { return height / pixelsPerUnit; }
};

// Colours by palette character (printable ASCII other than '#', '.' and the
// space). '.' is always fully transparent.
struct Palette {
  std::array<uint32_t, 128> colours{};
  std::array<bool, 128> defined{};

  bool has(char c) const { return c > 0 && defined[static_cast<unsigned char>(c)]; }
  uint32_t colour(char c) const { return colours[static_cast<unsigned char>(c) & 127]; }
  void set(char c, uint32_t rgba);
};

// Shared palettes by name, for the "palette NAME" line of a picture.
using PaletteSet = std::map<std::string, Palette, std::less<>>;

// Parses a picture file's text. fileName only labels errors. On failure
// returns false, leaves out as it was, and sets error to one line
// "FILE:LINE: message".
bool parseArt(std::string_view text, const std::string& fileName, const PaletteSet& palettes, Image& out,
              std::string& error);
// Parses a shared palette file ("color" and comment lines only); errors as
// parseArt.
bool parsePalette(std::string_view text, const std::string& fileName, Palette& out, std::string& error);

// Reads and parses one picture file; its "palette" lines name files beside it.
bool loadArtFile(const std::string& path, Image& out, std::string& error);

// One frame of a picture as an image of its own (frame is clamped to the
// frames there are). The hints are copied.
Image frameImage(const Image& image, int frame);

// Builds a width × height image from one frame of a sliced picture: the four
// corners as they are, the edges repeated along their length and the middle
// repeated both ways, so pixel art keeps its pixels at any size. A picture
// without insets is repeated whole. Sizes smaller than the two insets
// together cut the corners from the far side.
Image nineSlice(const Image& image, int width, int height, int frame = 0);

// Every picture of one asset folder, parsed once at start-up: the pixels
// behind the names of PictureCatalogue (Drawing.h).
class PictureStore : public AssetStore<Image> {
 public:
  // Loads <assetRoot>/art: every *.palette first, then every *.txt, the
  // picture's name being the file's stem (see AssetStore::loadFolder for a
  // second call and for errors; a broken palette is one line of error too).
  bool load(const std::string& assetRoot, std::string& error);
};

}  // namespace rf

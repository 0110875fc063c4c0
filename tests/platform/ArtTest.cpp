/*
 * Tests the text format for pictures and palettes, and the store that loads a folder of them.
 * Small texts go straight through the parsers, where pixels, frames and exact error positions can
 * be checked. The store tests write files to a temporary folder to see how good, broken and
 * unrelated files are treated together and what a second load does. Two further tests load the
 * game's real assets and check that pictures are present, not blank, and repeat sideways without a
 * visible seam.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/Art.h"

using namespace rf;

namespace {

namespace fs = std::filesystem;

// The pictures the scenes, templates and the UI refer to by name.
const char* const kGamePictures[] = {
    "runner-idle",
    "runner-run",
    "runner-jump",
    "runner-slide",
    "runner-dead",
    "ship",
    "coin",
    "heart",
    "spring",
    "spikes",
    "ground",
    "platform-wood",
    "platform-stone",
    "platform-metal",
    "flight-activator",
    "fire-area",
    "dead-block",
    "saw",
    "spiked-ball",
    "mine",
    "ground-mine",
    "bomb",
    "fireball",
    "planet",
    "monster",
    "monster-dead",
    "flying-monster",
    "bee",
    "dragon-small",
    "bomb-robot",
    "missile",
    "missile-warning",
    "meteor",
    "explosion",
    "explosion-small",
    "bullet",
    "bullet-super",
    "bullet-ship",
    "laser-powerup",
    "laser-beam",
    "enemy-bullet",
    "robot-bullet",
    "boss-dragon-fly",
    "boss-dragon-roar",
    "boss-robot",
    "robot-shield",
    "bg-far",
    "bg-near",
    "button",
    "panel",
    "bar-frame",
    "bar-fill",
    "bar-fill-xp",
    "slider-track",
    "slider-knob",
    "icon-heart",
    "icon-coin",
    "icon-pause",
    "icon-play",
    "icon-up",
    "icon-down",
    "level-star",
    "logo",
};

// A folder under the system's temporary folder, removed at the end.
struct TempFolder {
  fs::path path;
  // The name joins the test seed with this object's address, so two folders alive at once in a
  // process get different paths. Anything left under that path is removed first.
  explicit TempFolder(const std::string& name) {
    path = fs::temp_directory_path() /
           (name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::remove_all(path);
    // The store looks for pictures in the "art" folder below its root, so that folder exists even
    // when a test writes nothing into it.
    fs::create_directories(path / "art");
  }
  ~TempFolder() { fs::remove_all(path); }
  void write(const std::string& relative, const std::string& text) const {
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before a following load reads it.
    std::ofstream(path / relative) << text;
  }
};

// Gives the text a fixed file name, so an expected error can begin with "fixture.txt:" and a line
// number.
bool parse(const std::string& text, Image& out, std::string& error, const PaletteSet& palettes = {}) {
  return parseArt(text, "fixture.txt", palettes, out, error);
}

TEST(ArtTest, EveryPictureOfTheGameLoadsFromTheAssetFolder) {
  PictureStore store;
  std::string error;
  ASSERT_TRUE(store.load(RUNFIRE_SOURCE_ASSETS, error)) << error;
  EXPECT_EQ(error, "");

  for (const char* name : kGamePictures) EXPECT_TRUE(store.has(name)) << name;

  // Goes over what the folder really held, so pictures missing from the list above are checked as
  // well.
  for (const std::string& name : store.names()) {
    SCOPED_TRACE(name);
    const Image& image = *store.get(name);
    ASSERT_GE(image.frames, 1);
    // The cast comes first so that the product is computed as size_t. All frames lie in one
    // buffer, one value per pixel.
    EXPECT_EQ(image.rgba.size(), static_cast<size_t>(image.width) * image.height * image.frames);
    // Every picture shows something, in every frame.
    for (int f = 0; f < image.frames; ++f) {
      // Only full opacity counts, so a frame made of nothing but half-transparent pixels fails.
      int opaque = 0;
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) opaque += alphaOf(image.pixel(x, y, f)) == 255;
      EXPECT_GT(opaque, 0) << "frame " << f + 1;
    }
  }
}

TEST(ArtTest, PicturesThatRepeatSidewaysShowNoSeam) {
  // Where the last column meets the first one of the next repeat, the picture
  // must change no more than it does between neighbouring columns inside it
  // (allowing for the odd busy column).
  PictureStore store;
  std::string error;
  ASSERT_TRUE(store.load(RUNFIRE_SOURCE_ASSETS, error)) << error;
  for (const char* name : {"ground", "platform-wood", "platform-stone", "platform-metal", "bg-far", "bg-near",
                           "spikes", "fire-area", "laser-beam", "acid-pool"}) {
    SCOPED_TRACE(name);
    const Image& image = *store.get(name);
    for (int f = 0; f < image.frames; ++f) {
      // The number of rows in which two columns differ; 0 means the columns are identical in this
      // frame.
      auto differing = [&](int a, int b) {
        int n = 0;
        for (int y = 0; y < image.height; ++y) n += image.pixel(a, y, f) != image.pixel(b, y, f);
        return n;
      };
      // One entry for each pair of neighbouring columns, so the picture must be at least two
      // columns wide for the lookup below.
      std::vector<int> inside;
      for (int x = 1; x < image.width; ++x) inside.push_back(differing(x - 1, x));
      std::sort(inside.begin(), inside.end());
      // Once sorted, this entry has nine tenths of the pairs before it. With 64 columns there are
      // 63 pairs and index 56 is used, so a few very busy columns cannot raise the limit.
      int usual = inside[inside.size() * 9 / 10];
      EXPECT_LE(differing(image.width - 1, 0), usual + 2) << "frame " << f + 1;
    }
  }
}

TEST(ArtTest, PixelsOfASmallFixture) {
  Palette shared;
  // Given three values, packRgba makes an opaque colour: this one is read back as 0x102030ff
  // below.
  shared.set('k', packRgba(0x10, 0x20, 0x30));
  shared.set('w', packRgba(0xff, 0xff, 0xff));
  const std::string text =
      "# two frames of 3 x 2\n"
      "palette base\n"
      "color w #ff000080   # overrides the shared white\n"
      "color 2 #00ff00\n"
      "pixelsPerUnit 8\n"
      "fps 12.5\n"
      "frame\n"
      "  kw.   # indentation and comments are allowed\n"
      "  .2k\n"
      "\n"
      "frame\n"
      "  ...\n"
      "  22w\n";
  Image image;
  std::string error;
  ASSERT_TRUE(parse(text, image, error, {{"base", shared}})) << error;
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.frames, 2);
  EXPECT_EQ(image.pixelsPerUnit, 8);
  EXPECT_EQ(image.framesPerSecond, 12.5f);
  EXPECT_TRUE(image.slice.isEmpty());
  // Red is in the highest byte and alpha in the lowest. `w` is the file's own half-transparent
  // red, which has replaced the white from the shared palette.
  const uint32_t k = 0x102030ff, w = 0xff000080, g = 0x00ff00ff, t = 0;
  // Rows run left to right and top to bottom, with the second frame right after the first: 3 x 2 x
  // 2 = 12 values.
  EXPECT_EQ(image.rgba, (std::vector<uint32_t>{k, w, t, t, g, k, t, t, t, g, g, w}));
  // Arguments are column, row and frame, counted from 0. Frame 1, row 1, column 2 is value 6 + 3 +
  // 2 = 11, the last one.
  EXPECT_EQ(image.pixel(2, 1, 1), w);
  EXPECT_EQ(redOf(w), 0xff);
  EXPECT_EQ(alphaOf(w), 0x80);
  EXPECT_FLOAT_EQ(image.worldWidth(), 3.0f / 8);

  // Cuts one frame out as a picture of its own; index 1 is the second frame.
  Image second = frameImage(image, 1);
  EXPECT_EQ(second.frames, 1);
  EXPECT_EQ(second.rgba, (std::vector<uint32_t>{t, t, t, g, g, w}));
}

TEST(ArtTest, BrokenPicturesSayWhereAndWhat) {
  Palette shared;
  shared.set('k', packRgba(0, 0, 0));
  const PaletteSet palettes{{"base", shared}};
  struct Case {
    const char* text;
    const char* message;  // expected in the error, after "fixture.txt:"
  };
  // Each message starts with the line it blames, counted from 1. An empty frame is noticed at the
  // next 'frame' line, hence 5, or at its own when the file ends there, hence 4. The last slice
  // case takes 1 + 2 of 3 columns and so leaves none for the middle.
  const Case cases[] = {
      {"palette base\nkk\nkz\n", "3: unknown palette character 'z' at column 2"},
      {"palette base\nkkk\nkk\n", "3: ragged rows: this row is 2 pixels wide, the row at line 2 is 3"},
      {"color a #12345\na\n", "1: bad colour '#12345': expected #rrggbb or #rrggbbaa"},
      {"color a #gg0000\na\n", "1: bad colour '#gg0000'"},
      {"color a 00ff00\na\n", "1: bad colour '00ff00'"},
      {"color . #000000\n.\n", "1: '.' is always transparent"},
      {"color ab #000000\n", "1: a palette character is one printable character"},
      {"color a #000000\ncolor a #ffffff\na\n",
       "2: palette character 'a' is defined twice (first at line 1)"},
      {"color a #000000\npixelsPerUnt 16\na\n", "2: unknown keyword 'pixelsPerUnt'"},
      {"palette base\nframe\nk\nframe\nframe\nk\n", "5: frame 2 has no rows"},
      {"palette base\nframe\nk\nframe\n", "4: frame 2 has no rows"},
      {"palette base\nframe\nk\nk\nframe\nk\n", "6: frame 2 has 1 rows, frame 1 has 2"},
      {"palette base\n# nothing drawn\n", "3: no pixel rows"},
      {"palette other\nk\n", "1: unknown palette 'other'"},
      {"color a #000000\npalette base\na\n", "2: 'palette' must come before the file's own colours"},
      {"palette base\nk\npixelsPerUnit 8\n", "3: 'pixelsPerUnit' must come before the pixel rows"},
      {"palette base\npixelsPerUnit 0\nk\n", "2: 'pixelsPerUnit' must be above 0"},
      {"palette base\nfps fast\nk\n", "2: expected 'fps NUMBER'"},
      {"palette base\nfps inf\nk\n", "2: expected 'fps NUMBER'"},
      {"palette base\npixelsPerUnit nan\nk\n", "2: expected 'pixelsPerUnit NUMBER'"},
      {"palette base\npixelsPerUnit 1e99\nk\n", "2: expected 'pixelsPerUnit NUMBER'"},
      {"palette base\nslice 1 1 1\nkkk\n", "2: expected 'slice LEFT TOP RIGHT BOTTOM'"},
      {"palette base\nslice 1 0 2 0\nkkk\nkkk\n",
       "2: the slice insets leave no middle in a picture of 3 x 2 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Image image;
    // A marker value: a parser that filled the output before finding the fault would overwrite the
    // 99.
    image.width = 99;
    std::string error;
    EXPECT_FALSE(parse(c.text, image, error, palettes));
    EXPECT_NE(error.find(std::string("fixture.txt:") + c.message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(image.width, 99) << "the output is left alone";
  }
}

TEST(ArtTest, BrokenPaletteFilesSayWhereAndWhat) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Palette files follow stricter rules than pictures: a row of pixels is itself an error. Seven
  // digits after the '#' fit neither accepted colour form.
  const Case cases[] = {
      {"color a #000000\nkk\n", "shared.palette:2: a palette file has only 'color' lines, not 'kk'"},
      {"color a #000000\ncolor a #000001\n", "shared.palette:2: palette character 'a' is defined twice"},
      {"color a #0000001\n", "shared.palette:1: bad colour '#0000001'"},
  };
  for (const Case& c : cases) {
    Palette palette;
    std::string error;
    EXPECT_FALSE(parsePalette(c.text, "shared.palette", palette, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(ArtTest, NineSliceKeepsCornersAndRepeatsEdgesAndMiddle) {
  // 4 x 4, insets 1 on every side: corners A B C D, edges t l r b, middle m n.
  const std::string text =
      "color A #000001\ncolor B #000002\ncolor C #000003\ncolor D #000004\n"
      "color t #000010\ncolor u #000011\ncolor l #000020\ncolor r #000030\ncolor b #000040\n"
      "color m #000050\ncolor n #000060\n"
      "slice 1 1 1 1\n"
      "Atu.\n"
      "lmnr\n"
      "lnmr\n"
      "Cb.D\n";
  Image image;
  std::string error;
  ASSERT_TRUE(parse(text, image, error)) << error;
  EXPECT_EQ(image.slice, (SliceInsets{1, 1, 1, 1}));

  // Turns a picture back into letters through the blue channel, which is different for each colour
  // defined above. The results can then be compared as text.
  auto rows = [](const Image& im) {
    std::vector<std::string> out;
    for (int y = 0; y < im.height; ++y) {
      std::string row;
      for (int x = 0; x < im.width; ++x) {
        uint32_t p = im.pixel(x, y);
        const char* names = ".ABCD";
        uint8_t v = blueOf(p);
        row += v <= 4      ? names[v]
               : v == 0x10 ? 't'
               : v == 0x11 ? 'u'
               : v == 0x20 ? 'l'
               : v == 0x30 ? 'r'
               : v == 0x40 ? 'b'
               : v == 0x50 ? 'm'
                           : 'n';
        // Transparency is judged by alpha and not by the colour stored beneath it, so it overrides
        // whatever letter was chosen.
        if (alphaOf(p) == 0) row.back() = '.';
      }
      out.push_back(row);
    }
    return out;
  };
  // Corners appear once. Between them 5 columns are filled from 2, so "tu" runs as "tutut" and is
  // cut off mid-pattern, and 3 middle rows come from 2. Transparent pixels are repeated like the
  // others.
  EXPECT_EQ(rows(nineSlice(image, 7, 5)), (std::vector<std::string>{
                                              "Atutut.",
                                              "lmnmnmr",
                                              "lnmnmnr",
                                              "lmnmnmr",
                                              "Cb.b.bD",
                                          }));
  // A width of 3 leaves one column between the corners, and a height of 2 leaves no middle rows at
  // all.
  EXPECT_EQ(rows(nineSlice(image, 3, 2)), (std::vector<std::string>{"At.", "CbD"}));

  // Without insets the whole picture repeats.
  image.slice = {};
  EXPECT_EQ(rows(nineSlice(image, 6, 1)), (std::vector<std::string>{"Atu.At"}));
}

TEST(ArtTest, StoreReportsEveryBrokenFileAndKeepsTheGoodOnes) {
  TempFolder root("runfire-art");
  root.write("art/base.palette", "color k #000000\n");
  root.write("art/good.txt", "palette base\nkk\n");
  root.write("art/ragged.txt", "palette base\nkk\nk\n");
  root.write("art/stray.txt", "palette base\nkq\n");
  // Neither a picture nor a palette: it must add no error line and no name.
  root.write("art/notes.md", "not a picture");

  PictureStore store;
  Image dot;
  dot.width = dot.height = dot.frames = 1;
  dot.rgba = {0xffffffff};
  // Added in code before loading, to show that neither the failed load nor a change of root
  // removes it.
  store.add("built-in", dot);
  std::string error;
  EXPECT_FALSE(store.load(root.path.string(), error));
  EXPECT_NE(error.find("ragged.txt:3: ragged rows"), std::string::npos) << error;
  EXPECT_NE(error.find("stray.txt:2: unknown palette character 'q'"), std::string::npos) << error;
  // Line breaks stand only between messages, so two broken files give one break and none at the
  // end.
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << "one line per broken file";
  EXPECT_EQ(store.names(), (std::vector<std::string>{"built-in", "good"}));
  EXPECT_EQ(store.get("good")->width, 2);
  EXPECT_EQ(store.get("ragged"), nullptr);

  // Loaded once: a second load of the same root reads nothing again.
  fs::remove(root.path / "art/good.txt");
  std::string again;
  EXPECT_FALSE(store.load(root.path.string(), again));
  EXPECT_EQ(again, error);
  EXPECT_TRUE(store.has("good"));

  // Another root replaces what came from files, not what was added in code.
  TempFolder other("runfire-art-other");
  std::string none;
  EXPECT_TRUE(store.load(other.path.string(), none)) << none;
  EXPECT_EQ(store.names(), (std::vector<std::string>{"built-in"}));
}

TEST(ArtTest, MissingFolderIsAnError) {
  PictureStore store;
  std::string error;
  // The missing folder is reported through the error text and a false result, so a wrong asset
  // path is not mistaken for an empty set of pictures.
  EXPECT_FALSE(store.load("/nonexistent/runfire/assets", error));
  EXPECT_NE(error.find("cannot list the folder"), std::string::npos) << error;
}

}  // namespace

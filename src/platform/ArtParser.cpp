/*
 * Parses the text of pictures and shared palettes into Image and Palette values. Parser walks the
 * lines, skips blanks and comments, and hands the rest to a callback that splits them with words
 * and acts on the first word; a callback that returns false ends the walk with the error stored by
 * fail. parseArt collects settings and rows in one pass, then checks what needs the whole file,
 * and only then turns characters into pixels. Both entry points build into locals and assign the
 * caller's output last, so a failure leaves it untouched.
 */
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Art.h"
#include "platform/JsonReader.h"
#include "platform/Toolchain.h"

// The picture and palette text formats (docs/art-format.md).

namespace rf {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Splits a line into words; a word starting with '#' after the first one
// begins a comment that runs to the end of the line.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isSpace(line[i])) ++i;
    if (i == line.size()) break;
    size_t j = i;
    while (j < line.size() && !isSpace(line[j])) ++j;
    std::string_view w = line.substr(i, j - i);
    // The third word of a "color" line is the colour itself and starts with '#', so it is exempt.
    // In "color a #ff0000 # red" the first '#' word is kept and the second ends the line.
    if (!out.empty() && w.front() == '#' && !(out.size() == 2 && out[0] == "color")) break;
    out.push_back(w);
    i = j;
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parseColour(std::string_view s, uint32_t& out) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  uint32_t v = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    int d = hexDigit(s[i]);
    if (d < 0) return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  // Six digits get an opaque alpha appended: #102030 becomes 0x102030ff. Eight digits already fill
  // the RGBA layout.
  out = s.size() == 7 ? (v << 8 | 0xff) : v;
  return true;
}

// A finite number: from_chars also reads "nan" and "inf", which no hint may be.
bool parseNumber(std::string_view s, float& out) {
  auto [end, ec] = fromChars(s.data(), s.data() + s.size(), out);
  // Requiring the whole word to be consumed rejects input such as "16px", which would otherwise
  // read as 16.
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

bool parseInt(std::string_view s, int& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// The range check also keeps the character below 128, so it can index the seen and palette arrays
// directly.
bool isPaletteChar(char c) { return c > ' ' && c < 127 && c != '#' && c != '.'; }

// Holds a view of the text and a reference to the file name, so both must outlive the parser. Only
// the latest error is kept, which is enough because parsing stops at the first one.
class Parser {
 public:
  Parser(std::string_view text, const std::string& fileName) : text_(text), file_(fileName) {}

  // Walks the lines, calling onLine(lineNumber, trimmedLine) for each line
  // that is neither blank nor a comment. Stops at the first failing line.
  template <class F>
  bool eachLine(F&& onLine) {
    size_t pos = 0;
    int number = 0;
    // The <= gives even an empty text one line, so lastLine() is at least 1 after a full walk.
    // Text ending in a newline counts one more, empty line.
    while (pos <= text_.size()) {
      size_t end = text_.find('\n', pos);
      if (end == std::string_view::npos) end = text_.size();
      ++number;
      lastLine_ = number;
      std::string_view line = trim(text_.substr(pos, end - pos));
      pos = end + 1;
      if (line.empty() || line.front() == '#') continue;
      if (!onLine(number, line)) return false;
    }
    return true;
  }

  // Returns false so that a caller can report and stop in one statement.
  bool fail(int line, const std::string& message) {
    error_ = file_ + ":" + std::to_string(line) + ": " + message;
    return false;
  }

  // A "color C #rrggbb" line into palette; `seen` remembers the lines of the
  // characters this file defined.
  bool colourLine(int line, const std::vector<std::string_view>& w, Palette& palette,
                  std::array<int, 128>& seen) {
    if (w.size() != 3) return fail(line, "expected 'color CHARACTER #rrggbb'");
    std::string_view key = w[1];
    if (key == ".") return fail(line, "'.' is always transparent and cannot be given a colour");
    if (key.size() != 1 || !isPaletteChar(key[0]))
      return fail(line, "a palette character is one printable character other than '#' and '.', not " +
                            inQuotes(key));
    uint32_t colour = 0;
    if (!parseColour(w[2], colour))
      return fail(line, "bad colour " + inQuotes(w[2]) + ": expected #rrggbb or #rrggbbaa");
    unsigned char c = static_cast<unsigned char>(key[0]);
    // Line numbers start at 1, so 0 means not yet defined. Colours copied in from a shared palette
    // are not recorded here, which lets a picture redefine them without a duplicate error.
    if (seen[c])
      return fail(line, "palette character " + inQuotes(key) + " is defined twice (first at line " +
                            std::to_string(seen[c]) + ")");
    seen[c] = line;
    palette.set(key[0], colour);
    return true;
  }

  int lastLine() const { return lastLine_; }
  const std::string& error() const { return error_; }

 private:
  std::string_view text_;
  const std::string& file_;
  std::string error_;
  int lastLine_ = 0;
};

}  // namespace

bool parsePalette(std::string_view text, const std::string& fileName, Palette& out, std::string& error) {
  Parser p(text, fileName);
  Palette palette;
  std::array<int, 128> seen{};
  bool ok = p.eachLine([&](int line, std::string_view l) {
    std::vector<std::string_view> w = words(l);
    // w[0] exists because eachLine passes on only lines that are not empty and do not start with
    // '#'.
    if (w[0] != "color") return p.fail(line, "a palette file has only 'color' lines, not " + inQuotes(w[0]));
    return p.colourLine(line, w, palette, seen);
  });
  if (!ok) {
    error = p.error();
    return false;
  }
  out = palette;
  return true;
}

bool parseArt(std::string_view text, const std::string& fileName, const PaletteSet& palettes, Image& out,
              std::string& error) {
  Parser p(text, fileName);
  Palette palette;
  std::array<int, 128> seen{};
  Image image;
  bool anyColour = false;
  // Each holds the line where its setting was given, 0 meaning not given, so it serves both as a
  // flag and for the error message.
  int pixelsPerUnitLine = 0, fpsLine = 0, sliceLine = 0, paletteLine = 0;

  struct Frame {
    int firstLine = 0;  // the line of its first row, or of its "frame" line
    std::vector<std::string_view> rows;
  };
  std::vector<Frame> frames;
  bool openFrame = false;  // a "frame" line started a frame that has no rows yet
  int firstRowLine = 0;
  size_t width = 0;

  // Settings are accepted only until the first frame exists, whether a "frame" line or a bare
  // pixel row created it. The palette is therefore final before any row is checked against it.
  auto header = [&](int line, std::string_view what) {
    if (frames.empty() && !openFrame) return true;
    return p.fail(line, inQuotes(what) + " must come before the pixel rows");
  };
  auto once = [&](int line, int& seenAt, std::string_view what) {
    if (seenAt)
      return p.fail(line, inQuotes(what) + " is given twice (first at line " + std::to_string(seenAt) + ")");
    seenAt = line;
    return true;
  };

  bool ok = p.eachLine([&](int line, std::string_view l) {
    std::vector<std::string_view> w = words(l);
    std::string_view key = w[0];
    if (key == "frame") {
      if (w.size() != 1) return p.fail(line, "'frame' stands alone on its line");
      // Catches two "frame" lines with no row between them; a trailing empty frame is caught after
      // the walk.
      if (openFrame) return p.fail(line, "frame " + std::to_string(frames.size()) + " has no rows");
      frames.push_back({line, {}});
      openFrame = true;
      return true;
    }
    if (key == "color") {
      if (!header(line, key)) return false;
      anyColour = true;
      return p.colourLine(line, w, palette, seen);
    }
    if (key == "palette") {
      if (!header(line, key) || !once(line, paletteLine, key)) return false;
      // Assigning the shared palette replaces the whole table, so colours set earlier would be
      // lost.
      if (anyColour) return p.fail(line, "'palette' must come before the file's own colours");
      if (w.size() != 2) return p.fail(line, "expected 'palette NAME'");
      auto it = palettes.find(w[1]);
      if (it == palettes.end()) return p.fail(line, "unknown palette " + inQuotes(w[1]));
      palette = it->second;
      return true;
    }
    if (key == "pixelsPerUnit" || key == "fps") {
      if (!header(line, key) || !once(line, key == "fps" ? fpsLine : pixelsPerUnitLine, key)) return false;
      float v = 0;
      if (w.size() != 2 || !parseNumber(w[1], v))
        return p.fail(line, "expected '" + std::string(key) + " NUMBER'");
      if (key == "fps") {
        if (v < 0) return p.fail(line, "'fps' cannot be negative");
        image.framesPerSecond = v;
      } else {
        if (v <= 0) return p.fail(line, "'pixelsPerUnit' must be above 0");
        image.pixelsPerUnit = v;
      }
      return true;
    }
    if (key == "slice") {
      if (!header(line, key) || !once(line, sliceLine, key)) return false;
      int v[4] = {};
      bool good = w.size() == 5;
      for (int i = 0; good && i < 4; ++i) good = parseInt(w[i + 1], v[i]) && v[i] >= 0;
      if (!good) return p.fail(line, "expected 'slice LEFT TOP RIGHT BOTTOM' (pixels, 0 or more)");
      image.slice = {v[0], v[1], v[2], v[3]};
      return true;
    }
    // A line of one word that is no keyword is taken as a pixel row, so rows cannot contain
    // spaces.
    if (w.size() > 1) return p.fail(line, "unknown keyword " + inQuotes(key));

    // A row of pixels.
    for (size_t i = 0; i < key.size(); ++i) {
      char c = key[i];
      if (c != '.' && !palette.has(c))
        return p.fail(line, "unknown palette character " + inQuotes(std::string(1, c)) + " at column " +
                                std::to_string(i + 1));
    }
    // A file may omit the "frame" line for its first frame; the first row then opens it.
    if (frames.empty()) frames.push_back({line, {}});
    // From here on, errors about this frame point at its first row instead of its "frame" line.
    if (frames.back().rows.empty()) frames.back().firstLine = line;
    openFrame = false;
    // A row is never empty, so width 0 means none has been read. The first row sets the width for
    // all frames, not just its own.
    if (width == 0) {
      width = key.size();
      firstRowLine = line;
    } else if (key.size() != width) {
      return p.fail(line, "ragged rows: this row is " + std::to_string(key.size()) +
                              " pixels wide, the row at line " + std::to_string(firstRowLine) + " is " +
                              std::to_string(width));
    }
    // Rows are views into text, not copies, and are used only before this function returns.
    frames.back().rows.push_back(key);
    return true;
  });
  if (ok && openFrame)
    ok = p.fail(frames.back().firstLine, "frame " + std::to_string(frames.size()) + " has no rows");
  if (ok && frames.empty()) ok = p.fail(p.lastLine(), "no pixel rows");
  // Frames must have equal height because Image stores one height and finds a frame by multiplying
  // with it.
  for (size_t f = 1; ok && f < frames.size(); ++f) {
    if (frames[f].rows.size() != frames[0].rows.size())
      ok = p.fail(frames[f].firstLine, "frame " + std::to_string(f + 1) + " has " +
                                           std::to_string(frames[f].rows.size()) + " rows, frame 1 has " +
                                           std::to_string(frames[0].rows.size()));
  }
  if (ok) {
    const SliceInsets& s = image.slice;
    int h = static_cast<int>(frames[0].rows.size()), wd = static_cast<int>(width);
    // Slice lines come before the rows, so the insets can only be checked once the size is known.
    // At least one middle pixel must remain on each axis: for width 8, left 4 and right 3 pass,
    // left 4 and right 4 fail.
    if (!s.isEmpty() && (s.left + s.right >= wd || s.top + s.bottom >= h))
      ok = p.fail(sliceLine, "the slice insets leave no middle in a picture of " + std::to_string(wd) +
                                 " x " + std::to_string(h) + " pixels");
  }
  if (!ok) {
    error = p.error();
    return false;
  }

  image.width = static_cast<int>(width);
  image.height = static_cast<int>(frames[0].rows.size());
  image.frames = static_cast<int>(frames.size());
  image.rgba.reserve(static_cast<size_t>(image.width) * image.height * image.frames);
  // Frame by frame, row by row from the top is the order Image::pixel relies on. '.' has no
  // palette entry and is written as 0, fully transparent.
  for (const Frame& f : frames)
    for (std::string_view row : f.rows)
      for (char c : row) image.rgba.push_back(c == '.' ? 0u : palette.colour(c));
  out = std::move(image);
  return true;
}

}  // namespace rf

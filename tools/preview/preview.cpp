// Looks at the game's assets without running the game.
//
//   preview art ASSETS OUT.png [SCALE [PARTS]]  a contact sheet of every picture: all
//                                        frames side by side on a checkerboard,
//                                        sliced pictures also stretched, names
//                                        written below; PARTS (a,b,...) keeps
//                                        the names that contain one of them
//   preview sound ASSETS OUTDIR          every clip as OUTDIR/NAME.wav, with its
//                                        length, peak and the synthesis time
//
// Build from the repository root:
//   cmake --build --preset default --target art_preview   (build/default/art_preview)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Art.h"
#include "platform/Synth.h"

namespace {

// ---------------------------------------------------------------- PNG

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  // Filled on the first call. Entry 1 is nonzero once the table is built, so it doubles as the
  // "ready" mark; entry 0 could not, as it stays 0.
  static uint32_t table[256];
  if (!table[1])
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  // Inverting on entry and again on exit lets a result be passed back in as crc to go on over a
  // further buffer.
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 255] ^ (crc >> 8);
  return ~crc;
}

// Deflate with the fixed Huffman codes, matching only the previous pixel and
// the row above: enough for pixel art.
class Deflater {
 public:
  // The finished zlib stream. compress() replaces it but does not clear the bit buffer below, so
  // use a new Deflater for each stream.
  std::vector<uint8_t> out;

  // Greedy: at each position it takes the longer of the two possible matches, or else writes one
  // literal byte. stride is the length of a row in bytes, including the PNG filter byte.
  void compress(const std::vector<uint8_t>& d, size_t stride) {
    out = {0x78, 0x01};
    bits(1, 1);
    bits(1, 2);  // final block, fixed codes
    size_t i = 0;
    while (i < d.size()) {
      size_t bestLen = 0, bestDist = 0;
      // 4 bytes back is the previous RGBA pixel, stride bytes back the same place in the row
      // above. On equal lengths the pixel wins, since only a longer match replaces it.
      for (size_t dist : {size_t(4), stride}) {
        // A match may not reach before the start of the data, nor further back than deflate's
        // window of 32768 bytes. Rows longer than that are matched against the previous pixel
        // only.
        if (dist == 0 || dist > i || dist > 32768) continue;
        // The match may run on into the bytes it is producing: a run of one colour is a single
        // pixel followed by matches at distance 4. 258 is the longest length deflate can express.
        size_t len = 0;
        while (len < 258 && i + len < d.size() && d[i + len] == d[i + len - dist]) ++len;
        if (len > bestLen) bestLen = len, bestDist = dist;
      }
      // Deflate has no code for matches shorter than 3 bytes.
      if (bestLen >= 3) {
        match(bestLen, bestDist);
        i += bestLen;
      } else {
        literal(d[i++]);
      }
    }
    // Symbol 256 ends the block. The last partial byte is then padded with zero bits, because the
    // checksum has to start on a byte boundary.
    literal(256);
    if (nbits_) out.push_back(static_cast<uint8_t>(acc_));
    // Adler-32 of the uncompressed bytes, which zlib stores high byte first. b adds the a that was
    // just updated, so the two steps cannot be swapped.
    uint32_t a = 1, b = 0;
    for (uint8_t c : d) a = (a + c) % 65521, b = (b + a) % 65521;
    uint32_t adler = b << 16 | a;
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(adler >> s));
  }

 private:
  // Bits waiting for a full byte, the earliest in the lowest place. Fewer than 8 remain between
  // calls, so even the 13 extra bits of a long distance fit.
  uint32_t acc_ = 0;
  int nbits_ = 0;
  // Appends the low n bits of v, lowest first. v must have nothing set above them, or it would
  // spoil the bits that follow.
  void bits(uint32_t v, int n) {
    acc_ |= v << nbits_;
    nbits_ += n;
    while (nbits_ >= 8) out.push_back(static_cast<uint8_t>(acc_)), acc_ >>= 8, nbits_ -= 8;
  }
  // bits() sends the lowest bit first, so the code is mirrored beforehand: the 7-bit code 0000001
  // goes in as 1000000.
  void code(uint32_t c, int n) {  // Huffman codes go most significant bit first
    uint32_t r = 0;
    for (int k = 0; k < n; ++k) r |= ((c >> k) & 1) << (n - 1 - k);
    bits(r, n);
  }
  // Writes a symbol with the fixed code table: bytes up to 143 take 8 bits, the other bytes 9,
  // symbols 256 to 279 take 7 and the rest 8. Byte 200 becomes 400 + 200 - 144 = 456 in 9 bits.
  void literal(int v) {
    if (v < 144)
      code(0x30 + v, 8);
    else if (v < 256)
      code(0x190 + v - 144, 9);
    else if (v < 280)
      code(v - 256, 7);
    else
      code(0xc0 + v - 280, 8);
  }
  // Needs len from 3 to 258 and dist from 1 to 32768. Each is sent as the largest base not above
  // it plus the remainder in extra bits. Length 14 gives base 13, symbol 266, and 1 in one bit;
  // distance 41 gives base 33, code 10, and 8 in four bits.
  void match(size_t len, size_t dist) {
    static const int lenBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lenExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int distExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    // Searching from the top gives 258 its own symbol, 285, without extra bits; 257 falls to base
    // 227 with remainder 30.
    int l = 28;
    while (lenBase[l] > static_cast<int>(len)) --l;
    literal(257 + l);
    bits(static_cast<uint32_t>(len - lenBase[l]), lenExtra[l]);
    int dc = 29;
    while (distBase[dc] > static_cast<int>(dist)) --dc;
    // Distance codes are all 5 bits long and are mirrored like the other codes; the extra bits are
    // not.
    code(dc, 5);
    bits(static_cast<uint32_t>(dist - distBase[dc]), distExtra[dc]);
  }
};

// Writes an 8-bit RGBA PNG. px must hold w * h pixels, row by row from the top. If the file cannot
// be opened the writes do nothing and the result is false.
bool writePng(const std::string& path, int w, int h, const std::vector<uint32_t>& px) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(h) * (w * 4 + 1));
  for (int y = 0; y < h; ++y) {
    // Each row begins with its filter type; 0 means the bytes are stored as they are.
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      uint32_t p = px[static_cast<size_t>(y) * w + x];
      raw.insert(raw.end(), {rf::redOf(p), rf::greenOf(p), rf::blueOf(p), rf::alphaOf(p)});
    }
  }
  Deflater z;
  // The stride counts the filter byte too, or matches with the row above would be off by one byte
  // per row.
  z.compress(raw, static_cast<size_t>(w) * 4 + 1);
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) f.put(static_cast<char>(v >> s));
  };
  // The length field counts the data alone, while the checksum covers the type and the data. That
  // is why both are joined in body first.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    u32(static_cast<uint32_t>(data.size()));
    f.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    u32(crc32(body.data(), body.size()));
  };
  f.write("\x89PNG\r\n\x1a\n", 8);
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {static_cast<uint32_t>(w), static_cast<uint32_t>(h)})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<uint8_t>(v >> s));
  // 8 bits per channel, colour type 6 (RGBA), then the standard compression and filter methods and
  // no interlacing.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IDAT", z.out);
  chunk("IEND", {});
  return static_cast<bool>(f);
}

// ---------------------------------------------------------------- sheet

// Index of a glyph of the 3 × 5 font (see Canvas::glyphRow), or -1.
int glyph(char c) {
  // The order is that of the rows in Canvas::glyphRow. The test for a zero character is needed
  // because strchr would find the terminator and give 37, one past the last glyph.
  static const char* kChars = "abcdefghijklmnopqrstuvwxyz0123456789-";
  const char* p = c ? std::strchr(kChars, c) : nullptr;
  return p ? static_cast<int>(p - kChars) : -1;
}

struct Canvas {
  int w, h;
  std::vector<uint32_t> px;
  Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, rf::packRgba(40, 40, 48)) {}

  void blend(int x, int y, uint32_t c) {
    // Clipping here lets the other drawing methods run over the edge without checks of their own.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint32_t& d = px[static_cast<size_t>(y) * w + x];
    int a = rf::alphaOf(c);
    // Weighted by the alpha of the new colour: 200 over 72 at alpha 128 gives (200 * 128 + 72 *
    // 127) / 255 = 136. Alpha 0 leaves the old value, 255 replaces it.
    auto mixc = [&](int s, int t) { return (s * a + t * (255 - a)) / 255; };
    d = rf::packRgba(mixc(rf::redOf(c), rf::redOf(d)), mixc(rf::greenOf(c), rf::greenOf(d)),
                     mixc(rf::blueOf(c), rf::blueOf(d)));
  }
  // The squares are 6 sheet pixels wide whatever the scale, and are counted from the area's own
  // corner. Draw this before the image, whose transparent parts let it show through.
  void checker(int x0, int y0, int cw, int ch) {
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x)
        blend(x0 + x, y0 + y, ((x / 6 + y / 6) & 1) ? rf::packRgba(92, 92, 104) : rf::packRgba(72, 72, 84));
  }
  void image(const rf::Image& im, int frame, int x0, int y0, int s) {
    for (int y = 0; y < im.height; ++y)
      for (int x = 0; x < im.width; ++x)
        for (int dy = 0; dy < s; ++dy)
          for (int dx = 0; dx < s; ++dx) blend(x0 + x * s + dx, y0 + y * s + dy, im.pixel(x, y, frame));
  }
  // Each glyph dot becomes a 2 x 2 block, so a letter is 6 wide and 10 high in a column of 8.
  // Characters without a glyph, capitals among them, leave a gap because the place follows from
  // the index.
  void text(const std::string& s, int x0, int y0) {
    for (size_t i = 0; i < s.size(); ++i) {
      int g = glyph(s[i]);
      if (g < 0) continue;
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
          if ((glyphRow(g, y) >> (2 - x)) & 1)
            for (int d = 0; d < 4; ++d)
              blend(x0 + static_cast<int>(i) * 8 + x * 2 + d % 2, y0 + y * 2 + d / 2, ~0u);
    }
  }
  static int glyphRow(int g, int y);
};

// Rows top to bottom, 3 bits each (4 is the left column).
int Canvas::glyphRow(int g, int y) {
  // The letter a is 2, 5, 7, 5, 5: the middle dot, the two sides, a full bar, then the sides
  // twice.
  static const int kRows[][5] = {
      {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4},
      {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2}, {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7},
      {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2}, {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5},
      {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2}, {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5},
      {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7}, {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {6, 1, 2, 4, 7}, {6, 1, 2, 1, 6},
      {5, 5, 7, 1, 1}, {7, 4, 6, 1, 6}, {3, 4, 6, 5, 2}, {7, 1, 2, 2, 2}, {2, 5, 2, 5, 2}, {2, 5, 3, 1, 6},
      {0, 0, 7, 0, 0}};
  return kRows[g][y];
}

int art(const std::string& assets, const std::string& outPath, int scale, const std::string& only) {
  rf::PictureStore cat;
  std::string error;
  // A load error does not stop the sheet: whatever names the store has are still drawn, and the
  // error shows in the exit code.
  if (!cat.load(assets, error)) std::fprintf(stderr, "%s\n", error.c_str());

  struct Cell {
    const rf::Image* im;
    std::string name;
    int w, h, s;
  };
  // The cells keep pointers obtained from cat, so cat has to outlive them.
  std::vector<Cell> cells;
  for (const std::string& n : cat.names()) {
    if (!only.empty()) {  // comma-separated parts of names
      bool wanted = false;
      // e is the next comma or the end of the list. For "ab,,c" the pieces are "ab", an empty one
      // and "c"; the empty one is skipped, since it would be found in every name.
      for (size_t b = 0, e; b <= only.size(); b = e + 1) {
        e = std::min(only.find(',', b), only.size());
        if (e > b && n.find(only.substr(b, e - b)) != std::string::npos) wanted = true;
      }
      if (!wanted) continue;
    }
    const rf::Image* im = cat.get(n);
    // Strips of more than 160 source pixels are drawn one scale step smaller, but never below 1.
    int s = im->width * im->frames > 160 ? std::max(1, scale - 1) : scale;
    // Each frame is followed by a gap of 4. Two frames of 16 pixels at scale 3 need (48 + 4) * 2 =
    // 104, and a sliced picture adds 144 + 8 for its stretched copy. These sums must agree with
    // the steps of fx in the drawing loop.
    int w = (im->width * s + 4) * im->frames;
    if (!im->slice.isEmpty()) w += im->width * 3 * s + 8;
    // The 18 below the picture are a gap of 4, text 10 high and 4 to spare.
    cells.push_back({im, n, std::max(w, static_cast<int>(n.size()) * 8 + 4), im->height * s + 18, s});
  }
  const int maxW = 1500, pad = 10;
  int x = pad, y = pad, rowH = 0, totalW = 0;
  std::vector<std::pair<int, int>> at;
  for (const Cell& c : cells) {
    // Starts a new row when the cell does not fit. The second condition keeps a cell wider than
    // the limit from leaving an empty row; the sheet then simply grows past maxW.
    if (x + c.w > maxW && x > pad) x = pad, y += rowH + pad, rowH = 0;
    at.push_back({x, y});
    x += c.w + pad;
    totalW = std::max(totalW, x);
    rowH = std::max(rowH, c.h);
  }
  // The minimum width keeps the sheet a valid picture even when no name matched.
  Canvas cv(std::max(totalW, 100), y + rowH + pad);
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    auto [cx, cy] = at[i];
    int fx = cx;
    for (int f = 0; f < c.im->frames; ++f) {
      cv.checker(fx, cy, c.im->width * c.s, c.im->height * c.s);
      cv.image(*c.im, f, fx, cy, c.s);
      fx += c.im->width * c.s + 4;
    }
    if (!c.im->slice.isEmpty()) {
      rf::Image big = rf::nineSlice(*c.im, c.im->width * 3, c.im->height, 0);
      cv.checker(fx + 4, cy, big.width * c.s, big.height * c.s);
      cv.image(big, 0, fx + 4, cy, c.s);
    }
    cv.text(c.name, cx, cy + c.im->height * c.s + 4);
  }
  if (!writePng(outPath, cv.w, cv.h, cv.px)) return 1;
  std::printf("%zu pictures, sheet %d x %d\n", cells.size(), cv.w, cv.h);
  return error.empty() ? 0 : 1;
}

// ---------------------------------------------------------------- sound

int sound(const std::string& assets, const std::string& outDir) {
  rf::ClipStore cat;
  std::string error;
  // Only the load is timed, not the measuring and writing of the files below.
  auto t0 = std::chrono::steady_clock::now();
  bool ok = cat.load(assets, error);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
  double total = 0;
  for (const std::string& n : cat.names()) {
    const rf::Pcm& p = *cat.get(n);
    int peak = 0;
    // Widened to int first, so that -32768 has a positive counterpart.
    for (int16_t s : p.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    total += p.seconds();
    std::printf("%-18s %6.2f s  peak %5.1f%%%s\n", n.c_str(), p.seconds(), peak * 100.0 / 32767,
                p.loop ? "  loop" : "");
    // The stream creates no directories, so OUTDIR must exist beforehand.
    std::ofstream f(outDir + "/" + n + ".wav", std::ios::binary);
    // These write the bytes in the machine's own order, which is what WAV wants on a little-endian
    // machine.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = static_cast<uint32_t>(p.samples.size() * 2);
    // 36 is what follows the size field before the samples: 4 for WAVE, 24 for the format chunk
    // and 8 for the data header. The two ones are plain PCM and a single channel.
    f.write("RIFF", 4), u32(36 + bytes), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
    // One mono 16-bit sample is 2 bytes, hence the byte rate of twice the sample rate and the
    // block size of 2.
    u32(static_cast<uint32_t>(p.sampleRate)), u32(static_cast<uint32_t>(p.sampleRate * 2)), u16(2), u16(16);
    f.write("data", 4), u32(bytes);
    f.write(reinterpret_cast<const char*>(p.samples.data()), bytes);
  }
  std::printf("%zu clips, %.1f s of sound, synthesized in %.1f ms\n", cat.size(), total, ms);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "art")
    return art(argv[2], argv[3], argc >= 5 ? std::atoi(argv[4]) : 3, argc >= 6 ? argv[5] : "");
  if (argc >= 4 && std::string(argv[1]) == "sound") return sound(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: preview art ASSETS OUT.png [SCALE [NAME-PART]]\n"
               "       preview sound ASSETS OUTDIR\n");
  // 2 marks a wrong command line, apart from the 1 that art and sound return for a failed run.
  return 2;
}

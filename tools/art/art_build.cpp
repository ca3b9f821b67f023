// art_build: turns the program's art sources into the files the resource compiler and the
// program load. Plain C++17, no dependencies; built with the host compiler in every build.
//
//   art_build bmp   MAP.txt OUT.bmp   text pixel map -> 16-colour bottom-up BMP
//   art_build ico   MAP.txt OUT.ico   text pixel map -> 32x32 16-colour icon with AND mask
//   art_build title OUT.bmp           the 256x64 title picture, drawn from the built-in fonts
//   art_build wav   OUT.wav           the page-turning rustle, synthesised
//
// A pixel map file: lines starting with '#' are comments; the first other line is "WIDTH HEIGHT";
// then HEIGHT rows of exactly WIDTH characters, top row first, one character per pixel:
//
//   K black      r maroon     g dark green  o olive    n navy     p purple   t teal    . light grey
//   d dark grey  R red        G green       Y yellow   B blue     M magenta  C cyan    W white
//   _ transparent (icons only: AND mask bit set, colour black)
//
// Every output is a pure function of its input, so rebuilding gives identical bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The Windows 16-colour system palette, in its usual index order (as 4-bit BMPs store it).
struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kPalette[16] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};
constexpr char kLegend[] = "Krgonpt.dRGYBMCW";  // character of palette index i is kLegend[i]
constexpr char kTransparent = '_';
constexpr int kTransparentPixel = -1;

enum Colour : int {
  kBlack = 0,
  kMaroon,
  kDarkGreen,
  kOlive,
  kNavy,
  kPurple,
  kTeal,
  kLightGrey,
  kDarkGrey,
  kRed,
  kGreen,
  kYellow,
  kBlue,
  kMagenta,
  kCyan,
  kWhite
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<int> pixels;  // palette index per pixel, rows top first; kTransparentPixel allowed

  int At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void Set(int x, int y, int colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = colour;
  }
};

bool Fail(const std::string& message) {
  std::fprintf(stderr, "art_build: %s\n", message.c_str());
  return false;
}

// Reads a text pixel map; transparent pixels are accepted only when allowTransparent is set.
bool ReadPixelMap(const std::string& path, bool allowTransparent, Picture& picture) {
  std::ifstream in(path);
  if (!in) return Fail("cannot open " + path);
  std::string line;
  int lineNumber = 0;
  bool haveHeader = false;
  int row = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!haveHeader) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream header(line);
      if (!(header >> picture.width >> picture.height) || picture.width <= 0 || picture.height <= 0 ||
          picture.width > 1024 || picture.height > 1024)
        return Fail(path + ":" + std::to_string(lineNumber) + ": expected \"WIDTH HEIGHT\"");
      picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, kLightGrey);
      haveHeader = true;
      continue;
    }
    if (row == picture.height) {
      if (line.empty()) continue;
      return Fail(path + ":" + std::to_string(lineNumber) + ": more rows than the height");
    }
    if (static_cast<int>(line.size()) != picture.width)
      return Fail(path + ":" + std::to_string(lineNumber) + ": row is " + std::to_string(line.size()) +
                  " characters, expected " + std::to_string(picture.width));
    for (int x = 0; x < picture.width; ++x) {
      char c = line[static_cast<size_t>(x)];
      const char* found = c ? std::strchr(kLegend, c) : nullptr;
      if (found) {
        picture.Set(x, row, static_cast<int>(found - kLegend));
      } else if (c == kTransparent && allowTransparent) {
        picture.Set(x, row, kTransparentPixel);
      } else {
        return Fail(path + ":" + std::to_string(lineNumber) + ": unknown pixel character '" + std::string(1, c) + "'");
      }
    }
    ++row;
  }
  if (!haveHeader) return Fail(path + ": no \"WIDTH HEIGHT\" line");
  if (row != picture.height) return Fail(path + ": fewer rows than the height");
  return true;
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

size_t RowBytes(int width, int bitsPerPixel) { return ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4; }

// BITMAPINFOHEADER + palette + 4-bit rows bottom-up; for icons the header height is doubled and
// the 1-bit AND mask follows the colour rows.
void PutDib(std::vector<uint8_t>& out, const Picture& picture, bool withMask) {
  const size_t colourRow = RowBytes(picture.width, 4);
  const size_t maskRow = RowBytes(picture.width, 1);
  const size_t imageSize = colourRow * picture.height + (withMask ? maskRow * picture.height : 0);
  PutU32(out, 40);
  PutU32(out, static_cast<uint32_t>(picture.width));
  PutU32(out, static_cast<uint32_t>(withMask ? picture.height * 2 : picture.height));
  PutU16(out, 1);  // planes
  PutU16(out, 4);  // bits per pixel
  PutU32(out, 0);  // BI_RGB
  PutU32(out, static_cast<uint32_t>(imageSize));
  PutU32(out, withMask ? 0 : 2835);  // 72 dpi for bitmaps; icons leave it unset
  PutU32(out, withMask ? 0 : 2835);
  PutU32(out, withMask ? 0 : 16);  // colours used
  PutU32(out, 0);                  // colours important: all
  for (const Rgb& c : kPalette) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int y = picture.height - 1; y >= 0; --y) {
    std::vector<uint8_t> bytes(colourRow, 0);
    for (int x = 0; x < picture.width; ++x) {
      int index = picture.At(x, y);
      uint8_t nibble = static_cast<uint8_t>(index == kTransparentPixel ? kBlack : index);
      bytes[static_cast<size_t>(x) / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(nibble << 4) : nibble;
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  if (!withMask) return;
  for (int y = picture.height - 1; y >= 0; --y) {
    std::vector<uint8_t> bytes(maskRow, 0);
    for (int x = 0; x < picture.width; ++x)
      if (picture.At(x, y) == kTransparentPixel)
        bytes[static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Fail("cannot create " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return Fail("cannot write " + path);
  return true;
}

bool WriteBmp(const std::string& path, const Picture& picture) {
  std::vector<uint8_t> dib;
  PutDib(dib, picture, false);
  std::vector<uint8_t> file;
  const uint32_t headerSize = 14;
  const uint32_t paletteEnd = headerSize + 40 + 16 * 4;
  file.push_back('B');
  file.push_back('M');
  PutU32(file, headerSize + static_cast<uint32_t>(dib.size()));
  PutU32(file, 0);
  PutU32(file, paletteEnd);
  file.insert(file.end(), dib.begin(), dib.end());
  return WriteFile(path, file);
}

bool WriteIco(const std::string& path, const Picture& picture) {
  if (picture.width != 32 || picture.height != 32) return Fail(path + ": icons are 32 by 32");
  std::vector<uint8_t> dib;
  PutDib(dib, picture, true);
  std::vector<uint8_t> file;
  PutU16(file, 0);  // reserved
  PutU16(file, 1);  // type: icon
  PutU16(file, 1);  // one image
  file.push_back(32);
  file.push_back(32);
  file.push_back(16);  // colours
  file.push_back(0);
  PutU16(file, 1);  // planes
  PutU16(file, 4);  // bits per pixel
  PutU32(file, static_cast<uint32_t>(dib.size()));
  PutU32(file, 6 + 16);
  file.insert(file.end(), dib.begin(), dib.end());
  return WriteFile(path, file);
}

// ---- The title picture -------------------------------------------------------------------

// A glyph is drawn on a grid of cells; '#' is ink. Each font scales its cells to square blocks
// and the drawing slants the result, so the letters come out as heavy italics.
struct Glyph {
  char letter;
  std::vector<const char*> rows;
};

// Title face: 14 rows from cap line to baseline plus 2 for the Q's tail; lower case has an
// x-height of 9 rows.
// The rows are the glyph's picture: kept one to a line.
// clang-format off
const std::vector<Glyph> kTitleFont = {
    {'Q', {"...######...",
           ".##########.",
           "####....####",
           "###......###",
           "###......###",
           "###......###",
           "###......###",
           "###......###",
           "###......###",
           "###...##.###",
           "###....#####",
           "####....####",
           ".##########.",
           "...#########",
           "..........###",
           "............"}},
    {'u', {"..........",
           "..........",
           "..........",
           "..........",
           "..........",
           "###....###",
           "###....###",
           "###....###",
           "###....###",
           "###....###",
           "###....###",
           "###...####",
           ".#########",
           "..#####.##",
           "..........",
           ".........."}},
    {'a', {"..........",
           "..........",
           "..........",
           "..........",
           "..........",
           ".#######..",
           "#########.",
           "......###.",
           "..#######.",
           ".########.",
           "###...###.",
           "###..####.",
           "##########",
           ".#####.###",
           "..........",
           ".........."}},
    {'r', {"........",
           "........",
           "........",
           "........",
           "........",
           "###.####",
           "########",
           "####....",
           "###.....",
           "###.....",
           "###.....",
           "###.....",
           "###.....",
           "###.....",
           "........",
           "........"}},
    {'i', {"...",
           "...",
           "###",
           "###",
           "...",
           "###",
           "###",
           "###",
           "###",
           "###",
           "###",
           "###",
           "###",
           "###",
           "...",
           "..."}},
    {'x', {"..........",
           "..........",
           "..........",
           "..........",
           "..........",
           "###....###",
           ".###..###.",
           "..######..",
           "...####...",
           "...####...",
           "..######..",
           ".###..###.",
           "###....###",
           "##......##",
           "..........",
           ".........."}},
};
// clang-format on

// Subtitle face: 7 rows to the baseline plus 2 for descenders; lower case x-height 5 rows.
const std::vector<Glyph> kSubtitleFont = {
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#....", ".....", "....."}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####.", ".....", "....."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....."}},
    {'c', {".....", ".....", ".####", "#....", "#....", "#....", ".####", ".....", "....."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".####", ".....", "....."}},
    {'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."}},
    {'i', {".#.", "...", "##.", ".#.", ".#.", ".#.", "###", "...", "..."}},
    {'l', {"##.", ".#.", ".#.", ".#.", ".#.", ".#.", "###", "...", "..."}},
    {'r', {"....", "....", "#.##", "##..", "#...", "#...", "#...", "....", "...."}},
    {'t', {".#..", ".#..", "####", ".#..", ".#..", ".#..", "..##", "....", "...."}},
    {'y', {".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
    {' ', {"...", "...", "...", "...", "...", "...", "...", "...", "..."}},
};

const Glyph* FindGlyph(const std::vector<Glyph>& font, char letter) {
  for (const Glyph& g : font)
    if (g.letter == letter) return &g;
  return nullptr;
}

int GlyphWidth(const Glyph& g) {
  size_t w = 0;
  for (const char* r : g.rows) w = std::max(w, std::strlen(r));
  return static_cast<int>(w);
}

struct TextStyle {
  const std::vector<Glyph>* font;
  int scale;      // pixels per glyph cell
  int baseline;   // glyph row whose bottom edge is the baseline
  int spacing;    // blank cells between letters
  int slantRows;  // the letters lean one pixel right per this many pixel rows above the baseline
};

int TextWidth(const std::string& text, const TextStyle& style) {
  int cells = 0;
  for (char c : text) {
    const Glyph* g = FindGlyph(*style.font, c);
    if (g) cells += GlyphWidth(*g) + style.spacing;
  }
  return (cells - style.spacing) * style.scale;
}

// Draws text with the top of its glyph grid at row `top`; returns false for a letter the font
// lacks, so a changed caption cannot silently lose letters.
bool DrawText(Picture& picture, const std::string& text, int left, int top, const TextStyle& style, int colour) {
  const int baselineY = top + (style.baseline + 1) * style.scale;
  int penX = left;
  for (char c : text) {
    const Glyph* g = FindGlyph(*style.font, c);
    if (!g) return Fail(std::string("the title font has no letter '") + c + "'");
    for (size_t row = 0; row < g->rows.size(); ++row) {
      const char* cells = g->rows[row];
      for (size_t col = 0; cells[col]; ++col) {
        if (cells[col] != '#') continue;
        for (int dy = 0; dy < style.scale; ++dy) {
          const int y = top + static_cast<int>(row) * style.scale + dy;
          // Floor division keeps the slant continuous below the baseline (the Q's tail).
          const int rise = baselineY - y;
          const int lean = rise >= 0 ? rise / style.slantRows : -((-rise + style.slantRows - 1) / style.slantRows);
          for (int dx = 0; dx < style.scale; ++dx)
            picture.Set(penX + static_cast<int>(col) * style.scale + dx + lean, y, colour);
        }
      }
    }
    penX += (GlyphWidth(*g) + style.spacing) * style.scale;
  }
  return true;
}

// "Quarrix" large over "File Search Utility", black on light grey, both lines centred on the
// picture's left 208 pixels: the splash window places the picture so far to the right that only
// those are in view there.
bool DrawTitle(Picture& picture) {
  picture.width = 256;
  picture.height = 64;
  picture.pixels.assign(256 * 64, kLightGrey);
  constexpr int kShownWidth = 208;
  const TextStyle title{&kTitleFont, 2, 13, 1, 4};
  const TextStyle subtitle{&kSubtitleFont, 2, 6, 1, 4};
  const std::string titleText = "Quarrix";
  const std::string subtitleText = "File Search Utility";
  const int titleLeft = (kShownWidth - TextWidth(titleText, title)) / 2 - 4;
  const int subtitleLeft = (kShownWidth - TextWidth(subtitleText, subtitle)) / 2 - 2;
  return DrawText(picture, titleText, titleLeft, 2, title, kBlack) &&
         DrawText(picture, subtitleText, subtitleLeft, 42, subtitle, kBlack);
}

// ---- The search sound ----------------------------------------------------------------------

constexpr int kSampleRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// Deterministic white noise in [-1, 1).
struct Noise {
  uint32_t state = 0x2468ACE1u;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

// One-pole low-pass with a cutoff that may change per sample.
struct LowPass {
  double value = 0;
  double Step(double in, double cutoffHz) {
    const double a = 1.0 - std::exp(-2.0 * kPi * cutoffHz / kSampleRate);
    value += a * (in - value);
    return value;
  }
};

// A burst of band-passed noise: a smooth rise and fall between start and end (seconds), its band
// sliding from lowHz to highHz, with a random flutter of the loudness that makes it rustle.
struct Burst {
  double start, end, peak, lowHz, highHz;
};

std::vector<double> SynthesiseRustle() {
  // A sheet sliding over the next (the long swish), its edge leaving the stack, and the page
  // settling; then quiet, so that the looped sound reads as one turn after another.
  const Burst bursts[] = {
      {0.02, 0.34, 0.55, 900, 4200},
      {0.30, 0.40, 0.35, 2200, 6500},
      {0.42, 0.52, 0.25, 500, 1800},
  };
  const int count = static_cast<int>(0.72 * kSampleRate);
  std::vector<double> out(static_cast<size_t>(count), 0.0);
  Noise noise;
  for (const Burst& b : bursts) {
    LowPass low, high1, high2, flutter;
    for (int i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      const double white = noise.Next();
      if (t < b.start || t > b.end) continue;
      const double phase = (t - b.start) / (b.end - b.start);
      const double envelope = std::pow(std::sin(kPi * phase), 2.0) * (1.0 - 0.4 * phase);
      const double cutoff = b.lowHz + (b.highHz - b.lowHz) * std::sin(kPi * phase);
      // Band-pass: two poles below the upper cutoff, less what also passes a quarter of it.
      const double soft = high2.Step(high1.Step(white, cutoff), cutoff);
      const double band = soft - low.Step(soft, cutoff / 4);
      const double grain = 0.55 + 0.9 * std::fabs(flutter.Step(noise.Next(), 60));
      out[static_cast<size_t>(i)] += b.peak * envelope * grain * band;
    }
  }
  // A soft sound: the loudest sample at a little under half of full scale.
  double loudest = 0;
  for (double s : out) loudest = std::max(loudest, std::fabs(s));
  if (loudest > 0)
    for (double& s : out) s *= 0.45 / loudest;
  return out;
}

bool WriteWav(const std::string& path) {
  const std::vector<double> samples = SynthesiseRustle();
  std::vector<uint8_t> file;
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  file.insert(file.end(), {'R', 'I', 'F', 'F'});
  PutU32(file, 36 + dataSize);
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutU32(file, 16);
  PutU16(file, 1);  // PCM
  PutU16(file, 1);  // mono
  PutU32(file, kSampleRate);
  PutU32(file, kSampleRate * 2);
  PutU16(file, 2);
  PutU16(file, 16);
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  PutU32(file, dataSize);
  for (double s : samples) {
    const double clipped = std::max(-1.0, std::min(1.0, s));
    PutU16(file, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767.0))));
  }
  return WriteFile(path, file);
}

int Usage() {
  std::fprintf(stderr,
               "usage: art_build bmp MAP.txt OUT.bmp\n"
               "       art_build ico MAP.txt OUT.ico\n"
               "       art_build title OUT.bmp\n"
               "       art_build wav OUT.wav\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  Picture picture;
  if (command == "bmp" && argc == 4) return ReadPixelMap(argv[2], false, picture) && WriteBmp(argv[3], picture) ? 0 : 1;
  if (command == "ico" && argc == 4) return ReadPixelMap(argv[2], true, picture) && WriteIco(argv[3], picture) ? 0 : 1;
  if (command == "title" && argc == 3) return DrawTitle(picture) && WriteBmp(argv[2], picture) ? 0 : 1;
  if (command == "wav" && argc == 3) return WriteWav(argv[2]) ? 0 : 1;
  return Usage();
}

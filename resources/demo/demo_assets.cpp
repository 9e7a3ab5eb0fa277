// Writes the generated part of the demo program folder from the readable sources beside it:
//   LOGO/<MAKE>.BMP        make logos (24-bit bitmaps drawn from the emblem given in makes.txt)
//   SCAN/<REGION>/<MAKE>/EN/EN.txt (and DE/DE.txt)   description lines, 8-bit or UTF-16LE
//   SCAN/EUROPE/DEMO/EN/DEMO_EN.pdf                   the demo make's manual, from manual.txt
//   logo/start.gif         the animated picture of the splash dialog
//   SCAN/EUROPE/DEMO/EN/PICTURE/ENGINE.BMP           the engine bay of the demo's picture screen
// Every make of makes.txt must be named in Config.xml under its category, and its region must
// have an id there; a mismatch fails the build instead of leaving a make that never shows.
//
// usage: torqwin_demo_assets <makes.txt> <Config.xml> <manual.txt> <output folder>
#include <tinyxml2.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Files

bool writeFile(const fs::path& path, const std::string& bytes) {
  // A failure to create the folder is not reported here: opening the ".part" file below then fails
  // and gives false, and the rename sets ec afresh.
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  // The bytes go to a sibling file first, so the target's name is touched only by the rename. The
  // inner block matters: it closes the stream before the file is renamed.
  const fs::path tmp = path.string() + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  fs::rename(tmp, path, ec);
  return !ec;
}

// Opened in binary mode so that no line ending is changed. An empty file gives an empty string and
// true; false means the file could not be opened.
bool readFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Low byte first, as BMP, GIF and UTF-16LE all need: 0x1234 becomes 34 12. Bits above the
// sixteenth are dropped.
void put16(std::string& b, uint32_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// UTF-8 to UTF-16LE (the sources hold only characters of the basic plane).
std::string utf16le(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = c;
    size_t n = 1;
    // The lead byte tells the length of the sequence, and the size checks keep the reads inside
    // the string. For example C3 BC (u umlaut) takes the two-byte branch: 0x03 << 6 | 0x3C =
    // 0x00FC, written as FC 00.
    if (c >= 0xE0 && i + 2 < utf8.size()) {
      cp = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6 |
           (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < utf8.size()) {
      cp = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      n = 2;
    }
    put16(out, cp);
    i += n;
  }
  return out;
}

// UTF-8 to Windows-1252 for the Latin-1 range the German lines use.
std::string latin1(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Lead bytes C2 and C3 cover U+0080 to U+00FF, where the code point is also the output byte:
    // C3 BC gives 3 << 6 | 0x3C = 0xFC.
    if (c >= 0xC2 && c <= 0xC3 && i + 1 < utf8.size()) {
      out.push_back(static_cast<char>((c & 0x03) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
      ++i;
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // Reached once for each byte, not for each character, so a three-byte character such as the
      // euro sign turns into three question marks.
      out.push_back('?');
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// A 5 x 7 pixel font for upper-case letters, digits and a little punctuation.

const std::map<char, std::array<const char*, 7>>& font() {
  // Built once, on the first call. A '#' is a set pixel, and rows run from top to bottom.
  // Lower-case letters have no entry; the drawing code looks characters up with find and leaves a
  // gap for those it does not get.
  static const std::map<char, std::array<const char*, 7>> glyphs = {
      {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
      {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
      {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
      {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
      {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
      {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
      {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
      {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
      {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
      {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
      {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
      {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
      {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
      {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
      {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
      {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
      {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
      {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
      {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
      {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
      {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
      {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
      {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
      {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
      {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
      {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
      {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
      {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
      {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
      {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
      {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
      {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
      {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
      {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
      {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
      {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
      {'.', {"     ", "     ", "     ", "     ", "     ", "     ", "  #  "}},
      {'-', {"     ", "     ", "     ", " ### ", "     ", "     ", "     "}},
      {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
  };
  return glyphs;
}

// Width in pixels of a text at `scale` (glyphs 5 wide, 1 apart).
int textWidth(const std::string& text, int scale) {
  // The gap after the last glyph does not count: "DEMO" at scale 2 is 4 * 6 * 2 - 2 = 46 pixels
  // wide.
  return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

// ---------------------------------------------------------------------------------------------
// Raster pictures

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// Takes RRGGBB without a prefix: "FF8000" gives 255, 128, 0, as each cast keeps only the low eight
// bits. Text that does not start as a hexadecimal number makes std::stoul throw, and nothing in
// this program catches it.
Rgb parseColour(const std::string& hex) {
  const unsigned long v = std::stoul(hex, nullptr, 16);
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// A t of 0 gives a and 1 gives b; t must stay within that range or the result may not fit a byte.
// The difference y - x is computed as int, so fading downwards works too: from 255 to 0 at 0.5 is
// 127.5, rounded to 128.
Rgb mix(Rgb a, Rgb b, double t) {
  auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Pixels lie row by row from the top left, with y growing downwards. at() does not check its
// arguments, so callers must stay inside the canvas; text() clips for itself.
struct Canvas {
  int width, height;
  std::vector<Rgb> px;
  Canvas(int w, int h, Rgb fill) : width(w), height(h), px(static_cast<size_t>(w * h), fill) {}
  Rgb& at(int x, int y) { return px[static_cast<size_t>(y * width + x)]; }

  // Fills every pixel by its coverage of `inside`, taken over 4 x 4 samples (smooth edges).
  template <typename Inside>
  void fill(Rgb colour, Inside inside) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Pixel (x, y) covers the square from x to x + 1 and y to y + 1, and the samples sit at
        // 0.125, 0.375, 0.625 and 0.875 within it. Shapes are therefore given in pixel units with
        // fractions allowed.
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
        // The colour is blended with what is already there, 8 hits of 16 giving an even mix, so
        // shapes must be filled from back to front.
        if (hits) at(x, y) = mix(at(x, y), colour, hits / 16.0);
      }
  }

  // left and top name the upper left corner of the first glyph. A character without a glyph is
  // skipped but still takes its 6 * scale pixels, which keeps the drawn text in step with
  // textWidth().
  void text(const std::string& s, int left, int top, int scale, Rgb colour) {
    int x = left;
    for (char c : s) {
      const auto it = font().find(c);
      if (it != font().end()) {
        for (int row = 0; row < 7; ++row)
          for (int col = 0; col < 5; ++col)
            if (it->second[static_cast<size_t>(row)][col] == '#')
              for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                  const int px0 = x + col * scale + dx, py0 = top + row * scale + dy;
                  // Text may run over an edge; only the pixels within the canvas are set.
                  if (px0 >= 0 && py0 >= 0 && px0 < width && py0 < height) at(px0, py0) = colour;
                }
      }
      x += 6 * scale;
    }
  }
  void centredText(const std::string& s, int centreX, int top, int scale, Rgb colour) {
    text(s, centreX - textWidth(s, scale) / 2, top, scale, colour);
  }
};

// Point in a polygon (even-odd rule).
bool inPolygon(const std::vector<std::pair<double, double>>& p, double x, double y) {
  bool in = false;
  // j trails i by one and starts at the last point, so the edge that closes the polygon is tested
  // as well. With no points the loop does not run and the answer is false.
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    // Each edge crossed to the right of the point flips the answer. The first test passes only
    // when the edge's ends lie on different sides of y, so the division below it cannot be by
    // zero.
    if ((p[i].second > y) != (p[j].second > y) &&
        x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
      in = !in;
  }
  return in;
}

// Corners of a regular polygon with n corners. As y grows downwards, a turn of -pi/2 puts the
// first corner at the top, and a turn of 0 puts it at the right.
std::vector<std::pair<double, double>> regular(double cx, double cy, double r, int n, double turn) {
  std::vector<std::pair<double, double>> p;
  for (int i = 0; i < n; ++i) {
    const double a = turn + 2 * M_PI * i / n;
    p.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return p;
}

// The emblem `shape` centred at (cx, cy) with radius r.
bool inEmblem(const std::string& shape, double cx, double cy, double r, double x, double y) {
  // The distances from the centre serve the shapes that are tested directly; those made of corners
  // use x and y themselves. A name that matches no shape gives false everywhere, so such a logo
  // shows its letters without an emblem.
  const double dx = x - cx, dy = y - cy;
  if (shape == "circle") return dx * dx + dy * dy <= r * r;
  if (shape == "ring") return dx * dx + dy * dy <= r * r;  // the hole is cut afterwards
  // An ellipse with half axes r * sqrt(1.6) and r * sqrt(0.7): about 35.4 wide and 23.4 high for
  // the logo's r of 28.
  if (shape == "oval") return (dx * dx) / (r * r * 1.6) + (dy * dy) / (r * r * 0.7) <= 1.0;
  if (shape == "square") {
    const double e = r * 0.85, k = r * 0.25;  // rounded corners
    // Measures how far the point lies outside an inner square of half side e - k; up to k away is
    // still inside, which rounds the corners. For r = 28, e is 23.8, k is 7 and the inner half
    // side is 16.8.
    const double qx = std::max(std::abs(dx) - (e - k), 0.0), qy = std::max(std::abs(dy) - (e - k), 0.0);
    return qx * qx + qy * qy <= k * k;
  }
  if (shape == "diamond") return std::abs(dx) + std::abs(dy) <= r * 1.1;
  if (shape == "hexagon") return inPolygon(regular(cx, cy, r, 6, 0), x, y);
  // A triangle reaches further up from its centre than down. The shift of 0.2 r evens this out:
  // the tip lies at cy - 0.95 r and the base at cy + 0.775 r.
  if (shape == "triangle") return inPolygon(regular(cx, cy + r * 0.2, r * 1.15, 3, -M_PI / 2), x, y);
  if (shape == "star") {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < 10; ++i) {
      // Ten corners 36 degrees apart, starting at the top; even ones lie on the outer radius and
      // odd ones on the inner, which makes five points.
      const double a = -M_PI / 2 + M_PI * i / 5, rr = (i % 2) ? r * 0.5 : r * 1.1;
      p.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    return inPolygon(p, x, y);
  }
  if (shape == "shield") {
    if (dy < 0) return std::abs(dx) <= r * 0.85 && dy >= -r * 0.9;
    // Below the centre the sides follow a half ellipse down to a tip at about 1.02 r. Past the tip
    // the max keeps the root from getting a negative number, and the half width is 0.
    const double half = r * 0.85 * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (r * r * 1.05)));
    return std::abs(dx) <= half;
  }
  return false;
}

// A 24-bit Windows bitmap, rows bottom-up, each padded to four bytes.
std::string bitmapOf(Canvas& c) {
  // Rounds the row up to a multiple of four: a width of 5 needs 15 bytes and gets 16, while the
  // logo's 128 pixels need 384 and get no padding.
  const uint32_t stride = (static_cast<uint32_t>(c.width) * 3 + 3) & ~3u;
  const uint32_t image = stride * static_cast<uint32_t>(c.height);
  std::string b = "BM";
  // The pixels start at byte 54, after a file header of 14 bytes and an information header of 40.
  // The fields must be written in exactly this order, as readers find them by position.
  put32(b, 54 + image);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, static_cast<uint32_t>(c.width));
  // A positive height tells the reader that the bottom row comes first, which the loop below must
  // match by counting y down.
  put32(b, static_cast<uint32_t>(c.height));
  put16(b, 1);
  put16(b, 24);
  put32(b, 0);
  put32(b, image);
  // The resolution in pixels per metre, across and down; 2835 is about 72 dots per inch.
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  for (int y = c.height - 1; y >= 0; --y) {
    uint32_t n = 0;
    for (int x = 0; x < c.width; ++x, n += 3) {
      const Rgb p = c.at(x, y);
      // The format stores blue first, then green and red.
      b.push_back(static_cast<char>(p.b));
      b.push_back(static_cast<char>(p.g));
      b.push_back(static_cast<char>(p.r));
    }
    for (; n < stride; ++n) b.push_back('\0');
  }
  return b;
}

// Logo: a light card, the emblem with the make's initial, the make name below.
std::string makeLogo(const std::string& make, const std::string& shape, Rgb colour, Rgb accent) {
  constexpr int kW = 128, kH = 96;
  const Rgb white{255, 255, 255};
  Canvas c(kW, kH, white);
  const double cx = kW / 2.0, cy = 38, r = 28;
  c.fill(colour, [&](double x, double y) { return inEmblem(shape, cx, cy, r, x, y); });
  // The white disc turns the filled circle into a ring and must come before the initial, which
  // would otherwise be painted over. The initial then stands on white, so it takes the main colour
  // in place of the accent.
  if (shape == "ring") {
    c.fill(white, [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= (r * 0.72) * (r * 0.72); });
    c.centredText(make.substr(0, 1), kW / 2, 38 - 14, 4, colour);
  } else {
    c.centredText(make.substr(0, 1), kW / 2, 38 - 14, 4, accent);
  }
  // Leaves four pixels free on each side. Ten letters at scale 2 are 118 wide and fit the 120;
  // eleven would need 130 and drop to scale 1.
  const int scale = textWidth(make, 2) <= kW - 8 ? 2 : 1;
  c.centredText(make, kW / 2, 76, scale, colour);
  // A thin frame so the logo reads as a card on any button colour.
  const Rgb frame{222, 226, 230};
  for (int x = 0; x < kW; ++x) c.at(x, 0) = c.at(x, kH - 1) = frame;
  for (int y = 0; y < kH; ++y) c.at(0, y) = c.at(kW - 1, y) = frame;
  return bitmapOf(c);
}

// The engine bay the demo program shows on its picture screen: battery, air filter and coolant
// reservoir where the program's three marker points fall in the 1024 x 700 window.
std::string enginePicture() {
  constexpr int kW = 900, kH = 460;
  Canvas c(kW, kH, Rgb{38, 44, 52});
  auto box = [&](double l, double t, double r, double b, Rgb colour) {
    // The right and bottom edges do not belong to the box, so boxes that share an edge do not
    // overlap.
    c.fill(colour, [=](double x, double y) { return x >= l && x < r && y >= t && y < b; });
  };
  auto disc = [&](double cx, double cy, double radius, Rgb colour) {
    c.fill(colour, [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; });
  };
  const Rgb label{235, 238, 240};
  // Order matters from here on: each shape covers those before it, so the block comes before its
  // four discs and the larger disc of the air filter before the smaller one that leaves its rim
  // visible.
  box(250, 150, 640, 400, Rgb{96, 104, 112});  // engine block
  for (int i = 0; i < 4; ++i) disc(300 + i * 95, 360, 22, Rgb{70, 76, 84});
  box(60, 70, 210, 165, Rgb{20, 20, 22});      // battery
  disc(90, 62, 10, Rgb{200, 40, 40});
  disc(180, 62, 10, Rgb{60, 60, 60});
  c.centredText("BATTERY", 135, 180, 2, label);
  disc(447, 207, 62, Rgb{30, 30, 34});         // air filter
  disc(447, 207, 48, Rgb{150, 156, 160});
  c.centredText("AIR FILTER", 447, 120, 2, label);
  box(665, 280, 765, 370, Rgb{210, 220, 228}); // coolant reservoir
  // The filled part: it repaints the reservoir from y = 320 down and leaves the lighter box
  // visible above.
  box(665, 320, 765, 370, Rgb{120, 170, 220});
  c.centredText("COOLANT", 715, 382, 2, label);
  c.centredText("DEMO MOTORS - ENGINE BAY", kW / 2, 14, 2, Rgb{160, 168, 176});
  return bitmapOf(c);
}

// ---------------------------------------------------------------------------------------------
// Animated GIF (GIF89a, global palette, LZW per frame, endless loop)

class LzwWriter {
 public:
  explicit LzwWriter(int minCodeSize) : min_(minCodeSize) {}

  // Turns palette indices into LZW codes by always extending the longest string already in the
  // table. Each index must be below 1 << min_, as it is also a column of the table. All state is
  // set up afresh, so one writer can encode frame after frame.
  std::string encode(const std::vector<uint8_t>& indices) {
    out_.clear();
    bits_ = 0;
    bitCount_ = 0;
    const int clear = 1 << min_;
    reset();
    put(clear);
    int prefix = indices.empty() ? -1 : indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
      const int k = indices[i];
      // Looks up the string "prefix followed by k". A known one just becomes the new prefix and
      // writes nothing, which is where the data shrinks.
      int& child = node(prefix, k);
      if (child >= 0) {
        prefix = child;
        continue;
      }
      put(prefix);
      child = ++maxCode_;
      // Codes get one bit wider once the newest code no longer fits. With min_ = 5 they start at 6
      // bits, and giving out code 64 raises them to 7. The reader builds the same table and widens
      // at the same point, so this test must stay exact.
      if (maxCode_ >= (1 << codeSize_) && codeSize_ < 12) ++codeSize_;
      // 4095 is the last code that twelve bits can hold. The clear code must be written before
      // reset(), since it still goes out at the old width.
      if (maxCode_ == 4095) {
        put(clear);
        reset();
      }
      prefix = k;
    }
    // prefix is still -1 when there were no pixels; the stream is then just the clear code and the
    // end code.
    if (prefix >= 0) put(prefix);
    put(clear + 1);
    // The last bits rarely fill a byte; the rest of it stays zero.
    if (bitCount_ > 0) out_.push_back(static_cast<char>(bits_ & 0xFF));
    return out_;
  }

 private:
  int& node(int code, int k) { return table_[static_cast<size_t>(code) * (1u << min_) + static_cast<size_t>(k)]; }
  void reset() {
    table_.assign(static_cast<size_t>(4096) << min_, -1);
    // Codes below 1 << min_ are the colours themselves, followed by the clear code and the end
    // code, so one more bit is needed from the start. maxCode_ begins at the end code, and the
    // first string gets the one after it: 34 when min_ is 5.
    codeSize_ = min_ + 1;
    maxCode_ = (1 << min_) + 1;
  }
  void put(int code) {
    // Codes are packed from the lowest bit upwards. At most 7 bits wait from the last call and a
    // code adds at most 12, so the 32 bits cannot overflow.
    bits_ |= static_cast<uint32_t>(code) << bitCount_;
    bitCount_ += codeSize_;
    while (bitCount_ >= 8) {
      out_.push_back(static_cast<char>(bits_ & 0xFF));
      bits_ >>= 8;
      bitCount_ -= 8;
    }
  }

  int min_;
  int codeSize_ = 0;
  int maxCode_ = 0;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
  // One row for each of 4096 codes and one column for each colour; an entry holds the code of that
  // string with the colour added, or -1 when there is none yet.
  std::vector<int> table_;
  std::string out_;
};

// Every frame must hold width * height palette indices, as each is written as a full picture.
// delayCs is the time a frame stays, in hundredths of a second.
std::string gifOf(int width, int height, const std::vector<Rgb>& palette, const std::vector<std::vector<uint8_t>>& frames,
                  int delayCs) {
  // A colour table can only hold a power of two, so this finds the smallest that fits: the splash
  // picture's 20 colours need depth 5, a table of 32.
  int depth = 1;
  while ((1 << depth) < static_cast<int>(palette.size())) ++depth;
  std::string g = "GIF89a";
  put16(g, static_cast<uint32_t>(width));
  put16(g, static_cast<uint32_t>(height));
  // The top bit announces a global palette and the low three bits its size as depth - 1. Depth 5
  // gives 0x80 | 0x40 | 0x04 = 0xC4.
  g.push_back(static_cast<char>(0x80 | (depth - 1) << 4 | (depth - 1)));
  g.push_back('\0');
  g.push_back('\0');
  for (int i = 0; i < (1 << depth); ++i) {
    // Places beyond the given colours are filled with black, because the reader expects the full 1
    // << depth entries.
    const Rgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : Rgb{};
    g.push_back(static_cast<char>(c.r));
    g.push_back(static_cast<char>(c.g));
    g.push_back(static_cast<char>(c.b));
  }
  // The explicit length of 19 keeps the zero bytes, at which a plain literal would end. The last
  // two data bytes are the loop count, and 0 means without end.
  g += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  // The format asks for at least 2 here, even for a palette of two colours.
  const int minCode = std::max(2, depth);
  LzwWriter lzw(minCode);
  for (const auto& frame : frames) {
    g += std::string("\x21\xF9\x04\x04", 4);
    put16(g, static_cast<uint32_t>(delayCs));
    g += std::string("\x00\x00", 2);
    g.push_back(',');
    put16(g, 0);
    put16(g, 0);
    put16(g, static_cast<uint32_t>(width));
    put16(g, static_cast<uint32_t>(height));
    g.push_back('\0');
    g.push_back(static_cast<char>(minCode));
    const std::string data = lzw.encode(frame);
    // Image data is cut into blocks of at most 255 bytes, each after its length byte; the block of
    // length zero written after the loop ends the image.
    for (size_t i = 0; i < data.size(); i += 255) {
      const size_t n = std::min<size_t>(255, data.size() - i);
      g.push_back(static_cast<char>(n));
      g += data.substr(i, n);
    }
    g.push_back('\0');
  }
  g.push_back(';');
  return g;
}

// The splash picture: the product name over a dark blue gradient, a car outline and a ring of
// dots whose bright dot turns once in twelve frames.
std::string splashGif() {
  constexpr int kW = 900, kH = 500, kFrames = 12, kShades = 16;
  std::vector<Rgb> palette;
  const Rgb top{10, 36, 74}, bottom{3, 12, 28};
  // The shades take palette places 0 to 15, so a shade's number is also its colour index. Dividing
  // by kShades - 1 makes the last one exactly the bottom colour.
  for (int i = 0; i < kShades; ++i) palette.push_back(mix(top, bottom, i / double(kShades - 1)));
  const uint8_t kWhite = static_cast<uint8_t>(palette.size());
  palette.push_back({255, 255, 255});
  const uint8_t kGrey = static_cast<uint8_t>(palette.size());
  palette.push_back({134, 152, 178});
  const uint8_t kAmber = static_cast<uint8_t>(palette.size());
  palette.push_back({255, 183, 3});
  const uint8_t kDim = static_cast<uint8_t>(palette.size());
  palette.push_back({46, 76, 120});

  std::vector<uint8_t> base(static_cast<size_t>(kW * kH));
  // Splits the height into 16 bands: row 0 gets shade 0, and row 499 gets 499 * 16 / 500 = 15.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) base[static_cast<size_t>(y * kW + x)] = static_cast<uint8_t>(y * kShades / kH);

  auto set = [&](std::vector<uint8_t>& f, int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < kW && y < kH) f[static_cast<size_t>(y * kW + x)] = c;
  };
  // Follows the same glyph and spacing rules as Canvas::text, but sets palette indices without
  // blending, so edges stay hard and no colour outside the palette appears.
  auto text = [&](std::vector<uint8_t>& f, const std::string& s, int topY, int scale, uint8_t c) {
    int x = kW / 2 - textWidth(s, scale) / 2;
    for (char ch : s) {
      const auto it = font().find(ch);
      if (it != font().end())
        for (int row = 0; row < 7; ++row)
          for (int col = 0; col < 5; ++col)
            if (it->second[static_cast<size_t>(row)][col] == '#')
              for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) set(f, x + col * scale + dx, topY + row * scale + dy, c);
      x += 6 * scale;
    }
  };
  auto disc = [&](std::vector<uint8_t>& f, double cx, double cy, double r, uint8_t c) {
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r) + 1; ++y)
      for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r) + 1; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) set(f, x, y, c);
  };
  auto line = [&](std::vector<uint8_t>& f, double x0, double y0, double x1, double y1, double w, uint8_t c) {
    // Stamps a disc of radius w about once per pixel of length. The ends must be at least one
    // pixel apart, since the positions are divided by steps.
    const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0));
    for (int i = 0; i <= steps; ++i) disc(f, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, w, c);
  };

  text(base, "TORQWIN", 70, 12, kWhite);
  text(base, "VEHICLE DIAGNOSTICS", 180, 3, kGrey);
  // Car outline: body, cabin and wheels.
  const double cy = 300;
  line(base, 330, cy, 570, cy, 2.5, kGrey);
  line(base, 330, cy, 330, cy - 28, 2.5, kGrey);
  line(base, 570, cy, 570, cy - 24, 2.5, kGrey);
  line(base, 330, cy - 28, 390, cy - 34, 2.5, kGrey);
  line(base, 390, cy - 34, 425, cy - 68, 2.5, kGrey);
  line(base, 425, cy - 68, 505, cy - 68, 2.5, kGrey);
  line(base, 505, cy - 68, 540, cy - 34, 2.5, kGrey);
  line(base, 540, cy - 34, 570, cy - 24, 2.5, kGrey);
  disc(base, 390, cy + 4, 20, kGrey);
  // Opens the wheel by painting its middle in the background shade of the row through its centre:
  // 304 * 16 / 500 gives shade 9.
  disc(base, 390, cy + 4, 13, static_cast<uint8_t>((cy + 4) * kShades / kH));
  disc(base, 515, cy + 4, 20, kGrey);
  disc(base, 515, cy + 4, 13, static_cast<uint8_t>((cy + 4) * kShades / kH));
  text(base, "SEARCHING VEHICLE SOFTWARE", 460, 2, kGrey);

  std::vector<std::vector<uint8_t>> frames;
  for (int f = 0; f < kFrames; ++f) {
    // Each frame starts from the clean base, so the dots of the frame before leave nothing behind.
    std::vector<uint8_t> frame = base;
    for (int d = 0; d < kFrames; ++d) {
      const double a = -M_PI / 2 + 2 * M_PI * d / kFrames;
      // kFrames is also the number of dots, so the bright dot moves one place per frame. Adding
      // kFrames - 1 steps back by one without going negative: in frame 0 the trail is dot 11.
      const bool lit = d == f, trail = d == (f + kFrames - 1) % kFrames;
      disc(frame, kW / 2.0 + 34 * std::cos(a), 395 + 34 * std::sin(a), lit ? 7 : 5,
           lit ? kAmber : (trail ? kWhite : kDim));
    }
    frames.push_back(std::move(frame));
  }
  // A delay of 10 is a tenth of a second, so one turn takes 1.2 seconds.
  return gifOf(kW, kH, palette, frames, 10);
}

// ---------------------------------------------------------------------------------------------
// A one-page PDF from plain text lines (the first line is the title).

std::string pdfEscape(const std::string& s) {
  // Parentheses enclose a PDF string and the backslash starts an escape, so a bare one in the text
  // could end the string early or change what follows.
  std::string out;
  for (char c : s) {
    if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// The lines must already be in Windows-1252, which the font's WinAnsiEncoding expects; main()
// converts them. There is no page break: the 51st line sits at 736 - 49 * 15 = 1, the bottom edge
// of the page.
std::string pdfOf(const std::vector<std::string>& lines) {
  std::string content = "BT\n/F1 20 Tf\n72 770 Td\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    // Td moves relative to the start of the current line, and y grows upwards. The title stands at
    // 770; 18 down after it and 16 more here put the first body line at 736, with the rest 15
    // apart.
    if (i == 1) content += "/F1 11 Tf\n0 -16 Td\n";
    content += "(" + pdfEscape(lines[i]) + ") Tj\n0 -" + std::string(i == 0 ? "18" : "15") + " Td\n";
  }
  content += "ET\n";
  // An object's number is its place in this list plus one, and references such as "5 0 R" rely on
  // that, so a new object belongs at the end. The stream's length counts content only, so content
  // must be finished before this point.
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  // The four bytes above 127 in the second line mark the file as binary for programs that might
  // otherwise treat it as text.
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is added, since the table needs the byte at which "1 0 obj" and its
    // followers begin.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // The count includes entry 0, which the format reserves as the head of the list of free objects.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char row[24];
    // Each entry must be exactly 20 bytes, which is why a space stands before the line feed;
    // readers reach an entry by multiplying.
    std::snprintf(row, sizeof row, "%010zu 00000 n \n", off);
    pdf += row;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// ---------------------------------------------------------------------------------------------
// The make table and its check against Config.xml

struct MakeRow {
  // encoding also steers what is written: "none" gives no English text, "store" gives only the
  // logo, "utf16" gives UTF-16LE, and other words give 8-bit text.
  std::string category, region, make, shape, colour, accent, encoding, english, german;
  std::vector<std::pair<std::string, std::string>> others;  // (language code, description)
  int line = 0;
};

// Also removes the carriage return that std::getline leaves on lines from a file with Windows line
// ends. Text of blanks alone gives an empty string.
std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool readMakes(const fs::path& path, std::vector<MakeRow>& rows) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so the number in a message is the one an
    // editor shows.
    ++number;
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    std::vector<std::string> parts;
    std::stringstream ss(t);
    std::string part;
    while (std::getline(ss, part, '|')) parts.push_back(trim(part));
    MakeRow r;
    r.line = number;
    // The seven fields are split at blanks and so cannot contain any; the descriptions after the
    // first '|' can. t is not empty here, so parts[0] exists.
    std::istringstream head(parts[0]);
    head >> r.category >> r.region >> r.make >> r.shape >> r.colour >> r.accent >> r.encoding;
    // encoding is read last, so it stays empty if any of the seven is missing. Only "none" may go
    // without a description; a "store" row needs one too.
    if (r.encoding.empty() || (r.encoding != "none" && parts.size() < 2)) {
      std::cerr << path.string() << ":" << number << ": expected 7 fields and a description\n";
      return false;
    }
    if (parts.size() > 1) r.english = parts[1];
    if (parts.size() > 2) r.german = parts[2];
    for (size_t i = 3; i < parts.size(); ++i) {
      const std::string& p = parts[i];
      // Two capitals, a colon and at least one more character, as in "FR: text", which is stored
      // as "FR" and "text". Extra languages are accepted for utf16 rows only.
      const bool code = p.size() > 3 && std::isupper(static_cast<unsigned char>(p[0])) &&
                        std::isupper(static_cast<unsigned char>(p[1])) && p[2] == ':';
      if (!code || r.encoding != "utf16") {
        std::cerr << path.string() << ":" << number << ": expected \"XX: description\" of a utf16 make\n";
        return false;
      }
      r.others.emplace_back(p.substr(0, 2), trim(p.substr(3)));
    }
    rows.push_back(std::move(r));
  }
  return true;
}

bool checkConfig(const fs::path& path, const std::vector<MakeRow>& rows) {
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(path.string().c_str()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
    std::cerr << path.string() << ": not readable XML\n";
    return false;
  }
  // The check goes on after a mismatch, so one run lists every row that needs attention.
  bool ok = true;
  for (const auto& r : rows) {
    // Each step is taken only if the one before found something, so a missing category ends in
    // null pointers that the two tests below report, not in a crash.
    const tinyxml2::XMLElement* cat = doc.RootElement()->FirstChildElement(r.category.c_str());
    const tinyxml2::XMLElement* ids = cat ? cat->FirstChildElement("REGIONID") : nullptr;
    const tinyxml2::XMLElement* ml = cat ? cat->FirstChildElement("MULTILANGUAGE") : nullptr;
    const tinyxml2::XMLElement* names = ml ? ml->FirstChildElement("VEHICLENAME") : nullptr;
    const tinyxml2::XMLElement* name = names ? names->FirstChildElement(r.make.c_str()) : nullptr;
    const tinyxml2::XMLElement* regions = ml ? ml->FirstChildElement("REGION") : nullptr;
    // A region needs both an attribute in REGIONID and an element of its own under
    // MULTILANGUAGE/REGION.
    if (!ids || !ids->Attribute(r.region.c_str()) || !regions || !regions->FirstChildElement(r.region.c_str())) {
      std::cerr << "makes.txt:" << r.line << ": region " << r.region << " has no id or name under " << r.category << "\n";
      ok = false;
    }
    if (!name || !name->Attribute("EN")) {
      std::cerr << "makes.txt:" << r.line << ": make " << r.make << " has no EN name under " << r.category << "\n";
      ok = false;
    }
  }
  return ok;
}

// The first line is the version line and the title of the launch screen; "\n" in the source starts
// another line of the description body.
std::string descriptionBytes(const std::string& text, const std::string& encoding) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    // The source holds a backslash and the letter n as two characters; both are replaced by one CR
    // LF. A backslash before anything else is kept.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      line += "\r\n";
      ++i;
    } else {
      line += text[i];
    }
  }
  line += "\r\n";
  // The byte order mark FF FE goes first and is added after the conversion, which would otherwise
  // treat its bytes as text.
  if (encoding == "utf16") return std::string("\xFF\xFE", 2) + utf16le(line);
  return latin1(line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: torqwin_demo_assets <makes.txt> <Config.xml> <manual.txt> <output folder>\n";
    return 2;
  }
  const fs::path out = argv[4];
  std::vector<MakeRow> rows;
  // The rows are read before they are checked, and nothing is written until both steps succeed, so
  // a bad table leaves the output folder as it was.
  if (!readMakes(argv[1], rows) || !checkConfig(argv[2], rows)) return 1;

  bool ok = true;
  for (const auto& r : rows) {
    // With &= the right side is always carried out, so a failed file does not keep the others from
    // being written; it only turns the final result to 1.
    ok &= writeFile(out / "LOGO" / (r.make + ".BMP"),
                    makeLogo(r.make, r.shape, parseColour(r.colour), parseColour(r.accent)));
    if (r.encoding == "store") continue;  // offered by the software server, not installed
    const fs::path makeFolder = out / "SCAN" / r.region / r.make;
    std::error_code ec;
    // Made here because a make with the encoding "none" gets no EN.txt, and writeFile() would then
    // not create the folder.
    fs::create_directories(makeFolder / "EN", ec);
    if (r.encoding != "none") ok &= writeFile(makeFolder / "EN" / "EN.txt", descriptionBytes(r.english, r.encoding));
    if (!r.german.empty()) ok &= writeFile(makeFolder / "DE" / "DE.txt", descriptionBytes(r.german, r.encoding));
    for (const auto& [code, text] : r.others) ok &= writeFile(makeFolder / code / (code + ".txt"), descriptionBytes(text, r.encoding));
  }

  std::string manual;
  if (!readFile(argv[3], manual)) {
    std::cerr << argv[3] << ": not readable\n";
    return 1;
  }
  std::vector<std::string> lines;
  std::istringstream ms(manual);
  // trim() also takes the indentation off the manual's lines, while blank lines stay as empty
  // strings and keep their space on the page.
  for (std::string l; std::getline(ms, l);) lines.push_back(latin1(trim(l)));
  ok &= writeFile(out / "SCAN" / "EUROPE" / "DEMO" / "EN" / "DEMO_EN.pdf", pdfOf(lines));
  ok &= writeFile(out / "logo" / "start.gif", splashGif());
  // The picture screen's engine bay, in every language folder of the demo make.
  std::vector<std::string> demoLanguages{"EN"};
  for (const auto& r : rows)
    if (r.make == "DEMO")
      for (const auto& other : r.others) demoLanguages.push_back(other.first);
  // The picture depends on no input, so each folder gets the same bytes.
  for (const auto& code : demoLanguages)
    ok &= writeFile(out / "SCAN" / "EUROPE" / "DEMO" / code / "PICTURE" / "ENGINE.BMP", enginePicture());
  if (!ok) std::cerr << "writing below " << out.string() << " failed\n";
  return ok ? 0 : 1;
}

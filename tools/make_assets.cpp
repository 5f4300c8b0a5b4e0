// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the game's stone images and move sound into the directory given as
// the only argument:
//   bl1.bmp, wh2.bmp  40 x 40, 24-bit BMP; the stone is a shaded disc with a
//                     hard edge on pure red, the key colour the board skips
//                     when it draws a stone, so no pixel of the stone itself
//                     may be pure red and none may blend into it.
//   bl1@1.5x.bmp ...  the same stones painted afresh at 1.5, 2 and 3 times the
//                     size (60, 80, 120 pixels), for screens with that many
//                     device pixels to a pixel of the game's coordinates.
//   O.wav             a short wooden click, PCM 16-bit mono 44100 Hz.
// Both formats are written byte by byte; the images are then read back with
// QImage to prove that the game's loader takes them.

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kStoneSize = 40;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

const Rgb kKey{255, 0, 0};

bool IsKey(Rgb c) { return c.r == kKey.r && c.g == kKey.g && c.b == kKey.b; }

struct StoneLook {
  double base[3];      // colour of the lit body
  double ambient;      // share of the body colour in full shadow
  double specular;     // strength of the highlight, in colour steps
  double shininess;    // the larger, the smaller the highlight
};

const StoneLook kBlackLook{{58, 58, 64}, 0.35, 150.0, 24.0};
const StoneLook kWhiteLook{{246, 246, 240}, 0.62, 28.0, 10.0};

uint8_t Clamp(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// The larger pictures and their sizes in pixels.
struct StoneScale {
  const char* suffix;
  double scale;
};
constexpr StoneScale kLargerStones[] = {{"@1.5x", 1.5}, {"@2x", 2.0}, {"@3x", 3.0}};

int StoneSize(double scale) { return static_cast<int>(std::lround(kStoneSize * scale)); }

// A lens-shaped stone lit from the upper left. Whether a pixel belongs to the
// stone is decided by its centre alone, so the rim stays hard. A larger
// picture is the same stone at a finer grid, its one-pixel margin scaled too.
std::vector<Rgb> PaintStone(const StoneLook& look, double scale = 1.0) {
  const int size = StoneSize(scale);
  std::vector<Rgb> pixels(static_cast<size_t>(size * size), kKey);
  const double centre = (size - 1) / 2.0;
  const double radius = (kStoneSize / 2.0 - 1.0) * scale;
  const double light[3] = {-0.45, -0.55, 0.70};
  const double lightLen = std::sqrt(light[0] * light[0] + light[1] * light[1] +
                                    light[2] * light[2]);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double nx = (x - centre) / radius;
      const double ny = (y - centre) / radius;
      const double d2 = nx * nx + ny * ny;
      if (d2 > 1.0) continue;
      // Flattened sphere: a go-stone is lower than it is wide.
      const double nz = 0.6 * std::sqrt(1.0 - d2);
      const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
      const double n[3] = {nx / len, ny / len, nz / len};
      double diffuse = (n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) /
                       lightLen;
      diffuse = std::max(0.0, diffuse);
      // Half vector between the light and a viewer straight above.
      double h[3] = {light[0] / lightLen, light[1] / lightLen,
                     light[2] / lightLen + 1.0};
      const double hLen = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
      const double nh =
          std::max(0.0, (n[0] * h[0] + n[1] * h[1] + n[2] * h[2]) / hLen);
      const double shine = look.specular * std::pow(nh, look.shininess);
      const double shade = look.ambient + (1.0 - look.ambient) * diffuse;
      Rgb c{Clamp(look.base[0] * shade + shine),
            Clamp(look.base[1] * shade + shine),
            Clamp(look.base[2] * shade + shine)};
      if (IsKey(c)) c.g = 1;  // cannot happen for grey stones; kept as a guard
      pixels[static_cast<size_t>(y * size + x)] = c;
    }
  }
  return pixels;
}

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// Bottom-up rows of BGR triples, each row padded to four bytes.
std::string EncodeBmp(const std::vector<Rgb>& pixels, int width, int height) {
  const int rowBytes = (width * 3 + 3) & ~3;
  const uint32_t dataSize = static_cast<uint32_t>(rowBytes * height);
  const uint32_t headerSize = 14 + 40;
  std::string out;
  out += "BM";
  PutLe(out, headerSize + dataSize, 4);
  PutLe(out, 0, 4);
  PutLe(out, headerSize, 4);
  PutLe(out, 40, 4);  // BITMAPINFOHEADER
  PutLe(out, static_cast<uint32_t>(width), 4);
  PutLe(out, static_cast<uint32_t>(height), 4);
  PutLe(out, 1, 2);   // planes
  PutLe(out, 24, 2);  // bits per pixel
  PutLe(out, 0, 4);   // no compression
  PutLe(out, dataSize, 4);
  PutLe(out, 2835, 4);  // 72 dpi
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = pixels[y * width + x];
      out += static_cast<char>(c.b);
      out += static_cast<char>(c.g);
      out += static_cast<char>(c.r);
    }
    out.append(static_cast<size_t>(rowBytes - width * 3), '\0');
  }
  return out;
}

// Reads the file back as the game will and checks it pixel for pixel.
bool VerifyBmp(const std::string& path, const std::vector<Rgb>& pixels, int size) {
  const QImage image(QString::fromStdString(path));
  if (image.isNull() || image.width() != size || image.height() != size) {
    return false;
  }
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const QRgb p = image.pixel(x, y);
      const Rgb c = pixels[static_cast<size_t>(y * size + x)];
      if (qRed(p) != c.r || qGreen(p) != c.g || qBlue(p) != c.b) return false;
    }
  }
  return true;
}

// A knock on hard wood: a noise burst for the impact and two damped partials
// for the body, all dying away within a few tens of milliseconds.
std::vector<int16_t> MakeClick(int sampleRate, double seconds) {
  const int count = static_cast<int>(sampleRate * seconds);
  std::vector<int16_t> samples(count);
  uint32_t seed = 0x2545F491u;  // fixed, so every run writes the same file
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / (1u << 24)) * 2.0 - 1.0;
    const double attack = std::min(1.0, t / 0.0005);
    const double burst = noise * std::exp(-t / 0.0025);
    const double body = 0.55 * std::sin(2 * kPi * 1150.0 * t) * std::exp(-t / 0.012) +
                        0.30 * std::sin(2 * kPi * 2630.0 * t) * std::exp(-t / 0.006);
    const double tail = std::min(1.0, (seconds - t) / 0.005);  // no click at the cut
    const double v = 0.8 * attack * tail * (0.6 * burst + body);
    samples[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
  }
  return samples;
}

std::string EncodeWav(const std::vector<int16_t>& samples, int sampleRate) {
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  std::string out;
  out += "RIFF";
  PutLe(out, 36 + dataSize, 4);
  out += "WAVE";
  out += "fmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, static_cast<uint32_t>(sampleRate), 4);
  PutLe(out, static_cast<uint32_t>(sampleRate * 2), 4);
  PutLe(out, 2, 2);   // bytes per frame
  PutLe(out, 16, 2);  // bits per sample
  out += "data";
  PutLe(out, dataSize, 4);
  for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

bool WriteStone(const std::string& dir, const std::string& name, const StoneLook& look,
                double scale = 1.0) {
  const std::string path = dir + "/" + name;
  const int size = StoneSize(scale);
  const std::vector<Rgb> pixels = PaintStone(look, scale);
  if (!WriteFile(path, EncodeBmp(pixels, size, size))) {
    std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
    return false;
  }
  if (!VerifyBmp(path, pixels, size)) {
    std::fprintf(stderr, "make_assets: %s does not read back as written\n",
                 path.c_str());
    return false;
  }
  return true;
}

}  // namespace

// The program's icon: a corner of the board with two stones of each colour.
bool WriteIcon(const std::string& path) {
  constexpr int kSize = 64;
  QImage icon(kSize, kSize, QImage::Format_ARGB32);
  icon.fill(qRgb(0, 128, 0));
  for (int i = 0; i < kSize; ++i) {
    for (int t = 0; t < 2; ++t) {
      icon.setPixel(i, t, qRgb(0, 0, 0));
      icon.setPixel(i, kSize - 1 - t, qRgb(0, 0, 0));
      icon.setPixel(t, i, qRgb(0, 0, 0));
      icon.setPixel(kSize - 1 - t, i, qRgb(0, 0, 0));
    }
    icon.setPixel(i, kSize / 2, qRgb(0, 0, 0));
    icon.setPixel(kSize / 2, i, qRgb(0, 0, 0));
  }
  const std::vector<Rgb> black = PaintStone(kBlackLook);
  const std::vector<Rgb> white = PaintStone(kWhiteLook);
  const int cells[4][3] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
  for (const auto& cell : cells) {
    const std::vector<Rgb>& stone = cell[2] == 0 ? black : white;
    for (int y = 0; y < 28; ++y) {
      for (int x = 0; x < 28; ++x) {
        const Rgb c = stone[static_cast<size_t>((y * 40 / 28) * 40 + x * 40 / 28)];
        if (!IsKey(c)) icon.setPixel(cell[0] * 32 + 2 + x, cell[1] * 32 + 2 + y, qRgb(c.r, c.g, c.b));
      }
    }
  }
  return icon.save(QString::fromStdString(path), "PNG");
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_assets DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  if (!WriteStone(dir, "bl1.bmp", kBlackLook)) return 1;
  if (!WriteStone(dir, "wh2.bmp", kWhiteLook)) return 1;
  for (const StoneScale& larger : kLargerStones) {
    const std::string suffix = std::string(larger.suffix) + ".bmp";
    if (!WriteStone(dir, "bl1" + suffix, kBlackLook, larger.scale)) return 1;
    if (!WriteStone(dir, "wh2" + suffix, kWhiteLook, larger.scale)) return 1;
  }
  constexpr int kRate = 44100;
  const std::string wav = dir + "/O.wav";
  if (!WriteFile(wav, EncodeWav(MakeClick(kRate, 0.060), kRate))) {
    std::fprintf(stderr, "make_assets: cannot write %s\n", wav.c_str());
    return 1;
  }
  if (!WriteIcon(dir + "/myoruto.png")) {
    std::fprintf(stderr, "make_assets: cannot write the icon\n");
    return 1;
  }
  return 0;
}

/*
 * Turns an icon picture, stored as bottom-up 24- or 32-bit BGR or BGRA rows, into a PNG file held
 * in a string. PictureToPng checks the size and bit depth, rebuilds the pixels as top-down RGBA
 * rows each led by a filter byte, and deflates them with zlib. It then wraps the header, the data
 * and the end marker in chunks written by Chunk, whose length and CRC fields Be32 writes
 * big-endian.
 */
#include "host/png.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace host {
namespace {

void Be32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Be32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  Be32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::optional<std::string> PictureToPng(const hostmodel::Picture& picture) {
  const int bpp = picture.bits_per_pixel;
  if ((bpp != 24 && bpp != 32) || picture.width <= 0 || picture.height <= 0 || picture.width > 1024 ||
      picture.height > 1024) {
    return std::nullopt;
  }
  const auto width = static_cast<std::size_t>(picture.width);
  const auto height = static_cast<std::size_t>(picture.height);
  // Source rows are padded to a multiple of four bytes. A 3-pixel 24-bit row holds 9 bytes of
  // colour and takes 12, and the size check below needs height such rows.
  const std::size_t source_row = (width * static_cast<std::size_t>(bpp) / 8 + 3) / 4 * 4;
  if (picture.pixels.size() < source_row * height) return std::nullopt;

  // RGBA rows, top row first, each after its filter byte (0: none).
  const std::size_t channels = bpp / 8;
  std::vector<std::uint8_t> raw;
  raw.reserve(height * (1 + width * 4));
  for (std::size_t y = 0; y < height; ++y) {
    // Source rows run bottom-up, so output row 0 reads the last source row, at (height - 1) *
    // source_row.
    const std::uint8_t* row = picture.pixels.data() + (height - 1 - y) * source_row;
    raw.push_back(0);
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + x * channels;
      raw.push_back(p[2]);
      raw.push_back(p[1]);
      raw.push_back(p[0]);
      raw.push_back(channels == 4 ? p[3] : 0xFF);
    }
  }
  // A 32-bit icon without any alpha keeps its colours opaque.
  if (channels == 4) {
    bool any_alpha = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // Each output row is 1 + width * 4 bytes. Offset 0 is the filter byte, and every byte whose
      // offset minus one leaves 3 mod 4 is alpha; with width 2 those are offsets 4 and 8.
      if ((i % (1 + width * 4)) != 0 && (i % (1 + width * 4) - 1) % 4 == 3 && raw[i] != 0) any_alpha = true;
    }
    if (!any_alpha) {
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if ((i % (1 + width * 4)) != 0 && (i % (1 + width * 4) - 1) % 4 == 3) raw[i] = 0xFF;
      }
    }
  }
  // compress2 writes into a buffer of zlib's worst-case size and reports the real size in
  // packed_size, which the resize keeps.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, raw.data(), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return std::nullopt;
  }
  packed.resize(packed_size);

  std::string header;
  Be32(header, static_cast<std::uint32_t>(width));
  Be32(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits per channel, RGBA, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace host

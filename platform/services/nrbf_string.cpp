/*
 * Converts between UTF-8 text and a binary stream that holds a single string: a header, one string
 * record and an end byte. Encode and Decode mirror each other field by field, so a change to the
 * layout must be made in both. Both check everything before they touch the caller's output, so a
 * failure sets only the error text.
 */
#include "platform/services/nrbf_string.h"

#include <cstdint>

namespace NrbfString {
namespace {

constexpr std::uint8_t kSerializationHeader = 0x00;
constexpr std::uint8_t kBinaryObjectString = 0x06;
constexpr std::uint8_t kMessageEnd = 0x0B;
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kHeaderId = -1;
// Each prefix byte carries 7 bits of the length, so five bytes give 35 bits, enough for any 32-bit
// length.
constexpr std::size_t kMaxPrefixBytes = 5;

void PutInt32(std::string& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  // Lowest byte first whatever the machine's own order: 1 becomes 01 00 00 00 and -1 becomes FF FF
  // FF FF.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Reads the stream front to back; every read checks the bytes left first.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Left() const { return bytes_.size() - at_; }
  bool Byte(std::uint8_t& out) {
    if (Left() < 1) return false;
    out = static_cast<std::uint8_t>(bytes_[at_++]);
    return true;
  }
  bool Int32(std::int32_t& out) {
    if (Left() < 4) return false;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[at_++])) << (8 * i);
    out = static_cast<std::int32_t>(v);
    return true;
  }
  // Unlike the other reads this one does not check: the caller must first compare n with Left(),
  // or at_ would pass the end and Left() would wrap round. The view points into the stream and
  // copies nothing.
  std::string_view Take(std::size_t n) {
    std::string_view s = bytes_.substr(at_, n);
    at_ += n;
    return s;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

bool Fail(std::string& error, std::string what) {
  error = std::move(what);
  return false;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    std::size_t extra = 0;
    // min is the smallest code point that needs this many bytes; it exposes overlong forms such as
    // C0 80, which decodes to 0, below 0x80.
    std::uint32_t cp = 0, min = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
      // A continuation byte in lead position (80 to BF), or F8 and above.
      return false;
    }
    // The lead byte and its extra bytes must all be present: with 2 bytes left and extra 2, the
    // sequence is cut short.
    if (text.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<std::uint8_t>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds 6 bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Besides overlong forms, this rejects values beyond the Unicode range and the surrogates,
    // which UTF-8 may not encode.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool Encode(std::string_view text, std::string& stream, std::string& error) {
  if (text.size() > kMaxLength) return Fail(error, "the text is too long for one string record");
  if (!IsUtf8(text)) return Fail(error, "the text is not UTF-8");
  std::string out;
  // Header 17 (a type byte and four integers), string record type and id 5, the longest prefix,
  // the text and the end byte.
  out.reserve(17 + 5 + kMaxPrefixBytes + text.size() + 1);
  out += static_cast<char>(kSerializationHeader);
  PutInt32(out, kRootId);
  PutInt32(out, kHeaderId);
  PutInt32(out, 1);
  PutInt32(out, 0);
  out += static_cast<char>(kBinaryObjectString);
  PutInt32(out, kRootId);
  // Writes the length 7 bits at a time, lowest group first, with the high bit set while more
  // follow: 300 becomes AC 02. An empty text still gets one byte, 00.
  for (std::size_t n = text.size();; n >>= 7) {
    if (n < 0x80) {
      out += static_cast<char>(n);
      break;
    }
    out += static_cast<char>((n & 0x7F) | 0x80);
  }
  out += text;
  out += static_cast<char>(kMessageEnd);
  stream = std::move(out);
  return true;
}

bool Decode(std::string_view stream, std::string& text, std::string& error) {
  Reader r(stream);
  std::uint8_t type = 0;
  std::int32_t rootId = 0, headerId = 0, major = 0, minor = 0;
  if (!r.Byte(type)) return Fail(error, "empty file");
  if (type != kSerializationHeader)
    return Fail(error, "record type " + std::to_string(type) +
                           " where the serialisation header (0) belongs");
  // The || operators run the reads in stream order and stop at the first that fails. The header id
  // is read only to move past it.
  if (!r.Int32(rootId) || !r.Int32(headerId) || !r.Int32(major) || !r.Int32(minor))
    return Fail(error, "truncated serialisation header");
  if (major != 1 || minor != 0)
    return Fail(error, "format version " + std::to_string(major) + "." + std::to_string(minor) +
                           ", expected 1.0");
  if (!r.Byte(type)) return Fail(error, "truncated: no root record");
  if (type != kBinaryObjectString)
    return Fail(error, "the root is not a string (record type " + std::to_string(type) + ")");
  std::int32_t objectId = 0;
  if (!r.Int32(objectId)) return Fail(error, "truncated string record");
  if (objectId <= 0 || objectId != rootId)
    return Fail(error, "the string record (id " + std::to_string(objectId) +
                           ") is not the root object (id " + std::to_string(rootId) + ")");

  // 64 bits wide because the fifth byte is shifted by 28 and can reach bit 34; the range check
  // below then sees the true value.
  std::uint64_t length = 0;
  for (std::size_t k = 0;; ++k) {
    if (k == kMaxPrefixBytes) return Fail(error, "string length prefix longer than five bytes");
    std::uint8_t b = 0;
    if (!r.Byte(b)) return Fail(error, "truncated string length prefix");
    // Reverses the encoder's grouping: AC 02 gives 44 + (2 << 7) = 300.
    length |= static_cast<std::uint64_t>(b & 0x7F) << (7 * k);
    if ((b & 0x80) == 0) break;
  }
  if (length > kMaxLength)
    return Fail(error, "string length " + std::to_string(length) + " out of range");
  // The claim is checked against the bytes present before anything is allocated.
  if (length > r.Left())
    return Fail(error, "string length " + std::to_string(length) +
                           " runs past the end of the file (" + std::to_string(r.Left()) +
                           " bytes left)");
  const std::string_view body = r.Take(static_cast<std::size_t>(length));
  if (!IsUtf8(body)) return Fail(error, "the string is not UTF-8");
  if (!r.Byte(type)) return Fail(error, "truncated: no end record");
  if (type != kMessageEnd)
    return Fail(error,
                "record type " + std::to_string(type) + " where the end record (11) belongs");
  // The end record must be the last byte, so trailing data makes the whole stream invalid.
  if (r.Left() != 0) return Fail(error, std::to_string(r.Left()) + " bytes after the end record");
  text.assign(body.data(), body.size());
  return true;
}

}  // namespace NrbfString

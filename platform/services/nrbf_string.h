#pragma once
// One string in the published binary object-serialisation stream format (MS-NRBF), the form
// of the save files. A stream holds exactly three records:
//   SerializationHeader  0x00, RootId int32 = 1, HeaderId int32 = -1, MajorVersion 1, MinorVersion
//   0 BinaryObjectString   0x06, ObjectId int32 = 1, length-prefixed UTF-8 string MessageEnd 0x0B
// Integers are little-endian; the length prefix is the byte count in 7-bit groups, low group
// first, high bit set on every byte but the last, at most five bytes.

#include <string>
#include <string_view>

namespace NrbfString {
// Largest string a stream may hold (the format's 31-bit length).
inline constexpr std::size_t kMaxLength = 0x7FFFFFFF;

// The stream holding `text`. False (with `error`) when `text` is not UTF-8 or too long.
bool Encode(std::string_view text, std::string& stream, std::string& error);

// The string held by `stream`. False, with `error` saying why and `text` untouched, unless the
// stream is exactly the three records above with a valid UTF-8 string. Never allocates more
// than the stream's own size.
bool Decode(std::string_view stream, std::string& text, std::string& error);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view text);
}  // namespace NrbfString

/*
 * Builds malformed streams by joining a header, a string record start, a length-prefixed text and
 * an end byte, then damaging one piece. The pieces are std::string literals with the s suffix,
 * because they contain zero bytes at which a plain C string would stop. All() returns the streams
 * with their names and expected reasons.
 */
#pragma once
// Byte streams that are not one well-formed string in the save files' format, each with a
// fragment of the reason the reader must give. Shared by the format's tests and the save
// utility's tests.

#include <string>
#include <vector>

namespace HostileSaveFiles {

using namespace std::string_literals;

// Serialisation header: type 0, RootId 1, HeaderId -1, version 1.0.
inline const std::string kHeader =
    "\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x01\x00\x00\x00\x00\x00\x00\x00"s;
// String record start: type 6, ObjectId 1.
inline const std::string kStringRecord = "\x06\x01\x00\x00\x00"s;
inline const std::string kEnd = "\x0B"s;

struct Case {
  // Also used as a parameterised test's name, so it must be unique and hold only letters and
  // digits.
  const char* name;
  std::string bytes;
  const char* reason;
};

inline std::vector<Case> All() {
  // The well-formed stream for the text "{}": its prefix 2 counts the two bytes before the end
  // record.
  const std::string ok = kHeader + kStringRecord + "\x02{}"s + kEnd;
  // Length prefixes hold seven bits per byte, lowest group first. FF FF FF FF 07 is 2147483647, a
  // possible length that runs past the stream, while a last byte of 0F gives 4294967295, beyond a
  // signed 32-bit length. "TruncatedText" claims 10 bytes and has 2. The header is 17 bytes, so
  // cutting it at 9 removes both version numbers, which "VersionTwo" then replaces. In the UTF-8
  // cases the prefix matches the byte count, so only the encoding is wrong.
  return {
      {"Empty", "", "empty file"},
      {"TruncatedHeader", kHeader.substr(0, 9), "truncated serialisation header"},
      {"HeaderOnly", kHeader, "no root record"},
      {"TruncatedStringRecord", kHeader + "\x06\x01\x00"s, "truncated string record"},
      {"TruncatedPrefix", kHeader + kStringRecord + "\x80"s, "truncated string length prefix"},
      {"TruncatedText", kHeader + kStringRecord + "\x0A{}"s, "runs past the end"},
      {"NoEndRecord", ok.substr(0, ok.size() - 1), "no end record"},
      {"WrongHeaderType", "\x01"s + kHeader.substr(1) + kStringRecord + "\x02{}"s + kEnd,
       "serialisation header"},
      {"RootIsAClass", kHeader + "\x05\x01\x00\x00\x00"s + "\x02{}"s + kEnd,
       "root is not a string"},
      {"RootIsNull", kHeader + "\x0A"s + kEnd, "root is not a string"},
      {"WrongEndType", kHeader + kStringRecord + "\x02{}\x0C"s, "end record"},
      {"PrefixOfSixBytes", kHeader + kStringRecord + "\x82\x80\x80\x80\x80\x00{}"s + kEnd,
       "longer than five bytes"},
      {"PrefixClaimsTwoGigabytes", kHeader + kStringRecord + "\xFF\xFF\xFF\xFF\x07{}"s + kEnd,
       "runs past the end"},
      {"PrefixPastTheFormatLimit", kHeader + kStringRecord + "\xFF\xFF\xFF\xFF\x0F{}"s + kEnd,
       "out of range"},
      {"InvalidUtf8", kHeader + kStringRecord + "\x02\xC3\x28"s + kEnd, "not UTF-8"},
      {"OverlongUtf8", kHeader + kStringRecord + "\x02\xC0\xAF"s + kEnd, "not UTF-8"},
      {"Utf8Surrogate", kHeader + kStringRecord + "\x03\xED\xA0\x80"s + kEnd, "not UTF-8"},
      {"CutUtf8Sequence", kHeader + kStringRecord + "\x02{\xE2"s + kEnd, "not UTF-8"},
      {"BytesAfterTheEnd", ok + "\x00"s, "after the end record"},
      {"VersionTwo",
       kHeader.substr(0, 9) + "\x02\x00\x00\x00\x00\x00\x00\x00"s + kStringRecord + "\x02{}"s +
           kEnd,
       "format version"},
      {"StringIsNotTheRoot", kHeader + "\x06\x02\x00\x00\x00"s + "\x02{}"s + kEnd,
       "not the root object"},
  };
}

}  // namespace HostileSaveFiles

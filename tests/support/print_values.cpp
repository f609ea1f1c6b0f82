/*
 * Gives floats their shortest exact text and builds the printed forms of vectors, quaternions and
 * colours from it.
 */
#include "tests/support/print_values.h"

#include <cstdio>
#include <cstdlib>

std::string FloatText(float value) {
  char text[32];
  // Six digits are enough for 0.1, and nine tell any two floats apart. NaN never equals itself, so
  // it runs through all four passes and ends as "nan".
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

void PrintTo(const Vec2& v, std::ostream* os) {
  *os << "(" << FloatText(v.x) << ", " << FloatText(v.y) << ")";
}

void PrintTo(const Vec3& v, std::ostream* os) {
  *os << "(" << FloatText(v.x) << ", " << FloatText(v.y) << ", " << FloatText(v.z) << ")";
}

void PrintTo(const Quat& q, std::ostream* os) {
  *os << "(" << FloatText(q.x) << ", " << FloatText(q.y) << ", " << FloatText(q.z) << ", "
      << FloatText(q.w) << ")";
}

void PrintTo(const Color& c, std::ostream* os) {
  *os << "rgba(" << FloatText(c.r) << ", " << FloatText(c.g) << ", " << FloatText(c.b) << ", "
      << FloatText(c.a) << ")";
}

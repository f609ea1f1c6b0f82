/*
 * Spells numbers as words fit for test names; the vector form joins three float words with
 * underscores.
 */
#include "tests/support/case_names.h"

#include "tests/support/print_values.h"

std::string NameWord(int value) {
  // Widened before negating, because -2147483648 has no positive counterpart in a 32-bit int.
  return value < 0 ? "Minus" + std::to_string(-static_cast<long long>(value))
                   : std::to_string(value);
}

std::string NameWord(float value) {
  std::string word;
  for (char c : FloatText(value)) {
    if (c == '-')
      word += "Minus";
    else if (c == '.')
      word += "Point";
    else if (c == '+')
      word += "Plus";
    else
      word += c;
  }
  return word;
}

std::string NameWord(Vec3 v) {
  return NameWord(v.x) + "_" + NameWord(v.y) + "_" + NameWord(v.z);
}

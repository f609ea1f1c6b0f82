/*
 * Turns a type's mangled name into a readable one, falling back to the raw name when demangling
 * fails.
 */
#include "platform/core/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, so free must release it.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string out = status == 0 && name ? std::string(name.get()) : std::string(type.name());
  // Classes local to one source file read as plain names.
  static const std::string kAnonymous = "(anonymous namespace)::";
  // Repeats because template arguments can carry the prefix too.
  for (auto pos = out.find(kAnonymous); pos != std::string::npos; pos = out.find(kAnonymous))
    out.erase(pos, kAnonymous.size());
  return out;
}

/*
 * Demangles a type's name on the first request and returns the stored string afterwards.
 */
#pragma once
// Readable, namespace-qualified class names ("QuentoUtilities::Move::Position").

#include <string>
#include <typeinfo>

std::string DemangledName(const std::type_info& type);

template <class T>
const std::string& TypeName() {
  static const std::string name = DemangledName(typeid(T));
  return name;
}

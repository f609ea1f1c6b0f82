#pragma once
// Words for the names of parameterised cases, built from the case's own values (GoogleTest
// accepts letters, digits and underscores only): -45 reads "Minus45", 0.5 reads "0Point5" and
// the vector (0, -10, 0.5) reads "0_Minus10_0Point5".

#include <string>

#include "platform/core/vec3.h"

std::string NameWord(int value);
std::string NameWord(float value);
std::string NameWord(Vec3 v);

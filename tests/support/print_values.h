#pragma once
// How GoogleTest prints the engine's math values in failure messages: "(1, 2.5, -3)" in place
// of their bytes. Include it (test_world.h and near.h do) wherever these values are compared.

#include <ostream>
#include <string>

#include "platform/core/color.h"
#include "platform/core/quat.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"

// The shortest decimal text that reads back as exactly `value` ("0.1", "1e-05", "-3").
std::string FloatText(float value);

void PrintTo(const Vec2& v, std::ostream* os);
void PrintTo(const Vec3& v, std::ostream* os);
void PrintTo(const Quat& q, std::ostream* os);
void PrintTo(const Color& c, std::ostream* os);

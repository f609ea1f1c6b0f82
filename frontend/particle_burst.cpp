/*
 * Computes the quads of a running particle burst afresh from the play count and the time since the
 * play, keeping no particle state between calls. Hashed seeds fix each particle's direction and
 * reach, and the elapsed share of the duration sets how far it has flown, its size and its
 * opacity.
 */
#include "frontend/particle_burst.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/core/mathf.h"
#include "platform/ui/particle_effect.h"

namespace {

// A well-mixed 32-bit hash, for particle directions that look random but repeat.
std::uint32_t Mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Keeps 24 bits of the hash, which a float holds exactly, for a value from 0 to 1 inclusive.
float Unit(std::uint32_t seed) {
  return static_cast<float>(Mix(seed) & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// Only the text is lowered, so the word must be given in lower case.
bool Contains(const std::string& text, const char* word) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(word) != std::string::npos;
}

}  // namespace

Color ParticleColor(const std::string& effect) {
  if (Contains(effect, "blood")) return {0.55f, 0.08f, 0.08f, 1.0f};
  if (Contains(effect, "fog") || Contains(effect, "smoke")) return {0.82f, 0.84f, 0.86f, 1.0f};
  return Color::White();
}

void AddParticleBurst(const ParticleEffect& effect, Vec3 origin, double gameTime,
                      std::vector<Billboard>& out) {
  const float duration = effect.duration;
  const double since = gameTime - effect.LastPlayTime();
  // Written as a negation so that a NaN duration is rejected too, along with zero, before the
  // division below.
  if (!(duration > 0.0f) || since < 0.0 || since >= duration) return;
  const float t = static_cast<float>(since) / duration;  // 0..1 through the burst
  const Color base = ParticleColor(effect.effect);
  const auto seed = static_cast<std::uint32_t>(effect.PlayCount()) * 7919u;
  // Fast at first, slowing down: the travelled share of the way grows as 1 - (1 - t)^2.
  const float travelled = 1.0f - (1.0f - t) * (1.0f - t);
  for (int i = 0; i < kParticlesPerBurst; ++i) {
    // Each particle uses three seeds, s to s + 2, so steps of three keep particles from sharing
    // one.
    const std::uint32_t s = seed + static_cast<std::uint32_t>(i) * 3u;
    const float angle = 2.0f * Mathf::kPi * Unit(s);
    // The rise is at least 0.3, so every particle flies upwards as well as out.
    const float rise = 0.3f + 0.7f * Unit(s + 1);
    const float reach = 0.6f + 0.6f * Unit(s + 2);
    const Vec3 direction = Vec3{std::cos(angle), rise, std::sin(angle)}.Normalized();
    Color c = base;
    // Halfway through, at t = 0.5, a particle has half its opacity, a size of 0.35 * 0.7 = 0.245
    // and 0.75 of its way behind it.
    c.a = base.a * (1.0f - t);
    const float size = 0.35f * (1.0f - 0.6f * t);
    out.push_back({origin + direction * (reach * travelled), {size, size}, c, nullptr});
  }
}

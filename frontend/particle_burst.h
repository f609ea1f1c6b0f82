#pragma once
// A played particle effect drawn as a burst of short-lived coloured quads: a fixed number of
// particles fly out of the effect's position, slow down, shrink and fade over the burst's
// duration. Where each particle goes depends only on the effect and the time since its play, so
// a burst looks the same on every run.
//
// The colour comes from the effect's name: "blood" dark red, "fog" and "smoke" pale grey, every
// other effect (a poof) white.

#include <vector>

#include "frontend/draw_list.h"

class ParticleEffect;

inline constexpr int kParticlesPerBurst = 14;

// Adds the quads of `effect`'s running burst at `origin`, as they are at `gameTime`; nothing when
// the burst is not running then.
void AddParticleBurst(const ParticleEffect& effect, Vec3 origin, double gameTime,
                      std::vector<Billboard>& out);

// The colour of an effect of this name.
Color ParticleColor(const std::string& effect);

#include "platform/nav/navigation_module.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/quat.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_markers.h"
#include "platform/nav/nav_registry_internal.h"
#include "platform/nav/nav_tile_builder_internal.h"
#include "platform/nav/nav_tile_cache_internal.h"
#include "platform/physics/collider.h"
#include "platform/scene/engine.h"

namespace {
// An agent closer than this to its destination has arrived, whatever its stopping distance.
constexpr float kArriveEpsilon = 0.05f;
// A node that moved farther than this since the navigation last placed it was moved directly.
constexpr float kMovedEpsilon = 1e-3f;
constexpr int kMaxPathPolys = 256;
constexpr float kMaxAgentRadius = 3.0f;

using TileKey = std::pair<int, int>;

int Log2Ceil(int v) {
  int bits = 0;
  while ((1 << bits) < v) ++bits;
  return bits;
}

// The shape of a collider as a box: boxes as they are, spheres and capsules by their bounds.
NavBox ColliderBox(const Collider& c) {
  Vec3 size = Vec3::One();
  switch (c.Kind()) {
    case ShapeKind::Box:
      size = static_cast<const BoxCollider&>(c).Size();
      break;
    case ShapeKind::Sphere: {
      const float d = 2.0f * static_cast<const SphereCollider&>(c).Radius();
      size = {d, d, d};
      break;
    }
    case ShapeKind::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const float d = 2.0f * cap.Radius();
      size = {d, std::max(cap.Height(), d), d};
      break;
    }
  }
  return MakeNavBox(c.ObjectId(), c.Node(), c.Center(), size);
}

float Distance2D(const float* a, const float* b) {
  const float dx = a[0] - b[0], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dz * dz);
}

// Length of the rest of the path when the agent's corners reach the end of it, else infinity.
float RemainingDistance(const dtCrowdAgent& ag) {
  if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
    return std::numeric_limits<float>::infinity();
  float d = Distance2D(ag.npos, &ag.cornerVerts[0]);
  for (int i = 1; i < ag.ncorners; ++i)
    d += Distance2D(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
  return d;
}

Vec3 ToVec(const float* p) {
  return {p[0], p[1], p[2]};
}

// Coordinates beyond this are refused: tile indices must fit and Recast's grids stay small.
constexpr float kWorldLimit = 1.0e5f;

bool Usable(const NavBox& box) {
  for (const Vec3& c : box.corners)
    if (!(std::fabs(c.x) < kWorldLimit && std::fabs(c.y) < kWorldLimit &&
          std::fabs(c.z) < kWorldLimit))
      return false;
  return true;
}
}  // namespace

struct NavigationModule::Impl {
  NavMeshSettings s;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  std::unordered_map<std::uint64_t, NavBox> walkables;
  std::unordered_map<std::uint64_t, NavBox> obstacles;
  std::set<TileKey> tiles;
  std::vector<Ref<NavAgent>> slots;
  std::unordered_set<std::uint64_t> warnedNoCollider;
  std::unordered_set<std::uint64_t> warnedBadShape;
  bool warnedTiles = false;
  bool warnedAgents = false;
  NavBuildStats stats;
  std::unique_ptr<NavTileBuilder> builder;
  NavTileCache cache{0};

  explicit Impl(NavMeshSettings settings) : s(settings) {
    s.maxTiles = std::clamp(s.maxTiles, 1, 1 << 14);
    s.maxAgents = std::max(s.maxAgents, 1);
    s.tileCells = std::max(s.tileCells, 8);
    builder = std::make_unique<NavTileBuilder>(s);
    cache = NavTileCache(s.tileCacheBytes);
    mesh = dtAllocNavMesh();
    dtNavMeshParams p{};
    p.orig[0] = p.orig[1] = p.orig[2] = 0.0f;
    p.tileWidth = p.tileHeight = NavTileWidth(s);
    const int tileBits = Log2Ceil(s.maxTiles);
    p.maxTiles = 1 << tileBits;
    p.maxPolys = 1 << (22 - tileBits);
    mesh->init(&p);
    query = dtAllocNavMeshQuery();
    query->init(mesh, 4096);
    crowd = dtAllocCrowd();
    crowd->init(s.maxAgents, kMaxAgentRadius, mesh);
    slots.resize(static_cast<std::size_t>(s.maxAgents));
  }
  ~Impl() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }

  // The walkable surface's own height under a mesh point. Detour's heights sit up to one cell
  // above the surface; the shapes the mesh was built from give the exact one.
  void TrueHeight(dtPolyRef ref, float* p) const {
    float h = p[1];
    if (ref) query->getPolyHeight(ref, p, &h);
    const float nearY = h - s.cellHeight;
    float best = nearY, y = 0.0f;
    bool found = false;
    for (const auto& [id, box] : walkables) {
      if (!BoxSurfaceHeight(box, p[0], p[2], s.maxSlope, nearY, y)) continue;
      if (std::fabs(y - nearY) > 2.0f * s.cellHeight + s.maxClimb) continue;
      if (!found || std::fabs(y - nearY) < std::fabs(best - nearY)) best = y;
      found = true;
    }
    p[1] = best;
  }

  bool Nearest(Vec3 p, float reach, dtPolyRef& ref, float* out) const {
    ref = 0;
    if (!(std::fabs(p.x) < kWorldLimit && std::fabs(p.y) < kWorldLimit &&
          std::fabs(p.z) < kWorldLimit) ||
        !(reach > 0.0f))
      return false;
    const float pos[3] = {p.x, p.y, p.z};
    const float ext[3] = {reach, reach, reach};
    if (dtStatusFailed(query->findNearestPoly(pos, ext, &filter, &ref, out)) || ref == 0)
      return false;
    TrueHeight(ref, out);
    const float dx = out[0] - pos[0], dy = out[1] - pos[1], dz = out[2] - pos[2];
    return dx * dx + dy * dy + dz * dz <= reach * reach;
  }

  void Snapshot(std::unordered_map<std::uint64_t, NavBox>& outWalkables,
                std::unordered_map<std::uint64_t, NavBox>& outObstacles) {
    for (const auto& ref : NavRegistry::Walkables()) {
      NavWalkable* w = ref.Get();
      if (!w->IsActiveAndEnabled()) continue;
      bool any = false;
      for (Collider* c : w->Node().GetComponents<Collider>()) {
        any = true;
        if (!c->Enabled() || c->IsTrigger()) continue;
        Keep(ColliderBox(*c), w->Node(), outWalkables);
      }
      if (!any && warnedNoCollider.insert(w->ObjectId()).second)
        Log::Warning("NavWalkable on \"" + w->Node().Name() +
                     "\" has no collider; it adds nothing");
    }
    for (const auto& ref : NavRegistry::Obstacles()) {
      NavObstacle* o = ref.Get();
      if (!o->IsActiveAndEnabled()) continue;
      Keep(MakeNavBox(o->ObjectId(), o->Node(), o->center, o->size), o->Node(), outObstacles);
    }
  }

  // Adds a shape, or leaves it out with one error when its coordinates are not usable.
  void Keep(const NavBox& box, const SceneNode& node,
            std::unordered_map<std::uint64_t, NavBox>& out) {
    if (Usable(box)) {
      out.emplace(box.id, box);
    } else if (warnedBadShape.insert(box.id).second) {
      Log::Error("Navigation: the shape on \"" + node.Name() +
                 "\" is not finite or lies too far from the origin; left out of the mesh");
    }
  }

  static void Diff(const std::unordered_map<std::uint64_t, NavBox>& before,
                   const std::unordered_map<std::uint64_t, NavBox>& after,
                   std::vector<NavRect>& dirty) {
    for (const auto& [id, box] : after) {
      auto it = before.find(id);
      if (it == before.end()) {
        dirty.push_back(RectOf(box));
      } else if (!(it->second == box)) {
        dirty.push_back(RectOf(box));
        dirty.push_back(RectOf(it->second));
      }
    }
    for (const auto& [id, box] : before)
      if (!after.count(id)) dirty.push_back(RectOf(box));
  }

  // The data of tile `key` from its shapes, out of the cache when they were built before.
  NavTileData TileData(TileKey key, std::vector<const NavBox*>& w, std::vector<const NavBox*>& o,
                       int& fromCache) {
    if (s.tileCacheBytes == 0) return builder->Build(key.first, key.second, w, o);
    NavTileInput input = NavTileInput::Of(key.first, key.second, w, o);
    NavTileData data;
    if (const std::vector<unsigned char>* kept = cache.Find(input)) {
      ++fromCache;
      if (kept->empty()) return data;
      // The mesh writes its links into the data it is given: it gets a copy of its own.
      data.data = static_cast<unsigned char*>(dtAlloc(kept->size(), DT_ALLOC_PERM));
      if (!data.data) return {};
      std::memcpy(data.data, kept->data(), kept->size());
      data.size = static_cast<int>(kept->size());
      return data;
    }
    data = builder->Build(key.first, key.second, w, o);
    cache.Store(std::move(input), data.data
                                      ? std::vector<unsigned char>(data.data, data.data + data.size)
                                      : std::vector<unsigned char>());
    return data;
  }

  // Tiles touched by a change, not yet rebuilt (only when a step may build fewer than all).
  std::set<TileKey> pending;

  // Rebuilds the tiles the scene's changes touched, at most `limit` of them (0: all). True when
  // the mesh changed.
  bool Update(int limit) {
    std::unordered_map<std::uint64_t, NavBox> w, o;
    Snapshot(w, o);
    std::vector<NavRect> dirty;
    Diff(walkables, w, dirty);
    Diff(obstacles, o, dirty);
    if (dirty.empty() && pending.empty()) return false;
    const auto start = std::chrono::steady_clock::now();
    walkables = std::move(w);
    obstacles = std::move(o);

    const float tw = NavTileWidth(s);
    const float border = NavTileBorder(s);
    std::set<TileKey>& todo = pending;
    for (const NavRect& r : dirty) {
      const int x0 = static_cast<int>(std::floor((r.minX - border) / tw));
      const int x1 = static_cast<int>(std::floor((r.maxX + border) / tw));
      const int z0 = static_cast<int>(std::floor((r.minZ - border) / tw));
      const int z1 = static_cast<int>(std::floor((r.maxZ + border) / tw));
      if (static_cast<long>(x1 - x0 + 1) * (z1 - z0 + 1) > s.maxTiles) {
        if (!warnedTiles)
          Log::Error("Navigation: a shape spans more tiles than the mesh holds; left out");
        warnedTiles = true;
        continue;
      }
      for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) todo.insert({x, z});
    }

    int built = 0, fromCache = 0;
    std::vector<const NavBox*> tw_, to_;
    while (!todo.empty() && (limit <= 0 || built < limit)) {
      const TileKey key = *todo.begin();
      todo.erase(todo.begin());
      const NavRect tile{static_cast<float>(key.first) * tw - border,
                         static_cast<float>(key.second) * tw - border,
                         static_cast<float>(key.first + 1) * tw + border,
                         static_cast<float>(key.second + 1) * tw + border};
      tw_.clear();
      to_.clear();
      for (const auto& [id, box] : walkables)
        if (RectOf(box).Overlaps(tile)) tw_.push_back(&box);
      for (const auto& [id, box] : obstacles)
        if (RectOf(box).Overlaps(tile)) to_.push_back(&box);
      if (dtTileRef old = mesh->getTileRefAt(key.first, key.second, 0)) {
        mesh->removeTile(old, nullptr, nullptr);
        tiles.erase(key);
      }
      const NavTileData data = TileData(key, tw_, to_, fromCache);
      ++built;
      if (!data.data) continue;
      if (dtStatusFailed(mesh->addTile(data.data, data.size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data.data);
        if (!warnedTiles) Log::Error("Navigation: the mesh is full; some tiles are left out");
        warnedTiles = true;
        continue;
      }
      tiles.insert(key);
    }
    ++stats.updates;
    stats.tilesBuilt = built;
    stats.tilesFromCache = fromCache;
    stats.tilesTotal = static_cast<int>(tiles.size());
    stats.tilesPending = static_cast<int>(todo.size());
    stats.lastUpdateMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return true;
  }

  dtCrowdAgentParams ParamsOf(const NavAgent& a) const {
    dtCrowdAgentParams p{};
    p.radius = std::clamp(a.radius, 0.01f, kMaxAgentRadius);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 3;
    return p;
  }

  bool Place(NavAgent& a) {
    if (tiles.empty()) return false;
    dtPolyRef ref = 0;
    float pos[3];
    if (!Nearest(a.Node().Position(), s.snapDistance, ref, pos)) return false;
    const dtCrowdAgentParams params = ParamsOf(a);
    const int idx = crowd->addAgent(pos, &params);
    if (idx < 0) {
      if (!warnedAgents)
        Log::Error("Navigation: more agents than the crowd holds; some stay unplaced");
      warnedAgents = true;
      return false;
    }
    slots[static_cast<std::size_t>(idx)] = &a;
    a.crowdIndex_ = idx;
    a.placedPosition_ = ToVec(pos);
    a.Node().SetPositionUnfiltered(a.placedPosition_);
    a.destinationChanged_ = a.hasDestination_;
    a.targetValid_ = false;
    return true;
  }

  void Remove(NavAgent& a) {
    if (a.crowdIndex_ < 0) return;
    crowd->removeAgent(a.crowdIndex_);
    slots[static_cast<std::size_t>(a.crowdIndex_)].Reset();
  }

  float Tolerance(const NavAgent& a) const { return std::max(a.stoppingDistance, kArriveEpsilon); }

  void Retarget(NavAgent& a) {
    a.destinationChanged_ = false;
    a.targetValid_ = false;
    a.stalled_ = false;
    a.arrived_ = false;
    if (!a.hasDestination_) {
      crowd->resetMoveTarget(a.crowdIndex_);
      return;
    }
    dtPolyRef ref = 0;
    float target[3];
    if (!Nearest(a.destination_, s.snapDistance, ref, target)) {
      crowd->resetMoveTarget(a.crowdIndex_);
      return;
    }
    a.targetValid_ = true;
    a.target_ = ToVec(target);
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
    if (Distance2D(ag->npos, target) <= Tolerance(a)) {
      a.arrived_ = true;
      crowd->resetMoveTarget(a.crowdIndex_);
      return;
    }
    crowd->requestMoveTarget(a.crowdIndex_, ref, target);
  }

  static void Stop(dtCrowdAgent& ag) {
    dtVset(ag.vel, 0, 0, 0);
    dtVset(ag.dvel, 0, 0, 0);
    dtVset(ag.nvel, 0, 0, 0);
  }

  // Agents that stand still: no destination, arrived, stalled or with a destination off the mesh.
  static bool Still(const NavAgent& a) {
    return !a.hasDestination_ || a.arrived_ || a.stalled_ || !a.targetValid_;
  }

  void Step(float dt) {
    const bool meshChanged = Update(s.maxTilesPerStep);
    // Agents that went away, were disabled or whose node went inactive leave the crowd.
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].Id() == 0) continue;
      NavAgent* a = slots[i].Get();
      if (!a) {
        crowd->removeAgent(static_cast<int>(i));
        slots[i].Reset();
      } else if (!a->IsActiveAndEnabled()) {
        a->Unplace();
      }
    }

    std::vector<NavAgent*> placed;
    std::vector<std::pair<NavAgent*, Vec3>> held;
    for (const auto& ref : NavRegistry::Agents()) {
      NavAgent* a = ref.Get();
      if (!a->IsActiveAndEnabled()) continue;
      if (a->crowdIndex_ >= 0) {
        const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
        const bool moved =
            (a->Node().Position() - a->placedPosition_).SqrLength() > kMovedEpsilon * kMovedEpsilon;
        if (!ag->active || ag->state == DT_CROWDAGENT_STATE_INVALID || moved) a->Unplace();
      }
      if (a->crowdIndex_ < 0 && !Place(*a)) continue;
      if (meshChanged && a->hasDestination_) a->destinationChanged_ = true;
      const dtCrowdAgentParams params = ParamsOf(*a);
      crowd->updateAgentParameters(a->crowdIndex_, &params);
      if (a->destinationChanged_) Retarget(*a);
      placed.push_back(a);
      if (Still(*a)) held.emplace_back(a, ToVec(crowd->getAgent(a->crowdIndex_)->npos));
    }
    if (placed.empty()) return;

    crowd->update(dt, nullptr);

    // Agents standing still are never pushed: they go back to where they stood.
    for (const auto& [a, pos] : held) {
      dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
      dtVset(ag->npos, pos.x, pos.y, pos.z);
      Stop(*ag);
    }
    for (NavAgent* a : placed) {
      dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
      if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
        a->Unplace();
        continue;
      }
      const bool moving = !Still(*a);
      if (moving && RemainingDistance(*ag) <= Tolerance(*a)) {
        // The end of the path: the destination, or the nearest point to it that can be reached.
        const float target[3] = {a->target_.x, a->target_.y, a->target_.z};
        if (Distance2D(ag->npos, target) <= Tolerance(*a) + kArriveEpsilon)
          a->arrived_ = true;
        else
          a->stalled_ = true;
        crowd->resetMoveTarget(a->crowdIndex_);
        Stop(*ag);
      }
      a->velocity_ = Still(*a) ? Vec3{} : ToVec(ag->vel);
      TrueHeight(ag->corridor.getFirstPoly(), ag->npos);
      a->placedPosition_ = ToVec(ag->npos);
      SceneNode& node = a->Node();
      node.SetPositionUnfiltered(a->placedPosition_);
      const Vec3 flat{a->velocity_.x, 0.0f, a->velocity_.z};
      if (flat.SqrLength() > 1e-8f) {
        const Quat current = node.Rotation();
        const Quat target = Quat::LookRotation(flat.Normalized());
        const float angle = Quat::Angle(current, target);
        const float step = a->angularSpeed * dt;
        node.SetRotation(angle <= step ? target : Quat::Lerp(current, target, step / angle));
      }
    }
  }
};

NavigationModule::NavigationModule(NavMeshSettings settings)
    : impl_(std::make_unique<Impl>(settings)) {}

NavigationModule::~NavigationModule() = default;

NavigationModule& NavigationModule::Install(Engine& engine, NavMeshSettings settings) {
  if (auto* m = engine.Module<NavigationModule>()) return *m;
  return engine.AddModule(std::make_unique<NavigationModule>(settings));
}

NavigationModule* NavigationModule::Current() {
  Engine* e = Engine::Current();
  return e ? e->Module<NavigationModule>() : nullptr;
}

void NavigationModule::UpdateMesh() {
  if (!impl_->Update(0)) return;
  for (const auto& ref : NavRegistry::Agents())
    if (ref->hasDestination_) ref->destinationChanged_ = true;
}

bool NavigationModule::HasMesh() const {
  return !impl_->tiles.empty();
}

std::optional<Vec3> NavigationModule::SamplePosition(Vec3 p, float maxDistance) const {
  dtPolyRef ref = 0;
  float out[3];
  if (!impl_->Nearest(p, maxDistance, ref, out)) return std::nullopt;
  return ToVec(out);
}

NavPath NavigationModule::FindPath(Vec3 from, Vec3 to) const {
  NavPath path;
  const Impl& m = *impl_;
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  if (!m.Nearest(from, m.s.snapDistance, startRef, start) ||
      !m.Nearest(to, m.s.snapDistance, endRef, end))
    return path;
  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  if (dtStatusFailed(m.query->findPath(startRef, endRef, start, end, &m.filter, polys, &npolys,
                                       kMaxPathPolys)) ||
      npolys == 0)
    return path;
  float corners[kMaxPathPolys * 3];
  dtPolyRef cornerRefs[kMaxPathPolys];
  int ncorners = 0;
  float goal[3];
  dtVcopy(goal, end);
  if (polys[npolys - 1] != endRef)
    m.query->closestPointOnPoly(polys[npolys - 1], end, goal, nullptr);
  m.query->findStraightPath(start, goal, polys, npolys, corners, nullptr, cornerRefs, &ncorners,
                            kMaxPathPolys);
  for (int i = 0; i < ncorners; ++i) {
    float* c = &corners[i * 3];
    m.TrueHeight(cornerRefs[i], c);
    path.corners.push_back(ToVec(c));
  }
  path.complete = polys[npolys - 1] == endRef;
  return path;
}

const NavBuildStats& NavigationModule::Stats() const {
  return impl_->stats;
}

const NavMeshSettings& NavigationModule::Settings() const {
  return impl_->s;
}

void NavigationModule::OnNavigationStep(float dt) {
  impl_->Step(dt);
}

void NavigationModule::RemoveFromCrowd(NavAgent& agent) {
  impl_->Remove(agent);
}

void NavigationModule::SlideAgent(NavAgent& agent, Vec3& to) {
  Impl& m = *impl_;
  dtCrowdAgent* ag = m.crowd->getEditableAgent(agent.crowdIndex_);
  if (!ag || !ag->active || !m.query->isValidPolyRef(ag->corridor.getFirstPoly(), &m.filter))
    return;
  const float target[3] = {to.x, to.y, to.z};
  ag->corridor.movePosition(target, m.query, &m.filter);
  float pos[3];
  dtVcopy(pos, ag->corridor.getPos());
  m.TrueHeight(ag->corridor.getFirstPoly(), pos);
  dtVcopy(ag->npos, pos);
  to = ToVec(pos);
  agent.placedPosition_ = to;
}

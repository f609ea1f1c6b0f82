/*
 * Keeps the Detour mesh in step with the walkable and obstacle boxes of the scene, rebuilding just
 * the affected tiles. Update takes a snapshot, compares it with the previous one, marks tiles
 * under the differences in pending_ and rebuilds them up to a limit. RebuildTile collects the
 * boxes near a tile and obtains its data from the cache or the builder through TileData. Leftover
 * tiles stay in pending_ for later calls, and tiles_ records which ones are in the mesh.
 */
#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/core/log.h"
#include "platform/nav/nav_markers.h"
#include "platform/nav/nav_mesh_updater_internal.h"
#include "platform/nav/nav_registry_internal.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_node.h"

namespace {
// Smallest number of bits whose power of two reaches v: 4096 gives 12, 5000 gives 13.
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
      // A height below the diameter is raised to it, so the box still encloses both round ends.
      size = {d, std::max(cap.Height(), d), d};
      break;
    }
  }
  return MakeNavBox(c.ObjectId(), c.Node(), c.Center(), size);
}

// Rejects non-finite and distant corners before MarkTiles converts coordinates to integer tile
// indices.
bool Usable(const NavBox& box) {
  for (const Vec3& c : box.corners)
    if (!WithinNavWorld(c)) return false;
  return true;
}

// The ground rectangles of the boxes that appeared, left or changed between two snapshots (a
// changed box gives its rectangle before and after).
void Diff(const NavMeshUpdater::Boxes& before, const NavMeshUpdater::Boxes& after,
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
}  // namespace

NavMeshUpdater::NavMeshUpdater(const NavMeshSettings& s)
    : s_(s), builder_(s), cache_(s.tileCacheBytes) {
  mesh_ = dtAllocNavMesh();
  dtNavMeshParams p{};
  p.orig[0] = p.orig[1] = p.orig[2] = 0.0f;
  p.tileWidth = p.tileHeight = NavTileWidth(s_);
  const int tileBits = Log2Ceil(s_.maxTiles);
  p.maxTiles = 1 << tileBits;
  // Tile and polygon indices share 22 bits of a polygon reference. With 4096 tiles taking 12, 10
  // remain, or 1024 polygons per tile.
  p.maxPolys = 1 << (22 - tileBits);
  mesh_->init(&p);
}

NavMeshUpdater::~NavMeshUpdater() {
  dtFreeNavMesh(mesh_);
}

bool NavMeshUpdater::Update(NavRegistry& registry, int limit) {
  Boxes w, o;
  Snapshot(registry, w, o);
  std::vector<NavRect> dirty;
  Diff(walkables_, w, dirty);
  Diff(obstacles_, o, dirty);
  // Work left over from a limited call continues even if nothing in the scene changed.
  if (dirty.empty() && pending_.empty()) return false;
  const auto start = std::chrono::steady_clock::now();
  // The new snapshots must be in place before the loop, since RebuildTile reads its boxes from
  // these members.
  walkables_ = std::move(w);
  obstacles_ = std::move(o);
  MarkTiles(dirty);

  int built = 0, fromCache = 0;
  // With a limit of 4 and 10 pending tiles, this call handles 4 and leaves 6. Tiles served from
  // the cache count towards the limit too.
  while (!pending_.empty() && (limit <= 0 || built < limit)) {
    const TileKey key = *pending_.begin();
    pending_.erase(pending_.begin());
    RebuildTile(key, fromCache);
    ++built;
  }
  ++stats_.updates;
  stats_.tilesBuilt = built;
  stats_.tilesFromCache = fromCache;
  stats_.tilesTotal = static_cast<int>(tiles_.size());
  stats_.tilesPending = static_cast<int>(pending_.size());
  // Measured from after the comparison, so the time excludes taking and comparing the snapshots.
  stats_.lastUpdateMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return true;
}

void NavMeshUpdater::Snapshot(NavRegistry& registry, Boxes& walkables, Boxes& obstacles) {
  for (const auto& ref : registry.Walkables()) {
    NavWalkable* w = ref.Get();
    if (!w->IsActiveAndEnabled()) continue;
    bool any = false;
    for (Collider* c : w->Node().GetComponents<Collider>()) {
      // Set before the filter below: a collider that is merely disabled or a trigger does not
      // cause the warning about having none.
      any = true;
      if (!c->Enabled() || c->IsTrigger()) continue;
      // Each box carries its collider's id, so several colliders on one node remain separate
      // entries.
      Keep(ColliderBox(*c), w->Node(), walkables);
    }
    if (!any && warnedNoCollider_.insert(w->ObjectId()).second)
      Log::Warning("NavWalkable on \"" + w->Node().Name() + "\" has no collider; it adds nothing");
  }
  for (const auto& ref : registry.Obstacles()) {
    NavObstacle* o = ref.Get();
    if (!o->IsActiveAndEnabled()) continue;
    Keep(MakeNavBox(o->ObjectId(), o->Node(), o->center, o->size), o->Node(), obstacles);
  }
}

void NavMeshUpdater::Keep(const NavBox& box, const SceneNode& node, Boxes& out) {
  if (Usable(box)) {
    // A box that becomes unusable is missing from the snapshot, so Diff reports its old rectangle
    // and the tiles there are rebuilt.
    out.emplace(box.id, box);
  } else if (warnedBadShape_.insert(box.id).second) {
    Log::Error("Navigation: the shape on \"" + node.Name() +
               "\" is not finite or lies too far from the origin; left out of the mesh");
  }
}

void NavMeshUpdater::MarkTiles(const std::vector<NavRect>& dirty) {
  const float tw = NavTileWidth(s_);
  const float border = NavTileBorder(s_);
  for (const NavRect& r : dirty) {
    // The rectangle is widened because a shape also affects tiles whose border it reaches. With a
    // width of 12 and a border of 1, x from 11.5 to 13 covers tiles 0 and 1. floor is needed for
    // negative coordinates: -0.5 / 12 belongs to tile -1, whereas a plain cast gives 0.
    const int x0 = static_cast<int>(std::floor((r.minX - border) / tw));
    const int x1 = static_cast<int>(std::floor((r.maxX + border) / tw));
    const int z0 = static_cast<int>(std::floor((r.minZ - border) / tw));
    const int z1 = static_cast<int>(std::floor((r.maxZ + border) / tw));
    // The count is checked before the loops, so one huge rectangle cannot flood pending_.
    if (static_cast<long>(x1 - x0 + 1) * (z1 - z0 + 1) > s_.maxTiles) {
      if (!warnedTiles_)
        Log::Error("Navigation: a shape spans more tiles than the mesh holds; left out");
      warnedTiles_ = true;
      continue;
    }
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z) pending_.insert({x, z});
  }
}

void NavMeshUpdater::RebuildTile(TileKey key, int& fromCache) {
  const float tw = NavTileWidth(s_);
  const float border = NavTileBorder(s_);
  // Grown by the same border as in MarkTiles; the two must agree, or a marked tile could miss the
  // shape that marked it.
  const NavRect tile{static_cast<float>(key.first) * tw - border,
                     static_cast<float>(key.second) * tw - border,
                     static_cast<float>(key.first + 1) * tw + border,
                     static_cast<float>(key.second + 1) * tw + border};
  tileWalkables_.clear();
  tileObstacles_.clear();
  for (const auto& [id, box] : walkables_)
    if (RectOf(box).Overlaps(tile)) tileWalkables_.push_back(&box);
  for (const auto& [id, box] : obstacles_)
    if (RectOf(box).Overlaps(tile)) tileObstacles_.push_back(&box);
  // The old tile goes first, because the mesh holds one tile per position and layer. Its buffer
  // was added with DT_TILE_FREE_DATA, so the mesh frees it.
  if (dtTileRef old = mesh_->getTileRefAt(key.first, key.second, 0)) {
    mesh_->removeTile(old, nullptr, nullptr);
    tiles_.erase(key);
  }
  const NavTileData data = TileData(key, fromCache);
  // No data means nothing walkable was produced here, and the position stays empty.
  if (!data.data) return;
  if (dtStatusFailed(mesh_->addTile(data.data, data.size, DT_TILE_FREE_DATA, 0, nullptr))) {
    // The mesh takes ownership only when addTile succeeds; after a failure the buffer still has to
    // be freed here.
    dtFree(data.data);
    if (!warnedTiles_) Log::Error("Navigation: the mesh is full; some tiles are left out");
    warnedTiles_ = true;
    return;
  }
  tiles_.insert(key);
}

NavTileData NavMeshUpdater::TileData(TileKey key, int& fromCache) {
  if (s_.tileCacheBytes == 0)
    return builder_.Build(key.first, key.second, tileWalkables_, tileObstacles_);
  NavTileInput input = NavTileInput::Of(key.first, key.second, tileWalkables_, tileObstacles_);
  NavTileData data;
  if (const std::vector<unsigned char>* kept = cache_.Find(input)) {
    ++fromCache;
    // An empty entry records that this input builds to nothing, so it counts as a cache hit and
    // spares a build.
    if (kept->empty()) return data;
    // The mesh writes its links into the data it is given: it gets a copy of its own.
    data.data = static_cast<unsigned char*>(dtAlloc(kept->size(), DT_ALLOC_PERM));
    if (!data.data) return {};
    std::memcpy(data.data, kept->data(), kept->size());
    data.size = static_cast<int>(kept->size());
    return data;
  }
  data = builder_.Build(key.first, key.second, tileWalkables_, tileObstacles_);
  // The copy is stored before the mesh receives the buffer, so the cache keeps the data without
  // links. An empty result is stored as well.
  cache_.Store(std::move(input), data.data
                                     ? std::vector<unsigned char>(data.data, data.data + data.size)
                                     : std::vector<unsigned char>());
  return data;
}

// The direct box rasteriser and the flat-tile compact heightfield against Recast's own triangle
// path: the same walkable voxels, heights, headroom and links.

#include <Recast.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/nav/nav_box_raster_internal.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_node.h"

namespace {

// One box to lay out: centre, full edge lengths and Euler angles in degrees. Position y -0.5 with
// size y 1 spans -1 to 0, so the top is the walked surface.
struct BoxSpec {
  Vec3 position, size, euler;
};

// A tile-sized grid like the mesh's: 0.25 voxels, 58 x 58 columns, 0.1 voxel height.
rcConfig Grid() {
  rcConfig cfg{};
  cfg.cs = 0.25f;
  cfg.ch = 0.1f;
  cfg.width = cfg.height = 58;
  cfg.walkableSlopeAngle = 45.0f;
  // Both in voxels of 0.1: 2.0 units of headroom and a climb of 0.4.
  cfg.walkableHeight = 20;
  cfg.walkableClimb = 4;
  // The bounds must agree with the counts above: 14.5 units across / 0.25 = 58 columns.
  // Vertically, y = 0 lies 2.0 / 0.1 = 20 voxels above the bottom, so a top at 0 shows as 20 in
  // the column text.
  const float bmin[3] = {-1.25f, -2.0f, -1.25f}, bmax[3] = {13.25f, 3.0f, 13.25f};
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  return cfg;
}

// World boxes made through scene nodes, as the navigation makes them from colliders.
class BoxLayout {
 public:
  explicit BoxLayout(const std::vector<BoxSpec>& specs) {
    Engine engine;
    for (const BoxSpec& b : specs) {
      SceneNode& n = engine.CreateNode("box");
      n.SetPosition(b.position);
      n.SetEulerAngles(b.euler);
      boxes_.push_back(MakeNavBox(boxes_.size() + 1, n, {}, b.size));
    }
    // Pointers are taken once boxes_ is complete, because a push_back that reallocates would leave
    // earlier ones dangling. For the same reason boxes_ must not change afterwards, and a copied
    // layout would still point into the original's boxes.
    for (const NavBox& b : boxes_) pointers_.push_back(&b);
  }
  const std::vector<const NavBox*>& Boxes() const { return pointers_; }

 private:
  std::vector<NavBox> boxes_;
  std::vector<const NavBox*> pointers_;
};

struct Freer {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};

// Rasterised (directly or through triangles) and filtered as the tile builder does.
std::unique_ptr<rcHeightfield, Freer> Solid(const std::vector<const NavBox*>& boxes, bool direct) {
  const rcConfig cfg = Grid();
  rcContext ctx(false);
  std::unique_ptr<rcHeightfield, Freer> hf(rcAllocHeightfield());
  // EXPECT rather than ASSERT, because a fatal assertion returns void and this function returns a
  // value.
  EXPECT_TRUE(
      rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch));
  NavRasterScratch scratch;
  const bool ok = direct ? RasterizeNavBoxes(ctx, *hf, boxes, cfg.walkableSlopeAngle,
                                             cfg.walkableClimb, scratch)
                         : RasterizeNavBoxTriangles(ctx, *hf, boxes, cfg.walkableSlopeAngle,
                                                    cfg.walkableClimb, scratch);
  EXPECT_TRUE(ok);
  // The order matters: this pass marks spans within climb of a walkable one below as walkable, so
  // run last it could bring back spans the ledge and headroom passes had cleared.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
  return hf;
}

// Per column, the walkable spans as "top/ceiling" voxels.
std::vector<std::string> WalkableColumns(const rcHeightfield& hf) {
  std::vector<std::string> out;
  for (int i = 0; i < hf.width * hf.height; ++i) {
    std::string col;
    // Spans run from bottom to top. The ceiling is the next span's underside whether or not that
    // span is walkable, and a dash means nothing is above: a lone top at y = 0 gives "20/- ".
    for (const rcSpan* s = hf.spans[i]; s; s = s->next)
      if (s->area != RC_NULL_AREA)
        col +=
            std::to_string(s->smax) + "/" + (s->next ? std::to_string(s->next->smin) : "-") + " ";
    out.push_back(col);
  }
  return out;
}

int CountWalkable(const std::vector<std::string>& cols) {
  int n = 0;
  for (const std::string& c : cols) n += c.empty() ? 0 : 1;
  return n;
}

void ExpectSameColumns(const std::vector<std::string>& expected,
                       const std::vector<std::string>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  // The count rises only for columns that differ, through the short-circuit, so all of them are
  // counted while just the first three are printed. With 58 columns to a row, index 130 reads as
  // 14,2.
  int differing = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (expected[i] != actual[i] && differing++ < 3)
      ADD_FAILURE() << "column " << i % 58 << "," << i / 58 << ": expected '" << expected[i]
                    << "' got '" << actual[i] << "'";
  EXPECT_EQ(differing, 0);
}

struct LayoutCase {
  const char* name;
  std::vector<BoxSpec> boxes;
};

// Upright layouts, each with its top at y = 0 unless stated.
const LayoutCase kUprightCases[] = {
    {"on the grid", {{{6, -0.5f, 6}, {8, 1, 6}, {}}}},
    {"off the grid", {{{6.1f, -0.53f, 5.37f}, {7.3f, 1.06f, 5.2f}, {}}}},
    {"turned about y", {{{6, -0.5f, 6}, {8, 1, 5}, {0, 30, 0}}}},
    {"turned the other way", {{{6, -0.2f, 6}, {9, 0.4f, 4}, {0, -71, 0}}}},
    {"a small crate", {{{1, -0.5f, 1}, {2, 1, 2}, {}}}},
    {"island and bridge", {{{6, -0.5f, 2}, {12, 1, 6}, {}}, {{6, -0.5f, 8}, {3, 1, 8}, {}}}},
    {"a step onto a crate", {{{6, -0.5f, 6}, {12, 1, 12}, {}}, {{6, 0.15f, 6}, {3, 0.3f, 3}, {}}}},
    {"a slab above the ground",
     {{{6, -0.5f, 6}, {12, 1, 12}, {}}, {{6, 2.6f, 6}, {4, 0.4f, 4}, {0, 20, 0}}}},
    {"reaching past the field", {{{0, -0.5f, 12}, {6, 1, 6}, {}}}},
};

class DirectRaster : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DirectRaster, MatchesTheTriangleRasteriser) {
  BoxLayout layout(GetParam().boxes);
  for (const NavBox* b : layout.Boxes()) EXPECT_TRUE(IsUprightNavBox(*b, 0.25f, 0.1f));
  const auto expected = WalkableColumns(*Solid(layout.Boxes(), false));
  // Two empty fields would also match, so the reference must hold something walkable.
  EXPECT_GT(CountWalkable(expected), 0);
  ExpectSameColumns(expected, WalkableColumns(*Solid(layout.Boxes(), true)));
}

INSTANTIATE_TEST_SUITE_P(Layouts, DirectRaster, ::testing::ValuesIn(kUprightCases),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "on the grid" becomes "on_the_grid".
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

TEST(DirectRasterEdges, ATurnByARightAngleCoversWhatTheSameBoxUnturnedDoes) {
  // Rounding noise of the turn would otherwise decide whether the faces on grid lines spill over.
  const BoxSpec plain{{6, -0.5f, 6}, {10, 1, 6}, {}};
  // Each size is permuted so that the quarter turn brings it back to 10 x 1 x 6: about y, (6, 1,
  // 10) swaps x and z. The box then starts at x = 1, and (1 + 1.25) / 0.25 = 9 exactly, so that
  // face falls on a cell border.
  const BoxSpec turned[] = {{{6, -0.5f, 6}, {6, 1, 10}, {0, 90, 0}},
                            {{6, -0.5f, 6}, {10, 6, 1}, {90, 0, 0}},
                            {{6, -0.5f, 6}, {1, 10, 6}, {0, 0, 90}}};
  BoxLayout reference({plain});
  const auto expected = WalkableColumns(*Solid(reference.Boxes(), false));
  for (const BoxSpec& t : turned) {
    SCOPED_TRACE(t.euler.x + t.euler.y + t.euler.z);
    BoxLayout layout({t});
    ASSERT_TRUE(IsUprightNavBox(*layout.Boxes()[0], 0.25f, 0.1f));
    ExpectSameColumns(expected, WalkableColumns(*Solid(layout.Boxes(), true)));
  }
}

TEST(DirectRasterEdges, TiltedBoxesGoThroughTheTriangles) {
  // An upright ground and a ramp tilted 20 degrees about x share one field, so the direct call has
  // to give the triangle result for a mixed list too.
  BoxLayout ramp({{{6, -0.5f, 6}, {12, 1, 12}, {}}, {{6, 0.5f, 4}, {4, 0.2f, 8}, {-20, 0, 0}}});
  EXPECT_FALSE(IsUprightNavBox(*ramp.Boxes()[1], 0.25f, 0.1f));
  ExpectSameColumns(WalkableColumns(*Solid(ramp.Boxes(), false)),
                    WalkableColumns(*Solid(ramp.Boxes(), true)));
}

// The compact heightfield as text: per column its spans' height, headroom, area and links.
std::vector<std::string> CompactColumns(const rcCompactHeightfield& chf) {
  std::vector<std::string> out;
  for (int i = 0; i < chf.width * chf.height; ++i) {
    std::string col;
    const rcCompactCell& c = chf.cells[i];
    for (unsigned int k = c.index, end = c.index + static_cast<unsigned int>(c.count); k < end;
         ++k) {
      const rcCompactSpan& s = chf.spans[k];
      col += std::to_string(s.y) + "/" + std::to_string(s.h) + "/" + std::to_string(chf.areas[k]) +
             "/";
      // A link is the neighbour span's position within its own column, or RC_NOT_CONNECTED, so
      // equal text means equal connections in all four directions.
      for (int d = 0; d < 4; ++d) col += std::to_string(rcGetCon(s, d)) + ",";
      col += " ";
    }
    out.push_back(col);
  }
  return out;
}

// Within each layout all tops are at one height, though bottoms may differ: the thick box spans -2
// to 0, the thin one -0.1 to 0. In the last case the top at 0.03 is 20.3 voxels up, which
// rasterising rounds to 21.
const LayoutCase kFlatCases[] = {
    {"on the grid", {{{6, -0.5f, 6}, {8, 1, 6}, {}}}},
    {"off the grid", {{{6.1f, -0.53f, 5.37f}, {7.3f, 1.06f, 5.2f}, {}}}},
    {"turned about y", {{{6, -0.5f, 6}, {8, 1, 5}, {0, 30, 0}}}},
    {"island and bridge", {{{6, -0.5f, 2}, {12, 1, 6}, {}}, {{6, -0.5f, 8}, {3, 1, 8}, {}}}},
    {"overlapping, thin and thick",
     {{{4, -1.0f, 5}, {6, 2, 6}, {}}, {{7, -0.05f, 6}, {6, 0.1f, 3}, {0, 15, 0}}}},
    {"reaching past the field", {{{0, -0.5f, 12}, {6, 1, 6}, {}}}},
    {"a top between voxels", {{{6, -0.47f, 6}, {8, 1, 6}, {}}}},
};

class FlatTile : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FlatTile, CompactHeightfieldMatchesRecasts) {
  BoxLayout layout(GetParam().boxes);
  rcConfig cfg = Grid();
  // The builder's vertical range: from the lowest bottom to one agent height over the top.
  cfg.bmin[1] = -2.0f;
  ASSERT_TRUE(IsFlatNavTile(layout.Boxes(), cfg));

  rcContext ctx(false);
  // Solid() builds from its own Grid(), so cfg has to keep the same bounds and sizes for the two
  // results to be comparable.
  auto solid = Solid(layout.Boxes(), false);
  std::unique_ptr<rcCompactHeightfield, Freer> expected(rcAllocCompactHeightfield());
  ASSERT_TRUE(
      rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *expected));
  NavFlatScratch scratch;
  std::unique_ptr<rcCompactHeightfield, Freer> actual(rcAllocCompactHeightfield());
  ASSERT_TRUE(BuildFlatCompactHeightfield(layout.Boxes(), cfg, scratch, *actual));

  EXPECT_GT(expected->spanCount, 0);
  EXPECT_EQ(actual->spanCount, expected->spanCount);
  EXPECT_EQ(actual->width, expected->width);
  EXPECT_EQ(actual->height, expected->height);
  // Compared exactly, floats included. Recast raises the compact field's top by the walkable
  // height, here 3 + 20 x 0.1 = 5, and the flat builder has to do the same.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(actual->bmin[k], expected->bmin[k]);
    EXPECT_EQ(actual->bmax[k], expected->bmax[k]);
  }
  ExpectSameColumns(CompactColumns(*expected), CompactColumns(*actual));
}

INSTANTIATE_TEST_SUITE_P(Layouts, FlatTile, ::testing::ValuesIn(kFlatCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (c == ' ' || c == ',') c = '_';
  return n;
});

TEST(FlatTileChoice, StepsSlopesAndTiltsAreNotFlat) {
  const rcConfig cfg = Grid();
  // Tops at 0 and 0.3: the step is within the climb of 0.4, yet two heights are enough to make the
  // tile not flat. An empty list, checked last, is not flat either.
  BoxLayout step({{{6, -0.5f, 6}, {12, 1, 12}, {}}, {{6, 0.15f, 6}, {3, 0.3f, 3}, {}}});
  EXPECT_FALSE(IsFlatNavTile(step.Boxes(), cfg));
  BoxLayout ramp({{{6, 0.5f, 4}, {4, 0.2f, 8}, {-20, 0, 0}}});
  EXPECT_FALSE(IsFlatNavTile(ramp.Boxes(), cfg));
  EXPECT_FALSE(IsFlatNavTile({}, cfg));
}

}  // namespace

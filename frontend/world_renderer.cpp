#include "frontend/world_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/gl_program.h"
#include "frontend/primitive_mesh_data.h"
#include "frontend/texture_cache.h"
#include "platform/ui/sprite.h"

namespace {

// Vertices come in world space (the renderer places every primitive on the CPU and draws them in
// a few large batches: Mesa's software renderer pays a fixed cost for every instance of an
// instanced draw, far more than placing a few dozen vertices costs). The sun and the sky's
// ambient light each vertex; the point lights light each pixel, as a light near a large ground
// shows.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform bool uTwoSided;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vSunlit;
void main() {
  // Both sides of an open shape (a plane) take the sun as the side turned to it.
  float facing = dot(aNormal, -uSunDirection);
  float sun = max(uTwoSided ? abs(facing) : facing, 0.0);
  vSunlit = aColor.rgb * min(uAmbient + uSunColor * sun, vec3(1.0));
  vNormal = aNormal;
  vWorld = aPosition;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Compiled once for each number of point lights (LIGHT_COUNT, defined before it): a loop of a
// fixed count unrolls, where one of a count read from a uniform costs Mesa's software renderer
// several times the rest of the shader.
const char* const kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec3 vSunlit;
uniform vec4 uLightPositionRange[8];
uniform vec3 uLightColor[8];
out vec4 fragColor;
void main() {
  vec3 color = vSunlit;
#if LIGHT_COUNT > 0
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  for (int i = 0; i < LIGHT_COUNT; ++i) {
    vec3 d = uLightPositionRange[i].xyz - vWorld;
    float distance = length(d);
    float fade = clamp(1.0 - distance / max(uLightPositionRange[i].w, 1e-3), 0.0, 1.0);
    color += vColor.rgb * uLightColor[i] * fade * fade * max(dot(n, d / max(distance, 1e-4)), 0.0);
  }
#endif
  fragColor = vec4(color, vColor.a);
}
)";

const char* const kQuadVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 iCentre;
layout(location = 2) in vec2 iSize;
layout(location = 3) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec3 world = iCentre + uRight * (aCorner.x * iSize.x) + uUp * (aCorner.y * iSize.y);
  vUv = vec2(aCorner.x + 0.5, 0.5 - aCorner.y);
  vColor = iColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const kQuadFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uImage;
out vec4 fragColor;
void main() {
  fragColor = texture(uImage, vUv) * vColor;
  if (fragColor.a < 0.004) discard;
}
)";

// The sun shines down from the front left; with the ambient, a face turned to it shows its
// colour unchanged and faces turned away keep half of it.
const Vec3 kSunDirection = Vec3{0.35f, -1.0f, 0.45f}.Normalized();
constexpr float kAmbient = 0.5f;
constexpr float kSun = 0.6f;
// A sprite's image shows this many pixels per world unit at scale 1.
constexpr float kSpritePixelsPerUnit = 100.0f;

constexpr int kVertexFloats = 10;  // position, normal, colour
constexpr int kQuadInstanceFloats = 9;

// Levels of detail a kind of primitive has: the round ones all, boxes and planes one.
int DetailLevels(PrimitiveMesh kind) {
  return kind == PrimitiveMesh::Box || kind == PrimitiveMesh::Plane ? 1 : kMeshDetailLevels;
}

// The level of detail of an instance: by how large its round cross-section (around its y axis,
// where the segments run) is on the screen.
int DetailOf(const MeshInstance& m, const CameraView& view) {
  if (DetailLevels(m.mesh) == 1) return 0;
  const Vec3 extent = Vec3::Scale(m.size, m.scale);
  const float radius = 0.5f * std::max(std::fabs(extent.x), std::fabs(extent.z));
  const float reach =
      0.5f * std::max({std::fabs(extent.x), std::fabs(extent.y), std::fabs(extent.z)});
  const float depth = Vec3::Dot(m.position - view.position, view.forward);
  if (depth <= reach) return 0;  // around or behind the camera: the finest
  return MeshDetailFor(radius * view.pixelsPerUnit / depth);
}

void Attribute(GLuint location, int size, int stride, int offset, bool perInstance) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride * 4,
                        reinterpret_cast<const void*>(static_cast<std::size_t>(offset) * 4));
  glVertexAttribDivisor(location, perInstance ? 1 : 0);
}

// The rotation of a quaternion as a 3x3 matrix, rows first, for placing many points.
struct Rotation {
  float m[9];
  explicit Rotation(Quat q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0] = 1 - 2 * (y * y + z * z), m[1] = 2 * (x * y - w * z), m[2] = 2 * (x * z + w * y);
    m[3] = 2 * (x * y + w * z), m[4] = 1 - 2 * (x * x + z * z), m[5] = 2 * (y * z - w * x);
    m[6] = 2 * (x * z - w * y), m[7] = 2 * (y * z + w * x), m[8] = 1 - 2 * (x * x + y * y);
  }
  Vec3 operator*(Vec3 v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
  }
};

// Primitives placed in the world, ready for one draw.
struct Batch {
  std::vector<float> vertices;
  std::vector<std::uint32_t> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }

  // Places `mesh` as instance `m` does: its size (a capsule's caps kept round), its node's scale,
  // rotation and position.
  void Add(const MeshInstance& m, const PrimitiveMeshData& mesh) {
    const std::size_t first = vertices.size();
    const auto base = static_cast<std::uint32_t>(first / kVertexFloats);
    vertices.resize(first + mesh.vertices.size() * kVertexFloats);
    float* out = vertices.data() + first;
    const Rotation r(m.rotation);
    const float cap = std::min(m.size.x, m.size.z);
    const float stretch = std::max(m.size.y - cap, 0.0f) * 0.5f;
    const auto inverse = [](float s) { return 1.0f / std::max(std::fabs(s), 1e-6f); };
    // The scaling of the shape's points, of its normals (the inverse, so that they stay square to
    // the faces), for the vertices of a capsule's caps and for all others.
    const Vec3 roundShape{m.size.x, cap, m.size.z}, shape = m.size;
    const Vec3 roundScale = Vec3::Scale(roundShape, m.scale), scale = Vec3::Scale(shape, m.scale);
    const Vec3 roundNormal{inverse(roundScale.x), inverse(roundScale.y), inverse(roundScale.z)};
    const Vec3 normal{inverse(scale.x), inverse(scale.y), inverse(scale.z)};
    for (const MeshVertex& v : mesh.vertices) {
      const bool round = v.stretch != 0.0f;
      const Vec3 local = Vec3::Scale(v.position, round ? roundScale : scale) +
                         Vec3{0, v.stretch * stretch * m.scale.y, 0};
      const Vec3 world = m.position + r * local;
      const Vec3 n = (r * Vec3::Scale(v.normal, round ? roundNormal : normal)).Normalized();
      const float values[kVertexFloats] = {world.x, world.y,   world.z,   n.x,       n.y,
                                           n.z,     m.color.r, m.color.g, m.color.b, m.color.a};
      std::copy(values, values + kVertexFloats, out);
      out += kVertexFloats;
    }
    const std::size_t at = indices.size();
    indices.resize(at + mesh.indices.size());
    for (std::size_t i = 0; i < mesh.indices.size(); ++i) indices[at + i] = base + mesh.indices[i];
  }
};

// A GL buffer that keeps its storage while what it holds fits: a frame's batches replace the
// contents in place rather than reallocating each frame.
struct StreamBuffer {
  GLuint id = 0;
  std::size_t capacity = 0;

  void Upload(GLenum target, const void* data, std::size_t bytes) {
    glBindBuffer(target, id);
    if (bytes > capacity) {
      capacity = bytes + bytes / 2;
      glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  }
};

}  // namespace

struct WorldRenderer::State {
  GlProgram meshPrograms[kMaxPointLights + 1];  // by the number of point lights
  GlProgram quadProgram;
  GlProgram* meshProgram = nullptr;  // the one of this frame
  PrimitiveMeshData meshes[kDrawnPrimitiveCount][kMeshDetailLevels];
  GLuint meshVao = 0;
  StreamBuffer meshVertices, meshIndices;
  GLuint quadVao = 0, quadCorners = 0, quadInstances = 0;
  Batch closed, open, seeThroughClosed, seeThroughOpen;
  std::vector<float> quadScratch;

  ~State() {
    glDeleteVertexArrays(1, &meshVao);
    glDeleteVertexArrays(1, &quadVao);
    GLuint buffers[4] = {meshVertices.id, meshIndices.id, quadCorners, quadInstances};
    glDeleteBuffers(4, buffers);
  }

  void Build() {
    for (int kind = 0; kind < kDrawnPrimitiveCount; ++kind)
      for (int detail = 0; detail < DetailLevels(kDrawnPrimitives[kind]); ++detail)
        meshes[kind][detail] = BuildPrimitiveMesh(kDrawnPrimitives[kind], detail);

    glGenVertexArrays(1, &meshVao);
    glBindVertexArray(meshVao);
    glGenBuffers(1, &meshVertices.id);
    glGenBuffers(1, &meshIndices.id);
    glBindBuffer(GL_ARRAY_BUFFER, meshVertices.id);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIndices.id);
    Attribute(0, 3, kVertexFloats, 0, false);
    Attribute(1, 3, kVertexFloats, 3, false);
    Attribute(2, 4, kVertexFloats, 6, false);

    glGenVertexArrays(1, &quadVao);
    glBindVertexArray(quadVao);
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenBuffers(1, &quadCorners);
    glBindBuffer(GL_ARRAY_BUFFER, quadCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &quadInstances);
    glBindVertexArray(0);
  }

  const PrimitiveMeshData& MeshOf(const MeshInstance& m, const CameraView& view) const {
    return meshes[DrawnPrimitiveIndex(m.mesh)][DetailOf(m, view)];
  }

  // Draws one batch; `culled`: back faces left out (closed shapes only).
  int DrawBatch(const Batch& b, bool culled, bool twoSided) {
    if (b.indices.empty()) return 0;
    glBindVertexArray(meshVao);
    meshVertices.Upload(GL_ARRAY_BUFFER, b.vertices.data(), b.vertices.size() * sizeof(float));
    meshIndices.Upload(GL_ELEMENT_ARRAY_BUFFER, b.indices.data(),
                       b.indices.size() * sizeof(std::uint32_t));
    if (culled)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    glUniform1i(meshProgram->Uniform("uTwoSided"), twoSided ? 1 : 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_INT, nullptr);
    return 1;
  }

  void MeshUniforms(const DrawList& list, const CameraView& view) {
    const int count = std::min(static_cast<int>(list.lights.size()), kMaxPointLights);
    meshProgram = &meshPrograms[count];
    glUseProgram(meshProgram->Id());
    glUniformMatrix4fv(meshProgram->Uniform("uViewProjection"), 1, GL_FALSE, view.viewProjection.m);
    glUniform3f(meshProgram->Uniform("uSunDirection"), kSunDirection.x, kSunDirection.y,
                kSunDirection.z);
    glUniform3f(meshProgram->Uniform("uSunColor"), kSun, kSun, kSun);
    glUniform3f(meshProgram->Uniform("uAmbient"), kAmbient, kAmbient, kAmbient);
    float positions[kMaxPointLights * 4] = {};
    float colors[kMaxPointLights * 3] = {};
    for (int i = 0; i < count; ++i) {
      const PointLight& l = list.lights[static_cast<std::size_t>(i)];
      positions[i * 4 + 0] = l.position.x;
      positions[i * 4 + 1] = l.position.y;
      positions[i * 4 + 2] = l.position.z;
      positions[i * 4 + 3] = l.range;
      colors[i * 3 + 0] = l.color.r * l.intensity;
      colors[i * 3 + 1] = l.color.g * l.intensity;
      colors[i * 3 + 2] = l.color.b * l.intensity;
    }
    glUniform4fv(meshProgram->Uniform("uLightPositionRange"), kMaxPointLights, positions);
    glUniform3fv(meshProgram->Uniform("uLightColor"), kMaxPointLights, colors);
  }

  int DrawQuads(const DrawList& list, const CameraView& view, TextureCache& textures) {
    if (list.billboards.empty()) return 0;
    quadScratch.clear();
    for (const Billboard& b : list.billboards) {
      Vec2 size = b.size;
      const TextureCache::Texture& t = textures.Of(b.sprite);
      if (t.id) {
        size.x *= static_cast<float>(t.width) / kSpritePixelsPerUnit;
        size.y *= static_cast<float>(t.height) / kSpritePixelsPerUnit;
      }
      quadScratch.insert(quadScratch.end(), {b.centre.x, b.centre.y, b.centre.z, size.x, size.y,
                                             b.color.r, b.color.g, b.color.b, b.color.a});
    }
    glUseProgram(quadProgram.Id());
    glUniformMatrix4fv(quadProgram.Uniform("uViewProjection"), 1, GL_FALSE, view.viewProjection.m);
    glUniform3f(quadProgram.Uniform("uRight"), view.right.x, view.right.y, view.right.z);
    glUniform3f(quadProgram.Uniform("uUp"), view.up.x, view.up.y, view.up.z);
    glUniform1i(quadProgram.Uniform("uImage"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadInstances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadScratch.size() * sizeof(float)),
                 quadScratch.data(), GL_STREAM_DRAW);
    glDisable(GL_CULL_FACE);
    int calls = 0;
    // One draw per run of quads with the same image, far to near as the list holds them.
    for (std::size_t begin = 0; begin < list.billboards.size();) {
      const unsigned texture = textures.Of(list.billboards[begin].sprite).id;
      std::size_t end = begin + 1;
      while (end < list.billboards.size() && textures.Of(list.billboards[end].sprite).id == texture)
        ++end;
      const int first = static_cast<int>(begin);
      Attribute(1, 3, kQuadInstanceFloats, first * kQuadInstanceFloats, true);
      Attribute(2, 2, kQuadInstanceFloats, first * kQuadInstanceFloats + 3, true);
      Attribute(3, 4, kQuadInstanceFloats, first * kQuadInstanceFloats + 5, true);
      glBindTexture(GL_TEXTURE_2D, texture ? texture : textures.White());
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(end - begin));
      ++calls;
      begin = end;
    }
    return calls;
  }
};

WorldRenderer::WorldRenderer() = default;
WorldRenderer::~WorldRenderer() = default;

bool WorldRenderer::Init(std::string& error) {
  auto s = std::make_unique<State>();
  for (int lights = 0; lights <= kMaxPointLights; ++lights) {
    const std::string fragment =
        "#version 330 core\n#define LIGHT_COUNT " + std::to_string(lights) + "\n" + kMeshFragment;
    if (!s->meshPrograms[lights].Build(kMeshVertex, fragment.c_str(), error)) return false;
  }
  if (!s->quadProgram.Build(kQuadVertex, kQuadFragment, error)) return false;
  s->Build();
  s_ = std::move(s);
  return true;
}

int WorldRenderer::Draw(const DrawList& list, const CameraView* view, TextureCache& textures) {
  glClearColor(kSky.r, kSky.g, kSky.b, 1.0f);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!view || !s_) return 0;
  State& s = *s_;
  glViewport(0, 0, view->width, view->height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Triangles wind so that (b - a) x (c - a) points outwards; in the left-handed world drawn
  // unmirrored, a face turned to the camera then runs clockwise on the screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  for (Batch* b : {&s.closed, &s.open, &s.seeThroughClosed, &s.seeThroughOpen}) b->Clear();
  for (const MeshInstance& m : list.opaque)
    (m.mesh == PrimitiveMesh::Plane ? s.open : s.closed).Add(m, s.MeshOf(m, *view));
  // See-through shapes far to near across kinds: a closed one shows its near side only, as one
  // layer of its colour over what lies behind it.
  for (const MeshInstance& m : list.transparent)
    (m.mesh == PrimitiveMesh::Plane ? s.seeThroughOpen : s.seeThroughClosed)
        .Add(m, s.MeshOf(m, *view));

  int calls = 0;
  s.MeshUniforms(list, *view);
  calls += s.DrawBatch(s.closed, true, false);
  calls += s.DrawBatch(s.open, false, true);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  calls += s.DrawBatch(s.seeThroughClosed, true, false);
  calls += s.DrawBatch(s.seeThroughOpen, false, true);
  calls += s.DrawQuads(list, *view, textures);

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  return calls;
}

#include "frontend/world_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "frontend/gl_program.h"
#include "frontend/primitive_mesh_data.h"
#include "frontend/texture_cache.h"
#include "platform/ui/sprite.h"

namespace {

const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aStretch;
layout(location = 3) in vec3 iPosition;
layout(location = 4) in vec4 iRotation;
layout(location = 5) in vec3 iScale;
layout(location = 6) in vec3 iSize;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
vec3 Rotate(vec4 q, vec3 v) {
  vec3 t = 2.0 * cross(q.xyz, v);
  return v + q.w * t + cross(q.xyz, t);
}
void main() {
  // A capsule's caps keep the diameter min(size.x, size.z) and move apart to its height.
  float cap = min(iSize.x, iSize.z);
  float capPart = abs(aStretch);
  vec3 shape = vec3(iSize.x, mix(iSize.y, cap, capPart), iSize.z);
  vec3 local = aPosition * shape + vec3(0.0, aStretch * max(iSize.y - cap, 0.0) * 0.5, 0.0);
  vec3 world = iPosition + Rotate(iRotation, local * iScale);
  vNormal = Rotate(iRotation, aNormal / max(abs(shape * iScale), vec3(1e-6)));
  vWorld = world;
  vColor = iColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPositionRange[8];
uniform vec3 uLightColor[8];
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 light = min(uAmbient + uSunColor * max(dot(n, -uSunDirection), 0.0), vec3(1.0));
  for (int i = 0; i < uLightCount; ++i) {
    vec3 d = uLightPositionRange[i].xyz - vWorld;
    float distance = length(d);
    float fade = clamp(1.0 - distance / max(uLightPositionRange[i].w, 1e-3), 0.0, 1.0);
    light += uLightColor[i] * fade * fade * max(dot(n, d / max(distance, 1e-4)), 0.0);
  }
  fragColor = vec4(vColor.rgb * light, vColor.a);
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

constexpr int kMeshInstanceFloats = 17;
constexpr int kQuadInstanceFloats = 9;

struct PrimitiveBuffers {
  GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
  GLsizei indexCount = 0;
  bool closed = true;
};

void InstanceAttribute(GLuint location, int size, int stride, int offset) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride * 4,
                        reinterpret_cast<const void*>(static_cast<std::size_t>(offset) * 4));
  glVertexAttribDivisor(location, 1);
}

void PushMesh(std::vector<float>& out, const MeshInstance& m) {
  out.insert(out.end(), {m.position.x, m.position.y, m.position.z, m.rotation.x, m.rotation.y,
                         m.rotation.z, m.rotation.w, m.scale.x, m.scale.y, m.scale.z, m.size.x,
                         m.size.y, m.size.z, m.color.r, m.color.g, m.color.b, m.color.a});
}

}  // namespace

struct WorldRenderer::State {
  GlProgram meshProgram, quadProgram;
  PrimitiveBuffers primitives[kDrawnPrimitiveCount];
  GLuint quadVao = 0, quadCorners = 0, quadInstances = 0;
  std::vector<float> scratch;

  ~State() {
    for (auto& p : primitives) {
      glDeleteVertexArrays(1, &p.vao);
      GLuint buffers[3] = {p.vertices, p.indices, p.instances};
      glDeleteBuffers(3, buffers);
    }
    glDeleteVertexArrays(1, &quadVao);
    GLuint buffers[2] = {quadCorners, quadInstances};
    glDeleteBuffers(2, buffers);
  }

  void BuildPrimitive(int kind) {
    const PrimitiveMeshData data = BuildPrimitiveMesh(kDrawnPrimitives[kind]);
    PrimitiveBuffers& p = primitives[kind];
    p.indexCount = static_cast<GLsizei>(data.indices.size());
    p.closed = data.closed;
    glGenVertexArrays(1, &p.vao);
    glBindVertexArray(p.vao);
    glGenBuffers(1, &p.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, p.vertices);
    std::vector<float> v;
    for (const MeshVertex& mv : data.vertices)
      v.insert(v.end(), {mv.position.x, mv.position.y, mv.position.z, mv.normal.x, mv.normal.y,
                         mv.normal.z, mv.stretch});
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    for (GLuint location : {0u, 1u, 2u}) glEnableVertexAttribArray(location);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * 4, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 7 * 4, reinterpret_cast<const void*>(3 * 4));
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, 7 * 4, reinterpret_cast<const void*>(6 * 4));
    glGenBuffers(1, &p.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &p.instances);
    glBindBuffer(GL_ARRAY_BUFFER, p.instances);
    InstanceAttribute(3, 3, kMeshInstanceFloats, 0);
    InstanceAttribute(4, 4, kMeshInstanceFloats, 3);
    InstanceAttribute(5, 3, kMeshInstanceFloats, 7);
    InstanceAttribute(6, 3, kMeshInstanceFloats, 10);
    InstanceAttribute(7, 4, kMeshInstanceFloats, 13);
    glBindVertexArray(0);
  }

  void BuildQuad() {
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

  // Uploads `instances` to the buffer of `kind` and draws them.
  int DrawInstances(int kind, const std::vector<MeshInstance>& instances) {
    if (instances.empty()) return 0;
    PrimitiveBuffers& p = primitives[kind];
    scratch.clear();
    for (const MeshInstance& m : instances) PushMesh(scratch, m);
    glBindVertexArray(p.vao);
    glBindBuffer(GL_ARRAY_BUFFER, p.instances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)),
                 scratch.data(), GL_STREAM_DRAW);
    if (p.closed)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    glDrawElementsInstanced(GL_TRIANGLES, p.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(instances.size()));
    return 1;
  }

  void MeshUniforms(const DrawList& list, const CameraView& view) {
    const GLuint id = meshProgram.Id();
    glUseProgram(id);
    glUniformMatrix4fv(meshProgram.Uniform("uViewProjection"), 1, GL_FALSE, view.viewProjection.m);
    glUniform3f(meshProgram.Uniform("uSunDirection"), kSunDirection.x, kSunDirection.y,
                kSunDirection.z);
    glUniform3f(meshProgram.Uniform("uSunColor"), kSun, kSun, kSun);
    glUniform3f(meshProgram.Uniform("uAmbient"), kAmbient, kAmbient, kAmbient);
    const int count = std::min(static_cast<int>(list.lights.size()), kMaxPointLights);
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
    glUniform1i(meshProgram.Uniform("uLightCount"), count);
    glUniform4fv(meshProgram.Uniform("uLightPositionRange"), kMaxPointLights, positions);
    glUniform3fv(meshProgram.Uniform("uLightColor"), kMaxPointLights, colors);
  }

  int DrawQuads(const DrawList& list, const CameraView& view, TextureCache& textures) {
    if (list.billboards.empty()) return 0;
    scratch.clear();
    for (const Billboard& b : list.billboards) {
      Vec2 size = b.size;
      const TextureCache::Texture& t = textures.Of(b.sprite);
      if (t.id) {
        size.x *= static_cast<float>(t.width) / kSpritePixelsPerUnit;
        size.y *= static_cast<float>(t.height) / kSpritePixelsPerUnit;
      }
      scratch.insert(scratch.end(), {b.centre.x, b.centre.y, b.centre.z, size.x, size.y, b.color.r,
                                     b.color.g, b.color.b, b.color.a});
    }
    glUseProgram(quadProgram.Id());
    glUniformMatrix4fv(quadProgram.Uniform("uViewProjection"), 1, GL_FALSE, view.viewProjection.m);
    glUniform3f(quadProgram.Uniform("uRight"), view.right.x, view.right.y, view.right.z);
    glUniform3f(quadProgram.Uniform("uUp"), view.up.x, view.up.y, view.up.z);
    glUniform1i(quadProgram.Uniform("uImage"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadInstances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)),
                 scratch.data(), GL_STREAM_DRAW);
    glDisable(GL_CULL_FACE);
    int calls = 0;
    // One draw per run of quads with the same image, far to near as the list holds them.
    for (std::size_t begin = 0; begin < list.billboards.size();) {
      const unsigned texture = textures.Of(list.billboards[begin].sprite).id;
      std::size_t end = begin + 1;
      while (end < list.billboards.size() && textures.Of(list.billboards[end].sprite).id == texture)
        ++end;
      const int first = static_cast<int>(begin);
      InstanceAttribute(1, 3, kQuadInstanceFloats, first * kQuadInstanceFloats);
      InstanceAttribute(2, 2, kQuadInstanceFloats, first * kQuadInstanceFloats + 3);
      InstanceAttribute(3, 4, kQuadInstanceFloats, first * kQuadInstanceFloats + 5);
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
  if (!s->meshProgram.Build(kMeshVertex, kMeshFragment, error)) return false;
  if (!s->quadProgram.Build(kQuadVertex, kQuadFragment, error)) return false;
  for (int kind = 0; kind < kDrawnPrimitiveCount; ++kind) s->BuildPrimitive(kind);
  s->BuildQuad();
  s_ = std::move(s);
  return true;
}

int WorldRenderer::Draw(const DrawList& list, const CameraView* view, TextureCache& textures) {
  glClearColor(kSky.r, kSky.g, kSky.b, 1.0f);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!view || !s_) return 0;
  glViewport(0, 0, view->width, view->height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Triangles wind so that (b - a) x (c - a) points outwards; in the left-handed world drawn
  // unmirrored, a face turned to the camera then runs clockwise on the screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  int calls = 0;
  s_->MeshUniforms(list, *view);
  for (int kind = 0; kind < kDrawnPrimitiveCount; ++kind)
    calls += s_->DrawInstances(kind, list.opaque[kind]);

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (int kind = 0; kind < kDrawnPrimitiveCount; ++kind)
    calls += s_->DrawInstances(kind, list.transparent[kind]);
  calls += s_->DrawQuads(list, *view, textures);

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  return calls;
}

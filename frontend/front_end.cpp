/*
 * Runs the window, the OpenGL context, ImGui and the renderers around the engine's frame. Open
 * builds these in order of dependency, and Close takes down however much of that exists. Each
 * Frame polls events, steps the engine, applies a click to the overlay's selection, draws and
 * swaps, then records what it cost. The drawable size measured while polling is shared by input,
 * drawing and screenshots.
 */
#include "frontend/front_end.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstdlib>
#include <system_error>

#include "frontend/debug_overlay.h"
#include "frontend/draw_list.h"
#include "frontend/frame_clock.h"
#include "frontend/haptic_rumble.h"
#include "frontend/hud_painter.h"
#include "frontend/input_feeder.h"
#include "frontend/ray_pick.h"
#include "frontend/screenshot.h"
#include "frontend/texture_cache.h"
#include "frontend/view_projection.h"
#include "frontend/world_renderer.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input_module.h"
#include "platform/input/virtual_joystick.h"
#include "platform/scene/engine.h"
#include "platform/ui/camera.h"

namespace {

constexpr const char* kHudFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Used when a drag is active but no enabled joystick in the scene has a positive range.
constexpr float kDefaultJoystickRange = 100.0f;
// The shortest a measured frame lasts: where the swap does not wait for the display (no vsync, a
// virtual display), the loop would otherwise spin thousands of frames a second.
constexpr double kShortestFrame = 1.0 / 240.0;

bool Set(const char* name) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as not set.
  return v && *v;
}

// The handle range of the scene's first enabled joystick: the radius its ring is drawn with.
float JoystickRange(const SceneNode& node) {
  // Zero means nothing was found. An inactive node rules out its whole subtree, and otherwise the
  // first positive range in depth-first order wins.
  if (!node.ActiveInHierarchy()) return 0.0f;
  for (const VirtualJoystick* j : node.GetComponents<VirtualJoystick>())
    if (j->Enabled() && j->handleRange > 0.0f) return j->handleRange;
  for (const auto& child : node.Children())
    if (const float r = JoystickRange(*child); r > 0.0f) return r;
  return 0.0f;
}

}  // namespace

bool DisplayAvailable() {
  // Looks only at the environment, so Open can still fail to get a window.
  return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

// Holds all the front end's state. The null pointers and the two Up flags record how far Open got,
// so that Close undoes exactly that much.
struct FrontEnd::Impl {
  explicit Impl(Engine& e) : engine(e) {}
  // The destructor's body runs before the members are destroyed, so the GL resources are released
  // while their context still exists.
  ~Impl() { Close(); }

  Engine& engine;
  FrontEndSettings settings;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool sdlUp = false;
  bool imguiUp = false;
  ImFont* hudFont = nullptr;
  std::unique_ptr<WorldRenderer> renderer;
  std::unique_ptr<TextureCache> textures;
  InputFeeder feeder;
  DebugOverlay overlay;
  DrawList list;
  FrameClock clock;
  FrameStats last;
  FrameStatsHistory history;
  Vec2 screen;                // drawable pixels
  Vec2 pixelsPerPoint{1, 1};  // drawable pixels per window unit
  // A pending request, set by F12 or RequestScreenshot and consumed by the next Draw.
  std::optional<std::filesystem::path> screenshot;
  bool screenshotSaved = false;
  bool fullscreen = false;

  bool Open(const FrontEndSettings& s, std::string& error);
  void Close();
  bool Frame();
  bool PollEvents(InputModule& input);
  void Key(const SDL_KeyboardEvent& key);
  void MeasureScreen(InputModule& input);
  void Draw(InputModule& input);
  void SetFullscreen(bool on);
};

bool FrontEnd::Impl::Open(const FrontEndSettings& s, std::string& error) {
  settings = s;
  // A fresh clock has no last reading, so time spent before this Open is not counted as a frame.
  clock = FrameClock(s.fixedFrameTime);
  auto* input = engine.Module<InputModule>();
  if (!input) {
    error = "the engine has no input module";
    return false;
  }
  // The second attempt leaves out game controllers, so a failure of that subsystem alone does not
  // prevent the window from opening.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0 &&
      SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start SDL: ") + SDL_GetError();
    return false;
  }
  sdlUp = true;
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            s.width, s.height,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  context = SDL_GL_CreateContext(window);
  if (!context) {
    error = std::string("cannot get an OpenGL 3.3 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
  // The version is encoded as ten times the major number plus the minor, so 3.3 is 33. The query
  // needs a current context, hence its place after SDL_GL_MakeCurrent.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed, the context gives " + std::to_string(epoxy_gl_version());
    return false;
  }

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  imguiUp = true;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini left in the working folder
  // ImGui uses the first font added as its default, so the overlay keeps the built-in one. If the
  // HUD font's file is absent, hudFont stays null.
  io.Fonts->AddFontDefault();
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing.
  if (std::filesystem::is_regular_file(kHudFont, ec))
    hudFont = io.Fonts->AddFontFromFileTTF(kHudFont, HudPainter::kTextSize);
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window, context);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  textures = std::make_unique<TextureCache>();
  renderer = std::make_unique<WorldRenderer>();
  if (!renderer->Init(error)) return false;

  feeder.SetOwnUiTest([this](Vec2 p) {
    // The point arrives in drawable pixels while ImGui's windows are measured in window units. At
    // a scale of 2, pixel (400, 200) is tested as (200, 100).
    return overlay.Contains({p.x / pixelsPerPoint.x, p.y / pixelsPerPoint.y});
  });
  input->SetJoystickZoneTop(s.joystickZoneTop);
  // Zeroing the size makes MeasureScreen see a change, so the input module is told the size even
  // when the window reopens with the same one.
  screen = {};
  MeasureScreen(*input);
  Log::Info("Window " + std::to_string(static_cast<int>(screen.x)) + "x" +
            std::to_string(static_cast<int>(screen.y)) + ", " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return true;
}

void FrontEnd::Impl::Close() {
  // The renderer and the textures release GL objects, which needs their own context to be current.
  if (context) SDL_GL_MakeCurrent(window, context);
  renderer.reset();
  textures.reset();
  // Both backends shut down before the ImGui context they belong to is destroyed, and the OpenGL
  // one also needs the GL context, which goes later.
  if (imguiUp) {
    if (context) ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    imguiUp = false;
  }
  if (context) SDL_GL_DeleteContext(context);
  context = nullptr;
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  // The gamepad must be closed before SDL_Quit shuts its subsystem down.
  feeder.CloseGamepad();
  if (sdlUp) SDL_Quit();
  sdlUp = false;
}

void FrontEnd::Impl::MeasureScreen(InputModule& input) {
  int w = 0, h = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  SDL_GetWindowSize(window, &ww, &wh);
  // The last good size and scale stay in force, which also avoids dividing by or drawing to an
  // empty area.
  if (w < 1 || h < 1) return;  // minimised
  // For example, 2560 drawable pixels across 1280 window units give 2.
  pixelsPerPoint = {ww > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1.0f,
                    wh > 0 ? static_cast<float>(h) / static_cast<float>(wh) : 1.0f};
  // Passed on before the size comparison, because the scale can change while the drawable size
  // stays the same.
  feeder.SetPixelScale(pixelsPerPoint);
  const Vec2 size{static_cast<float>(w), static_cast<float>(h)};
  if (size == screen) return;
  screen = size;
  input.QueueScreenSize(w, h);
}

void FrontEnd::Impl::SetFullscreen(bool on) {
  if (!window || fullscreen == on) return;
  // The flag follows only a switch that SDL accepted, so after a refusal F11 tries the same change
  // again.
  if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen = on;
  else
    Log::Warning(std::string("full screen refused: ") + SDL_GetError());
}

void FrontEnd::Impl::Key(const SDL_KeyboardEvent& key) {
  // Without this, holding F1 or F11 down would keep toggling.
  if (key.repeat) return;
  switch (key.keysym.scancode) {
    case SDL_SCANCODE_F1:
      overlay.Toggle();
      break;
    case SDL_SCANCODE_F11:
      SetFullscreen(!fullscreen);
      break;
    case SDL_SCANCODE_F12:
      // Only the path is noted here; the picture is written in Draw, once the frame is complete.
      screenshot = NewScreenshotPath(settings.screenshotFolder);
      screenshotSaved = false;
      break;
    default:
      break;
  }
}

bool FrontEnd::Impl::PollEvents(InputModule& input) {
  bool open = true;
  // A reference rather than a copy. ImGui updates WantTextInput in NewFrame, so during polling it
  // reflects the previous frame.
  const ImGuiIO& io = ImGui::GetIO();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    // A quit only clears the flag, and the loop goes on until the queue is empty.
    if (e.type == SDL_QUIT) open = false;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
        e.window.windowID == SDL_GetWindowID(window))
      open = false;
    if (e.type == SDL_KEYDOWN) Key(e.key);
    feeder.Handle(e, input, io.WantTextInput);
  }
  // Measured once after the queue is drained, so several resize events in one poll report only the
  // final size.
  MeasureScreen(input);
  feeder.QueueStick(input, io.WantTextInput);
  return open;
}

bool FrontEnd::Impl::Frame() {
  auto* input = engine.Module<InputModule>();
  // The order matters: the window and the module are checked before PollEvents uses them. False
  // tells the caller to stop.
  if (!window || !input || !PollEvents(*input)) return false;

  const float dt = clock.Tick();
  const double start = FrameClock::Now();
  engine.Frame(dt);
  const double simulated = FrameClock::Now();
  PlayHaptics(feeder.Gamepad());

  const std::optional<Vec2> click = feeder.TakeClick();
  // Picking needs a visible overlay and a main camera to cast the ray from; otherwise the
  // selection stays as it was.
  if (click && overlay.Visible())
    if (const Camera* camera = Camera::Main())
      overlay.Select(PickNode(engine, camera->ScreenPointToRay(*click)));

  Draw(*input);
  const double drawn = FrameClock::Now();
  last.simulationSeconds = simulated - start;
  // Draw includes the buffer swap, so with vsync on this can contain time spent waiting for the
  // display.
  last.drawSeconds = drawn - simulated;
  history.Add(last);
  // Frames with a fixed step run unthrottled. Otherwise a frame that took 1.5 ms of the 4.17 ms
  // minimum has 2.67 ms left and sleeps 2 ms, since the cast drops the fraction. The sleep falls
  // outside the recorded times.
  if (!settings.fixedFrameTime)
    if (const double left = kShortestFrame - (drawn - start); left > 0.001)
      SDL_Delay(static_cast<Uint32>(left * 1000.0));
  return true;
}

void FrontEnd::Impl::Draw(InputModule& input) {
  const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
  const Camera* camera = Camera::Main();
  std::optional<CameraView> view;
  if (camera) view = MakeCameraView(*camera, w, h);
  // Without a camera, a default view merely gives the sort something to work with, and the
  // renderer is passed null instead.
  CollectDrawList(engine, view ? *view : CameraView{}, Time::GameTime(), list);
  glViewport(0, 0, w, h);
  last.worldDrawCalls = renderer->Draw(list, view ? &*view : nullptr, *textures);
  last.meshes = list.meshCount;

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // The background list lies behind all ImGui windows, so the overlay covers the HUD. It belongs
  // to the current ImGui frame and must be fetched after NewFrame.
  const HudPainter painter{ImGui::GetBackgroundDrawList(), hudFont, textures.get(), screen,
                           pixelsPerPoint};
  if (view) painter.WorldTexts(list.texts, *view);
  painter.Hud(list.uiRoots);
  if (input.JoystickDragActive()) {
    float range = 0.0f;
    // Takes the first root that yields a positive range, matching the depth-first search within
    // each root.
    for (const auto& root : engine.Roots())
      if ((range = JoystickRange(*root)) > 0.0f) break;
    if (range <= 0.0f) range = kDefaultJoystickRange;
    const Vec2 centre = input.Pointer().downPosition;
    painter.Joystick(centre, JoystickKnob(centre, input.JoystickDrag(), range), range);
  }
  // At this point the world's draw calls and primitives are this frame's, while the times and the
  // UI draw calls are still those of the frame before.
  overlay.Draw(engine, last, history);
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  ImGui_ImplOpenGL3_RenderDrawData(data);
  last.uiDrawCalls = 0;
  // Sums the command entries over all lists: two lists with 3 and 4 commands count as 7.
  for (int i = 0; i < data->CmdListsCount; ++i)
    last.uiDrawCalls += data->CmdLists[i]->CmdBuffer.Size;

  // Must come before the swap, after which the back buffer's contents are undefined.
  if (screenshot) {
    std::string error;
    screenshotSaved = SaveBackBufferPng(*screenshot, w, h, error);
    if (screenshotSaved)
      Log::Info("Screenshot saved: " + screenshot->string());
    else
      Log::Error("Screenshot not saved: " + error);
    // Dropped on failure too, so an unwritable path is not tried again on every frame.
    screenshot.reset();
  }
  // Blocks until the GPU has finished, so the measured drawing time covers its work as well.
  if (settings.finishEachFrame) glFinish();
  SDL_GL_SwapWindow(window);
}

FrontEnd::FrontEnd(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
// Defaulted here, where Impl is a complete type, as destroying the owned object requires.
FrontEnd::~FrontEnd() = default;

bool FrontEnd::Open(const FrontEndSettings& settings, std::string& error) {
  // Closing first lets an open front end be opened again, and the Close after a failure releases
  // whatever a partial Open acquired.
  impl_->Close();
  if (impl_->Open(settings, error)) return true;
  impl_->Close();
  return false;
}

bool FrontEnd::Frame() {
  return impl_->Frame();
}

void FrontEnd::RequestScreenshot(std::filesystem::path file) {
  // A second request made before the next Draw replaces the first.
  impl_->screenshot = std::move(file);
  impl_->screenshotSaved = false;
}

bool FrontEnd::ScreenshotSaved() const {
  // False while a request is pending and after a failed save; once true, it stays so until the
  // next request.
  return impl_->screenshotSaved;
}

Vec2 FrontEnd::ScreenSize() const {
  return impl_->screen;
}

const FrameStats& FrontEnd::LastFrame() const {
  // The reference stays bound to one object, whose figures the next Frame overwrites, so copy it
  // to compare frames.
  return impl_->last;
}

const FrameStatsHistory& FrontEnd::History() const {
  return impl_->history;
}

DebugOverlay& FrontEnd::Overlay() {
  return impl_->overlay;
}

void FrontEnd::SetFullscreen(bool fullscreen) {
  impl_->SetFullscreen(fullscreen);
}

bool FrontEnd::Fullscreen() const {
  return impl_->fullscreen;
}

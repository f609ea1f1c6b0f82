#pragma once
// A service that takes part in the frame (physics, navigation, input, the store). The engine
// calls the hooks at the fixed points of the frame; modules never see each other.

class EngineModule {
 public:
  virtual ~EngineModule() = default;
  // Before game time advances: sample input.
  virtual void OnFrameBegin() {}
  // Inside one physics step, after the scripts' physics-step hooks: simulate and report contacts.
  virtual void OnPhysicsStep(float step) { (void)step; }
  // After frame tasks: move navigation agents.
  virtual void OnNavigationStep(float dt) { (void)dt; }
  // End of the frame, before removals and scene loads: commit what the frame changed.
  virtual void OnFrameEnd() {}
  // Before the current scene is destroyed for a scene load.
  virtual void OnSceneUnload() {}
};

#pragma once
// What the store's helper processes share: the report of each ended frame, in the form
// StoreChild reads, and the checkpoint inside every eighth frame.

#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/scene/script.h"
#include "platform/services/settings_store.h"

namespace StoreChildFrames {

// Runs `frame` and writes "number micros" on standard output: `number` (what the helper counts
// its frames by) once the frame has ended, and so its commit has passed, and how long it took.
// One write per line: a line in the pipe is a frame that has ended.
template <class Frame, class Number>
void RunAndReport(Frame&& frame, Number&& number) {
  const auto start = std::chrono::steady_clock::now();
  frame();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
  const std::string line = std::to_string(number()) + " " + std::to_string(micros) + "\n";
  if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) _exit(3);
}

// Copies the store's log back into its main file inside every eighth frame, after the frame's
// hooks and before its commit, as a scene load does, so that kills land in checkpoints too.
class Checkpointer : public Script {
 public:
  void OnAfterFrame() override {
    if (++frames_ % 8 == 0) SettingsStore::Current()->Checkpoint();
  }

 private:
  int frames_ = 0;
};

}  // namespace StoreChildFrames

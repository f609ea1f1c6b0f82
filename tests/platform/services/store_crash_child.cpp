// Test helper for the store's crash and lock tests: runs engine frames that write to a
// progress store until it is killed, and reports on standard output, as "frame micros", the
// number of each frame whose end (and so its commit) has passed and how long that frame took.
//
//   store_crash_child frames FILE     each frame writes K0..K7 = its frame number
//   store_crash_child purchases FILE  each frame pays Item0 -= 2 and grants Item1 += 1
//
// The sets of one frame are spread over several hooks, so a frame is only whole on disk when
// the end-of-frame commit keeps them together. Every eighth frame copies the log back into the
// main file in the middle of the frame, as a scene load does, so kills land in checkpoints
// too. Frame numbers continue from what the store holds, so one file can survive many kills.

#include <cstdio>
#include <cstring>

#include "platform/scene/engine.h"
#include "platform/services/settings_store.h"
#include "tests/platform/services/store_child_frames.h"
#include "tests/platform/services/store_crash_layout.h"

namespace {

SettingsStore& Store() {
  return *SettingsStore::Current();
}

// Writes the first half of the frame's keys in the per-frame hook, the rest after the frame.
class FrameWriter : public Script {
 public:
  int frame = 0;
  void OnFrame() override {
    for (int k = 0; k < StoreCrash::kFrameKeys / 2; ++k)
      Store().Set(StoreCrash::FrameKey(k), frame);
  }
  void OnAfterFrame() override {
    for (int k = StoreCrash::kFrameKeys / 2; k < StoreCrash::kFrameKeys; ++k)
      Store().Set(StoreCrash::FrameKey(k), frame);
  }
};

// Pays in the per-frame hook and grants after the frame, like a market purchase split in two.
class Purchaser : public Script {
 public:
  void OnFrame() override {
    const int paid = Store().Get(StoreCrash::kPaidKey, StoreCrash::kPurchaseTotal);
    if (paid >= StoreCrash::kPrice)
      Store().Set(StoreCrash::kPaidKey, paid - StoreCrash::kPrice);
    else
      paying_ = false;
  }
  void OnAfterFrame() override {
    if (paying_) Store().Set(StoreCrash::kGrantedKey, Store().Get(StoreCrash::kGrantedKey, 0) + 1);
  }

 private:
  bool paying_ = true;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 ||
      (std::strcmp(argv[1], "frames") != 0 && std::strcmp(argv[1], "purchases") != 0)) {
    std::fprintf(stderr, "usage: store_crash_child frames|purchases FILE\n");
    return 2;
  }
  const bool frames = std::strcmp(argv[1], "frames") == 0;
  Engine engine;
  engine.AddModule(SettingsStore::Open(argv[2]));
  if (!Store().Persistent()) return 4;

  engine.CreateNode("Checkpointer").AddComponent<StoreChildFrames::Checkpointer>();
  FrameWriter* writer = nullptr;
  int frame = 0;
  if (frames) {
    writer = &engine.CreateNode("Writer").AddComponent<FrameWriter>();
    frame = Store().Get(StoreCrash::FrameKey(0), 0);
  } else {
    engine.CreateNode("Purchaser").AddComponent<Purchaser>();
    frame = Store().Get(StoreCrash::kGrantedKey, 0);
  }
  // Runs until killed; the bound only stops a helper that was left behind.
  for (int i = 0; i < 10'000'000; ++i) {
    ++frame;
    if (writer) writer->frame = frame;
    StoreChildFrames::RunAndReport([&] { engine.Frame(1.0f / 60.0f); }, [&] { return frame; });
  }
  return 0;
}

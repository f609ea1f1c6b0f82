/*
 * Feeds one fuzz input to both readers of the scene system. The bytes are written unchanged as a
 * scene file and as a template file, then an engine is opened on that folder and each is read by
 * its own builder. Walker gives the input script fields to fill, from plain numbers to references,
 * a template and lists, so its class must be registered before the first load. Results are judged
 * through Check, and a template that loads is built once more.
 */
#include "fuzz/support/scene_harness.h"

#include "app/engine_setup.h"
#include "fuzz/support/fuzz_support.h"
#include "platform/scene/class_info.h"
#include "platform/scene/engine.h"
#include "platform/scene/node_template.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"

namespace {

enum class Mood { Calm = 0, Angry = 3 };
// The pointer parameter is unnamed and unread; its type alone selects this table. Values are
// listed explicitly because they have a gap: "Angry" is 3, not 1.
const EnumNames& EnumNamesOf(Mood*) {
  static const EnumNames names{{{"Calm", 0}, {"Angry", 3}}};
  return names;
}

struct Waypoint {
  Vec3 at;
  float wait = 0;
  static void DescribeFields(FieldTableBuilder<Waypoint>& b) {
    b.Field("at", &Waypoint::at).Field("wait", &Waypoint::wait);
  }
};

// The script of the seed scenes that the loader's tests also use.
struct Walker : Script {
  float speed = 1;
  int steps = 0;
  bool awake = true;
  std::string label;
  Mood mood = Mood::Calm;
  Vec2 offset;
  Color tint;
  Quat turn;
  Ref<SceneNode> target;
  Ref<Walker> buddy;
  TemplateRef spawn;
  std::vector<Waypoint> path;
  std::vector<Ref<SceneNode>> marks;
  static void DescribeFields(FieldTableBuilder<Walker>& b) {
    b.Field("speed", &Walker::speed)
        .Field("steps", &Walker::steps)
        .Field("awake", &Walker::awake)
        .Field("label", &Walker::label)
        .Field("mood", &Walker::mood)
        .Field("offset", &Walker::offset)
        .Field("tint", &Walker::tint)
        .Field("turn", &Walker::turn)
        .Field("target", &Walker::target, kRequired)
        .Field("buddy", &Walker::buddy)
        .Field("spawn", &Walker::spawn)
        .Field("path", &Walker::path)
        .Field("marks", &Walker::marks);
  }
};

}  // namespace

namespace fuzz {

void RegisterSceneClasses() {
  RegisterAllClasses();
  ClassRegistry::Register<Walker>();
}

void LoadSceneAndTemplate(const std::uint8_t* data, std::size_t size) {
  ResetGlobals();
  // Declared before the engine, so it is destroyed after it and the folder outlives its user.
  TempDir dir;
  const std::string text = Bytes(data, size);
  WriteFile(dir.Path() / "Scenes" / "Fuzz.json", text);
  WriteFile(dir.Path() / "Prefabs" / "Fuzz.json", text);
  // The template the seed scenes instantiate, one of the seeds itself.
  static const std::string coin = ReadFile(FUZZ_COIN_TEMPLATE);
  // Written for every input because the folder is new each time, while the text itself is read
  // from disk once per process.
  WriteFile(dir.Path() / "Prefabs" / "Coin.json", coin);
  Engine engine(EngineSettings{.assetsDir = dir.Path()});

  {
    // The block ends this builder, and whatever it built, before the template is tried.
    SceneBuilder builder(engine);
    std::string error;
    if (!ReadSceneFile(builder, "Scenes/Fuzz", error)) {
      Check(error.find("Fuzz.json: ") != std::string::npos, "a failed scene read names the file");
      Check(builder.Roots().empty(), "a failed scene read leaves nothing built");
    }
  }

  std::string error;
  const auto tpl = NodeTemplate::LoadAsset("Prefabs/Fuzz", error);
  if (!tpl) {
    Check(!error.empty(), "a refused template says why");
    // A refusal is a valid outcome for arbitrary bytes, so the run ends here without a failure.
    return;
  }
  SceneBuilder builder(engine);
  Check(tpl->BuildInto(builder, nullptr, error) != nullptr, "a loaded template builds again");
}

}  // namespace fuzz

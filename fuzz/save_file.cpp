// The save reader on the bytes of a save file: the format reader, `bricklands save-inspect` and
// the save utility's load into an object with a field of each kind. A file either loads whole
// and saves back to the same fields, or is refused and leaves the object as it was.

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/save_inspect.h"
#include "fuzz/support/fuzz_support.h"
#include "game/flow/save_manager.h"
#include "game/resources/ressource_manager.h"
#include "platform/scene/engine.h"
#include "platform/scene/field_json.h"
#include "platform/services/data_dir.h"
#include "platform/services/nrbf_string.h"

namespace {

struct SaveRecord {
  int count = 3;
  float ratio = 0.25f;
  std::string name = "Brique";
  bool unlocked = true;
  Vec2 offset{1, 2};
  Vec3 spot{3, 4, 5};
  Color tint{0.5f, 0.5f, 0.5f, 1};
  Quat turn = Quat::Identity();
  RessourceType kind = RessourceManager::IRON;
  std::vector<RessourceItem> items{{RessourceManager::BRICK, 2}};
  std::vector<int> scores{1, 2, 3};

  static void DescribeFields(FieldTableBuilder<SaveRecord>& b) {
    b.Field("count", &SaveRecord::count)
        .Field("ratio", &SaveRecord::ratio)
        .Field("name", &SaveRecord::name)
        .Field("unlocked", &SaveRecord::unlocked)
        .Field("offset", &SaveRecord::offset)
        .Field("spot", &SaveRecord::spot)
        .Field("tint", &SaveRecord::tint)
        .Field("turn", &SaveRecord::turn)
        .Field("kind", &SaveRecord::kind)
        .Field("items", &SaveRecord::items)
        .Field("scores", &SaveRecord::scores);
  }
};

// The saved fields as text; `withTurn` false leaves out the quaternion, which a load
// normalises again and may move by a rounding step.
std::string FieldsText(const SaveRecord& r, bool withTurn = true) {
  auto json = WriteFields(RecordTableOf<SaveRecord>(), &r);
  if (!withTurn) json.erase("turn");
  return json.dump();
}

// Checks one save file through the format reader, save-inspect and the save utility.
void CheckSaveFile(SaveManager& saves, const std::string& bytes) {
  std::string text, error;
  const bool decoded = NrbfString::Decode(bytes, text, error);
  if (decoded) {
    std::string stream, back;
    fuzz::Check(NrbfString::Encode(text, stream, error) &&
                    NrbfString::Decode(stream, back, error) && back == text,
                "a decoded text encodes and decodes to itself");
  } else {
    fuzz::Check(!error.empty(), "a refused stream says why");
  }

  const auto file = SaveManager::Directory() / "fuzz";
  fuzz::WriteFile(file, bytes);
  std::ostringstream out, err;
  const int rc = SaveInspect({file.string()}, out, err);
  fuzz::Check(rc == (decoded ? 0 : 1), "save-inspect accepts the files the format reader accepts");
  fuzz::Check(decoded ? out.str() == text && err.str().empty() : out.str().empty(),
              "save-inspect writes the text byte for byte, or nothing");

  SaveRecord record;
  const std::string before = FieldsText(record);
  if (!saves.Load("fuzz", record)) {
    fuzz::Check(FieldsText(record) == before, "a refused file leaves the object as it was");
    return;
  }
  fuzz::Check(decoded, "a loaded file is a save file");
  const Quat q = record.turn;
  fuzz::Check(std::fabs(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1.0f) < 1e-3f,
              "a loaded quaternion has unit length");
  fuzz::Check(saves.Save("copy", record), "a loaded object saves");
  SaveRecord again;
  fuzz::Check(saves.Load("copy", again), "a saved object loads");
  fuzz::Check(FieldsText(again, false) == FieldsText(record, false),
              "a saved object loads back to the same fields");
}

}  // namespace

// The input is the file; when it is UTF-8 text it is also the text of a well-formed file, so the
// mutations reach the JSON and the field tables past the format's length prefix.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetGlobals();
  fuzz::TempDir dir;
  DataDir::Set(dir.Path() / "data");
  Engine engine;
  SaveManager& saves = engine.CreateNode("SaveManager").AddComponent<SaveManager>();
  const std::string bytes = fuzz::Bytes(data, size);
  CheckSaveFile(saves, bytes);
  std::string stream, error;
  if (NrbfString::Encode(bytes, stream, error)) CheckSaveFile(saves, stream);
  return 0;
}

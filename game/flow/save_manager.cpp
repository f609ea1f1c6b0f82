#include "game/flow/save_manager.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/scene/field_json.h"
#include "platform/services/data_dir.h"
#include "platform/services/nrbf_string.h"
#include "platform/services/safe_file.h"

namespace {

// Why `saveName` cannot name a file inside the save folder, or empty when it can.
std::string Unsafe(const std::string& saveName) {
  if (saveName.empty()) return "it is empty";
  if (saveName.find('\0') != std::string::npos) return "it holds a NUL byte";
  if (std::filesystem::path(saveName).is_absolute() || saveName.front() == '/')
    return "it is an absolute path";
  if (saveName.find('/') != std::string::npos || saveName.find('\\') != std::string::npos)
    return "it holds a path separator";
  if (saveName.find("..") != std::string::npos) return "it holds \"..\"";
  if (saveName == ".") return "it names the save folder itself";
  return {};
}

// The save file of `saveName`, or an empty path (with a warning) when the name is refused.
std::filesystem::path FileOf(const std::string& saveName) {
  const std::string why = Unsafe(saveName);
  if (why.empty()) return SaveManager::Directory() / saveName;
  // A name with a NUL byte is not printed: the log would cut it there.
  const bool printable = saveName.find('\0') == std::string::npos;
  Log::Warning("save name " + (printable ? "\"" + saveName + "\" " : std::string()) +
               "refused: " + why);
  return {};
}

void Refuse(const std::string& saveName, const std::string& why) {
  Log::Warning("save \"" + saveName + "\" not loaded: " + why);
}

// Deepest nesting of arrays and objects a save text may have. JSON values are copied and
// compared recursively, so a hostile text nested a hundred thousand levels deep would overflow
// the stack; no field table comes near this depth.
constexpr int kMaxJsonDepth = 128;

// Copies every serialised field of `table` from `from` to `to` (two objects of one class).
void CopyFields(const FieldTable& table, const void* from, void* to) {
  for (const FieldInfo& f : table.fields)
    if (f.Serialised()) f.type->copy(f.access(to), f.access(const_cast<void*>(from)));
}

}  // namespace

std::filesystem::path SaveManager::Directory() {
  return DataDir::Get() / "Scriptables";
}

bool SaveManager::IsSaveDirectory(const std::string& saveName) const {
  (void)saveName;
  std::error_code ec;
  return std::filesystem::is_directory(Directory(), ec);
}

void SaveManager::CheckDirectory(const std::string& saveName) const {
  if (IsSaveDirectory(saveName)) return;
  std::error_code ec;
  std::filesystem::create_directories(Directory(), ec);
  if (ec)
    Log::Warning("cannot create the save folder " + Directory().string() + ": " + ec.message());
}

bool SaveManager::SaveFields(const std::string& saveName, const FieldTable& table,
                             const void* obj) {
  const std::filesystem::path file = FileOf(saveName);
  if (file.empty()) return false;
  CheckDirectory(saveName);
  std::string text;
  try {
    text = WriteFields(table, obj).dump();
  } catch (const nlohmann::json::exception&) {
    Log::Warning("save \"" + saveName + "\" not written: a text field is not UTF-8");
    return false;
  }
  std::string stream, error;
  if (NrbfString::Encode(text, stream, error) && stream.size() > kMaxFileBytes) {
    // A file that no load would read back is not written.
    error = "the file would be larger than the " + std::to_string(kMaxFileBytes) +
            " bytes a load reads";
    stream.clear();
  }
  if (stream.empty() || !SafeFile::WriteAtomically(file, stream, error)) {
    Log::Warning("save \"" + saveName + "\" not written: " + error);
    return false;
  }
  return true;
}

bool SaveManager::LoadFields(const std::string& saveName, const FieldTable& table, void* obj,
                             void* scratch) {
  const std::filesystem::path file = FileOf(saveName);
  if (file.empty()) return false;
  CheckDirectory(saveName);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    Log::Warning(kMissingSave);
    return false;
  }
  std::string bytes, text, error;
  if (!ReadRegularFile(file, kMaxFileBytes, bytes, error) ||
      !NrbfString::Decode(bytes, text, error)) {
    Refuse(saveName, error);
    return false;
  }
  if (JsonTooDeepAt(text, kMaxJsonDepth) != std::string::npos) {
    Refuse(saveName, "its JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    return false;
  }
  nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    Refuse(saveName, "its text is not JSON");
    return false;
  }
  if (!json.is_object()) {
    Refuse(saveName, "its JSON is not an object");
    return false;
  }
  for (auto it = json.begin(); it != json.end();) {
    const FieldInfo* f = table.Find(it.key());
    it = f && f->Serialised() ? std::next(it) : json.erase(it);
  }
  // Read into the scratch copy first, so a field of the wrong type leaves the object whole.
  CopyFields(table, obj, scratch);
  if (!ReadFields(json, table, scratch, nullptr, "", error)) {
    Refuse(saveName, error);
    return false;
  }
  CopyFields(table, scratch, obj);
  return true;
}

bool SaveManager::Delete(const std::string& saveName) {
  const std::filesystem::path file = FileOf(saveName);
  if (file.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    Log::Warning(kMissingSave);
    return false;
  }
  if (!std::filesystem::remove(file, ec)) {
    Log::Warning("save \"" + saveName + "\" not deleted: " + ec.message());
    return false;
  }
  return true;
}

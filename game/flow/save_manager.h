#pragma once
// The save utility: saves a data object's serialisable fields as a file and loads them back.
// Files live in <data dir>/Scriptables, one per save name. A file is one string in the binary
// object-serialisation format (platform/services/nrbf_string.h) holding the JSON text of the
// object's fields, written through the object's field table.
//
// Save names are plain file names: an empty name, an absolute one, or one holding a path
// separator, "..", or a NUL byte is refused with a warning and nothing is read, written or
// deleted. A save replaces its file whole (temporary file, fsync, rename). A load that cannot
// use the file (not a save file, not JSON, a field of the wrong type) warns and leaves the
// object as it was; names in the text that the object does not have are ignored.

#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>

#include "library/mono_singleton.h"
#include "platform/scene/class_info.h"
#include "platform/scene/component.h"

class SaveManager : public MonoSingleton<SaveManager> {
 public:
  static constexpr int kExecutionOrder = -30;
  // Warning of a load or delete whose save name has no file.
  static constexpr const char* kMissingSave = "Le nom de sauvegarde n'existe pas";
  // Largest save file that is read.
  static constexpr std::size_t kMaxFileBytes = 16u << 20;

  // The folder of the save files: the data dir followed by "/Scriptables".
  static std::filesystem::path Directory();

  // Whether the save folder exists (`saveName` is not used).
  bool IsSaveDirectory(const std::string& saveName) const;
  // Creates the save folder when it is missing.
  void CheckDirectory(const std::string& saveName) const;
  // Writes the JSON text of `scriptable`'s fields as the file of `saveName`; true when written.
  template <class T>
  bool Save(const std::string& saveName, const T& scriptable) {
    return SaveFields(saveName, FieldsOf<T>(), &scriptable);
  }
  // Overwrites the fields of `scriptable` that the file of `saveName` names; true when loaded.
  template <class T>
  bool Load(const std::string& saveName, T& scriptable);
  // Deletes the file of `saveName`; true when it was deleted.
  bool Delete(const std::string& saveName);

  // The untyped forms: an object (as its own class) with its field table. `scratch` is a second
  // object of the same class that the load is read into first.
  bool SaveFields(const std::string& saveName, const FieldTable& table, const void* obj);
  bool LoadFields(const std::string& saveName, const FieldTable& table, void* obj, void* scratch);

  // The field table of T: its class description for a script or component, its record table
  // otherwise.
  template <class T>
  static const FieldTable& FieldsOf() {
    if constexpr (std::is_base_of_v<Component, T>)
      return ClassInfoOf<T>().fields;
    else
      return RecordTableOf<T>();
  }
};

template <class T>
bool SaveManager::Load(const std::string& saveName, T& scriptable) {
  static_assert(std::is_default_constructible_v<T>, "a loaded object needs a default constructor");
  auto scratch = std::make_unique<T>();
  return LoadFields(saveName, FieldsOf<T>(), &scriptable, scratch.get());
}

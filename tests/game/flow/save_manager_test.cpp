// The save utility on real files: the saved bytes, round trips through the field tables, the
// missing-save warning, unsafe names and hostile files.

#include "game/flow/save_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/resources/player_data.h"
#include "game/resources/ressource_manager.h"
#include "platform/scene/field_json.h"
#include "platform/services/data_dir.h"
#include "platform/services/nrbf_string.h"
#include "tests/game/support/game_world.h"
#include "tests/platform/services/hostile_save_files.h"

namespace {

using namespace std::string_literals;

// A data object with a field of each common kind.
struct SaveData {
  // The defaults here differ from the values in Sample(), so a load into a fresh SaveData that
  // skipped a saved field shows up in the comparison.
  int count = 0;
  float ratio = 0.0f;
  std::string name;
  bool unlocked = false;
  std::vector<RessourceItem> items;
  // Described with kNotSerialised below, so it never reaches the file and a load must leave it as
  // it was.
  int scratchOnly = 0;

  // The order of the calls is the order of the names in the saved JSON. The byte-for-byte test
  // spells that order out, so moving a field here breaks it.
  static void DescribeFields(FieldTableBuilder<SaveData>& b) {
    b.Field("count", &SaveData::count)
        .Field("ratio", &SaveData::ratio)
        .Field("name", &SaveData::name)
        .Field("unlocked", &SaveData::unlocked)
        .Field("items", &SaveData::items)
        .Field("scratchOnly", &SaveData::scratchOnly, kNotSerialised);
  }
};

SaveData Sample() {
  SaveData d;
  d.count = 7;
  d.ratio = 0.5f;
  // C3 A9 is one character in two bytes of UTF-8, so the length prefix in the file has to count
  // bytes and not characters.
  d.name = "Brique \xC3\xA9";
  d.unlocked = true;
  d.items = {{RessourceManager::IRON, 11}, {RessourceManager::BRICK, 3}};
  d.scratchOnly = 42;
  return d;
}

// The saved fields of `d` as JSON text, to compare two objects.
std::string FieldsText(const SaveData& d) {
  // scratchOnly is not part of this text, so two objects that differ only there compare equal; a
  // test that cares about it must check it separately.
  return WriteFields(RecordTableOf<SaveData>(), &d).dump();
}

class SaveManagerTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the temporary folder already exists. The
  // "data" folder inside it is only named here, not created, and some tests rely on its absence.
  SaveManagerTest() { DataDir::Set(w.TempDir() / "data"); }
  // The data folder is state of the whole process. Without this, later tests in the same program
  // would go on using this test's temporary folder.
  ~SaveManagerTest() override { DataDir::Set(DataDir::Default()); }

  // With the error code, a folder that does not exist gives an empty list instead of an exception.
  // An empty result therefore means either no folder or no files in it.
  std::vector<std::string> SaveFolder() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(SaveManager::Directory(), ec))
      names.push_back(e.path().filename());
    return names;
  }

  GameWorld w;
  // Initialised from w, so w must stay declared above it.
  SaveManager& saves = w.engine().CreateNode("SaveManager").AddComponent<SaveManager>();
};

TEST_F(SaveManagerTest, TheFolderIsScriptablesInTheDataDirAndCheckDirectoryCreatesIt) {
  EXPECT_EQ(SaveManager::Directory(), w.TempDir() / "data" / "Scriptables");
  // The name does not select a folder: checking with "any" makes the answer true for "other" as
  // well.
  EXPECT_FALSE(saves.IsSaveDirectory("any"));
  saves.CheckDirectory("any");
  EXPECT_TRUE(saves.IsSaveDirectory("other"));
  EXPECT_TRUE(std::filesystem::is_directory(SaveManager::Directory()));
}

TEST_F(SaveManagerTest, TheFileIsOneSerialisedStringHoldingTheFieldsAsJson) {
  ASSERT_TRUE(saves.Save("progress", Sample()));
  // Resource ids are stored as numbers, IRON as 4 and BRICK as 1, so renumbering them would change
  // what existing saves mean. The literal is split because a raw string does not interpret the \x
  // escapes.
  const std::string json =
      R"({"count":7,"ratio":0.5,"name":"Brique )"s + "\xC3\xA9" +
      R"(","unlocked":true,"items":[{"idRessource":4,"quantity":11},{"idRessource":1,"quantity":3}]})";
  // Checked before the comparison because the prefix below is written by hand for exactly this
  // length. A change to Sample() that alters the size needs a new prefix too.
  ASSERT_EQ(json.size(), 131u);
  // 131 = 0x03 + 1 * 128: a two-byte length prefix.
  const std::string expected = HostileSaveFiles::kHeader + HostileSaveFiles::kStringRecord +
                               "\x83\x01"s + json + HostileSaveFiles::kEnd;
  EXPECT_TRUE(ReadBytes(SaveManager::Directory() / "progress") == expected)
      << "file holds " << ReadBytes(SaveManager::Directory() / "progress");
}

TEST_F(SaveManagerTest, ALoadOverwritesTheSavedFieldsOnly) {
  ASSERT_TRUE(saves.Save("progress", Sample()));
  // Starts from the defaults, so equality with Sample() proves that each saved field was read from
  // the file.
  SaveData loaded;
  loaded.scratchOnly = 5;
  ASSERT_TRUE(saves.Load("progress", loaded));
  EXPECT_EQ(FieldsText(loaded), FieldsText(Sample()));
  EXPECT_EQ(loaded.scratchOnly, 5);
}

TEST_F(SaveManagerTest, NamesTheTextLacksKeepTheirValuesAndUnknownNamesAreIgnored) {
  std::string stream, error;
  // Encoding by hand gives a valid file with text that Save() would not write for this type:
  // "speed" has no field, and four saved names are absent.
  ASSERT_TRUE(NrbfString::Encode(R"({"count":3,"speed":9})", stream, error));
  WriteBytes(SaveManager::Directory() / "partial", stream);
  // Starts full, so count going from 7 to 3 shows the load took effect while name shows that an
  // absent field is not reset to its default.
  SaveData d = Sample();
  ASSERT_TRUE(saves.Load("partial", d));
  EXPECT_EQ(d.count, 3);
  EXPECT_EQ(d.name, Sample().name);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Warning), 0);
}

TEST_F(SaveManagerTest, AScriptIsSavedThroughItsClassTableAndKeepsItsReferences) {
  SceneNode& character = w.engine().CreateNode("Character");
  PlayerData& data = character.AddComponent<PlayerData>();
  UiImage& bar = character.AddComponent<UiImage>();
  data.maxLife = 100.0f;
  data.life = 64.0f;
  data.additioner = 2;
  data.lifeBar = &bar;
  ASSERT_TRUE(saves.Save("player", data));
  // The values change between the save and the load, so 64 and 2 can only come back from the file.
  // lifeBar is not touched, so the last check shows that the load neither cleared nor redirected
  // it.
  data.life = 1.0f;
  data.additioner = 0;
  ASSERT_TRUE(saves.Load("player", data));
  EXPECT_EQ(data.life, 64.0f);
  EXPECT_EQ(data.additioner, 2);
  EXPECT_EQ(data.lifeBar.Get(), &bar);
}

TEST_F(SaveManagerTest, ASaveReplacesTheOldFileWholeAndLeavesNothingElse) {
  SaveData d = Sample();
  // The first save is far longer than the second. Writing over it without cutting the file would
  // leave a tail of the old text, and the load below would not give a clean "short".
  d.name = std::string(5000, 'x');
  ASSERT_TRUE(saves.Save("progress", d));
  d.name = "short";
  ASSERT_TRUE(saves.Save("progress", d));
  // An exact list, so a temporary file left behind by the save would fail here.
  EXPECT_EQ(SaveFolder(), std::vector<std::string>{"progress"});
  SaveData loaded;
  ASSERT_TRUE(saves.Load("progress", loaded));
  EXPECT_EQ(loaded.name, "short");
}

TEST_F(SaveManagerTest, LoadAndDeleteOfAMissingSaveWarnAndChangeNothing) {
  SaveData d = Sample();
  EXPECT_FALSE(saves.Load("nothing", d));
  EXPECT_EQ(FieldsText(d), FieldsText(Sample()));
  EXPECT_TRUE(saves.IsSaveDirectory("nothing")) << "a load checks the folder first";
  EXPECT_FALSE(saves.Delete("nothing"));
  // Load and Delete give the same message for a missing save, once each.
  EXPECT_EQ(w.log.Count(LogLevel::Warning, "Le nom de sauvegarde n'existe pas"), 2);
}

TEST_F(SaveManagerTest, DeleteRemovesTheFile) {
  ASSERT_TRUE(saves.Save("progress", Sample()));
  EXPECT_TRUE(saves.Delete("progress"));
  EXPECT_TRUE(SaveFolder().empty());
  SaveData d;
  EXPECT_FALSE(saves.Load("progress", d));
  // The one warning belongs to the load after the deletion; a successful Delete gives none.
  EXPECT_EQ(w.log.Count(LogLevel::Warning, "Le nom de sauvegarde n'existe pas"), 1);
}

TEST_F(SaveManagerTest, TextThatIsNotUtf8IsNotSaved) {
  SaveData d;
  // The byte FF cannot occur in UTF-8.
  d.name = "bad \xFF";
  EXPECT_FALSE(saves.Save("progress", d));
  EXPECT_EQ(w.log.CountContaining(LogLevel::Warning, "not UTF-8"), 1);
  EXPECT_TRUE(SaveFolder().empty());
}

TEST_F(SaveManagerTest, AnObjectTooLargeToLoadBackIsNotSaved) {
  ASSERT_TRUE(saves.Save("progress", Sample()));
  SaveData d;
  // The name alone fills the limit, so the JSON and the stream around it push the file past it.
  // The refusal has to come when saving, while the previous file is still there to keep.
  d.name = std::string(SaveManager::kMaxFileBytes, 'x');
  EXPECT_FALSE(saves.Save("progress", d));
  EXPECT_EQ(w.log.CountContaining(LogLevel::Warning, "bytes a load reads"), 1);
  SaveData loaded;
  ASSERT_TRUE(saves.Load("progress", loaded));
  EXPECT_EQ(FieldsText(loaded), FieldsText(Sample())) << "the old save was kept";
}

struct UnsafeName {
  const char* label;
  // A std::string and not a const char*, so that a name can contain a zero byte.
  std::string name;  // "<victim>" stands for the absolute path of the victim file
};

class UnsafeSaveName : public SaveManagerTest, public ::testing::WithParamInterface<UnsafeName> {};

TEST_P(UnsafeSaveName, IsRefusedAndNothingIsReadWrittenOrDeleted) {
  // A file next to the save folder that a name escaping the folder would reach.
  const auto victim = w.TempDir() / "data" / "victim";
  WriteBytes(victim, "precious");
  // The temporary folder is known only once the fixture exists, so the absolute path is filled in
  // here and not in the parameter list.
  const std::string name = GetParam().name == "<victim>" ? victim.string() : GetParam().name;
  SaveData d = Sample();
  EXPECT_FALSE(saves.Save(name, SaveData{}));
  EXPECT_FALSE(saves.Load(name, d));
  EXPECT_FALSE(saves.Delete(name));
  // One refusal for each of the three calls. The zero count after it shows that a refused name is
  // not reported as a missing save.
  EXPECT_EQ(w.log.CountContaining(LogLevel::Warning, "refused"), 3);
  EXPECT_EQ(w.log.Count(LogLevel::Warning, "Le nom de sauvegarde n'existe pas"), 0);
  EXPECT_EQ(ReadBytes(victim), "precious");
  EXPECT_EQ(FieldsText(d), FieldsText(Sample()));
  EXPECT_FALSE(saves.IsSaveDirectory(name)) << "a refused name does not even create the folder";
  // The victim is the only entry: no save folder and no stray file appeared beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(w.TempDir() / "data"), {}), 1);
}

// The explicit length 11 is 6 for "victim", 1 for the zero byte and 4 for ".bak"; without it the
// string would end at the zero byte. "a..b" is refused although it names no parent folder, and
// backslashes are refused even where the platform treats them as ordinary characters.
INSTANTIATE_TEST_SUITE_P(
    Names, UnsafeSaveName,
    ::testing::Values(UnsafeName{"Empty", ""}, UnsafeName{"Absolute", "<victim>"},
                      UnsafeName{"RootPath", "/victim"}, UnsafeName{"ParentFolder", "../victim"},
                      UnsafeName{"BackslashParent", "..\\victim"},
                      UnsafeName{"Subfolder", "sub/victim"}, UnsafeName{"Backslash", "sub\\victim"},
                      UnsafeName{"DotDot", ".."}, UnsafeName{"DotDotInside", "a..b"},
                      UnsafeName{"Dot", "."},
                      UnsafeName{"NulByte", std::string("victim\0.bak", 11)}),
    [](const auto& info) { return std::string(info.param.label); });

struct HostileFile {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  std::string name;
  std::string bytes;
};

// Wraps the text in a well-formed stream, so that the case gets past the stream decoding and tests
// the JSON and field checks.
std::string StreamOf(const std::string& text) {
  std::string stream, error;
  NrbfString::Encode(text, stream, error);
  return stream;
}

std::vector<HostileFile> HostileFiles() {
  std::vector<HostileFile> files;
  for (const auto& c : HostileSaveFiles::All()) files.push_back({c.name, c.bytes});
  files.push_back({"TextIsNotJson", StreamOf(R"({"count":)")});
  files.push_back({"JsonIsAnArray", StreamOf("[1,2]")});
  files.push_back({"JsonIsAString", StreamOf(R"("count")")});
  // "count" is read before "ratio" fails: the object must still be left whole.
  files.push_back({"FieldOfTheWrongType", StreamOf(R"({"count":9,"ratio":"fast"})")});
  // The wrong type sits inside a list element, one level below the field itself.
  files.push_back({"ListOfTheWrongShape", StreamOf(R"({"items":[{"quantity":"many"}]})")});
  // The brackets are balanced, so this is valid JSON. A reader that recursed once per level could
  // exhaust the stack instead of returning a refusal.
  files.push_back({"DeeplyNested", StreamOf(R"({"items":)" + std::string(100000, '[') +
                                            std::string(100000, ']') + "}")});
  return files;
}

class HostileSaveFile : public SaveManagerTest,
                        public ::testing::WithParamInterface<HostileFile> {};

TEST_P(HostileSaveFile, IsRefusedWithAWarningAndTheObjectUnchanged) {
  WriteBytes(SaveManager::Directory() / "hostile", GetParam().bytes);
  // A filled object, so a load that cleared or partly overwrote it before failing would be
  // noticed.
  SaveData d = Sample();
  EXPECT_FALSE(saves.Load("hostile", d));
  EXPECT_EQ(FieldsText(d), FieldsText(Sample()));
  EXPECT_EQ(w.log.CountContaining(LogLevel::Warning, "save \"hostile\" not loaded: "), 1);
  // A refused file stays on disk as it was. Comparing inside EXPECT_TRUE keeps a failure from
  // printing both contents, which can exceed 200000 bytes.
  EXPECT_TRUE(ReadBytes(SaveManager::Directory() / "hostile") == GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSaveFile, ::testing::ValuesIn(HostileFiles()),
                         [](const auto& info) { return info.param.name; });

TEST_F(SaveManagerTest, AFolderWhereTheFileShouldBeIsRefusedToo) {
  // A directory takes the file's path, so the load finds something there that it cannot read, and
  // the save something it cannot replace.
  std::filesystem::create_directories(SaveManager::Directory() / "progress");
  SaveData d = Sample();
  EXPECT_FALSE(saves.Load("progress", d));
  EXPECT_FALSE(saves.Save("progress", SaveData{}));
  EXPECT_EQ(w.log.CountContaining(LogLevel::Warning, "not loaded"), 1);
  EXPECT_EQ(w.log.CountContaining(LogLevel::Warning, "not written"), 1);
  EXPECT_EQ(FieldsText(d), FieldsText(Sample()));
}

}  // namespace

/*
 * Checks how JSON text becomes a list of references to templates held by the engine, and how bad
 * text is refused. The fixture creates the templates first, because names are looked up while the
 * text is parsed. Good input is judged by the identity of the resolved templates and by finding
 * the result again as a named asset. Bad input must throw LevelListError with file, line and
 * field, leave no asset behind and use memory in proportion to its size. The last test compares
 * Load, which throws, with TryLoad, which logs the same kind of message and returns null.
 */
#include "game/levels/LevelListData.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "korrin/core/log.hpp"
#include "korrin_test/alloc_counter.hpp"
#include "korrin_test/engine_fixture.hpp"
#include "temp_store.hpp"

namespace {

using korrin::SceneObject;

class LevelListDataTest : public korrin_test::EngineTest {
 protected:
  LevelListDataTest() {
    // "Twin" is created twice on purpose, so that a lookup of that name is ambiguous. "Level C"
    // must be here for the sample file's third entry to resolve.
    for (const char* name : {"A", "B", "Twin", "Twin", "Level A", "Level B", "Level C"}) engine.CreateTemplate(name);
  }
  // Returns the first root template with the name, or null if there is none.
  SceneObject* Template(std::string_view name) {
    for (SceneObject* t : engine.templateStore().roots())
      if (t->name() == name) return t;
    return nullptr;
  }
};

TEST_F(LevelListDataTest, ResolvesTemplatesInListOrder) {
  // The last argument only labels the text, and no such file is opened. The name in the text wins
  // over the label: the result is "Mine", not "x".
  LevelListData& data = LevelListData::Parse(engine, R"({"name": "Mine", "levelList": ["B", "A", "B"]})", "x.json");
  EXPECT_EQ(data.name(), "Mine");
  ASSERT_EQ(data.levelList.size(), 3u);
  // Comparing addresses shows that an entry is the template itself and not a copy.
  EXPECT_EQ(&data[0], Template("B"));
  EXPECT_EQ(&data[1], Template("A"));
  EXPECT_EQ(&data[2], Template("B")) << "a template may serve twice";
  EXPECT_EQ(engine.FindAsset<LevelListData>("Mine"), &data);
  // Valid indexes are 0 to 2. Both ends are checked, so a negative index must not wrap into a
  // valid one.
  EXPECT_THROW(data[3], std::out_of_range);
  EXPECT_THROW(data[-1], std::out_of_range);
}

TEST_F(LevelListDataTest, SampleFileLoads) {
  LevelListData& data = LevelListData::Load(engine, KORRIN_LEVEL_LISTS_DIR "/template_levels.json");
  EXPECT_EQ(data.name(), "Template levels");
  ASSERT_EQ(data.levelList.size(), 3u);
  EXPECT_EQ(&data[2], Template("Level C"));
}

TEST_F(LevelListDataTest, NameDefaultsToTheFileStem) {
  LevelListData& data = LevelListData::Parse(engine, R"({"levelList": ["A"]})", "dir/forest.json");
  EXPECT_EQ(data.name(), "forest");
}

TEST_F(LevelListDataTest, DestroyedTemplateIsAMissingReference) {
  LevelListData& data = LevelListData::Parse(engine, R"({"levelList": ["A"]})", "x.json");
  // The list does not keep its template alive. The entry still exists, so reading it gives
  // MissingReference and not the out_of_range of a bad index.
  korrin::DestroyNow(Template("A"));
  EXPECT_THROW(data[0], korrin::MissingReference);
}

TEST_F(LevelListDataTest, BadFilesAreRefusedWithFileLineAndField) {
  // One refused text. Lines count from 1, and an empty field means that the fault belongs to the
  // text as a whole.
  struct Case {
    const char* name;
    const char* text;
    int line;
    const char* field;
    const char* message;  // a part of the message
  };
  const Case cases[] = {
      {"syntax", "{\n  \"levelList\": [\"A\",]\n}", 2, "", "syntax error"},
      {"truncated", "{\n  \"levelList\": [\"A\"", 2, "", "unexpected end of input"},
      {"empty file", "", 1, "", "unexpected end of input"},
      {"unknown template", "{\n  \"levelList\": [\n    \"A\",\n    \"Nope\"\n  ]\n}", 4, "levelList[1]",
       "no template named 'Nope'"},
      {"ambiguous template", "{\"levelList\": [\"Twin\"]}", 1, "levelList[0]", "2 templates are named 'Twin'"},
      {"empty name", "{\n\"levelList\": [\"A\", \"\"]}", 2, "levelList[1]", "empty template name"},
      {"number entry", "{\n  \"levelList\": [\n    3\n  ]\n}", 3, "levelList[0]", "expected a template name, found number"},
      {"unknown field", "{\n  \"levelList\": [\"A\"],\n  \"levels\": [\"B\"]\n}", 3, "levels", "unknown field"},
      {"missing list", "{\n  \"name\": \"x\"\n}", 1, "levelList", "missing"},
      {"list not an array", "{\n  \"levelList\": \"A\"\n}", 2, "levelList", "expected an array"},
      {"empty list", "{\n  \"levelList\": []\n}", 2, "levelList", "at least one template"},
      {"name not a string", "{\n  \"levelList\": [\"A\"],\n  \"name\": 5\n}", 3, "name", "expected a string"},
      {"top level", "[\"A\"]", 1, "", "expected an object"},
      {"repeated field", "{\n  \"levelList\": [\"A\"],\n  \"levelList\": [\"B\"]\n}", 3, "levelList", "given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      LevelListData::Parse(engine, c.text, "bad.json");
      ADD_FAILURE() << "accepted";
    } catch (const LevelListError& e) {
      EXPECT_EQ(e.file, "bad.json");
      EXPECT_EQ(e.line, c.line);
      EXPECT_EQ(e.field, c.field);
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // Builds the start of the message, such as "bad.json:4: levelList[1]: ". Without a field
      // that part is dropped, leaving "bad.json:1: ".
      std::string prefix = "bad.json:" + std::to_string(c.line) + ": " + (*c.field ? std::string(c.field) + ": " : "");
      EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
    }
    // "bad" is the name that the label bad.json would give by default.
    EXPECT_EQ(engine.FindAsset<LevelListData>("bad"), nullptr) << "nothing half-made";
  }
}

// A malformed file must not cost memory out of proportion to its size: nesting or a long key over
// many members once made the reader keep a path per value as long as the nesting or the key.
TEST_F(LevelListDataTest, DeepOrWideFilesAreRefusedInMemoryProportionalToTheirSize) {
  struct Case {
    const char* name;
    std::string text;
    int line;
    const char* field;
    const char* message;
  };
  // A key of 20000 characters over 5000 empty arrays makes about 35 KB of text. Storing the key
  // once for each array would take 100 MB, well over the 35 MB that the check below allows.
  std::string wide = "{\"" + std::string(20000, 'k') + "\": [";
  for (int i = 0; i < 5000; ++i) wide += i ? ",[]" : "[]";
  wide += "]}";
  const Case cases[] = {
      {"unclosed brackets", std::string(20000, '['), 1, "", "unexpected end of input"},
      {"closed brackets", "\n" + std::string(20000, '[') + std::string(20000, ']'), 2, "", "expected an object"},
      {"nested objects", "{\"levelList\": [\"A\"], \"a\":" + [] {
         // The lambda closes the 5000 inner objects, and the last brace closes the outer one.
         std::string t;
         for (int i = 0; i < 5000; ++i) t += "{\"a\":";
         return t + "1" + std::string(5000, '}') + "}";
       }(), 1, "a", "unknown field"},
      {"long key over many members", wide, 1, "", "unknown field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const korrin_test::AllocationCounts before = korrin_test::Allocations();
    try {
      LevelListData::Parse(engine, c.text, "deep.json");
      ADD_FAILURE() << "accepted";
    } catch (const LevelListError& e) {
      EXPECT_EQ(e.line, c.line);
      // Here an empty field means unchecked, unlike in the table of the test above; the long key
      // case leaves its field out this way.
      if (*c.field) {
        EXPECT_EQ(e.field, c.field);
      }
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << std::string(e.what()).substr(0, 200);
    }
    // The difference also includes building the exception and its message, so an oversized error
    // text would count against the limit.
    const long bytes = (korrin_test::Allocations() - before).bytes;
    // A few hundred bytes per bracket are the document itself; a path per value costs thousands of
    // times the file.
    EXPECT_LT(bytes, 1000 * static_cast<long>(c.text.size())) << "for a file of " << c.text.size() << " bytes";
  }
}

TEST_F(LevelListDataTest, UnreadableFileIsReportedAndLogged) {
  TempStore folder;
  const auto missing = folder.folder() / "nowhere.json";
  EXPECT_THROW(LevelListData::Load(engine, missing), LevelListError);

  // Capture starts after the throwing Load, so the count of one belongs to TryLoad alone.
  korrin::LogCapture capture;
  EXPECT_EQ(LevelListData::TryLoad(engine, missing), nullptr);
  EXPECT_EQ(capture.Count(korrin::LogLevel::Error, "nowhere.json: cannot be read"), 1);

  // The folder must exist before the stream opens a file in it, since a stream does not create
  // directories.
  std::filesystem::create_directories(folder.folder());
  const auto bad = folder.folder() / "bad.json";
  std::ofstream(bad) << "{\n  \"levelList\": [\"A\", \"Nope\"]\n}\n";
  EXPECT_EQ(LevelListData::TryLoad(engine, bad), nullptr);
  // The logged text has the same file, line and field form as the exception's message.
  EXPECT_EQ(capture.Count(korrin::LogLevel::Error, "bad.json:2: levelList[1]: no template named 'Nope'"), 1);
}

}  // namespace

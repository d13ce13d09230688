// Level folders: every "*.json" in file-name order, and the faults of the folder and its files,
// each of which leaves the pack without levels.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "game/levels/LevelFile.hpp"

namespace fs = std::filesystem;

namespace {

// A small level; its name is on line 3 and its one grid row on line 6.
std::string Level(const std::string& name, int health = 2) {
  std::string text = "{\n  \"version\": 1,\n  \"name\": \"";
  text += name;
  text += "\",\n  \"columns\": 3,\n  \"rows\": 4,\n  \"grid\": [\". ";
  // The health is cell 2 of grid[0], between two empty cells. It is written unchecked, so tests
  // can pass values such as 0 or 1000 that the parser must refuse.
  text += std::to_string(health);
  text += " .\"]\n}\n";
  return text;
}

// Gives each test its own directory tree on disk. The level folder sits one step below root, which
// leaves room beside it for files that links can lead out to. The members are public because the
// lambdas in FolderCase reach them through a plain LevelPackTest reference, which protected access
// would not allow from a derived test class.
class LevelPackTest : public ::testing::Test {
 public:
  LevelPackTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep tests that run at the same time out of each other's
    // folders. A leftover from an earlier process with the same id is removed next.
    root = fs::path(::testing::TempDir()) / ("korrin_levelpack_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(root);
    dir = root / "levels";
    fs::create_directories(dir);
  }
  ~LevelPackTest() override {
    // The overload with an error code reports a failed removal instead of throwing, since an
    // exception leaving a destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // loader opens it. Binary mode keeps the byte count equal to text.size(), which the size limit
    // case relies on.
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string In(const std::string& name) const { return (dir / name).string(); }

  fs::path root, dir;
};

std::vector<std::string> Messages(const LevelPack& pack) {
  std::vector<std::string> out;
  for (const LevelError& e : pack.errors) out.push_back(e.ToString());
  return out;
}

TEST_F(LevelPackTest, ReadsEveryJsonFileInNameOrder) {
  // The files are created in the order b, a, 10, so creation order cannot pass for name order.
  // Names compare as text: the digits of "10.json" come before "a.json".
  Write(dir / "b.json", Level("Second"));
  Write(dir / "a.json", Level("First", 1));
  Write(dir / "10.json", Level("Third"));
  Write(dir / "notes.txt", "not a level");
  // The loader does not descend into sub, so this level can reach the pack only through the link
  // z.json, as the fourth entry.
  Write(dir / "sub" / "c.json", Level("Not read: in a subfolder"));
  // A link to a file inside the folder is read like the file.
  fs::create_symlink(dir / "sub" / "c.json", dir / "z.json");
  const LevelPack pack = LoadLevelPack(dir);
  ASSERT_TRUE(pack.ok()) << LevelErrorsText(pack.errors);
  EXPECT_EQ(pack.source, dir.string());
  ASSERT_EQ(pack.levels.size(), 4u);
  const char* names[] = {"Third", "First", "Second", "Not read: in a subfolder"};
  const char* files[] = {"10.json", "a.json", "b.json", "z.json"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pack.levels[i].name, names[i]);
    EXPECT_EQ(pack.levels[i].file, In(files[i]));
  }
  // Index 1 is a.json, the one file written with health 1 instead of the default 2.
  EXPECT_EQ(pack.levels[1].field.blocks.at(0).health, 1);

  // A folder given through a link: the link inside it still leads into the folder.
  fs::create_directory_symlink(dir, root / "linked");
  const LevelPack linked = LoadLevelPack(root / "linked");
  ASSERT_TRUE(linked.ok()) << LevelErrorsText(linked.errors);
  EXPECT_EQ(linked.levels.size(), 4u);
  // The reported path keeps the link's name as the caller gave it and is not resolved to the real
  // folder.
  EXPECT_EQ(linked.levels[3].file, (root / "linked" / "z.json").string());
}

TEST_F(LevelPackTest, FilesAreNamedAsTheFolderWasGiven) {
  Write(dir / "07.json", "{\n  \"version\": 1,\n  oops\n}\n");
  const fs::path old = fs::current_path();
  // The working directory belongs to the whole process, so it is put back before the assertions; a
  // failing ASSERT returns at once and would leave later tests in root.
  fs::current_path(root);
  const LevelPack pack = LoadLevelPack("levels/");
  fs::current_path(old);
  ASSERT_EQ(pack.errors.size(), 1u);
  // The trailing slash of "levels/" is not doubled, and the relative path stays relative.
  EXPECT_EQ(pack.errors[0].file, "levels/07.json");
}

// One faulty folder and the messages it must give. setUp may point dir somewhere else, so expected
// is a function called after the load, when dir and any link targets are in place.
struct FolderCase {
  const char* what;
  std::function<void(LevelPackTest&)> setUp;
  std::function<std::vector<std::string>(const LevelPackTest&)> expected;
};

TEST_F(LevelPackTest, FaultsLeaveThePackEmptyAndAreAllListedInFileOrder) {
  // Spaces after the closing brace are legal JSON, so a level followed by this text is at fault
  // only for its size.
  const std::string big(kMaxLevelFileBytes + 1, ' ');
  const FolderCase cases[] = {
      {"missing folder", [](LevelPackTest& t) { t.dir = t.root / "nope"; },
       [](const LevelPackTest& t) { return std::vector<std::string>{t.dir.string() + ": no such folder"}; }},
      {"not a folder",
       [](LevelPackTest& t) {
         t.dir = t.root / "file.json";
         t.Write(t.dir, Level("A"));
       },
       [](const LevelPackTest& t) { return std::vector<std::string>{t.dir.string() + ": not a folder"}; }},
      {"no level files", [](LevelPackTest& t) { t.Write(t.dir / "readme.txt", "levels go here"); },
       [](const LevelPackTest& t) { return std::vector<std::string>{t.dir.string() + ": holds no level files (*.json)"}; }},
      {"file over the limit",
       [&](LevelPackTest& t) {
         t.Write(t.dir / "01.json", Level("A"));
         t.Write(t.dir / "02.json", Level("B") + big);
       },
       [](const LevelPackTest& t) {
         return std::vector<std::string>{t.In("02.json") + ": is " + std::to_string(kMaxLevelFileBytes + 1 + Level("B").size()) +
                                         " bytes, over the limit of 1048576 for a level file"};
       }},
      {"not UTF-8",
       [](LevelPackTest& t) {
         t.Write(t.dir / "01.json", Level("A"));
         t.Write(t.dir / "02.json", Level("B\xC3(")); 
       },
       [](const LevelPackTest& t) {
         return std::vector<std::string>{t.In("02.json") + ":3: not UTF-8 text: byte 0xC3 at column 13 starts a sequence that is cut short"};
       }},
      {"link out of the folder",
       [](LevelPackTest& t) {
         // The outside file is a valid level, so its location is the only fault.
         t.Write(t.root / "outside.json", Level("Outside"));
         fs::create_symlink(t.root / "outside.json", t.dir / "01.json");
         t.Write(t.dir / "02.json", Level("B"));
       },
       [](const LevelPackTest& t) {
         // The message gives the resolved target, so the expectation resolves it too; the
         // temporary directory may itself be reached through a link.
         return std::vector<std::string>{t.In("01.json") + ": a symbolic link that leads out of the folder (to " +
                                         fs::canonical(t.root / "outside.json").string() + ")"};
       }},
      {"link by a relative path out of the folder",
       [](LevelPackTest& t) {
         t.Write(t.root / "outside.json", Level("Outside"));
         // A relative link target is resolved from the folder that holds the link, so this one
         // leads to root/outside.json.
         fs::create_symlink("../outside.json", t.dir / "01.json");
       },
       [](const LevelPackTest& t) {
         return std::vector<std::string>{t.In("01.json") + ": a symbolic link that leads out of the folder (to " +
                                         fs::canonical(t.root / "outside.json").string() + ")"};
       }},
      {"link to nothing", [](LevelPackTest& t) { fs::create_symlink(t.dir / "gone.txt", t.dir / "01.json"); },
       [](const LevelPackTest& t) { return std::vector<std::string>{t.In("01.json") + ": a symbolic link to nothing"}; }},
      {"a folder named like a level", [](LevelPackTest& t) { fs::create_directories(t.dir / "01.json"); },
       [](const LevelPackTest& t) { return std::vector<std::string>{t.In("01.json") + ": not a regular file"}; }},
      {"a pipe named like a level (never waited on)",
       [](LevelPackTest& t) { ASSERT_EQ(::mkfifo((t.dir / "01.json").c_str(), 0600), 0); },
       [](const LevelPackTest& t) { return std::vector<std::string>{t.In("01.json") + ": not a regular file"}; }},
      {"duplicate names",
       [](LevelPackTest& t) {
         t.Write(t.dir / "01.json", Level("Same"));
         t.Write(t.dir / "02.json", Level("Other"));
         t.Write(t.dir / "03.json", Level("Same"));
       },
       [](const LevelPackTest& t) {
         // The later file gets the error, at the line of its name, and the message points back to
         // the first holder. 02.json lies between them, so comparing neighbours alone would miss
         // the clash.
         return std::vector<std::string>{t.In("03.json") + ":3: name: \"Same\" is already the name of the level in " +
                                         t.In("01.json")};
       }},
      {"every fault of every file",
       [](LevelPackTest& t) {
         t.Write(t.dir / "01.json", Level("A", 0));
         t.Write(t.dir / "02.json", Level("B"));
         t.Write(t.dir / "03.json", "{\n  \"version\": 2\n}\n");
         t.Write(t.dir / "04.json", Level("D", 1000) + "x");
       },
       [](const LevelPackTest& t) {
         return std::vector<std::string>{
             t.In("01.json") + ":6: grid[0], cell 2: health 0 is outside 1 to 999",
             t.In("03.json") + ":2: version: 2 needs a newer Korrin (this one reads level files of version 1)",
             t.In("04.json") + ":8: syntax error while parsing value - invalid literal...",
         };
       }},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture object, so the tree is rebuilt and dir reset each time; an
    // earlier case may have pointed dir at a missing folder or a file.
    fs::remove_all(root);
    dir = root / "levels";
    fs::create_directories(dir);
    c.setUp(*this);
    const LevelPack pack = LoadLevelPack(dir);
    EXPECT_FALSE(pack.ok());
    EXPECT_TRUE(pack.levels.empty()) << "a pack with a fault starts nothing";
    // An expected message ending in "..." is a prefix of the one given.
    const std::vector<std::string> got = Messages(pack), want = c.expected(*this);
    // A difference in count stops here, before the loop indexes both lists by the size of got.
    ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
    for (size_t i = 0; i < got.size(); ++i) {
      const bool prefix = want[i].size() > 3 && want[i].compare(want[i].size() - 3, 3, "...") == 0;
      EXPECT_EQ(prefix ? got[i].substr(0, want[i].size() - 3) : got[i], prefix ? want[i].substr(0, want[i].size() - 3) : want[i]);
    }
  }
}

TEST(LevelPackTexts, NoTextsIsAFaultOfTheSource) {
  // With no file to blame, the error carries the source name in place of a path and has no line
  // number.
  const LevelPack pack = ParseLevelPack("built-in", {});
  EXPECT_FALSE(pack.ok());
  ASSERT_EQ(pack.errors.size(), 1u);
  EXPECT_EQ(pack.errors[0].ToString(), "built-in: no level files");
}

}  // namespace

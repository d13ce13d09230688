// One level file's text: every field onto the playfield description, the defaults, and the faults,
// each named by file, line and field, every one of a file collected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_fixture.hpp"
#include "game/Playfield.hpp"
#include "game/levels/LevelFile.hpp"

namespace {

// Lines: version 2, name 3, columns 4, rows 5, grid 6, its rows 7 and 8.
const std::string kBase =
    "{\n"
    "  \"version\": 1,\n"
    "  \"name\": \"Test\",\n"
    "  \"columns\": 4,\n"
    "  \"rows\": 5,\n"
    "  \"grid\": [\n"
    "    \"1 . 2 .\",\n"
    "    \". # . 3x2\"\n"
    "  ]\n"
    "}\n";

// kBase with `from` replaced by `to` (which must be there).
std::string With(const std::string& from, const std::string& to, std::string text = kBase) {
  // Only the first match is replaced. A missing `from` fails the test and leaves the text as it
  // was, so a change to kBase can't quietly turn a fault case into a plain valid file. Passing an
  // earlier result as `text` chains several edits.
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}
// kBase with more members after the name (line 3).
std::string Adding(const std::string& members) { return With("  \"name\": \"Test\",\n", "  \"name\": \"Test\",\n" + members); }

std::vector<std::string> Messages(const LevelParseResult& r) {
  std::vector<std::string> out;
  for (const LevelError& e : r.errors) out.push_back(e.ToString());
  return out;
}

TEST(LevelFileText, EveryFieldMapsOntoThePlayfield) {
  const std::string text = R"({
  "version": 1,
  "name": "Everything",
  "columns": 5, "rows": 6,
  "cellPitch": 1.25,
  "player": { "health": 7, "column": 1 },
  "aim": { "range": 3.5 },
  "projectile": { "startSpeed": [5, 12], "startTime": 0.4, "cruiseSpeed": [12, 30], "cruiseTime": 1.5 },
  "colours": { "background": "#102030", "floor": "#FFFFFF", "wall": "#00000080", "obstacle": "#ff0000",
               "tank": "#00ff00", "player": "#0000ff", "blocks": ["#ffc74d", "#ff8c52"] },
  "grid": [
    "2  .  #  .  12x3",
    ".  1  .  .  .",
    "   .   .   .  .   ."
  ],
  "tank": { "column": 2, "row": 1, "health": 40, "firePower": 3 }
})";
  // The path is only a label: the text is passed in directly, and the path comes back in
  // level.file and at the head of each message.
  const LevelParseResult r = ParseLevelText(text, "levels/05.json");
  // The streamed message is evaluated only when the check fails, so the index [0] is not reached
  // while the error list is empty.
  ASSERT_TRUE(r.ok()) << Messages(r)[0];
  const LevelDesc& level = *r.level;
  EXPECT_EQ(level.name, "Everything");
  EXPECT_EQ(level.file, "levels/05.json");
  EXPECT_EQ(level.nameLine, 3);
  const PlayfieldDesc& d = level.field;
  EXPECT_EQ(d.columns, 5);
  EXPECT_EQ(d.rows, 6);
  EXPECT_FLOAT_EQ(d.cellPitch, 1.25f);
  EXPECT_EQ(d.playerHealth, 7);
  EXPECT_EQ(d.playerColumn, 1);
  EXPECT_FLOAT_EQ(d.aimRange, 3.5f);
  // A speed pair maps to x (from) and y (to). The file's startSpeed and startTime land in the
  // initSpeed members, cruiseSpeed and cruiseTime in the accerateSpeed ones.
  EXPECT_EQ(d.initSpeedRange.x, 5);
  EXPECT_EQ(d.initSpeedRange.y, 12);
  EXPECT_FLOAT_EQ(d.initSpeedTime, 0.4f);
  EXPECT_EQ(d.accerateSpeedRange.x, 12);
  EXPECT_EQ(d.accerateSpeedRange.y, 30);
  EXPECT_FLOAT_EQ(d.accerateSpeedTime, 1.5f);
  // The first string is the farthest row: rows 5, 4 and 3 of a field 6 deep.
  ASSERT_EQ(d.blocks.size(), 3u);
  // A block's row is rows - 1 - the string's index: 6 - 1 - 0 = 5 for the first string, 4 for the
  // second. Cells run left to right from column 0, and the run of spaces between them does not
  // matter. "12x3" is health 12 with fire power 3, while a plain "2" gets fire power 1. The third
  // string holds only empty cells and adds nothing.
  const PlayfieldBlock expected[] = {{0, 5, 2, 1}, {4, 5, 12, 3}, {1, 4, 1, 1}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.blocks[i].column, expected[i].column) << i;
    EXPECT_EQ(d.blocks[i].row, expected[i].row) << i;
    EXPECT_EQ(d.blocks[i].health, expected[i].health) << i;
    EXPECT_EQ(d.blocks[i].firePower, expected[i].firePower) << i;
  }
  ASSERT_EQ(d.obstacles.size(), 1u);
  EXPECT_EQ(d.obstacles[0].column, 2);
  EXPECT_EQ(d.obstacles[0].row, 5);
  ASSERT_TRUE(d.tank.has_value());
  EXPECT_EQ(d.tank->column, 2);
  EXPECT_EQ(d.tank->row, 1);
  EXPECT_EQ(d.tank->health, 40);
  EXPECT_EQ(d.tank->firePower, 3);
  const PlayfieldColours& c = d.colours;
  // Each pair of hex digits is a byte divided by 255. Six digits leave alpha at 1, while the
  // fourth pair of an eight-digit colour sets it: 0x80 is 128 / 255, about 0.502.
  EXPECT_NEAR(c.background.r, 0x10 / 255.0f, 1e-6f);
  EXPECT_NEAR(c.background.g, 0x20 / 255.0f, 1e-6f);
  EXPECT_NEAR(c.background.b, 0x30 / 255.0f, 1e-6f);
  EXPECT_EQ(c.background.a, 1);
  EXPECT_EQ(c.floor.r, 1);
  EXPECT_NEAR(c.wall.a, 0x80 / 255.0f, 1e-6f);
  EXPECT_EQ(c.obstacle.r, 1);
  EXPECT_EQ(c.tank.g, 1);
  EXPECT_EQ(c.player.b, 1);
  ASSERT_EQ(c.blockRamp.size(), 2u);
  EXPECT_NEAR(c.blockRamp[1].g, 0x8c / 255.0f, 1e-6f);
}

TEST(LevelFileText, LeftOutFieldsTakeThePlayfieldDefaults) {
  const LevelParseResult r = ParseLevelText(kBase, "x.json");
  ASSERT_TRUE(r.ok()) << Messages(r)[0];
  const PlayfieldDesc& d = r.level->field;
  // The expected values come from a default-made description rather than from literals, so
  // changing a default in the game does not break this test. What it guards is that the reader
  // leaves an absent field alone.
  const PlayfieldDesc defaults;
  EXPECT_EQ(d.cellPitch, defaults.cellPitch);
  EXPECT_EQ(d.playerHealth, defaults.playerHealth);
  EXPECT_EQ(d.playerColumn, -1) << "the middle";
  EXPECT_EQ(d.aimRange, defaults.aimRange);
  EXPECT_EQ(d.initSpeedRange.x, defaults.initSpeedRange.x);
  EXPECT_EQ(d.accerateSpeedRange.y, defaults.accerateSpeedRange.y);
  EXPECT_EQ(d.initSpeedTime, defaults.initSpeedTime);
  EXPECT_EQ(d.accerateSpeedTime, defaults.accerateSpeedTime);
  EXPECT_EQ(d.colours.blockRamp.size(), defaults.colours.blockRamp.size());
  EXPECT_EQ(d.colours.wall.b, defaults.colours.wall.b);
  EXPECT_FALSE(d.tank.has_value());
  // These come from the base text: blocks "1", "2" and "3x2", and one "#".
  EXPECT_EQ(d.blocks.size(), 3u);
  EXPECT_EQ(d.obstacles.size(), 1u);
}

// One broken text and the single message it must give.
struct FaultCase {
  const char* what;
  std::string text;
  std::string expected;  // the whole "file:line: message"; a trailing "..." matches a prefix
};

TEST(LevelFileText, EachFaultIsNamedByLineAndField) {
  // Twenty arrays inside one another, with their brackets balanced, so the depth limit of 16 is
  // the only thing wrong with the text.
  const std::string deep = std::string(20, '[') + std::string(20, ']');
  const FaultCase cases[] = {
      {"syntax", With("\"rows\": 5,", "\"rows\": 5,,"), "f.json:5: syntax error..."},
      {"truncated", kBase.substr(0, kBase.find("    \". #")), "f.json:8: syntax error..."},
      {"empty text", "", "f.json:1: syntax error..."},
      {"not an object", "[1, 2]", "f.json:1: a level is a JSON object ({ ... }), found an array"},
      {"newer version", With("\"version\": 1", "\"version\": 2"),
       "f.json:2: version: 2 needs a newer Korrin (this one reads level files of version 1)"},
      {"older version", With("\"version\": 1", "\"version\": 0"),
       "f.json:2: version: 0 is not a level file version (this Korrin reads version 1)"},
      {"no version", With("  \"version\": 1,\n", ""), "f.json:1: version: missing (this Korrin reads level files of version 1)"},
      {"no name", With("  \"name\": \"Test\",\n", ""), "f.json:1: name: missing (the level's name)"},
      {"blank name", With("\"Test\"", "\"  \""), "f.json:3: name: empty"},
      {"name with a control character", With("\"Test\"", "\"Te\\u0007st\""),
       "f.json:3: name: \"Te\\x07st\" holds a control character"},
      {"the launcher's name", With("\"Test\"", "\"Launcher\""),
       "f.json:3: name: \"Launcher\" is the launcher scene's name; give the level another"},
      {"wrong type", With("\"columns\": 4", "\"columns\": \"4\""), "f.json:4: columns: expected a whole number, found a string"},
      {"rows out of range", With("\"rows\": 5", "\"rows\": 17"), "f.json:5: rows: must be a whole number from 3 to 16, not 17"},
      {"given twice", With("\"rows\": 5,", "\"rows\": 5,\n  \"rows\": 6,"), "f.json:6: rows: given twice (first on line 5)"},
      {"unknown field", Adding("  \"colour\": \"#ffffff\",\n"),
       "f.json:4: colour: unknown field (a level has version, name, columns, rows, cellPitch, player, aim, projectile, "
       "colours, grid, tank)"},
      {"unknown nested field", Adding("  \"player\": { \"helth\": 3 },\n"),
       "f.json:4: player.helth: unknown field (player has health, column)"},
      {"odd key shown quoted", Adding("  \"a.b\\n\": 1,\n"), "f.json:4: \"a.b\\x0a\": unknown field..."},
      {"cell count", With("\"1 . 2 .\"", "\"1 . 2 . 1\""), "f.json:7: grid[0]: row 4 has 5 cells, the playfield has 4"},
      {"bad cell", With("\"1 . 2 .\"", "\"1 . 2y .\""),
       "f.json:7: grid[0], cell 3: \"2y\" is not a cell (\".\" empty, \"#\" an obstacle, \"3\" a block of 3 points, \"3x2\" one "
       "with fire power 2)"},
      {"cell health", With("\"1 . 2 .\"", "\"1000 . 2 .\""), "f.json:7: grid[0], cell 1: health 1000 is outside 1 to 999"},
      {"cell health of 0", With("\"1 . 2 .\"", "\"0 . 2 .\""), "f.json:7: grid[0], cell 1: health 0 is outside 1 to 999"},
      {"cell fire power", With("3x2", "3x0"), "f.json:8: grid[1], cell 4: fire power 0 is outside 1 to 99"},
      {"row not a string", With("\"1 . 2 .\"", "[1, 2]"), "f.json:7: grid[0]: expected a string of cells, found an array"},
      {"more rows than the field", With("\"rows\": 5", "\"rows\": 3", With("\"1 . 2 .\",", "\"1 . 2 .\", \". . . .\", \". . . .\",")),
       "f.json:6: grid: 4 rows, the playfield has 3"},
      {"nothing to beat", With("\"1 . 2 .\"", "\". . . .\"", With("3x2", ".")),
       "f.json:6: grid: no block and no tank, so there is nothing to beat"},
      {"player health", Adding("  \"player\": { \"health\": 0 },\n"),
       "f.json:4: player.health: must be a whole number from 1 to 999, not 0"},
      {"player health not whole", Adding("  \"player\": { \"health\": 2.5 },\n"),
       "f.json:4: player.health: must be a whole number from 1 to 999, not 2.5"},
      {"player column", Adding("  \"player\": { \"column\": 4 },\n"),
       "f.json:4: player.column: must be a whole number from 0 to 3, not 4"},
      {"tank on an obstacle", Adding("  \"tank\": { \"column\": 1, \"row\": 3, \"health\": 9 },\n"),
       "f.json:4: tank: column 1, row 3 holds an obstacle (grid[1], cell 2)"},
      {"tank on a block", Adding("  \"tank\": { \"column\": 2, \"row\": 4, \"health\": 9 },\n"),
       "f.json:4: tank: column 2, row 4 holds a block (grid[0], cell 3)"},
      {"tank outside", Adding("  \"tank\": { \"column\": 0, \"row\": 5, \"health\": 9 },\n"),
       "f.json:4: tank.row: must be a whole number from 0 to 4, not 5"},
      {"tank without health", Adding("  \"tank\": { \"column\": 0, \"row\": 0 },\n"), "f.json:4: tank.health: missing (the tank's health)"},
      {"tank fire power", Adding("  \"tank\": { \"column\": 0, \"row\": 0, \"health\": 5, \"firePower\": 100 },\n"),
       "f.json:4: tank.firePower: must be a whole number from 1 to 99, not 100"},
      {"bad colour", Adding("  \"colours\": { \"wall\": \"#12345\" },\n"),
       "f.json:4: colours.wall: \"#12345\" is not a colour (\"#rrggbb\" or \"#rrggbbaa\")"},
      {"colour not hex", Adding("  \"colours\": { \"blocks\": [\"#ffffff\", \"#gg0000\"] },\n"),
       "f.json:4: colours.blocks[1]: \"#gg0000\" is not a colour (\"#rrggbb\" or \"#rrggbbaa\")"},
      {"no block colours", Adding("  \"colours\": { \"blocks\": [] },\n"),
       "f.json:4: colours.blocks: 0 colours, give 1 to 16 (one per health, the last for all above)"},
      {"negative speed", Adding("  \"projectile\": { \"startSpeed\": [-1, 5] },\n"),
       "f.json:4: projectile.startSpeed[0]: must be above 0 and at most 100, not -1"},
      {"no final speed", Adding("  \"projectile\": { \"cruiseSpeed\": [5, 0] },\n"),
       "f.json:4: projectile.cruiseSpeed[1]: must be above 0 and at most 100, not 0"},
      {"one speed", Adding("  \"projectile\": { \"cruiseSpeed\": [5] },\n"),
       "f.json:4: projectile.cruiseSpeed: expected [from, to], two speeds in units a second, found 1 values"},
      {"zero time", Adding("  \"projectile\": { \"startTime\": 0 },\n"),
       "f.json:4: projectile.startTime: must be above 0 and at most 10, not 0"},
      {"aim range", Adding("  \"aim\": { \"range\": -2 },\n"), "f.json:4: aim.range: must be above 0 and at most 10, not -2"},
      {"huge number", Adding("  \"aim\": { \"range\": 1e400 },\n"), "f.json:4: number overflow parsing '1e400'"},
      {"cells narrower than blocks", Adding("  \"cellPitch\": 0.5,\n"),
       "f.json:4: cellPitch: must be from 0.85 (a block's edge) to 4, not 0.5"},
      {"too deep", Adding("  \"aim\": " + deep + ",\n"), "f.json:4: nested deeper than 16 levels"},
  };
  for (const FaultCase& c : cases) {
    const LevelParseResult r = ParseLevelText(c.text, "f.json");
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_FALSE(r.level.has_value()) << c.what;
    const std::vector<std::string> got = Messages(r);
    // Exactly one message is demanded, so a fault must not drag others behind it: a row with a bad
    // cell, for instance, may not also be reported for its cell count. It has to stop the test
    // here, because got[0] is read next.
    ASSERT_EQ(got.size(), 1u) << c.what << ": " << ::testing::PrintToString(got);
    // An expected text ending in "..." is compared without those three characters, so only the
    // start of a syntax error is pinned and not the JSON parser's own wording. The length is
    // tested first, because size() - 3 on a shorter string would wrap around to a huge number.
    const bool prefix = c.expected.size() > 3 && c.expected.compare(c.expected.size() - 3, 3, "...") == 0;
    if (prefix) EXPECT_EQ(got[0].substr(0, c.expected.size() - 3), c.expected.substr(0, c.expected.size() - 3)) << c.what;
    else EXPECT_EQ(got[0], c.expected) << c.what;
  }
}

TEST(LevelFileText, TextThatIsNotUtf8IsRefusedAtItsByte) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // The three overlong forms all spell "/" (0x2F) in more bytes than it needs. 0xED 0xA0 0x80
  // would be U+D800, the first surrogate, and 0xF4 0x90 0x80 0x80 would be U+110000, one past the
  // last code point. The cut sequence wants a third byte but meets the "s" of "st".
  const Case cases[] = {
      {"overlong two bytes", "\xC0\xAF", "byte 0xC0 at column 14 starts an overlong form"},
      {"overlong three bytes", "\xE0\x80\xAF", "byte 0xE0 at column 14 starts an overlong form"},
      {"overlong four bytes", "\xF0\x80\x80\xAF", "byte 0xF0 at column 14 starts an overlong form"},
      {"surrogate", "\xED\xA0\x80", "byte 0xED at column 14 starts a UTF-16 surrogate"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "byte 0xF4 at column 14 starts a code point beyond U+10FFFF"},
      {"cut short", "\xE2\x82", "byte 0xE2 at column 14 starts a sequence that is cut short"},
      {"stray continuation", "\x80", "byte 0x80 at column 14 is a continuation byte without a lead byte"},
      {"never UTF-8", "\xFF", "byte 0xFF at column 14 never appears in UTF-8"},
  };
  for (const Case& c : cases) {
    const LevelParseResult r = ParseLevelText(With("\"Test\"", "\"Te" + c.bytes + "st\""), "f.json");
    // One error only: the bad byte is reported as an encoding fault and not a second time as a
    // syntax error.
    ASSERT_EQ(r.errors.size(), 1u) << c.what;
    EXPECT_EQ(r.errors[0].ToString(), std::string("f.json:3: not UTF-8 text: ") + c.message) << c.what;
  }
  // Cut short by the end of the text itself.
  const LevelParseResult end = ParseLevelText(kBase + "\xF0\x9F", "f.json");
  ASSERT_EQ(end.errors.size(), 1u);
  EXPECT_EQ(end.errors[0].line, 11);
  // A byte order mark is no fault.
  EXPECT_TRUE(ParseLevelText("\xEF\xBB\xBF" + kBase, "f.json").ok());
  // A long key is cut for its message at the start of a character, so the message stays UTF-8.
  const LevelParseResult cut = ParseLevelText(Adding("  \"" + std::string(39, 'k') + "\xC3\xA9\": 1,\n"), "f.json");
  // The key is 39 letters and then a character of two bytes, 40 and 41. The message must stop
  // after the 39 letters; keeping byte 40 alone would leave half a character in it.
  ASSERT_EQ(cut.errors.size(), 1u);
  const std::string cutKey = "\"" + std::string(39, 'k') + "...\": unknown field";
  // Only the start is compared, because the message goes on after "unknown field".
  EXPECT_EQ(cut.errors[0].message.substr(0, cutKey.size()), cutKey);
  // Well-formed text of every length is read, and the name keeps it.
  const LevelParseResult fine = ParseLevelText(With("\"Test\"", "\"Caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9D\x84\x9E\""), "f.json");
  // The name holds characters of two, three and four bytes, and they must come through unchanged.
  ASSERT_TRUE(fine.ok()) << Messages(fine)[0];
  EXPECT_EQ(fine.level->name, "Caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9D\x84\x9E");
}

TEST(LevelFileText, EveryFaultOfAFileIsListedInLineOrder) {
  // Lines: aim 4, extra 5, columns 6, rows 7, grid 8, its rows 9 and 10.
  std::string text = Adding("  \"aim\": { \"range\": 0 },\n  \"extra\": true,\n");
  // Each edit works on the result of the one before, so the faults pile up in one text. None of
  // them adds a line, so the line numbers given above stay true.
  text = With("\"rows\": 5", "\"rows\": 50", text);
  text = With("\"1 . 2 .\"", "\"1 . q .\"", text);
  text = With("3x2", "3x2 .", text);
  const LevelParseResult r = ParseLevelText(text, "f.json");
  // The reader carries on after a fault, and one bad field changes what it can say about others.
  // With rows refused, a grid string has no row number, so the last message says "a row" where the
  // single fault above could say "row 4". The columns are still good, so the 5 cells can be held
  // against 4.
  const std::vector<std::string> want = {
      "f.json:4: aim.range: must be above 0 and at most 10, not 0",
      "f.json:5: extra: unknown field (a level has version, name, columns, rows, cellPitch, player, aim, projectile, "
      "colours, grid, tank)",
      "f.json:7: rows: must be a whole number from 3 to 16, not 50",
      "f.json:9: grid[0], cell 3: \"q\" is not a cell (\".\" empty, \"#\" an obstacle, \"3\" a block of 3 points, \"3x2\" one "
      "with fire power 2)",
      "f.json:10: grid[1]: a row has 5 cells, the playfield has 4",
  };
  EXPECT_EQ(Messages(r), want);
  EXPECT_FALSE(r.level.has_value());
}

TEST(LevelFileText, AFileFullOfFaultsListsTheFirstFiftyAndCountsTheRest) {
  std::string members;
  for (int i = 0; i < 80; ++i) members += "  \"x" + std::to_string(i) + "\": 0,\n";
  const LevelParseResult r = ParseLevelText(Adding(members), "f.json");
  // The extra entry is the closing count: 80 faults less the 50 listed leaves 30. It belongs to
  // the file as a whole, so it prints without a line number.
  ASSERT_EQ(r.errors.size(), kMaxLevelErrorsPerFile + 1);
  EXPECT_EQ(r.errors[0].line, 4);
  EXPECT_EQ(r.errors.back().ToString(), "f.json: 30 more faults not listed");
}

TEST(LevelFileText, TextOverTheSizeLimitIsNotParsed) {
  // Spaces after the closing brace are valid JSON, so the padded text has nothing wrong with it
  // but its length, one byte over the limit.
  const std::string text = kBase + std::string(kMaxLevelFileBytes + 1 - kBase.size(), ' ');
  const LevelParseResult r = ParseLevelText(text, "f.json");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].ToString(), "f.json: is 1048577 bytes, over the limit of 1048576 for a level file");
  // Cutting off the one extra byte gives a text of exactly the limit, which must still be read:
  // the limit itself is allowed.
  EXPECT_TRUE(ParseLevelText(text.substr(0, kMaxLevelFileBytes), "f.json").ok());
}

TEST(LevelFileText, ErrorsPrintAsFileLineMessage) {
  EXPECT_EQ((LevelError{"levels/07.json", 12, "row 3 has 8 cells"}).ToString(), "levels/07.json:12: row 3 has 8 cells");
  EXPECT_EQ((LevelError{"levels", 0, "no such folder"}).ToString(), "levels: no such folder");
  // Each error in the joined text ends with a newline, the last one too, so no errors give an
  // empty string and not a blank line.
  EXPECT_EQ(LevelErrorsText({{"a.json", 1, "x"}, {"b", 0, "y"}}), "a.json:1: x\nb: y\n");
  EXPECT_EQ(LevelErrorsText({}), "");
}

// Values at the edges of every range build: nothing the reader accepts is refused by the builder.
class LevelFileBuild : public LevelBuildTest {};

TEST_F(LevelFileBuild, EdgeValuesBuild) {
  std::string wide, narrow;
  // Builds a full row of 12 cells: one block with the highest health and fire power, then eleven
  // obstacles.
  for (int i = 0; i < 12; ++i) wide += i == 0 ? "999x99" : " #";
  // The first level is the largest field with the closest cells, and puts the player and the tank
  // in the last column, 11. The second is the smallest field with the widest cells. Its grid is
  // empty, which is accepted because the tank gives the player something to beat, and the tank
  // stands in the last row, 3 - 1 = 2. The tiny 1e-6 values stand just above the excluded 0.
  const std::string edges[] = {
      "{\"version\": 1, \"name\": \"W\", \"columns\": 12, \"rows\": 16, \"cellPitch\": 0.85, \"grid\": [\"" + wide +
          "\"], \"player\": {\"health\": 999, \"column\": 11}, \"aim\": {\"range\": 10},"
          " \"projectile\": {\"startSpeed\": [100, 1e-6], \"startTime\": 1e-6, \"cruiseSpeed\": [1e-6, 1e-6], \"cruiseTime\": 10},"
          " \"tank\": {\"column\": 11, \"row\": 0, \"health\": 999, \"firePower\": 99}}",
      "{\"version\": 1, \"name\": \"N\", \"columns\": 3, \"rows\": 3, \"cellPitch\": 4, \"grid\": [],"
      " \"player\": {\"health\": 1, \"column\": 0}, \"aim\": {\"range\": 1e-6},"
      " \"tank\": {\"column\": 0, \"row\": 2, \"health\": 1}, \"colours\": {\"blocks\": [\"#000000\"]}}",
  };
  for (const std::string& text : edges) {
    const LevelParseResult r = ParseLevelText(text, "edge.json");
    ASSERT_TRUE(r.ok()) << Messages(r)[0];
    // Loads the fixture's one scene anew for each text, so that a playfield is not built on top of
    // the one before.
    engine.LoadSceneNow(0);
    EXPECT_NO_THROW(BuildPlayfield(r.level->field)) << text;
    // Building alone does not run the level; the steps take the edge values through its first
    // updates as well.
    Step(2);
  }
}

}  // namespace

/*
 * Turns JSON level files into LevelDesc values, or into a list of faults with file and line.
 * ParseLevelText checks size and UTF-8, has the SAX parser build a tree of Nodes that know their
 * lines, and gives the tree to LevelReader, which checks the fields and collects faults as it
 * goes. PackBuilder joins the results into a pack that keeps its levels only when no file had a
 * fault. LoadLevelPack feeds it the files of a folder in name order, ParseLevelPack texts already
 * in memory.
 */
#include "game/levels/LevelFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "JsonLines.hpp"
#include "game/KorrinGame.hpp"

namespace fs = std::filesystem;

std::string LevelError::ToString() const {
  return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}

std::string LevelErrorsText(const std::vector<LevelError>& errors) {
  std::string out;
  for (const LevelError& e : errors) out += e.ToString() + "\n";
  return out;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Text checks

struct Utf8Fault {
  // Index of the first byte of the faulty sequence, even when a later byte is the wrong one.
  size_t offset;
  // The end of a sentence that ParseLevelText begins with the byte and its column, so it is worded
  // to follow them.
  const char* what;
};

// The first byte that does not start a well-formed UTF-8 sequence: overlong forms, UTF-16
// surrogates, code points beyond U+10FFFF and sequences cut short are all refused.
std::optional<Utf8Fault> FirstUtf8Fault(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c < 0xC0) return Utf8Fault{i, "is a continuation byte without a lead byte"};
    // 0xC0 and 0xC1 could only encode code points below 0x80, which a single byte already holds.
    if (c < 0xC2) return Utf8Fault{i, "starts an overlong form"};
    if (c > 0xF4) return Utf8Fault{i, "never appears in UTF-8"};
    // The number of continuation bytes: one after 0xC2 to 0xDF, two after 0xE0 to 0xEF, three
    // after 0xF0 to 0xF4.
    const size_t extra = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    // The second byte's range is narrower after some lead bytes.
    unsigned lo = 0x80, hi = 0xBF;
    // Read only for the four lead bytes below. With the full range 0x80 to 0xBF, the first test in
    // the loop has already refused whatever the second one would.
    const char* narrowFault = "";
    // For example 0xE0 0x9F 0xBF would decode to U+07FF, which fits in two bytes.
    if (c == 0xE0) lo = 0xA0, narrowFault = "starts an overlong form";
    // 0xED 0xA0 0x80 would decode to U+D800, the first surrogate.
    if (c == 0xED) hi = 0x9F, narrowFault = "starts a UTF-16 surrogate";
    if (c == 0xF0) lo = 0x90, narrowFault = "starts an overlong form";
    // 0xF4 0x90 0x80 0x80 would decode to U+110000, one past the last code point.
    if (c == 0xF4) hi = 0x8F, narrowFault = "starts a code point beyond U+10FFFF";
    for (size_t k = 1; k <= extra; ++k) {
      // The length is tested first, so a sequence cut off by the end of the text is not read past
      // it.
      if (i + k >= n || p[i + k] < 0x80 || p[i + k] > 0xBF)
        return Utf8Fault{i, "starts a sequence that is cut short"};
      if (k == 1 && (p[i + 1] < lo || p[i + 1] > hi)) return Utf8Fault{i, narrowFault};
    }
    i += extra + 1;
  }
  return std::nullopt;
}

// Keys and strings from the file, fit for a one-line message: control characters escaped, long
// text cut.
std::string Shown(std::string_view s) {
  // Counts bytes of the input before escaping, so the result can be longer than this.
  constexpr size_t kMax = 40;
  size_t shown = std::min(s.size(), kMax);
  // Cut at the start of a character, never inside one.
  while (shown < s.size() && shown > 0 && (static_cast<unsigned char>(s[shown]) & 0xC0) == 0x80) --shown;
  std::string out = "\"";
  for (size_t i = 0; i < shown; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // A tab comes out as the four characters \x09, which keeps the message on one line.
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  if (shown < s.size()) out += "...";
  return out + "\"";
}

// %g keeps six significant digits and drops trailing zeros: 3.0 gives "3", 1234567 gives
// "1.23457e+06".
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// ---------------------------------------------------------------------------------------------
// The document: a small tree in which every value knows its line (a member the line of its key).

struct Node {
  enum class Kind : unsigned char { Null, Bool, Number, String, Object, Array };
  Kind kind = Kind::Null;
  bool whole = false;  // a number without a fraction
  int line = 0;
  double number = 0;
  std::string key;  // a member's name
  std::string text;  // a string's value
  // A member given twice is in here twice; LevelReader::Find takes the first.
  std::vector<Node> children;  // members or items, in file order
};

const char* TypeName(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Null: return "null";
    case Node::Kind::Bool: return "a boolean";
    case Node::Kind::Number: return "a number";
    case Node::Kind::String: return "a string";
    case Node::Kind::Object: return "an object";
    case Node::Kind::Array: return "an array";
  }
  return "a value";
}

// No level needs more; the limit keeps the tree's recursive destruction shallow.
constexpr size_t kMaxDepth = 16;

// Handler for the nlohmann SAX parser. Each value becomes a Node attached to the container on top
// of stack_; an opening bracket pushes a Frame and a closing one pops it. A callback that returns
// false ends the parse, with the reason in error and errorLine.
class TreeSax {
 public:
  using json = nlohmann::json;

  // The iterators advance this same counter during the parse, so it must outlive the handler and
  // be the one they were given.
  explicit TreeSax(const json_lines::LineCounter& counter) : counter_(counter) {}

  Node root;
  std::string error;  // a fault that stopped the parse, without its position
  int errorLine = 0;
  // Faults found on the way that did not stop it (a member given twice).
  std::vector<std::pair<int, std::string>> faults;

  bool null() { return Put(Node{}); }
  // The value is dropped: no field of a level takes a boolean, so the kind is enough to report the
  // wrong type.
  bool boolean(bool) {
    Node n;
    n.kind = Node::Kind::Bool;
    return Put(std::move(n));
  }
  // A double holds integers exactly up to 2^53, far above the limits checked later, so a larger
  // number may be rounded but is still refused.
  bool number_integer(json::number_integer_t v) { return Number(static_cast<double>(v), true); }
  bool number_unsigned(json::number_unsigned_t v) { return Number(static_cast<double>(v), true); }
  bool number_float(json::number_float_t v, const std::string&) {
    // 3.0 and 1e2 count as whole, 3.5 does not. Infinity equals its own floor, hence the isfinite
    // test.
    return Number(v, std::isfinite(v) && v == std::floor(v));
  }
  bool string(json::string_t& v) {
    Node n;
    n.kind = Node::Kind::String;
    n.text = std::move(v);
    return Put(std::move(n));
  }
  // The parser's interface asks for this callback, though JSON text cannot hold such a value.
  bool binary(json::binary_t&) {
    error = "binary values are not part of JSON text";
    errorLine = counter_.tokenLine;
    return false;
  }
  bool start_object(std::size_t) { return Open(Node::Kind::Object); }
  bool start_array(std::size_t) { return Open(Node::Kind::Array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(json::string_t& k) {
    // A key arrives only inside an open object, so the stack is not empty here.
    Frame& top = stack_.back();
    // emplace leaves an existing entry alone, so a third mention of a key still refers to the line
    // of the first.
    auto [it, fresh] = top.keyLines.emplace(k, counter_.tokenLine);
    if (!fresh)
      faults.emplace_back(counter_.tokenLine, Join(top.field, k) + ": given twice (first on line " +
                                                  std::to_string(it->second) + ")");
    // Held until the value arrives: ChildField builds a container's name from it, then Put moves
    // it into the node.
    pendingKey_ = std::move(k);
    pendingKeyLine_ = counter_.tokenLine;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    error = json_lines::SyntaxMessage(ex);
    // The line the parser has read up to, which is later than tokenLine when line ends followed
    // the last token.
    errorLine = counter_.line;
    return false;
  }

  // "player.health", "grid[2]": the names messages give fields.
  static std::string Join(const std::string& parent, std::string_view key) {
    // Other keys are quoted, so a key a.b inside player reads player."a.b" and is not taken for
    // two levels; an empty key shows as "".
    const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
    const std::string shown = plain ? std::string(key) : Shown(key);
    return parent.empty() ? shown : parent + "." + shown;
  }

 private:
  struct Frame {
    Node* node;
    // The container's full name, such as "colours.blocks", built once when it opens and used as
    // the prefix for its members.
    std::string field;
    std::unordered_map<std::string, int> keyLines;  // objects: the line each member was first given on
  };

  bool Number(double v, bool whole) {
    Node n;
    n.kind = Node::Kind::Number;
    n.number = v;
    n.whole = whole;
    return Put(std::move(n));
  }

  bool Open(Node::Kind kind) {
    // Tested before the push, so 16 containers may be open at once and the 17th ends the parse.
    if (stack_.size() >= kMaxDepth) {
      error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
      errorLine = counter_.tokenLine;
      return false;
    }
    Node n;
    n.kind = kind;
    // Must come before Put, which moves the pending key away and adds the child: an array item
    // would then be named one index too high.
    std::string field = ChildField();
    Put(std::move(n));
    // last_ points at the node as stored in the tree; the local n has been moved from.
    stack_.push_back(Frame{last_, std::move(field), {}});
    return true;
  }
  bool Close() {
    stack_.pop_back();
    return true;
  }

  // Names the value about to be added. The child count is its index to be, so the third item of
  // grid is "grid[2]"; the top value has an empty name.
  std::string ChildField() const {
    if (stack_.empty()) return {};
    const Frame& top = stack_.back();
    if (top.node->kind == Node::Kind::Array) return top.field + "[" + std::to_string(top.node->children.size()) + "]";
    return Join(top.field, pendingKey_);
  }

  // A nested container is filled before its parent receives anything else, so the pointers on
  // the stack stay valid while they are there.
  bool Put(Node n) {
    // With nothing open, this is the document's top value, which may also be a bare number or
    // string; LevelReader::Read refuses those.
    if (stack_.empty()) {
      n.line = counter_.tokenLine;
      root = std::move(n);
      last_ = &root;
      return true;
    }
    Node& parent = *stack_.back().node;
    if (parent.kind == Node::Kind::Object) {
      n.key = std::move(pendingKey_);
      // The value may start some lines below its key; messages name the field, so they point at
      // the key.
      n.line = pendingKeyLine_;
    } else {
      n.line = counter_.tokenLine;
    }
    parent.children.push_back(std::move(n));
    // Taken after the push, since push_back may move the items to new storage.
    last_ = &parent.children.back();
    return true;
  }

  const json_lines::LineCounter& counter_;
  std::vector<Frame> stack_;
  std::string pendingKey_;
  int pendingKeyLine_ = 0;
  Node* last_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Validation: every fault is collected, then the level is made only when there was none.

constexpr int kMinColumns = 3, kMaxColumns = 12;
constexpr int kMinRows = 3, kMaxRows = 16;
constexpr int kMaxHealth = 999, kMaxFirePower = 99;
constexpr double kMaxCellPitch = 4;
constexpr double kMaxAimRange = 10;
constexpr double kMaxSpeed = 100, kMaxPhaseTime = 10;
// In bytes of UTF-8, not characters: an accented letter takes two or more.
constexpr size_t kMaxNameBytes = 64;
constexpr size_t kMaxBlockColours = 16;

// What one cell of the playfield holds and where the file says so, so that a tank placed on it can
// be reported with the place in the grid.
struct Occupant {
  enum Kind : unsigned char { None, Obstacle, Block } kind = None;
  // Both count from 0 in file order: gridIndex is the string in "grid" (0 is the farthest row),
  // cell the position in that string. Messages show the cell counted from 1.
  int gridIndex = 0, cell = 0;
};

// Checks a parsed tree and fills a LevelDesc. The helpers record a fault and return nothing
// instead of stopping, so one pass can list faults in many fields. One reader serves one file:
// errors, sawBlock_ and hasTank_ are not reset.
class LevelReader {
 public:
  explicit LevelReader(std::string_view file) : file_(file) {}

  std::vector<LevelError> errors;

  void Fault(int line, std::string message) { errors.push_back({file_, line, std::move(message)}); }
  // In line order, the first kMaxLevelErrorsPerFile of them and how many more there were.
  void Finish() {
    // Read goes field by field, not in file order, so faults can arrive out of line order. A
    // stable sort keeps those of one line in the order they were found.
    std::stable_sort(errors.begin(), errors.end(), [](const LevelError& a, const LevelError& b) { return a.line < b.line; });
    if (errors.size() <= kMaxLevelErrorsPerFile) return;
    const size_t more = errors.size() - kMaxLevelErrorsPerFile;
    errors.resize(kMaxLevelErrorsPerFile);
    // Added after the sort, so this entry stays last although its line is 0.
    errors.push_back({file_, 0, std::to_string(more) + " more faults not listed"});
  }

  std::optional<LevelDesc> Read(const Node& root) {
    if (root.kind != Node::Kind::Object) {
      Fault(root.line, std::string("a level is a JSON object ({ ... }), found ") + TypeName(root));
      return std::nullopt;
    }
    // The version first: a newer format may mean anything by the rest.
    const Node* version = Find(root, "version");
    // Only a newer version ends the reading. One that is missing, malformed or too low is a fault
    // like others, and the rest of the file is still checked.
    if (!version) {
      Fault(root.line, "version: missing (this Korrin reads level files of version " + std::to_string(kLevelFormatVersion) + ")");
    } else if (version->kind != Node::Kind::Number || !version->whole) {
      Fault(version->line, std::string("version: expected a whole number, found ") +
                               (version->kind == Node::Kind::Number ? Num(version->number) : TypeName(*version)));
    } else if (version->number > kLevelFormatVersion) {
      Fault(version->line, "version: " + Num(version->number) + " needs a newer Korrin (this one reads level files of version " +
                               std::to_string(kLevelFormatVersion) + ")");
      return std::nullopt;
    } else if (version->number != kLevelFormatVersion) {
      Fault(version->line, "version: " + Num(version->number) + " is not a level file version (this Korrin reads version " +
                               std::to_string(kLevelFormatVersion) + ")");
    }
    CheckKeys(root, "", "a level",
              {"version", "name", "columns", "rows", "cellPitch", "player", "aim", "projectile", "colours", "grid", "tank"});

    LevelDesc level;
    level.file = file_;
    // Fields the file leaves out keep the values that PlayfieldDesc starts with.
    PlayfieldDesc& d = level.field;

    if (const Node* name = Required(root, "", "name", "the level's name")) {
      if (name->kind != Node::Kind::String) TypeFault(*name, "name", "a string");
      else if (name->text.find_first_not_of(" \t") == std::string::npos) Fault(name->line, "name: empty");
      else if (name->text.size() > kMaxNameBytes)
        Fault(name->line, "name: " + std::to_string(name->text.size()) + " bytes long, at most " + std::to_string(kMaxNameBytes));
      else if (std::any_of(name->text.begin(), name->text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        Fault(name->line, "name: " + Shown(name->text) + " holds a control character");
      else if (name->text == game_scene::kLauncherSceneName)
        Fault(name->line, "name: " + Shown(name->text) + " is the launcher scene's name; give the level another");
      else level.name = name->text;
      // Kept for PackBuilder, which points here when another file already uses the name.
      level.nameLine = name->line;
    }

    // Empty when the field is missing or at fault. Later checks that depend on the size then
    // relax, so one wrong size does not bring a string of faults that follow from it.
    const std::optional<int> columns = Whole(Required(root, "", "columns", "the playfield's width in cells"), "columns",
                                             kMinColumns, kMaxColumns);
    const std::optional<int> rows = Whole(Required(root, "", "rows", "the playfield's depth in cells"), "rows", kMinRows, kMaxRows);
    if (columns) d.columns = *columns;
    if (rows) d.rows = *rows;

    // The pitch is held against blockSize as a float, the precision it is stored in: 0.8 as a
    // double is slightly less than 0.8f.
    if (const Node* pitch = Find(root, "cellPitch")) {
      if (pitch->kind != Node::Kind::Number) TypeFault(*pitch, "cellPitch", "a number");
      else if (!(static_cast<float>(pitch->number) >= d.blockSize && pitch->number <= kMaxCellPitch))
        Fault(pitch->line, "cellPitch: must be from " + Num(d.blockSize) + " (a block's edge) to " + Num(kMaxCellPitch) +
                               ", not " + Num(pitch->number));
      else d.cellPitch = static_cast<float>(pitch->number);
    }

    // An absent section is no fault and leaves the defaults; one of the wrong type is reported by
    // Object and its members are skipped.
    if (const Node* player = Find(root, "player"); player && Object(*player, "player", {"health", "column"})) {
      if (auto h = Whole(Find(*player, "health"), "player.health", 1, kMaxHealth)) d.playerHealth = static_cast<float>(*h);
      if (const Node* column = Find(*player, "column")) {
        // With 7 columns the range is 0 to 6. When the column count is at fault, a whole number
        // out of range is dropped without a message of its own.
        if (auto c = Whole(column, "player.column", 0, columns ? *columns - 1 : kMaxColumns - 1, columns.has_value()))
          d.playerColumn = *c;
      }
    }

    if (const Node* aim = Find(root, "aim"); aim && Object(*aim, "aim", {"range"})) {
      if (auto r = Positive(Find(*aim, "range"), "aim.range", kMaxAimRange)) d.aimRange = static_cast<float>(*r);
    }

    if (const Node* p = Find(root, "projectile");
        p && Object(*p, "projectile", {"startSpeed", "startTime", "cruiseSpeed", "cruiseTime"})) {
      if (auto v = SpeedPair(Find(*p, "startSpeed"), "projectile.startSpeed")) d.initSpeedRange = *v;
      if (auto t = Positive(Find(*p, "startTime"), "projectile.startTime", kMaxPhaseTime)) d.initSpeedTime = static_cast<float>(*t);
      if (auto v = SpeedPair(Find(*p, "cruiseSpeed"), "projectile.cruiseSpeed")) d.accerateSpeedRange = *v;
      if (auto t = Positive(Find(*p, "cruiseTime"), "projectile.cruiseTime", kMaxPhaseTime))
        d.accerateSpeedTime = static_cast<float>(*t);
    }

    if (const Node* c = Find(root, "colours");
        c && Object(*c, "colours", {"background", "floor", "wall", "obstacle", "tank", "player", "blocks"})) {
      PlayfieldColours& pc = d.colours;
      // Pairs each key with the colour it fills. An absent or faulty entry leaves that colour at
      // its default.
      const std::pair<const char*, korrin::Color*> plain[] = {{"background", &pc.background}, {"floor", &pc.floor},
                                                              {"wall", &pc.wall},             {"obstacle", &pc.obstacle},
                                                              {"tank", &pc.tank},             {"player", &pc.player}};
      for (const auto& [key, target] : plain) {
        if (const Node* n = Find(*c, key)) {
          if (auto colour = Colour(*n, std::string("colours.") + key)) *target = *colour;
        }
      }
      if (const Node* ramp = Find(*c, "blocks")) {
        if (ramp->kind != Node::Kind::Array) TypeFault(*ramp, "colours.blocks", "an array of colours");
        else if (ramp->children.empty() || ramp->children.size() > kMaxBlockColours)
          Fault(ramp->line, "colours.blocks: " + std::to_string(ramp->children.size()) + " colours, give 1 to " +
                                std::to_string(kMaxBlockColours) + " (one per health, the last for all above)");
        else {
          std::vector<korrin::Color> colours;
          for (size_t i = 0; i < ramp->children.size(); ++i) {
            if (auto colour = Colour(ramp->children[i], "colours.blocks[" + std::to_string(i) + "]")) colours.push_back(*colour);
          }
          // A faulty entry leaves the list short and would shift the later colours to the wrong
          // health, so the ramp is replaced whole or not at all.
          if (colours.size() == ramp->children.size()) pc.blockRamp = std::move(colours);
        }
      }
    }

    // The grid: occupancy is kept so the tank can be checked against it.
    std::vector<Occupant> cells;
    // Row by row, with row 0 nearest the player: with 7 columns, column 3 of row 2 is at 2 * 7 + 3
    // = 17. The list stays empty unless both sizes are known, and each access below is made only
    // when they are.
    if (columns && rows) cells.resize(static_cast<size_t>(*columns * *rows));
    const Node* grid = Required(root, "", "grid", "the playfield's rows, farthest first");
    if (grid) Grid(*grid, columns, rows, d, cells);

    if (const Node* tank = Find(root, "tank"); tank && Object(*tank, "tank", {"column", "row", "health", "firePower"})) {
      const std::optional<int> column = Whole(Required(*tank, "tank", "column", "the tank's column"), "tank.column", 0,
                                              columns ? *columns - 1 : kMaxColumns - 1, columns.has_value());
      const std::optional<int> row =
          Whole(Required(*tank, "tank", "row", "the tank's row, 0 in front of the player"), "tank.row", 0,
                rows ? *rows - 1 : kMaxRows - 1, rows.has_value());
      const std::optional<int> health = Whole(Required(*tank, "tank", "health", "the tank's health"), "tank.health", 1, kMaxHealth);
      // Optional, so 1 when absent; when present but at fault it becomes empty and the tank is not
      // set.
      std::optional<int> firePower = 1;
      if (const Node* fp = Find(*tank, "firePower")) firePower = Whole(fp, "tank.firePower", 1, kMaxFirePower);
      if (column && row && columns && rows) {
        const Occupant& o = cells[static_cast<size_t>(*row * *columns + *column)];
        if (o.kind != Occupant::None)
          Fault(tank->line, "tank: column " + std::to_string(*column) + ", row " + std::to_string(*row) + " holds " +
                                (o.kind == Occupant::Obstacle ? "an obstacle" : "a block") + " (grid[" +
                                std::to_string(o.gridIndex) + "], cell " + std::to_string(o.cell + 1) + ")");
      }
      if (column && row && health && firePower)
        d.tank = PlayfieldBlock{*column, *row, static_cast<float>(*health), static_cast<float>(*firePower)};
      // Set even when one of the tank's fields is at fault, so "nothing to beat" is not added to a
      // fault that already explains it.
      hasTank_ = true;
    }

    if (grid && grid->kind == Node::Kind::Array && !sawBlock_ && !hasTank_)
      Fault(grid->line, "grid: no block and no tank, so there is nothing to beat");

    // Counts faults from before this call too: the caller first records members given twice, and
    // those alone refuse the level.
    if (!errors.empty()) return std::nullopt;
    return level;
  }

 private:
  // For a member given twice the first one wins; the repeat has been reported by then, so the
  // level is refused anyway.
  static const Node* Find(const Node& object, std::string_view key) {
    for (const Node& m : object.children)
      if (m.key == key) return &m;
    return nullptr;
  }

  const Node* Required(const Node& object, const std::string& parent, const char* key, const char* what) {
    const Node* n = Find(object, key);
    // A missing field has no line, so the fault points at the object that lacks it.
    if (!n) Fault(object.line, TreeSax::Join(parent, key) + ": missing (" + what + ")");
    return n;
  }

  void TypeFault(const Node& n, const std::string& field, const char* wanted) {
    Fault(n.line, field + ": expected " + wanted + ", found " + TypeName(n));
  }

  void CheckKeys(const Node& object, const std::string& field, const char* owner, std::initializer_list<const char*> keys) {
    for (const Node& m : object.children) {
      if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return m.key == k; })) {
        std::string known;
        for (const char* k : keys) known += (known.empty() ? "" : ", ") + std::string(k);
        // A misspelt member reads, for example: player.helth: unknown field (player has health,
        // column).
        Fault(m.line, TreeSax::Join(field, m.key) + ": unknown field (" + owner + " has " + known + ")");
      }
    }
  }

  bool Object(const Node& n, const std::string& field, std::initializer_list<const char*> keys) {
    if (n.kind != Node::Kind::Object) {
      TypeFault(n, field, "an object");
      return false;
    }
    CheckKeys(n, field, field.c_str(), keys);
    // True even after unknown members were reported, so the known ones are still checked.
    return true;
  }

  // A whole number in lo..hi; `rangeKnown` false when hi depends on a field that is at fault
  // itself, so only the type is checked.
  std::optional<int> Whole(const Node* n, const std::string& field, int lo, int hi, bool rangeKnown = true) {
    // An absent field is no fault here; Required has already reported it where the field must be
    // there.
    if (!n) return std::nullopt;
    if (n->kind != Node::Kind::Number) {
      TypeFault(*n, field, "a whole number");
      return std::nullopt;
    }
    if (!n->whole || n->number < lo || n->number > hi) {
      if (!n->whole || rangeKnown)
        Fault(n->line, field + ": must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " +
                           Num(n->number));
      return std::nullopt;
    }
    // The range test above makes this conversion exact.
    return static_cast<int>(n->number);
  }

  std::optional<double> Positive(const Node* n, const std::string& field, double hi) {
    if (!n) return std::nullopt;
    if (n->kind != Node::Kind::Number) {
      TypeFault(*n, field, "a number");
      return std::nullopt;
    }
    if (!(n->number > 0 && n->number <= hi)) {
      Fault(n->line, field + ": must be above 0 and at most " + Num(hi) + ", not " + Num(n->number));
      return std::nullopt;
    }
    return n->number;
  }

  std::optional<korrin::Vec2> SpeedPair(const Node* n, const std::string& field) {
    if (!n) return std::nullopt;
    if (n->kind != Node::Kind::Array || n->children.size() != 2) {
      Fault(n->line, field + ": expected [from, to], two speeds in units a second, found " +
                         (n->kind == Node::Kind::Array ? std::to_string(n->children.size()) + " values" : TypeName(*n)));
      return std::nullopt;
    }
    // Both ends are read before either is judged, so a pair with two bad speeds gives two faults.
    const auto from = Positive(&n->children[0], field + "[0]", kMaxSpeed);
    const auto to = Positive(&n->children[1], field + "[1]", kMaxSpeed);
    if (!from || !to) return std::nullopt;
    return korrin::Vec2{static_cast<float>(*from), static_cast<float>(*to)};
  }

  std::optional<korrin::Color> Colour(const Node& n, const std::string& field) {
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if (n.kind != Node::Kind::String) {
      TypeFault(n, field, "a colour \"#rrggbb\" or \"#rrggbbaa\"");
      return std::nullopt;
    }
    const std::string& s = n.text;
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    // Every digit is tested here, so the -1 of hex never reaches channel.
    for (size_t i = 1; ok && i < s.size(); ++i) ok = hex(s[i]) >= 0;
    if (!ok) {
      Fault(n.line, field + ": " + Shown(s) + " is not a colour (\"#rrggbb\" or \"#rrggbbaa\")");
      return std::nullopt;
    }
    // "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0/255 = 0, with alpha 1 because there
    // is no fourth pair.
    auto channel = [&](size_t at) { return static_cast<float>(hex(s[at]) * 16 + hex(s[at + 1])) / 255.0f; };
    return korrin::Color{channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
  }

  // One cell's text: "." empty, "#" an obstacle, "3" a block of 3 points, "3x2" one with fire
  // power 2. Returns false (after the fault) when the text is no cell.
  bool Cell(std::string_view text, const std::string& where, int line, Occupant::Kind& kind, int& health, int& firePower) {
    kind = Occupant::None;
    if (text == ".") return true;
    if (text == "#") {
      kind = Occupant::Obstacle;
      return true;
    }
    auto number = [](std::string_view digits, int& out) {
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
      out = 0;
      // The cap keeps a long run of digits from overflowing int: the largest value on the way is
      // 1000000 * 10 + 9. It lies above both limits, so such a number is still refused.
      for (char c : digits) out = std::min(out * 10 + (c - '0'), 1000000);
      return true;
    };
    const size_t x = text.find('x');
    firePower = 1;
    // "3x2" splits at index 1 into health 3 and fire power 2. Without an x, substr(0, npos) takes
    // the whole text. "3x" and "x2" fail because number refuses an empty part.
    const bool ok = number(text.substr(0, x), health) && (x == std::string_view::npos || number(text.substr(x + 1), firePower));
    if (ok) sawBlock_ = true;  // even one at fault: "nothing to beat" would only repeat its fault
    if (!ok) {
      Fault(line, where + ": " + Shown(text) +
                      " is not a cell (\".\" empty, \"#\" an obstacle, \"3\" a block of 3 points, \"3x2\" one with fire power 2)");
      return false;
    }
    // Both values are tested before returning, so "0x0" gives a fault for each.
    bool fine = true;
    if (health < 1 || health > kMaxHealth) {
      Fault(line, where + ": health " + std::to_string(health) + " is outside 1 to " + std::to_string(kMaxHealth));
      fine = false;
    }
    if (firePower < 1 || firePower > kMaxFirePower) {
      Fault(line, where + ": fire power " + std::to_string(firePower) + " is outside 1 to " + std::to_string(kMaxFirePower));
      fine = false;
    }
    if (fine) kind = Occupant::Block;
    return fine;
  }

  void Grid(const Node& grid, std::optional<int> columns, std::optional<int> rows, PlayfieldDesc& d,
            std::vector<Occupant>& cells) {
    if (grid.kind != Node::Kind::Array) {
      TypeFault(grid, "grid", "an array of rows (strings, farthest first)");
      return;
    }
    // Too many rows are a fault, fewer are not. With 8 rows and 5 strings, the strings fill rows 7
    // down to 3 and rows 2 to 0, nearest the player, stay empty.
    const int count = static_cast<int>(grid.children.size());
    if (rows && count > *rows)
      Fault(grid.line, "grid: " + std::to_string(count) + " rows, the playfield has " + std::to_string(*rows));
    for (int i = 0; i < count; ++i) {
      const Node& rowNode = grid.children[static_cast<size_t>(i)];
      const std::string where = "grid[" + std::to_string(i) + "]";
      if (rowNode.kind != Node::Kind::String) {
        TypeFault(rowNode, where, "a string of cells");
        continue;
      }
      // The first string is the farthest row.
      const int row = rows ? *rows - 1 - i : -1;
      // The row is negative when the row count is unknown or this string is one too many: with 3
      // rows, grid[3] would be row -1. Its cells are still checked but placed nowhere.
      const std::string rowName = row >= 0 ? "row " + std::to_string(row) : "a row";
      std::vector<std::string_view> texts;
      const std::string_view s = rowNode.text;
      // Splits at runs of spaces and tabs. After the last cell, end is the size of the string, so
      // the next search finds nothing and the loop stops.
      for (size_t at = s.find_first_not_of(" \t"); at != std::string_view::npos;) {
        const size_t end = std::min(s.find_first_of(" \t", at), s.size());
        texts.push_back(s.substr(at, end - at));
        at = s.find_first_not_of(" \t", end);
      }
      if (columns && static_cast<int>(texts.size()) != *columns)
        Fault(rowNode.line, where + ": " + rowName + " has " + std::to_string(texts.size()) + " cells, the playfield has " +
                                std::to_string(*columns));
      for (size_t c = 0; c < texts.size(); ++c) {
        Occupant::Kind kind;
        int health = 0, firePower = 1;
        if (!Cell(texts[c], where + ", cell " + std::to_string(c + 1), rowNode.line, kind, health, firePower)) continue;
        const int column = static_cast<int>(c);
        // This guard also protects the index below: past it, both sizes are known and the cell
        // lies inside the playfield. The surplus itself has been reported above.
        if (kind == Occupant::None || row < 0 || !columns || column >= *columns) continue;
        cells[static_cast<size_t>(row * *columns + column)] = Occupant{kind, i, column};
        if (kind == Occupant::Obstacle) d.obstacles.push_back({column, row});
        else d.blocks.push_back({column, row, static_cast<float>(health), static_cast<float>(firePower)});
      }
    }
  }

  std::string file_;
  bool sawBlock_ = false, hasTank_ = false;
};

// Returns a message on failure and nothing on success, with the file's content in text.
std::optional<std::string> ReadBounded(const fs::path& path, std::size_t limit, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string("cannot be opened");
  // One byte more than the limit, so a file that is too long yields a text over the limit, which
  // ParseLevelText then refuses.
  text.resize(limit + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the end and fail bits but not bad, so this catches real
  // read errors; gcount then gives the length.
  if (in.bad()) return std::string("cannot be read");
  text.resize(static_cast<size_t>(in.gcount()));
  return std::nullopt;
}

std::string SizeFault(std::uintmax_t bytes) {
  return "is " + std::to_string(bytes) + " bytes, over the limit of " + std::to_string(kMaxLevelFileBytes) + " for a level file";
}

// Collects the pack file by file, so every fault stays in file order.
class PackBuilder {
 public:
  explicit PackBuilder(std::string source) { pack_.source = std::move(source); }

  void Fault(LevelError e) { pack_.errors.push_back(std::move(e)); }

  void Add(const LevelText& file) {
    LevelParseResult r = ParseLevelText(file.text, file.file);
    for (LevelError& e : r.errors) pack_.errors.push_back(std::move(e));
    if (!r.level) return;
    // names_ maps each level name to the file that used it first, so the fault falls on the later
    // file and names the earlier one.
    auto [it, fresh] = names_.emplace(r.level->name, r.level->file);
    if (!fresh) {
      pack_.errors.push_back({r.level->file, r.level->nameLine,
                              "name: " + Shown(r.level->name) + " is already the name of the level in " + it->second});
      return;
    }
    pack_.levels.push_back(std::move(*r.level));
  }

  // Moves the pack out, so it is called on an rvalue as the builder's last use.
  LevelPack Finish() && {
    // One fault in one file refuses the whole pack: callers get errors or levels, not a part of
    // the levels.
    if (!pack_.errors.empty()) pack_.levels.clear();
    return std::move(pack_);
  }

 private:
  LevelPack pack_;
  std::map<std::string, std::string> names_;
};

}  // namespace

LevelParseResult ParseLevelText(std::string_view text, std::string_view fileName) {
  LevelParseResult result;
  const std::string file(fileName);
  // The size comes first, so an oversized text costs neither the UTF-8 scan nor the parse.
  if (text.size() > kMaxLevelFileBytes) {
    result.errors.push_back({file, 0, SizeFault(text.size())});
    return result;
  }
  if (const auto bad = FirstUtf8Fault(text)) {
    const std::string_view before = text.substr(0, bad->offset);
    const int line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    const size_t lineStart = before.rfind('\n');
    const size_t column = bad->offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[bad->offset]));
    result.errors.push_back(
        {file, line, std::string("not UTF-8 text: byte ") + byte + " at column " + std::to_string(column) + " " + bad->what});
    return result;
  }

  // Shared by the handler and the iterators. The parser works on copies of first, and each copy
  // advances this one counter through its pointer.
  json_lines::LineCounter counter;
  TreeSax sax(counter);
  json_lines::CountingIterator first(text.data(), &counter);
  json_lines::CountingIterator last(text.data() + text.size(), &counter);
  LevelReader reader(fileName);
  if (!nlohmann::json::sax_parse(first, last, &sax)) {
    // The faults found before the parse stopped come first, as they are earlier in the file.
    for (auto& [line, message] : sax.faults) reader.Fault(line, std::move(message));
    reader.Fault(sax.errorLine, sax.error);
    reader.Finish();
    result.errors = std::move(reader.errors);
    return result;
  }
  for (auto& [line, message] : sax.faults) reader.Fault(line, std::move(message));
  std::optional<LevelDesc> level = reader.Read(sax.root);
  reader.Finish();
  result.errors = std::move(reader.errors);
  // The result holds a level or errors, never both.
  if (result.errors.empty()) result.level = std::move(level);
  return result;
}

LevelPack ParseLevelPack(std::string source, const std::vector<LevelText>& files) {
  PackBuilder pack(source);
  for (const LevelText& f : files) pack.Add(f);
  // An empty list counts as a fault, so an empty pack always comes with a reason.
  if (files.empty()) pack.Fault({source, 0, "no level files"});
  return std::move(pack).Finish();
}

LevelPack LoadLevelPack(const fs::path& folder) {
  const std::string shown = folder.string();
  PackBuilder pack(shown);
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (!fs::exists(status)) {
    pack.Fault({shown, 0, "no such folder"});
    return std::move(pack).Finish();
  }
  if (!fs::is_directory(status)) {
    pack.Fault({shown, 0, "not a folder"});
    return std::move(pack).Finish();
  }

  std::vector<std::string> names;
  fs::directory_iterator it(folder, ec), end;
  // A failed increment sets ec and ends the loop; ec is tested afterwards to tell that from a
  // normal end.
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The match is case-sensitive, and a file named just ".json" is left out by the length test.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) names.push_back(name);
  }
  if (ec) {
    pack.Fault({shown, 0, "cannot be listed: " + ec.message()});
    return std::move(pack).Finish();
  }
  if (names.empty()) {
    pack.Fault({shown, 0, "holds no level files (*.json)"});
    return std::move(pack).Finish();
  }
  // A directory is listed in no particular order, so this sort sets the order of the levels. It
  // compares characters, not numbers: "10.json" comes before "2.json".
  std::sort(names.begin(), names.end());

  // Link targets are made canonical below, so the folder must be too before the two can be
  // compared.
  const fs::path root = fs::canonical(folder, ec);
  // One buffer for all files; Add parses its content before the next read overwrites it.
  std::string text;
  for (const std::string& name : names) {
    const fs::path path = folder / name;
    const std::string file = path.string();
    // symlink_status looks at the link itself, where status would follow it.
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
      const fs::path target = fs::canonical(path, ec);
      if (ec) {
        pack.Fault({file, 0, "a symbolic link to nothing"});
        continue;
      }
      // For the folder /a/levels, a target /a/other/1.json becomes ../other/1.json and is refused,
      // while /a/levels/sub/1.json becomes sub/1.json and passes. An empty result means there is
      // no relative path.
      const fs::path inside = target.lexically_relative(root);
      if (inside.empty() || *inside.begin() == ".." || inside == ".") {
        pack.Fault({file, 0, "a symbolic link that leads out of the folder (to " + target.string() + ")"});
        continue;
      }
    }
    // Follows links, so a directory named like a level file is refused, and so is a link to one.
    if (!fs::is_regular_file(fs::status(path, ec))) {
      pack.Fault({file, 0, "not a regular file"});
      continue;
    }
    // The size before reading it whole; the read stops past the limit in case the file grew since.
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > kMaxLevelFileBytes) {
      pack.Fault({file, 0, SizeFault(size)});
      continue;
    }
    if (auto fault = ReadBounded(path, kMaxLevelFileBytes, text)) {
      pack.Fault({file, 0, *fault});
      continue;
    }
    pack.Add({file, text});
  }
  return std::move(pack).Finish();
}

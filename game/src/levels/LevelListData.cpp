/*
 * Turns a JSON level list into an asset that refers to scene templates. Load reads a file's bytes
 * and hands them to Parse, which runs them through a SAX handler that builds the document and
 * notes line numbers, then checks the fields, resolves the names against the engine's template
 * roots and creates the asset last. Faults in the text are thrown as LevelListError with source,
 * line and field; TryLoad turns that error into a log entry and a null result.
 */
#include "game/levels/LevelListData.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "JsonLines.hpp"
#include "korrin/core/log.hpp"

using nlohmann::json;

// Gives "levels.json:4: levelList[2]: empty template name". A line of 0 or less and an empty field
// are left out along with their colons. The base is built before the members, so the message reads
// the arguments before they are moved from.
LevelListError::LevelListError(std::string file_, int line_, std::string field_, const std::string& message)
    : std::runtime_error(file_ + (line_ > 0 ? ":" + std::to_string(line_) : std::string()) + ": " +
                         (field_.empty() ? std::string() : field_ + ": ") + message),
      file(std::move(file_)),
      line(line_),
      field(std::move(field_)) {}

korrin::SceneObject& LevelListData::operator[](int i) const {
  if (i < 0 || i >= static_cast<int>(levelList.size()))
    throw std::out_of_range("LevelListData '" + name() + "': no level at position " + std::to_string(i) + " (the list has " +
                            std::to_string(levelList.size()) + ")");
  return *levelList[static_cast<size_t>(i)];
}

namespace {

using json_lines::CountingIterator;
using json_lines::LineCounter;

// Escapes a key for a JSON pointer: "a/b~c" becomes "a~1b~0c". Without this, FieldName would split
// a key at its own slash. Going character by character keeps the tilde of a fresh "~1" from being
// escaped again.
std::string PointerSegment(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

// Builds the document and records the line of the values a message can name by their JSON pointer
// ("" for the root, "/name", "/levelList/2"); members get the line of their key. Deeper values are
// never named, and keeping every value's pointer would cost memory by the square of the nesting
// (or of a long key times its members), so a few kilobytes of brackets could exhaust it.
class LineSax {
 public:
  explicit LineSax(const LineCounter& counter) : counter_(counter) {}

  json root;
  std::map<std::string, int> lines;
  std::string error;  // the first fault, without its position
  // Stays empty for a syntax error, which is then reported by position alone.
  std::string errorField;
  int errorLine = 0;

  // The value callbacks all end in Put or Pop, which return true to keep the parser going. A false
  // from key or parse_error stops it and makes sax_parse return false.
  bool null() { return Put(nullptr); }
  bool boolean(bool v) { return Put(v); }
  bool number_integer(json::number_integer_t v) { return Put(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Put(v); }
  bool number_float(json::number_float_t v, const std::string&) { return Put(v); }
  bool string(json::string_t& v) { return Put(v); }
  bool binary(json::binary_t& v) { return Put(json::binary(v)); }
  bool start_object(std::size_t) { return Put(json::object()); }
  bool start_array(std::size_t) { return Put(json::array()); }
  bool end_object() { return Pop(); }
  bool end_array() { return Pop(); }
  bool key(json::string_t& k) {
    Frame& top = stack_.back();
    // A repeated key has to be caught here, since the assignment in Put would silently replace the
    // first value.
    if (top.node->contains(k)) {
      error = "given twice";
      errorField = FieldName(Path() + "/" + PointerSegment(k));
      errorLine = counter_.tokenLine;
      return false;
    }
    // The value arrives in a later callback, so the key and its line wait in the frame until Put
    // takes them.
    top.key = k;
    top.keyLine = counter_.tokenLine;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    error = json_lines::SyntaxMessage(ex);
    errorLine = counter_.line;
    return false;
  }

  // "levelList[2]" for "/levelList/2": the form people read in messages.
  static std::string FieldName(const std::string& pointer) {
    std::string out;
    size_t i = 0;
    // Each pass takes one segment: for "/levelList/2" the first runs from 0 to the slash at 10 and
    // gives "levelList", the second gives "[2]". The empty root pointer skips the loop and yields
    // an empty name.
    while (i < pointer.size()) {
      size_t next = pointer.find('/', i + 1);
      std::string seg = pointer.substr(i + 1, next == std::string::npos ? std::string::npos : next - i - 1);
      bool index = !seg.empty() && seg.find_first_not_of("0123456789") == std::string::npos;
      if (index) out += "[" + seg + "]";
      else out += (out.empty() ? "" : ".") + seg;
      i = next == std::string::npos ? pointer.size() : next;
    }
    return out;
  }

 private:
  struct Frame {
    // Points into `root` and owns nothing, so the handler must not be moved or copied during a
    // parse.
    json* node;
    std::string segment;  // this container's pointer segment in its parent; empty for the root
    size_t nextIndex = 0;
    std::string key;
    int keyLine = 0;
  };

  // The pointer of the innermost open container.
  std::string Path() const {
    // Starts at 1 because the root frame has no segment. The path is put together only when a
    // duplicate key is reported.
    std::string out;
    for (size_t i = 1; i < stack_.size(); ++i) out += "/" + stack_[i].segment;
    return out;
  }

  // Stores a value under the innermost open container, or as the root when none is open, and opens
  // it if it is a container itself. The stack size tested for the line records is that of the
  // parents: 1 means a root member, 2 an entry one level deeper.
  bool Put(json value) {
    // Must be read before the move, which leaves `value` null.
    const bool container = value.is_object() || value.is_array();
    json* placed = nullptr;
    std::string segment;
    if (stack_.empty()) {
      root = std::move(value);
      placed = &root;
      lines[""] = counter_.tokenLine;
    } else {
      Frame& top = stack_.back();
      int line = 0;
      if (top.node->is_array()) {
        segment = std::to_string(top.nextIndex++);
        top.node->push_back(std::move(value));
        placed = &top.node->back();
        line = counter_.tokenLine;
      } else {
        segment = PointerSegment(top.key);
        placed = &((*top.node)[top.key] = std::move(value));
        line = top.keyLine;
      }
      // The root's members and the level list's entries.
      if (stack_.size() == 1) lines["/" + segment] = line;
      else if (stack_.size() == 2 && stack_[1].segment == "levelList") lines["/levelList/" + segment] = line;
    }
    // A nested container is filled before its parent receives anything else, so `placed` stays
    // valid while it is on the stack.
    if (container) stack_.push_back(Frame{placed, std::move(segment), 0, {}, 0});
    return true;
  }
  bool Pop() {
    stack_.pop_back();
    return true;
  }

  // Advanced by the iterators while the parser reads, so at each callback it tells where the
  // current token stands. It has to outlive the handler.
  const LineCounter& counter_;
  std::vector<Frame> stack_;
};

struct Document {
  std::string source;
  LineSax sax;

  [[noreturn]] void Fail(const std::string& pointer, const std::string& message) const {
    auto it = sax.lines.find(pointer);
    int line = it == sax.lines.end() ? 0 : it->second;
    throw LevelListError(source, line, LineSax::FieldName(pointer), message);
  }
};

const char* JsonType(const json& v) { return v.type_name(); }

}  // namespace

LevelListData& LevelListData::Parse(korrin::Engine& engine, std::string_view text, std::string_view source) {
  // Declared first because both the handler and the iterators refer to it.
  LineCounter counter;
  Document doc{std::string(source), LineSax(counter)};
  CountingIterator first(text.data(), &counter);
  CountingIterator last(text.data() + text.size(), &counter);
  if (!json::sax_parse(first, last, &doc.sax)) {
    throw LevelListError(doc.source, doc.sax.errorLine, doc.sax.errorField, doc.sax.error);
  }

  const json& root = doc.sax.root;
  if (!root.is_object()) doc.Fail("", std::string("expected an object with \"levelList\", found ") + JsonType(root));
  // Runs before the check for a missing list, so a misspelt "levellist" is reported by its own
  // name and line.
  for (const auto& [key, value] : root.items()) {
    if (key != "levelList" && key != "name")
      doc.Fail("/" + PointerSegment(key), "unknown field (a level list has \"levelList\" and \"name\")");
  }

  std::string assetName;
  if (auto it = root.find("name"); it != root.end()) {
    if (!it->is_string()) doc.Fail("/name", std::string("expected a string, found ") + JsonType(*it));
    assetName = it->get<std::string>();
  }

  auto listIt = root.find("levelList");
  // An absent member has no recorded line, so the error uses the line of the root object instead
  // of going through Fail.
  if (listIt == root.end()) throw LevelListError(doc.source, doc.sax.lines[""], "levelList", "missing");
  if (!listIt->is_array()) doc.Fail("/levelList", std::string("expected an array of template names, found ") + JsonType(*listIt));
  if (listIt->empty()) doc.Fail("/levelList", "empty: a level list needs at least one template");

  const auto& templates = engine.templateStore().roots();
  std::vector<korrin::Ref<korrin::SceneObject>> resolved;
  for (size_t i = 0; i < listIt->size(); ++i) {
    const json& entry = (*listIt)[i];
    const std::string pointer = "/levelList/" + std::to_string(i);
    if (!entry.is_string()) doc.Fail(pointer, std::string("expected a template name, found ") + JsonType(entry));
    const std::string& wanted = entry.get_ref<const std::string&>();
    if (wanted.empty()) doc.Fail(pointer, "empty template name");
    korrin::SceneObject* match = nullptr;
    int matches = 0;
    // Goes through all the roots instead of stopping at the first match, so that an ambiguous name
    // can be refused. Templates marked for destruction don't count: two live ones and a marked one
    // of the same name give 2 matches and an error.
    for (korrin::SceneObject* t : templates) {
      if (t->name() == wanted && !t->markedForDestroy()) {
        if (!match) match = t;
        ++matches;
      }
    }
    if (matches == 0) doc.Fail(pointer, "no template named '" + wanted + "'");
    if (matches > 1) doc.Fail(pointer, std::to_string(matches) + " templates are named '" + wanted + "'");
    resolved.emplace_back(match);
  }

  // A missing or empty "name" falls back to the source's stem: "levels/world1.json" gives
  // "world1".
  if (assetName.empty()) assetName = std::filesystem::path(doc.source).stem().string();
  // Created only once every entry has resolved, so a throw above leaves no half-filled asset
  // behind.
  LevelListData* data = engine.CreateAsset<LevelListData>(assetName);
  data->levelList = std::move(resolved);
  return *data;
}

LevelListData& LevelListData::Load(korrin::Engine& engine, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw LevelListError(file.string(), 0, "", std::string("cannot be read: ") + std::strerror(errno));
  std::ostringstream text;
  // An empty file sets the fail state of `text` only; the empty string still reaches Parse, which
  // reports it as a syntax error.
  text << in.rdbuf();
  if (in.bad()) throw LevelListError(file.string(), 0, "", "read failed");
  return Parse(engine, text.str(), file.string());
}

// Only LevelListError becomes null; other exceptions pass through to the caller.
LevelListData* LevelListData::TryLoad(korrin::Engine& engine, const std::filesystem::path& file) {
  try {
    return &Load(engine, file);
  } catch (const LevelListError& e) {
    korrin::log::Error("level list not loaded: %s", e.what());
    return nullptr;
  }
}

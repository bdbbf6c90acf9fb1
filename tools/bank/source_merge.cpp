#include "source_merge.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <map>

#include "model.h"
#include "source.h"

namespace bank {

namespace {

/// The text's lines (without their line ends) and the line end it uses.
struct Lines {
  std::vector<std::string> lines;
  std::string eol = "\n";
  bool lastEnded = true;

  explicit Lines(const std::string& text) {
    if (text.find("\r\n") != std::string::npos) eol = "\r\n";
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) {
        lines.push_back(text.substr(start));
        lastEnded = false;
        break;
      }
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      start = end + 1;
    }
  }
};

bool isFiller(const std::string& line) {
  const std::size_t p = line.find_first_not_of(" \t");
  return p == std::string::npos || line[p] == '#';
}

/// The item text moved right (or left) so that its first list dash lands in `column`; `from` is the
/// column the item writers put it in.
std::vector<std::string> shifted(const std::string& item, int from, int column) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < item.size()) {
    std::size_t end = item.find('\n', start);
    if (end == std::string::npos) end = item.size();
    std::string line = item.substr(start, end - start);
    if (column > from) {
      line.insert(0, static_cast<std::size_t>(column - from), ' ');
    } else {
      const std::size_t cut = std::min<std::size_t>(static_cast<std::size_t>(from - column), line.find_first_not_of(' '));
      line.erase(0, cut);
    }
    out.push_back(std::move(line));
    start = end + 1;
  }
  return out;
}

class Merger {
 public:
  Merger(const std::string& text) : text_(text) {}

  std::string run(const SourceAdditions& add) {
    YAML::Node root;
    try {
      root = YAML::Load(text_);
    } catch (const YAML::Exception& e) {
      throw sourceError(e.mark.line >= 0 ? e.mark.line + 1 : 0, "not valid YAML: " + e.msg);
    }
    if (root.IsMap()) {
      for (auto it = root.begin(); it != root.end(); ++it) top_.push_back({it->first.Scalar(), it->first.Mark().line, it->second});
    } else if (!root.IsNull()) {
      throw sourceError(1, "the source is not a map");
    }
    std::sort(top_.begin(), top_.end(), [](const Key& a, const Key& b) { return a.line < b.line; });

    list("components", add.components, 2);
    list("journals", add.journals, 2);
    for (BankId id : kAllBanks) bank(id, add.references[static_cast<int>(id)], add.datasets[static_cast<int>(id)]);
    return assemble();
  }

 private:
  struct Key {
    std::string name;
    int line;  // 0-based
    YAML::Node value;
  };

  /// The last line of a key's block: the line before the next key of the same map (or `end`), less the
  /// blank and comment lines in front of that key.
  int blockEnd(int keyLine, int nextLine) const {
    int last = nextLine - 1;
    while (last > keyLine && isFiller(lines_.lines[static_cast<std::size_t>(last)])) --last;
    return last;
  }
  int topEnd(const Key& k) const {
    int next = static_cast<int>(lines_.lines.size());
    for (const Key& o : top_) {
      if (o.line > k.line) {
        next = o.line;
        break;
      }
    }
    return blockEnd(k.line, next);
  }

  static int indentOf(const std::string& line) {
    const std::size_t p = line.find_first_not_of(' ');
    return p == std::string::npos ? 0 : static_cast<int>(p);
  }

  /// The column of the dash in front of a list item that starts at `mark`.
  int dashColumn(const YAML::Mark& mark) const {
    const std::string& line = lines_.lines[static_cast<std::size_t>(mark.line)];
    int c = std::min<int>(mark.column, static_cast<int>(line.size())) - 1;
    while (c >= 0 && line[static_cast<std::size_t>(c)] == ' ') --c;
    if (c >= 0 && line[static_cast<std::size_t>(c)] == '-') return c;
    return indentOf(line);
  }

  /// Removes an empty "[]" or "{}" behind the key on its line; false when the value is not that.
  bool dropEmptyFlow(int keyLine, char open, char close) {
    std::string& line = lines_.lines[static_cast<std::size_t>(keyLine)];
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    const std::size_t o = line.find_first_not_of(" \t", colon + 1);
    if (o == std::string::npos || line[o] != open) return false;
    const std::size_t c = line.find_first_not_of(" \t", o + 1);
    if (c == std::string::npos || line[c] != close) return false;
    const std::size_t after = line.find_first_not_of(" \t", c + 1);
    if (after != std::string::npos && line[after] != '#') return false;
    line = line.substr(0, colon + 1) + (after != std::string::npos ? " " + line.substr(after) : std::string());
    return true;
  }

  /// True when nothing but a comment follows the key's colon on its line.
  bool emptyAfterKey(int keyLine) const {
    const std::string& line = lines_.lines[static_cast<std::size_t>(keyLine)];
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    const std::size_t after = line.find_first_not_of(" \t", colon + 1);
    return after == std::string::npos || line[after] == '#';
  }

  void insert(int afterLine, const std::vector<std::string>& text) {
    auto& at = inserts_[afterLine];
    at.insert(at.end(), text.begin(), text.end());
  }

  static std::vector<std::string> items(const std::vector<std::string>& texts, int from, int column) {
    std::vector<std::string> out;
    for (const std::string& t : texts) {
      const auto s = shifted(t, from, column);
      out.insert(out.end(), s.begin(), s.end());
    }
    return out;
  }

  /// Adds items to the list value of a key whose block spans keyLine..end; `from` is the column the item
  /// writers put the dash in, `keyIndent` the key's own indentation.
  void addToList(const std::string& name, const YAML::Node& value, int keyLine, int end, int keyIndent,
                 const std::vector<std::string>& texts, int from) {
    if (value.IsNull()) {
      if (!emptyAfterKey(keyLine)) throw sourceError(keyLine + 1, "'" + name + "' has a value that items cannot be added to");
      insert(keyLine, items(texts, from, keyIndent + 2));
      return;
    }
    if (!value.IsSequence()) throw sourceError(keyLine + 1, "'" + name + "' is not a list");
    if (value.size() == 0) {
      if (!dropEmptyFlow(keyLine, '[', ']')) {
        throw sourceError(keyLine + 1, "'" + name + "' is an empty list written over several lines; write it as '" + name + ": []'");
      }
      insert(keyLine, items(texts, from, keyIndent + 2));
      return;
    }
    if (value.Style() == YAML::EmitterStyle::Flow) {
      throw sourceError(keyLine + 1, "'" + name + "' is a list in flow style ([...]); items can be added only to a list "
                                    "written one item per line");
    }
    insert(end, items(texts, from, dashColumn(value[0].Mark())));
  }

  void list(const char* name, const std::vector<std::string>& texts, int from) {
    if (texts.empty()) return;
    for (const Key& k : top_) {
      if (k.name == name) {
        addToList(name, k.value, k.line, topEnd(k), indentOf(lines_.lines[static_cast<std::size_t>(k.line)]), texts, from);
        return;
      }
    }
    std::vector<std::string> block{std::string(name) + ":"};
    const auto s = items(texts, from, from);
    block.insert(block.end(), s.begin(), s.end());
    appended_.insert(appended_.end(), block.begin(), block.end());
  }

  void bank(BankId id, const std::vector<std::string>& refs, const std::vector<std::string>& sets) {
    if (refs.empty() && sets.empty()) return;
    const std::string name = bankKey(id);
    // The sub-lists as the writers give them inside a databank map: keys at two blanks, items at four.
    const auto subBlock = [&](int keyColumn) {
      std::vector<std::string> out;
      const std::string pad(static_cast<std::size_t>(keyColumn), ' ');
      if (!refs.empty()) {
        out.push_back(pad + "references:");
        const auto s = items(refs, 4, keyColumn + 2);
        out.insert(out.end(), s.begin(), s.end());
      }
      if (!sets.empty()) {
        out.push_back(pad + "datasets:");
        const auto s = items(sets, 4, keyColumn + 2);
        out.insert(out.end(), s.begin(), s.end());
      }
      return out;
    };
    const Key* k = nullptr;
    for (const Key& t : top_) {
      if (t.name == name) k = &t;
    }
    if (k == nullptr) {
      appended_.push_back(name + ":");
      const auto s = subBlock(2);
      appended_.insert(appended_.end(), s.begin(), s.end());
      return;
    }
    const int keyIndent = indentOf(lines_.lines[static_cast<std::size_t>(k->line)]);
    if (k->value.IsNull() || (k->value.IsMap() && k->value.size() == 0)) {
      if (k->value.IsNull() ? !emptyAfterKey(k->line) : !dropEmptyFlow(k->line, '{', '}')) {
        throw sourceError(k->line + 1, "'" + name + "' has a value that data sets cannot be added to; write it as '" + name + ": {}'");
      }
      insert(k->line, subBlock(keyIndent + 2));
      return;
    }
    if (!k->value.IsMap()) throw sourceError(k->line + 1, "'" + name + "' is not a map");
    if (k->value.Style() == YAML::EmitterStyle::Flow) {
      throw sourceError(k->line + 1, "'" + name + "' is a map in flow style ({...}); data sets can be added only to a "
                                    "databank written one key per line");
    }
    const int end = topEnd(*k);
    std::vector<Key> subs;
    for (auto it = k->value.begin(); it != k->value.end(); ++it) subs.push_back({it->first.Scalar(), it->first.Mark().line, it->second});
    std::sort(subs.begin(), subs.end(), [](const Key& a, const Key& b) { return a.line < b.line; });
    const int subIndent = indentOf(lines_.lines[static_cast<std::size_t>(subs.front().line)]);
    std::vector<std::string> missing;
    for (const auto& [key, texts] : {std::pair<const char*, const std::vector<std::string>*>{"references", &refs},
                                     std::pair<const char*, const std::vector<std::string>*>{"datasets", &sets}}) {
      if (texts->empty()) continue;
      const Key* sub = nullptr;
      int next = end + 1;
      for (std::size_t i = 0; i < subs.size(); ++i) {
        if (subs[i].name == key) {
          sub = &subs[i];
          if (i + 1 < subs.size()) next = subs[i + 1].line;
        }
      }
      if (sub == nullptr) {
        missing.push_back(std::string(subIndent, ' ') + key + ":");
        const auto s = items(*texts, 4, subIndent + 2);
        missing.insert(missing.end(), s.begin(), s.end());
        continue;
      }
      addToList(key, sub->value, sub->line, blockEnd(sub->line, next), subIndent, *texts, 4);
    }
    if (!missing.empty()) insert(end, missing);
  }

  std::string assemble() const {
    std::string out;
    const std::string& eol = lines_.eol;
    const int n = static_cast<int>(lines_.lines.size());
    const auto put = [&](int after) {
      const auto it = inserts_.find(after);
      if (it == inserts_.end()) return;
      for (const std::string& l : it->second) out += l + eol;
    };
    put(-1);
    for (int i = 0; i < n; ++i) {
      out += lines_.lines[static_cast<std::size_t>(i)];
      if (i + 1 < n || lines_.lastEnded || inserts_.count(i) || !appended_.empty()) out += eol;
      put(i);
    }
    for (const std::string& l : appended_) out += l + eol;
    return out;
  }

  const std::string& text_;
  Lines lines_{text_};
  std::vector<Key> top_;
  std::map<int, std::vector<std::string>> inserts_;
  std::vector<std::string> appended_;
};

}  // namespace

std::string addToSourceText(const std::string& text, const SourceAdditions& add) { return Merger(text).run(add); }

}  // namespace bank

/*
 * Keeps string values under named keys in one text file, with nothing held in memory between
 * calls. Queries parse the file into a list of keys and search it; changes edit that list and
 * write all of it back, so lines the parser does not take are gone after the next write. Key paths
 * and value names match without regard to case, and the first match wins.
 */
#include "platform/registry.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/system.h"

namespace reg {

namespace {

struct Key {
  std::string path;
  std::vector<std::pair<std::string, std::string>> values;
};

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is defined only for unsigned char values and EOF, so a negative char must be
           // cast first.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The store is tiny and touched a few times at start-up: read it whole, write it whole.
std::vector<Key> Load() {
  std::vector<Key> keys;
  std::ifstream in(StorePath());
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      keys.push_back({line.substr(1, line.size() - 2), {}});
    } else if (const size_t eq = line.find('='); eq != std::string::npos && !keys.empty()) {
      // Splitting at the first "=" lets a value contain more of them: "a=b=c" is name "a" with
      // value "b=c".
      keys.back().values.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
  }
  return keys;
}

bool Save(const std::vector<Key>& keys) {
  std::ostringstream out;
  for (const Key& key : keys) {
    out << '[' << key.path << "]\n";
    for (const auto& [name, value] : key.values) out << name << '=' << value << '\n';
  }
  const std::string temp = StorePath() + ".new";
  {
    // The inner block closes the stream before the rename, which then puts the new file in the old
    // one's place in one step.
    std::ofstream file(temp, std::ios::trunc);
    if (!(file << out.str())) return false;
  }
  return std::rename(temp.c_str(), StorePath().c_str()) == 0;
}

Key* Find(std::vector<Key>& keys, const std::string& path) {
  for (Key& key : keys) {
    if (SameText(key.path, path)) return &key;
  }
  return nullptr;
}

}  // namespace

std::string StorePath() { return os::HomeDir() + "/registry.txt"; }

bool KeyExists(const std::string& key) {
  std::vector<Key> keys = Load();
  return Find(keys, key) != nullptr;
}

bool CreateKey(const std::string& key) {
  std::vector<Key> keys = Load();
  if (Find(keys, key)) return true;
  keys.push_back({key, {}});
  return Save(keys);
}

bool QueryString(const std::string& key, const std::string& name, std::string* value) {
  std::vector<Key> keys = Load();
  const Key* found = Find(keys, key);
  if (!found) return false;
  for (const auto& [n, v] : found->values) {
    if (SameText(n, name)) {
      *value = v;
      return true;
    }
  }
  return false;
}

bool SetString(const std::string& key, const std::string& name, const std::string& value) {
  // A line break in a value would split the record: the registry's strings are single lines.
  if (value.find('\n') != std::string::npos || name.find('=') != std::string::npos) return false;
  std::vector<Key> keys = Load();
  Key* found = Find(keys, key);
  if (!found) {
    keys.push_back({key, {}});
    // The pointer is taken after push_back, since growing the vector may move the keys.
    found = &keys.back();
  }
  for (auto& [n, v] : found->values) {
    if (SameText(n, name)) {
      // Only the value changes; the name keeps the spelling it was first stored with.
      v = value;
      return Save(keys);
    }
  }
  found->values.emplace_back(name, value);
  return Save(keys);
}

}  // namespace reg

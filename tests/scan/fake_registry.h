// In-memory stand-ins for the registry and the environment, answering with the status
// codes and buffer limits of the Win32 calls they replace.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "platform/registry.h"

namespace vorunda {

// Keys live in the registry's views apart, so a test can put a key in the 64-bit view
// only; a key added without views is in every view. Every open is recorded with its
// view, every query with its buffer size.
class FakeRegistry final : public Registry {
 public:
  struct Value {
    std::u16string name;
    uint32_t type;
    std::u16string data;
  };
  struct Open {
    RegistryHive hive;
    std::u16string path;
    RegistryView view;
  };

  // Adds a value to the key (creating the key), in enumeration order.
  void add(RegistryHive hive, const std::u16string& path, Value value) {
    addValue(hive, path, kEveryView, std::move(value));
  }
  void addKey(RegistryHive hive, const std::u16string& path) { addKey(hive, path, kEveryView); }
  // The same in the views named only (Default: what the process sees without a view flag).
  void addKey(RegistryHive hive, const std::u16string& path, std::set<RegistryView> views) {
    for (RegistryView v : views) keys_[{hive, path, v}];
  }
  void addValue(RegistryHive hive, const std::u16string& path, std::set<RegistryView> views, Value value) {
    for (RegistryView v : views) keys_[{hive, path, v}].push_back(value);
  }

  RegistryKey openKey(RegistryHive hive, const std::u16string& path, RegistryView view) override {
    opens.push_back({hive, path, view});
    auto found = keys_.find({hive, path, view});
    if (found == keys_.end()) return 0;
    open_.push_back(&found->second);
    ++openCount;
    return open_.size();
  }

  long enumValue(RegistryKey key, uint32_t index, uint32_t nameCapacity, std::u16string& name,
                 uint32_t& type) override {
    const auto& values = *open_.at(key - 1);
    if (index >= values.size()) return kNoMoreItems;
    if (values[index].name.size() + 1 > nameCapacity) return kMoreData;
    name = values[index].name;
    type = values[index].type;
    return 0;
  }

  long queryValue(RegistryKey key, const std::u16string& name, uint32_t capacityBytes,
                  uint32_t& type, std::u16string& data) override {
    queryCapacities.push_back(capacityBytes);
    for (const Value& value : *open_.at(key - 1)) {
      if (value.name != name) continue;
      // String data is stored with its terminator.
      if ((value.data.size() + 1) * 2 > capacityBytes) return kMoreData;
      type = value.type;
      data = value.data;
      return 0;
    }
    return kFileNotFound;
  }

  void closeKey(RegistryKey) override { ++closeCount; }

  std::vector<Open> opens;
  std::vector<uint32_t> queryCapacities;
  int openCount = 0;
  int closeCount = 0;

  static constexpr long kFileNotFound = 2;
  static constexpr long kMoreData = 234;
  static constexpr long kNoMoreItems = 259;

 private:
  inline static const std::set<RegistryView> kEveryView = {RegistryView::Default, RegistryView::Wow64_32,
                                                           RegistryView::Wow64_64};
  std::map<std::tuple<RegistryHive, std::u16string, RegistryView>, std::vector<Value>> keys_;
  std::vector<const std::vector<Value>*> open_;
};

class FakeEnvironment final : public Environment {
 public:
  std::u16string tempPath() override { return temp; }
  std::u16string variable(const std::u16string& name) override {
    auto found = variables.find(name);
    return found == variables.end() ? std::u16string() : found->second;
  }

  std::u16string temp;
  std::map<std::u16string, std::u16string> variables;
};

// The three keys the token table reads.
inline const std::u16string kCurrentVersionKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\";
inline const std::u16string kNtCurrentVersionKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";
inline const std::u16string kShellFoldersKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";

}  // namespace vorunda

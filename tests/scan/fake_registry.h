// In-memory stand-ins for the registry and the environment, answering with the status
// codes and buffer limits of the Win32 calls they replace.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "platform/registry.h"

namespace vorunda {

class FakeRegistry final : public Registry {
 public:
  struct Value {
    std::u16string name;
    uint32_t type;
    std::u16string data;
  };

  // Adds a value to the key (creating the key), in enumeration order.
  void add(RegistryHive hive, const std::u16string& path, Value value) {
    keys_[{hive, path}].push_back(std::move(value));
  }
  void addKey(RegistryHive hive, const std::u16string& path) { keys_[{hive, path}]; }

  RegistryKey openKey(RegistryHive hive, const std::u16string& path, RegistryView) override {
    auto found = keys_.find({hive, path});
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

  int openCount = 0;
  int closeCount = 0;

  static constexpr long kFileNotFound = 2;
  static constexpr long kMoreData = 234;
  static constexpr long kNoMoreItems = 259;

 private:
  std::map<std::pair<RegistryHive, std::u16string>, std::vector<Value>> keys_;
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

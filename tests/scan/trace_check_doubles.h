// Stand-ins for the registry, the file system and the environment that the trace checks
// reach, recording every call. The registry keeps the two views apart.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/environment.h"
#include "platform/file_probe.h"
#include "platform/registry.h"

namespace vorunda {

class ViewedRegistry final : public Registry {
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

  // A key in one view (Default: what the process sees without a view flag; Wow64_64: the
  // 64-bit view), or in both.
  void addKey(RegistryHive hive, const std::u16string& path, std::set<RegistryView> views) {
    for (RegistryView v : views) keys_[{hive, path, v}];
  }
  void addValue(RegistryHive hive, const std::u16string& path, std::set<RegistryView> views,
                Value value) {
    for (RegistryView v : views) keys_[{hive, path, v}].push_back(value);
  }

  RegistryKey openKey(RegistryHive hive, const std::u16string& path, RegistryView view) override {
    opens.push_back({hive, path, view});
    auto found = keys_.find({hive, path, view});
    if (found == keys_.end()) return 0;
    handles_.push_back(&found->second);
    ++openCount;
    return handles_.size();
  }

  long enumValue(RegistryKey key, uint32_t index, uint32_t nameCapacity, std::u16string& name,
                 uint32_t& type) override {
    const auto& values = *handles_.at(key - 1);
    if (index >= values.size()) return 259;  // ERROR_NO_MORE_ITEMS
    if (values[index].name.size() + 1 > nameCapacity) return 234;  // ERROR_MORE_DATA
    name = values[index].name;
    type = values[index].type;
    return 0;
  }

  long queryValue(RegistryKey key, const std::u16string& name, uint32_t capacityBytes,
                  uint32_t& type, std::u16string& data) override {
    queryCapacities.push_back(capacityBytes);
    for (const Value& value : *handles_.at(key - 1)) {
      if (value.name != name) continue;
      if ((value.data.size() + 1) * 2 > capacityBytes) return 234;  // ERROR_MORE_DATA
      type = value.type;
      data = value.data;
      return 0;
    }
    return 2;  // ERROR_FILE_NOT_FOUND
  }

  void closeKey(RegistryKey key) override {
    if (key) ++closeCount;
  }

  std::vector<Open> opens;
  std::vector<uint32_t> queryCapacities;
  int openCount = 0;
  int closeCount = 0;

 private:
  std::map<std::tuple<RegistryHive, std::u16string, RegistryView>, std::vector<Value>> keys_;
  std::vector<std::vector<Value>*> handles_;
};

class FakeFileProbe final : public FileProbe {
 public:
  bool opensForReading(const std::u16string& path) override {
    probed.push_back(path);
    return readable.count(path) != 0;
  }
  std::set<std::u16string> readable;
  std::vector<std::u16string> probed;
};

class FixedEnvironment final : public Environment {
 public:
  std::u16string tempPath() override { return temp; }
  std::u16string variable(const std::u16string& name) override {
    return name == u"userprofile" ? userProfile : std::u16string();
  }
  std::u16string temp = u"C:\\Temp\\";
  std::u16string userProfile = u"C:\\Users\\tester";
};

}  // namespace vorunda

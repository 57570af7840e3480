// Stand-ins for the file system and the environment that the trace checks reach,
// recording every call, beside the registry of fake_registry.h.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "fake_registry.h"
#include "platform/environment.h"
#include "platform/file_probe.h"

namespace vorunda {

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

// Reading a lookup reply of 50,000, 100,000 and 200,000 different names into the
// detection list, beside a yardstick that only splits the same body into lines and puts
// each name into a hash set. Time per name that stays flat from 50,000 to 200,000 names
// shows the reading linear in their number; the fitted complexity is printed below each
// group.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "lookup/reply_reader.h"
#include "scan/detection_list.h"

namespace {

using namespace vorunda;

const std::vector<std::u16string> kPaths = {u"c:\\windows\\system32\\one.dll",
                                            u"c:\\program files\\two\\two.exe"};

std::string replyOf(int64_t names) {
  std::string body = "[1]\r\n";
  for (int64_t i = 0; i < names; ++i) {
    if (i == names / 2) body += "[2]\r\n";
    body += "found=Trojan.Win32.Generic." + std::to_string(i) + "\r\n";
  }
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string& cachedReply(int64_t names) {
  static std::vector<std::pair<int64_t, std::string>> replies;
  for (const auto& [count, reply] : replies)
    if (count == names) return reply;
  replies.emplace_back(names, replyOf(names));
  return replies.back().second;
}

void ReplyIntoDetectionList(benchmark::State& state) {
  const std::string& reply = cachedReply(state.range(0));
  for (auto _ : state) {
    ScanProgress progress;
    DetectionList detections(progress);
    ReplyReader reader(kPaths, [&](const std::u16string& name, const std::u16string& path) {
      detections.addFileHit(name, path);
    });
    int result = ReplyReader::kIncomplete;
    for (size_t offset = 0; offset < reply.size(); offset += 1024)
      result = reader.append(reply.data() + offset, long(std::min<size_t>(1024, reply.size() - offset)));
    if (result != ReplyReader::kComplete || detections.size() != uint32_t(state.range(0)))
      state.SkipWithError("the reply was not read whole");
    benchmark::DoNotOptimize(detections.first());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

// The least any reader does per name: find the line, hash the name once.
void YardstickSplitAndHash(benchmark::State& state) {
  const std::string& reply = cachedReply(state.range(0));
  for (auto _ : state) {
    std::unordered_set<std::string_view> names;
    std::string_view rest(reply);
    rest.remove_prefix(rest.find("\r\n\r\n") + 4);
    while (!rest.empty()) {
      size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      if (line.substr(0, 6) == "found=") names.insert(line.substr(6));
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    benchmark::DoNotOptimize(names.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

BENCHMARK(ReplyIntoDetectionList)->Arg(50000)->Arg(100000)->Arg(200000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(YardstickSplitAndHash)->Arg(50000)->Arg(100000)->Arg(200000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();

// The signature pass over real PE files, side by side with OpenSSL computing the same four
// digests one after another over the same buffers. The files are read into memory before
// timing starts; set VORUNDA_BENCH_PE_DIRS (colon-separated folders) to choose others.
// After the run the ratio of the two CPU times (medians when repeated) is printed: CPU time,
// because the machine's other work inflates the wall-clock times of both alike.
#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scan/file_signatures.h"

namespace {

using namespace vorunda;

constexpr size_t kBudget = 64u << 20;  // bytes of files taken into the set

const std::vector<std::vector<uint8_t>>& peFiles() {
  static const std::vector<std::vector<uint8_t>> files = [] {
    std::string dirs = "/usr/lib/gcc/x86_64-w64-mingw32/12-posix:/usr/x86_64-w64-mingw32/lib:"
                       "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows";
    if (const char* chosen = std::getenv("VORUNDA_BENCH_PE_DIRS")) dirs = chosen;
    std::vector<std::filesystem::path> paths;
    std::stringstream list(dirs);
    for (std::string dir; std::getline(list, dir, ':');) {
      std::error_code error;
      std::vector<std::filesystem::path> found;
      for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".dll" || ext == ".exe")) found.push_back(entry.path());
      }
      std::sort(found.begin(), found.end());
      paths.insert(paths.end(), found.begin(), found.end());
    }
    std::vector<std::vector<uint8_t>> loaded;
    size_t total = 0;
    for (const auto& path : paths) {
      std::ifstream in(path, std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.empty() || total + bytes.size() > kBudget) continue;
      total += bytes.size();
      loaded.push_back(std::move(bytes));
    }
    return loaded;
  }();
  return files;
}

int64_t totalBytes() {
  int64_t total = 0;
  for (const auto& f : peFiles()) total += int64_t(f.size());
  return total;
}

void ScanSignaturePass(benchmark::State& state) {
  const auto& files = peFiles();
  if (files.empty()) return state.SkipWithError("no PE files found");
  Md5Digest md5;
  Sha1Digest sha1;
  for (auto _ : state) {
    for (const auto& file : files) {
      FileSignature s = computeFileSignature(file.data(), file.size(), md5, sha1);
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetBytesProcessed(state.iterations() * totalBytes());
  state.counters["files"] = double(files.size());
}

void OpenSslFourDigests(benchmark::State& state) {
  const auto& files = peFiles();
  if (files.empty()) return state.SkipWithError("no PE files found");
  EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  auto run = [&](const EVP_MD* md, const uint8_t* data, size_t size) {
    EVP_DigestInit_ex(context, md, nullptr);
    EVP_DigestUpdate(context, data, size);
    EVP_DigestFinal_ex(context, digest, &length);
    benchmark::DoNotOptimize(digest);
  };
  for (auto _ : state) {
    for (const auto& file : files) {
      run(md5, file.data(), file.size());
      run(sha1, file.data(), file.size());
      size_t start = 0, regionLength = 0;
      if (firstSectionRegion(file.data(), file.size(), start, regionLength)) {
        run(md5, file.data() + start, regionLength);
        run(md5, file.data() + start, sig3Length(regionLength));
      }
    }
  }
  state.SetBytesProcessed(state.iterations() * totalBytes());
  EVP_MD_CTX_free(context);
  EVP_MD_free(md5);
  EVP_MD_free(sha1);
}

BENCHMARK(ScanSignaturePass)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSslFourDigests)->Unit(benchmark::kMillisecond);

// Shows the runs as usual and keeps their times for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The median of repetitions where there are any, otherwise the single run.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
        times[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("set: %zu files, %.1f MiB\n", peFiles().size(), double(totalBytes()) / (1 << 20));
  auto ours = reporter.times.find("ScanSignaturePass");
  auto theirs = reporter.times.find("OpenSslFourDigests");
  if (ours != reporter.times.end() && theirs != reporter.times.end() && theirs->second > 0)
    std::printf("signature pass / OpenSSL four digests: %.3f\n", ours->second / theirs->second);
  benchmark::Shutdown();
  return 0;
}

// Under Wine: the signatures of this process's own modules, as the scan builds them from
// the inventory, equal byte for byte what the signature tool prints for the same files,
// and each digest equals the system's own MD5 and SHA-1 (CryptoAPI) over the same bytes.
#include <windows.h>
#include <psapi.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/file_reader.h"
#include "platform/processes.h"
#include "utils/text.h"
#include "platform/volumes.h"
#include "platform/win32/wide.h"
#include "scan/file_signatures.h"
#include "scan/process_inventory.h"

namespace vorunda {
namespace {

std::u16string windowsPath(const char* unixPath) {
  // Wine maps the Unix root to drive Z: by default, so /opt/tool becomes Z:\opt\tool.
  std::u16string path = u"Z:" + fromUtf8(unixPath);
  std::replace(path.begin(), path.end(), u'/', u'\\');
  return path;
}

// The system's digest of `size` bytes as lower-case hexadecimal.
std::u16string systemDigest(ALG_ID algorithm, const uint8_t* data, size_t size) {
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  std::u16string text;
  // A verify-only context is enough because no keys are kept; if any of the three calls fails the
  // result is the empty string, which no 32- or 40-digit digest equals.
  if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
      CryptCreateHash(provider, algorithm, 0, 0, &hash) && CryptHashData(hash, data, DWORD(size), 0)) {
    // 20 bytes fits SHA-1, the larger of the two; MD5 fills 16, and length reports how many bytes
    // were written.
    BYTE digest[20];
    DWORD length = sizeof digest;
    if (CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0)) {
      static const char hex[] = "0123456789abcdef";
      for (DWORD i = 0; i < length; ++i) {
        text += char16_t(hex[digest[i] >> 4]);
        text += char16_t(hex[digest[i] & 15]);
      }
    }
  }
  // Zero means the handle was never obtained; otherwise it is released whether hashing succeeded
  // or not.
  if (hash) CryptDestroyHash(hash);
  if (provider) CryptReleaseContext(provider, 0);
  return text;
}

std::string readAll(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream s;
  // A file that cannot be opened gives an empty string, which callers reject by checking the size.
  s << in.rdbuf();
  return s.str();
}

// The expected signatures of an image read through the system's own header structures.
FileSignature expectedSignature(const std::string& file) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file.data());
  FileSignature s;
  s.sig2 = systemDigest(CALG_MD5, bytes, file.size());
  s.sig8 = systemDigest(CALG_SHA1, bytes, file.size());
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(bytes + dos->e_lfanew);
  // Without an entry point only the two whole-file digests are set, leaving sig1 and sig3 empty.
  if (nt->OptionalHeader.AddressOfEntryPoint == 0) return s;
  auto section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const DWORD pointer = section->PointerToRawData, size = section->SizeOfRawData;
    // Only the first section with raw data starting inside the file counts; its length is cut at
    // the end of the file.
    if (pointer == 0 || size == 0 || pointer >= file.size()) continue;
    const size_t length = std::min<size_t>(size, file.size() - pointer);
    s.sig1 = systemDigest(CALG_MD5, bytes + pointer, length);
    // This is 61 percent rounded to the nearest byte, computed in 64 bits: length 4096 gives
    // (249856 + 50) / 100 = 2499.
    s.sig3 = systemDigest(CALG_MD5, bytes + pointer, (uint64_t(length) * 61 + 50) / 100);
    break;
  }
  return s;
}

// Runs the signature tool on the paths; returns its exit code and standard output.
DWORD runTool(const std::vector<std::u16string>& paths, std::string& output) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process ID in the name keeps concurrent test runs from sharing one output file.
  const std::wstring outPath = std::wstring(temp) + L"vorunda-sig-" + std::to_wstring(GetCurrentProcessId()) + L".out";
  // The handle must be inheritable so the child can write its standard output into the file.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  // Codes 1000 and 1001 mark "no output file" and "tool never started", so neither can be mistaken
  // for the tool's own success.
  if (out == INVALID_HANDLE_VALUE) return 1000;
  std::u16string commandLine = u"\"" + windowsPath(VORUNDA_SIG_TOOL) + u"\"";
  for (const auto& path : paths) commandLine += u" \"" + path + u"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info = {};
  DWORD exitCode = 1001;
  // CreateProcessW may modify its command line, so it gets a writable copy; char16_t and wchar_t
  // are both 16-bit on Windows.
  std::wstring line(reinterpret_cast<const wchar_t*>(commandLine.c_str()));
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
    // If the tool is still running after 60 s, GetExitCodeProcess reports STILL_ACTIVE, which also
    // fails the check for 0.
    WaitForSingleObject(info.hProcess, 60000);
    GetExitCodeProcess(info.hProcess, &exitCode);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  // Closed before reading back, so all output is in the file and the file can be deleted.
  CloseHandle(out);
  output = readAll(outPath);
  DeleteFileW(outPath.c_str());
  return exitCode;
}

TEST(SignaturesWin32, ThisProcessMatchesTheToolAndTheSystemsDigests) {
  ProcessInventory inventory(systemProcesses(), systemVolumes());
  ASSERT_GT(inventory.build(), 0u);

  // This process's own modules, as the inventory lists them.
  std::set<std::u16string> own;
  HMODULE modules[1024];
  DWORD needed = 0;
  ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed));
  // needed can exceed the buffer, so the count is capped at the 1024 handles actually filled.
  for (DWORD i = 0; i < std::min<DWORD>(needed / sizeof(HMODULE), 1024); ++i) {
    wchar_t name[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(modules[i], name, MAX_PATH), 0u);
    // Lowered like the inventory's paths, so the set lookup compares equal forms.
    own.insert(asciiLowered(utf16(name)));
  }
  std::vector<std::u16string> paths;
  for (const auto& path : inventory.modulePaths())
    if (own.count(path)) paths.push_back(path);
  // Every loaded module must appear in the inventory in the same drive form; none may be dropped
  // or left as a device path.
  ASSERT_EQ(paths.size(), own.size());
  ASSERT_GE(paths.size(), 3u) << "the image, ntdll and kernel32 at least";

  SignatureList list;
  std::vector<std::u16string> reported;
  // build should return one signature per path and report each path through the callback in order;
  // on failure the unscannable text explains why.
  ASSERT_EQ(list.build(paths, systemFileReader(), [&](std::u16string_view p) { reported.emplace_back(p); }),
            paths.size())
      << toUtf8(list.unscannableText());
  EXPECT_EQ(reported, paths);
  EXPECT_EQ(list.unscannableText(), u"");

  std::string toolOutput;
  ASSERT_EQ(runTool(paths, toolOutput), 0u);
  EXPECT_EQ(toolOutput, toUtf8(list.signatureText()));

  std::u16string expected;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string file = readAll(reinterpret_cast<const wchar_t*>(paths[i].c_str()));
    ASSERT_GT(file.size(), 0u) << toUtf8(paths[i]);
    FileSignature s = expectedSignature(file);
    EXPECT_FALSE(s.sig1.empty()) << "every loaded module has a section with raw data: " << toUtf8(paths[i]);
    // Indices are 1-based, matching the order in which build reported the paths.
    appendSignatureSection(expected, uint32_t(i + 1), s, paths[i]);
  }
  EXPECT_EQ(list.signatureText(), expected);
}

TEST(FileReaderWin32, ReadsWholeFilesAndRefusesWhatCannotBeOpened) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"vorunda-reader-" + std::to_wstring(GetCurrentProcessId());
  {
    // The temporary stream is closed at the end of this scope, before the reader opens the file.
    std::ofstream(path.c_str(), std::ios::binary) << "four";
  }
  const std::u16string name = utf16(path.c_str());
  FileBytes bytes;
  ASSERT_EQ(systemFileReader().readWholeFile(name, bytes), FileReadStatus::Ok);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data.get()), bytes.size), "four");

  // Held open for writing by someone else: sharing read access only, the open fails.
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(systemFileReader().readWholeFile(name, bytes), FileReadStatus::CannotOpen);
  // A failed read also clears the size left over from the earlier successful read.
  EXPECT_EQ(bytes.size, 0u);
  CloseHandle(writer);

  // A missing file, a directory, the placeholder name and an NT-style \systemroot path all fail to
  // open rather than being resolved.
  EXPECT_EQ(systemFileReader().readWholeFile(name + u".missing", bytes), FileReadStatus::CannotOpen);
  EXPECT_EQ(systemFileReader().readWholeFile(utf16(temp), bytes), FileReadStatus::CannotOpen);
  EXPECT_EQ(systemFileReader().readWholeFile(u"<unknown>", bytes), FileReadStatus::CannotOpen);
  EXPECT_EQ(systemFileReader().readWholeFile(u"\\systemroot\\system32\\ntdll.dll", bytes), FileReadStatus::CannotOpen);
  DeleteFileW(path.c_str());
}

}  // namespace
}  // namespace vorunda

// The trace checks over a small database, with the system replaced by recording doubles.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "utils/text.h"
#include "scan/detection_list.h"
#include "scan/scan_counters.h"
#include "scan/trace_checks.h"
#include "scan/location_token_table.h"
#include "scan/trace_record.h"
#include "trace_check_doubles.h"

namespace vorunda {
namespace {

constexpr auto Default = RegistryView::Default;
constexpr auto View32 = RegistryView::Wow64_32;
constexpr auto View64 = RegistryView::Wow64_64;
constexpr auto HKCU = RegistryHive::CurrentUser;
constexpr auto HKLM = RegistryHive::LocalMachine;

// Records the item text of every progress step and the views of every call.
class StepObserver final : public ScanObserver {
 public:
  explicit StepObserver(const ScanProgress& progress) : progress_(progress) {}
  void viewsChanged(uint32_t views) override {
    calls.push_back(views);
    if (views & kTracesPanelView) steps.push_back(progress_.scannedItemText.get());
  }
  std::vector<uint32_t> calls;
  std::vector<std::u16string> steps;

 private:
  const ScanProgress& progress_;
};

struct Located {
  std::u16string name;
  std::vector<std::u16string> locations;
};

std::vector<Located> listed(const DetectionList& list) {
  std::vector<Located> out;
  for (const Detection* d = list.first(); d; d = d->next()) {
    EXPECT_EQ(d->risk(), RiskLevel::Medium);
    EXPECT_EQ(d->source(), DetectionSource::Trace);
    Located entry{d->name(), {}};
    for (const DetectionLocation* l = d->firstLocation(); l; l = l->next())
      entry.locations.push_back(l->text());
    out.push_back(entry);
  }
  return out;
}

bool operator==(const Located& a, const Located& b) {
  return a.name == b.name && a.locations == b.locations;
}
std::ostream& operator<<(std::ostream& os, const Located& e) {
  os << toUtf8(e.name) << " @";
  for (const auto& l : e.locations) os << " [" << toUtf8(l) << "]";
  return os;
}

// One run of the checks: records made from lines, a token table, and a system of doubles
// that the test plants traces in first.
struct CheckRun {
  // The token source that gives programfilesdir, in the view the tokens are read in.
  explicit CheckRun(RegistryView tokenView = Default) {
    registry.addValue(HKLM, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\", {tokenView},
                      {u"ProgramFilesDir", kRegSz, u"C:\\Program Files (x86)"});
  }

  void run(const std::vector<std::string>& lines, bool wow64) {
    MachineView plain;
    plain.wow64 = wow64;
    run(lines, plain);
  }

  void run(const std::vector<std::string>& lines, const MachineView& machine) {
    view = machine;
    for (const auto& line : lines) records.emplace_back(fromUtf8(line));
    tokens.build(registry, environment, view.firstView);
    // Only the checks' own calls are of interest.
    registry.opens.clear();
    registry.queryCapacities.clear();
    registry.openCount = registry.closeCount = 0;
    progress.counters.tracesTotal = uint32_t(records.size());
    progress.setObserver(&observer);
    TraceCheckSystem system{registry, files, view, diagnostics, listing};
    calls = runTraceChecks(records, tokens, system, progress, detections);
  }

  TreeListing* listing = nullptr;  // none: the per-trace checks
  TraceCallCounts calls;

  MachineView view;
  FakeRegistry registry;
  FakeFileProbe files;
  FixedEnvironment environment;
  std::vector<TraceRecord> records;
  LocationTokenTable tokens;
  ScanProgress progress;
  DetectionList detections{progress};
  StepObserver observer{progress};
  std::ostringstream diagnostics;
};

// One database holding each kind of record the checks tell apart, indices in comments.
const std::vector<std::string> kMixedRecords = {
    "6|Trojan.Acpr|programfilesdir+\\ACPR\\acpr.exe",              // 0 file, present
    "6|Trojan.Acpr|ProgramFilesDir+\\ACPR\\acpr.exe",              // 1 token with capitals: skipped
    "6|Worm.Tmp|temp+\\w.tmp",                                     // 2 file, absent
    "6|Spy.Rel|+\\rel.dll",                                        // 3 no token: relative path
    "7|Adware.Opt|HKEY_CURRENT_USER|\\Software\\Vendor\\Options|Enabled",  // 4 value present
    "7|Adware.Opt|HKEY_CURRENT_USER|\\Software\\Vendor\\Options|Missing",  // 5 value absent
    "7|Bad.Hive|HKLM|\\Software\\X|",                              // 6 unknown hive
    "7|Only.64|HKEY_LOCAL_MACHINE|\\Software\\Only64|",            // 7 key in the 64-bit view only
    "7|No.Key|HKEY_LOCAL_MACHINE|",                                // 8 no key path
    "5|Other.Kind|C:\\whatever.exe",                               // 9 other kind: skipped
    "7| Both.Views |HKEY_LOCAL_MACHINE |\\Software\\Both|av ",     // 10 in both views, blanks kept
    "7|adware.opt|HKEY_CURRENT_USER|Software\\Vendor\\Options|",   // 11 key only, joins entry 4
    "7|Big.Value|HKEY_CURRENT_USER|\\Software\\Vendor\\Options|Big",  // 12 data over 520 bytes
    "7|Short|HKEY_CURRENT_USER|\\Software\\Vendor\\Options",       // 13 no fourth field
    "6|Trojan.Acpr|C:\\Other\\acpr.exe",                           // 14 file, present, joins 0
};

// `first` is the view the first test of each registry trace uses.
void plantMixed(FakeRegistry& registry, FakeFileProbe& files, RegistryView first) {
  files.readable = {u"C:\\Program Files (x86)\\ACPR\\acpr.exe", u"+\\rel.dll",
                    u"C:\\Other\\acpr.exe"};
  // The value names differ from the display text's tail only by the missing separator.
  registry.addValue(HKCU, u"Software\\Vendor\\Options", {first},
                    {u"Enabled", kRegSz, u"1"});
  // Longer than the 520-byte buffer: the value exists all the same.
  registry.addValue(HKCU, u"Software\\Vendor\\Options", {first},
                    {u"Big", kRegSz, std::u16string(260, u'b')});
  registry.addKey(HKLM, u"Software\\Only64", {View64});
  registry.addValue(HKLM, u"Software\\Both", {first, View64}, {u"av ", kRegSz, u"x"});
}

MachineView machineView(bool wow64, RegistryView first) {
  MachineView view;
  view.wow64 = wow64;
  view.firstView = first;
  return view;
}

TEST(TraceChecks, MixedRecordsGiveTheExpectedHitsStepsAndDiagnostics) {
  const std::vector<Located> oneView = {
      {u"Trojan.Acpr", {u"C:\\Program Files (x86)\\ACPR\\acpr.exe", u"C:\\Other\\acpr.exe"}},
      {u"Spy.Rel", {u"+\\rel.dll"}},
      {u"Adware.Opt",
       {u"HKEY_CURRENT_USER\\Software\\Vendor\\OptionsEnabled",
        u"HKEY_CURRENT_USER\\Software\\Vendor\\Options"}},
      {u" Both.Views ", {u"HKEY_LOCAL_MACHINE\\Software\\Bothav "}},
      {u"Big.Value", {u"HKEY_CURRENT_USER\\Software\\Vendor\\OptionsBig"}}};
  const std::vector<Located> bothViews = {
      {u"Trojan.Acpr", {u"C:\\Program Files (x86)\\ACPR\\acpr.exe", u"C:\\Other\\acpr.exe"}},
      {u"Spy.Rel", {u"+\\rel.dll"}},
      {u"Adware.Opt",
       {u"HKEY_CURRENT_USER\\Software\\Vendor\\OptionsEnabled",
        u"HKEY_CURRENT_USER\\Software\\Vendor\\Options"}},
      {u"Only.64", {u"HKEY_LOCAL_MACHINE\\Software\\Only64"}},
      {u" Both.Views ",
       {u"HKEY_LOCAL_MACHINE\\Software\\Bothav ", u"HKEY_LOCAL_MACHINE\\Software\\Bothav "}},
      {u"Big.Value", {u"HKEY_CURRENT_USER\\Software\\Vendor\\OptionsBig"}}};
  const struct {
    const char* what;
    MachineView view;
    std::vector<Located> hits;
    uint32_t objects;
  } cases[] = {
      {"32-bit Windows", machineView(false, Default), oneView, 7},
      {"the 32-bit program on 64-bit Windows", machineView(true, Default), bothViews, 9},
      {"the x86_64 build", machineView(true, View32), bothViews, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CheckRun r(c.view.firstView);
    plantMixed(r.registry, r.files, c.view.firstView);
    r.run(kMixedRecords, c.view);
    const auto& list = r.detections;
    const auto& prog = r.progress;
    const auto& steps = r.observer;
    const auto& files = r.files;
    const auto& registry = r.registry;
    const auto& diag = r.diagnostics;

    EXPECT_EQ(listed(list), c.hits);
    // Every record tested is one step, in database order; skipped ones are none.
    const std::vector<std::u16string> expectedSteps = {
        u"C:\\Program Files (x86)\\ACPR\\acpr.exe",
        u"C:\\Temp\\w.tmp",
        u"+\\rel.dll",
        u"HKEY_CURRENT_USER\\Software\\Vendor\\OptionsEnabled",
        u"HKEY_CURRENT_USER\\Software\\Vendor\\OptionsMissing",
        u"HKEY_LOCAL_MACHINE\\Software\\Only64",
        u"HKEY_LOCAL_MACHINE\\Software\\Bothav ",
        u"HKEY_CURRENT_USER\\Software\\Vendor\\Options",
        u"HKEY_CURRENT_USER\\Software\\Vendor\\OptionsBig",
        u"C:\\Other\\acpr.exe",
    };
    EXPECT_EQ(steps.steps, expectedSteps);
    EXPECT_EQ(prog.counters.tracesScanned, expectedSteps.size());
    EXPECT_EQ(prog.counters.objectsDetected, c.objects);
    EXPECT_EQ(prog.counters.detectionCount, c.hits.size());
    EXPECT_EQ(prog.counters.traceDetectionCount, c.hits.size());
    EXPECT_EQ(prog.counters.progressPercent, 30u);
    ASSERT_FALSE(steps.calls.empty());
    EXPECT_EQ(steps.calls.back(), uint32_t(kIndicatorView));
    EXPECT_EQ(diag.str(),
              "invalid registry key: 7|Bad.Hive|HKLM\n"
              "Failed to get key, trace number: 6\n"
              "Failed to get trace subkey, trace number: 8\n"
              "Failed to get trace subkey, trace number: 13\n");
    // Files are probed once each, with the path shown.
    EXPECT_EQ(files.probed, (std::vector<std::u16string>{expectedSteps[0], expectedSteps[1],
                                                          expectedSteps[2], expectedSteps[9]}));
    // One open per registry trace, two with WOW64: the first in the first view, the second
    // always in the 64-bit view.
    size_t registryTraces = 6;
    ASSERT_EQ(registry.opens.size(), registryTraces * (c.view.wow64 ? 2 : 1));
    for (size_t i = 0; i < registry.opens.size(); ++i)
      EXPECT_EQ(registry.opens[i].view, c.view.wow64 && i % 2 ? View64 : c.view.firstView) << i;
    EXPECT_EQ(registry.opens[0].path, u"Software\\Vendor\\Options");
    EXPECT_EQ(registry.closeCount, registry.openCount);
    for (uint32_t capacity : registry.queryCapacities) EXPECT_EQ(capacity, 520u);
  }
}

TEST(TraceChecks, SkippedRecordsStillEndThePhaseAtThirty) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    uint32_t scanned;
  } cases[] = {
      {"tokens with capitals", {"6|A|ProgramFilesDir+\\a.exe", "6|B|SystemRoot+\\b.exe",
                                "6|C|programfilesdir+\\c.exe"}, 1},
      {"only skipped records", {"6|A|ProgramFilesDir+\\a.exe", "9|B|x", "7|C|HKCU|\\x|"}, 0},
      {"no records", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CheckRun r;
    r.run(c.lines, false);
    const auto& prog = r.progress;
    const auto& list = r.detections;
    const auto& views = r.observer;
    EXPECT_EQ(prog.counters.tracesScanned, c.scanned);
    EXPECT_EQ(prog.counters.progressPercent, 30u);
    ASSERT_FALSE(views.calls.empty());
    EXPECT_EQ(views.calls.back(), uint32_t(kIndicatorView));
    EXPECT_EQ(list.size(), 0u);
  }
}

MachineView x86_64View() {
  MachineView view = machineView(true, View32);
  view.windowsFolder = u"C:\\windows";
  view.systemFolder = u"C:\\windows\\system32";
  view.wow64Folder = u"C:\\windows\\syswow64";
  return view;
}

// Where a 32-bit process's open lands, for the paths the shipped records write (the
// systemroot token and absolute paths in other letter cases) and the redirector's
// exceptions.
TEST(SystemFolderRedirection, PathsLandWhereA32BitProcessFindsThem) {
  const struct {
    const char16_t* path;
    const char16_t* lands;
  } cases[] = {
      {u"C:\\windows\\system32\\drivers\\qorba.sys", u"C:\\windows\\syswow64\\drivers\\qorba.sys"},
      {u"C:\\WINDOWS\\System32\\qorba.dll", u"C:\\windows\\syswow64\\qorba.dll"},
      {u"C:\\windows\\system32", u"C:\\windows\\syswow64"},
      {u"C:\\windows\\system32\\", u"C:\\windows\\syswow64\\"},
      // Not the folder itself: a longer name, another folder, a relative path.
      {u"C:\\windows\\system32x\\a.dll", u"C:\\windows\\system32x\\a.dll"},
      {u"C:\\windows\\system\\a.dll", u"C:\\windows\\system\\a.dll"},
      {u"D:\\windows\\system32\\a.dll", u"D:\\windows\\system32\\a.dll"},
      {u"system32\\a.dll", u"system32\\a.dll"},
      {u"C:\\Program Files (x86)\\a.exe", u"C:\\Program Files (x86)\\a.exe"},
      // The exceptions, and a name that only begins like one.
      {u"C:\\windows\\system32\\drivers\\etc\\hosts", u"C:\\windows\\system32\\drivers\\etc\\hosts"},
      {u"C:\\Windows\\System32\\Spool\\drivers\\x.dll", u"C:\\Windows\\System32\\Spool\\drivers\\x.dll"},
      {u"C:\\windows\\system32\\catroot2\\a.cat", u"C:\\windows\\system32\\catroot2\\a.cat"},
      {u"C:\\windows\\system32\\catroot\\a.cat", u"C:\\windows\\system32\\catroot\\a.cat"},
      {u"C:\\windows\\system32\\driverstore\\a.inf", u"C:\\windows\\system32\\driverstore\\a.inf"},
      {u"C:\\windows\\system32\\logfiles\\a.log", u"C:\\windows\\system32\\logfiles\\a.log"},
      {u"C:\\windows\\system32\\spoolsv.exe", u"C:\\windows\\syswow64\\spoolsv.exe"},
      {u"C:\\windows\\system32\\drivers\\etcx.sys", u"C:\\windows\\syswow64\\drivers\\etcx.sys"},
      // The other paths the redirector knows.
      {u"C:\\windows\\Sysnative\\a.dll", u"C:\\windows\\system32\\a.dll"},
      {u"C:\\windows\\lastgood\\system32\\a.dll", u"C:\\windows\\lastgood\\syswow64\\a.dll"},
      {u"C:\\windows\\regedit.exe", u"C:\\windows\\syswow64\\regedit.exe"},
      {u"C:\\windows\\regedit.exe.bak", u"C:\\windows\\regedit.exe.bak"},
      {u"C:\\windows\\notepad.exe", u"C:\\windows\\notepad.exe"},
  };
  const MachineView view = x86_64View();
  for (const auto& c : cases)
    EXPECT_EQ(toUtf8(redirectedPath(view, c.path)), toUtf8(c.lands)) << toUtf8(c.path);

  // Without folders (the i686 build, where Windows redirects; native builds) nothing moves.
  EXPECT_EQ(toUtf8(redirectedPath(MachineView{}, u"C:\\windows\\system32\\a.dll")),
            "C:\\windows\\system32\\a.dll");
}

// The x86_64 build tests a system-folder trace where the 32-bit program's open lands and
// records the hit at the path the record gives, as that program does.
TEST(TraceChecks, SystemFolderTracesAreTestedInTheRedirectedFolder) {
  CheckRun r(View32);
  r.files.readable = {u"C:\\windows\\syswow64\\drivers\\qorba.sys",
                      u"C:\\windows\\system32\\real64.dll",
                      u"C:\\windows\\system32\\drivers\\etc\\hosts"};
  r.run({"6|Trojan.Qorba|C:\\WINDOWS\\system32\\drivers\\qorba.sys",
         "6|Only.In.System32|C:\\windows\\system32\\real64.dll",
         "6|Hosts.Changer|C:\\windows\\system32\\drivers\\etc\\hosts"},
        x86_64View());
  EXPECT_EQ(listed(r.detections),
            (std::vector<Located>{
                {u"Trojan.Qorba", {u"C:\\WINDOWS\\system32\\drivers\\qorba.sys"}},
                {u"Hosts.Changer", {u"C:\\windows\\system32\\drivers\\etc\\hosts"}}}));
  EXPECT_EQ(r.files.probed, (std::vector<std::u16string>{
                                u"C:\\windows\\syswow64\\drivers\\qorba.sys",
                                u"C:\\windows\\syswow64\\real64.dll",
                                u"C:\\windows\\system32\\drivers\\etc\\hosts"}));
  EXPECT_EQ(r.observer.steps, (std::vector<std::u16string>{
                                  u"C:\\WINDOWS\\system32\\drivers\\qorba.sys",
                                  u"C:\\windows\\system32\\real64.dll",
                                  u"C:\\windows\\system32\\drivers\\etc\\hosts"}));
}

// Shows C:\Tools with app.exe in it; every key listing fails.
class ToolsListing final : public TreeListing {
 public:
  bool listFolder(const std::u16string& folder, std::vector<ListedEntry>& entries) override {
    listed.push_back(folder);
    if (folder == u"C:") entries = {{u"Tools", true, false}};
    else if (folder == u"C:\\Tools") entries = {{u"app.exe", false, false}};
    else return false;
    return true;
  }
  bool listKey(RegistryHive, const std::u16string&, RegistryView, std::vector<std::u16string>&,
               std::vector<std::u16string>&) override {
    ++keyListings;
    return false;
  }
  std::vector<std::u16string> listed;
  int keyListings = 0;
};

TEST(TraceChecks, ByListingOpenOnlyWhatTheListingsLeaveAndGiveTheSameResults) {
  const std::vector<std::string> lines = {
      "6|Tool.App|C:\\Tools\\app.exe",                  // listed and readable: a hit
      "6|Tool.Gone|C:\\TOOLS\\gone.exe",                // not in the listing
      "6|Other|C:\\Other\\x.exe",                       // leaves the tree at once
      "6|Tool.Dot|C:\\Tools\\app.exe.",                 // the system strips the dot
      "7|Adware.Opt|HKEY_CURRENT_USER|\\Software\\Vendor\\Options|Enabled",
  };
  auto plant = [](CheckRun& run) {
    run.files.readable = {u"C:\\Tools\\app.exe", u"C:\\Tools\\app.exe."};
    run.registry.addValue(HKCU, u"Software\\Vendor\\Options", {View32, View64},
                          {u"Enabled", kRegSz, u"1"});
  };
  CheckRun perTrace(View32);
  plant(perTrace);
  perTrace.run(lines, machineView(true, View32));
  CheckRun byListing(View32);
  plant(byListing);
  ToolsListing listing;
  byListing.listing = &listing;
  byListing.run(lines, machineView(true, View32));

  EXPECT_EQ(listed(byListing.detections), listed(perTrace.detections));
  EXPECT_EQ(listed(byListing.detections).size(), 3u);
  EXPECT_EQ(byListing.observer.steps, perTrace.observer.steps);
  EXPECT_EQ(byListing.progress.counters.tracesScanned, perTrace.progress.counters.tracesScanned);
  EXPECT_EQ(byListing.progress.counters.objectsDetected,
            perTrace.progress.counters.objectsDetected);
  // Only the listed file and the trailing-dot form are opened; the registry trace, whose
  // hive does not list, is tested in both views by its own calls.
  EXPECT_EQ(byListing.files.probed,
            (std::vector<std::u16string>{u"C:\\Tools\\app.exe", u"C:\\Tools\\app.exe."}));
  EXPECT_EQ(perTrace.files.probed.size(), 4u);
  EXPECT_EQ(byListing.registry.opens.size(), perTrace.registry.opens.size());
  EXPECT_EQ(listing.listed, (std::vector<std::u16string>{u"C:", u"C:\\Tools"}));
  EXPECT_EQ(listing.keyListings, 2);
  EXPECT_EQ(byListing.calls.listings, 4u);
  EXPECT_EQ(byListing.calls.listingFailures, 2u);
  EXPECT_EQ(byListing.calls.traceTests, 4u);  // app.exe, app.exe., the key in two views
  EXPECT_EQ(byListing.calls.fallbacks, 3u);
  EXPECT_EQ(byListing.calls.ruledOut, 2u);
  EXPECT_EQ(perTrace.calls.traceTests, 6u);
  EXPECT_EQ(perTrace.calls.listings, 0u);
}

}  // namespace
}  // namespace vorunda

// A probe process for the inventory test under Wine: it loads its own DLL (linked at build
// time), signals the event named on its command line and then waits to be ended.
#include <windows.h>

extern "C" __declspec(dllimport) int inventoryProbeMark();

int main(int argc, char** argv) {
  if (argc < 2 || inventoryProbeMark() != 42) return 2;
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
  if (!ready) return 3;
  SetEvent(ready);
  CloseHandle(ready);
  Sleep(120000);
  return 0;
}

// A DLL of the probe process's own, so that the inventory has a module to find that no
// other process loads.
extern "C" __declspec(dllexport) int inventoryProbeMark() { return 42; }

// Native builds look at no Windows machine: the plain view, no WOW64.
#include "platform/wow64.h"

namespace vorunda {

MachineView thirtyTwoBitView() { return MachineView{}; }

}  // namespace vorunda

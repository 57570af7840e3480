// The taskbar button's list: made on each "TaskbarButtonCreated" message (Windows 7
// only), with COM initialised once for the window's thread on the first of them.
#pragma once

#include <shobjidl.h>

#include <optional>

#include "ui/com_owners.h"

namespace vorunda {

// The list is released before COM is uninitialised (members end in reverse order). The
// list is null until the first "TaskbarButtonCreated" message has arrived.
struct TaskbarLink {
  std::optional<ComScope> com;
  ComPtr<ITaskbarList3> list;
};

struct ProgramContext;  // ui/program_context.h

// The taskbar's list of `context`; null until the first "TaskbarButtonCreated" message
// has arrived.
ITaskbarList3* taskbarListOf(const ProgramContext& context);

}  // namespace vorunda

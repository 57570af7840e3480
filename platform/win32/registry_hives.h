// The registry hives as Win32 handles, for the registry boundary and the tools that
// measure it.
#pragma once

#include <windows.h>

#include "platform/registry.h"

namespace vorunda {

inline HKEY hiveHandle(RegistryHive hive) {
  switch (hive) {
    case RegistryHive::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryHive::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryHive::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryHive::Users: return HKEY_USERS;
    case RegistryHive::CurrentConfig: return HKEY_CURRENT_CONFIG;
  }
  return nullptr;
}

}  // namespace vorunda

// The process environment as the location tokens need it: the temporary folder and the
// value of an environment variable, each read into a buffer of 260 units.
#pragma once

#include <string>

namespace vorunda {

class Environment {
 public:
  virtual ~Environment() = default;

  // GetTempPathW(260, buffer): the temporary folder exactly as the system reports it,
  // normally with its trailing backslash. Empty when the call fails or the path does not
  // fit the 260-unit buffer.
  virtual std::u16string tempPath() = 0;

  // GetEnvironmentVariableW(name, buffer, 260): the variable's value. Empty when the
  // variable is not set or its value does not fit the 260-unit buffer.
  virtual std::u16string variable(const std::u16string& name) = 0;
};

// The running process's environment (Windows only).
Environment& systemEnvironment();

}  // namespace vorunda

// Tables that give each value of an enumeration its name, read both ways: a name given on a
// command line or in a feed to its value, and a value to the name written back.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace vorunda::server {

template <class Enum>
using NameRow = std::pair<const char*, Enum>;

// The value named `text` into `value`; false (value untouched) for a name not in the table.
template <class Enum, size_t N>
bool valueNamed(const NameRow<Enum> (&table)[N], std::string_view text, Enum& value) {
  for (const auto& [name, v] : table)
    if (text == name) {
      value = v;
      return true;
    }
  return false;
}

// The name of `value`, or "?" for a value the table lacks.
template <class Enum, size_t N>
const char* nameOf(const NameRow<Enum> (&table)[N], Enum value) {
  for (const auto& [name, v] : table)
    if (v == value) return name;
  return "?";
}

}  // namespace vorunda::server

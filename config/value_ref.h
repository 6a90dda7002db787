// A reference to a setting or a constant, as the configuration item table
// and the menu items hold it: a typed pointer into the program context, a
// list of choice texts, a submenu, or a plain number.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/settings.h"

namespace dv {

struct MenuItem;  // menus/menu.h

// What `value` and `extra` point at or hold. Implicit constructors let tables
// be written as plain braced data: `&ctx.set.paper_width`, `choices`, `8`, `{}`.
// The accessors return null when the reference holds another type.
struct ValueRef {
  enum Type : uint8_t {
    kNone,
    kInt,
    kU16,
    kChar,
    kText,
    kSpecList,
    kChoices,
    kMenu,
    kNumber,
    kMebibytes
  };
  Type type = kNone;
  void* ptr = nullptr;
  long number = 0;

  constexpr ValueRef() = default;
  constexpr ValueRef(std::nullptr_t) {}
  constexpr ValueRef(int n) : type(kNumber), number(n) {}
  constexpr ValueRef(long n) : type(kNumber), number(n) {}
  ValueRef(int* p) : type(kInt), ptr(p) {}
  ValueRef(uint16_t* p) : type(kU16), ptr(p) {}
  ValueRef(char* p) : type(kChar), ptr(p) {}
  ValueRef(std::string* p) : type(kText), ptr(p) {}
  ValueRef(std::vector<FileSpec>* p) : type(kSpecList), ptr(p) {}
  ValueRef(const char* const* p) : type(kChoices), ptr(const_cast<const char**>(p)) {}
  ValueRef(MenuItem* p) : type(kMenu), ptr(p) {}
  // A byte count that menus show and take in MiB.
  static ValueRef mebibytes(uint64_t* p) {
    ValueRef r;
    r.type = kMebibytes;
    r.ptr = p;
    return r;
  }

  bool is_number() const { return type == kNumber; }
  int* as_int() const { return type == kInt ? static_cast<int*>(ptr) : nullptr; }
  uint16_t* as_u16() const { return type == kU16 ? static_cast<uint16_t*>(ptr) : nullptr; }
  char* as_char() const { return type == kChar ? static_cast<char*>(ptr) : nullptr; }
  std::string* as_text() const { return type == kText ? static_cast<std::string*>(ptr) : nullptr; }
  std::vector<FileSpec>* as_specs() const {
    return type == kSpecList ? static_cast<std::vector<FileSpec>*>(ptr) : nullptr;
  }
  const char* const* as_choices() const {
    return type == kChoices ? static_cast<const char* const*>(ptr) : nullptr;
  }
  MenuItem* as_menu() const { return type == kMenu ? static_cast<MenuItem*>(ptr) : nullptr; }
  uint64_t* as_mebibytes() const {
    return type == kMebibytes ? static_cast<uint64_t*>(ptr) : nullptr;
  }
};

}  // namespace dv

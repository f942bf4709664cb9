// SharedLibrary: a shared library loaded while the program runs (dlopen), for
// one that only some runs need, so that the others do not load it at their
// start. Its functions are found by name; the library is let go with its
// owner.
#pragma once

#include <string>

namespace bourse::platform {

class SharedLibrary {
 public:
  // Loads the library of that file name (its SONAME, looked up where the
  // loader looks); a Failure names it and what the loader said when it
  // cannot be loaded.
  explicit SharedLibrary(std::string name);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  // The function of that name, of the type Function names (the type its
  // header declares); a Failure names the library and the function when it
  // has none.
  template <typename Function>
  Function* Find(const char* symbol) const {
    return reinterpret_cast<Function*>(Address(symbol));
  }

  const std::string& name() const { return name_; }

 private:
  void* Address(const char* symbol) const;

  std::string name_;
  void* handle_ = nullptr;
};

}  // namespace bourse::platform

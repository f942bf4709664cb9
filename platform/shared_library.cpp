// Loading a shared library with dlopen and finding its functions.
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <utility>

#include "platform/failure.h"

namespace bourse::platform {
namespace {

std::string LoaderError() {
  const char* said = dlerror();
  return said != nullptr ? said : "no reason given";
}

}  // namespace

SharedLibrary::SharedLibrary(std::string name) : name_(std::move(name)) {
  // Every function is bound at once, so that none fails later in a call.
  handle_ = dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    throw Failure(kFileNotFound, "cannot load the library " + name_ + ": " + LoaderError());
  }
}

SharedLibrary::~SharedLibrary() {
  dlclose(handle_);
}

void* SharedLibrary::Address(const char* symbol) const {
  dlerror();
  void* address = dlsym(handle_, symbol);
  if (address == nullptr) {
    throw Failure(kFileNotFound,
                  "the library " + name_ + " has no " + symbol + ": " + LoaderError());
  }
  return address;
}

}  // namespace bourse::platform

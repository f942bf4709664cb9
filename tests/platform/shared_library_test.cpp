#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/failure.h"

namespace bourse::platform {
namespace {

// A library loaded at run time gives its functions by name, typed as their
// header declares them.
TEST(SharedLibrary, FindsAFunctionOfALoadedLibrary) {
  const SharedLibrary libc("libc.so.6");
  auto* length = libc.Find<decltype(std::strlen)>("strlen");
  EXPECT_EQ(length("door"), 4u);
}

// What cannot be loaded or found is a failure that names it, with the
// loader's reason, rather than a null pointer called later.
TEST(SharedLibrary, AMissingLibraryOrFunctionIsAFailureThatNamesIt) {
  try {
    SharedLibrary missing("libbourse-nowhere.so.9");
    FAIL() << "a library that is not there loaded";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code(), kFileNotFound);
    EXPECT_NE(std::string(f.what()).find("libbourse-nowhere.so.9"), std::string::npos) << f.what();
  }
  const SharedLibrary libc("libc.so.6");
  try {
    libc.Find<void()>("bourse_no_such_function");
    FAIL() << "a function that is not there was found";
  } catch (const Failure& f) {
    const std::string what = f.what();
    EXPECT_NE(what.find("libc.so.6"), std::string::npos) << what;
    EXPECT_NE(what.find("bourse_no_such_function"), std::string::npos) << what;
  }
}

}  // namespace
}  // namespace bourse::platform

// A character device for a test to aim a file operation at: a copy of
// /dev/null made with mknod in the test's own folder when root runs the
// tests, so that a program at fault harms no device the machine uses; else
// /dev/null itself, which only root could replace.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace bourse::testing_support {

inline std::string NullDeviceIn(const std::filesystem::path& dir) {
  if (::geteuid() != 0) return "/dev/null";
  const std::string copy = (dir / "null-device").string();
  if (::mknod(copy.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return "/dev/null";
  return copy;
}

}  // namespace bourse::testing_support

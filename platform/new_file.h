// Creating a file that is not there yet, whole or not at all, never in the
// place of a file that is.
#pragma once

#include <string_view>

#include "platform/file_error.h"

namespace bourse::platform {

// Writes a file that is not there yet: the bytes go to a temporary file beside
// it, flushed, which then takes the name only while no file holds it (in any
// spelling of its case), so an existing file is never replaced and an
// interrupted write never leaves part of a file under the name. False, with
// nothing written, when the name is taken.
bool CreateNewFile(std::string_view dosPath, std::string_view bytes);

}  // namespace bourse::platform

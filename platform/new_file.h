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

// Gives a file that is already whole on the disk a second name that no file
// holds yet (a hard link, on the same file system): the same bytes under
// many names for the price of one write. False when the name is taken. The
// new name lasts a crash once its folder is flushed (FlushFolder), which a
// caller linking many names does once for each folder.
bool LinkNewFile(std::string_view existingDosPath, std::string_view dosPath);
// Flushes a folder's entries to the disk.
void FlushFolder(std::string_view dosPath);

}  // namespace bourse::platform

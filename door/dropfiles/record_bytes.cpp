// Byte-by-byte access to little-endian record images.
#include "door/dropfiles/record_bytes.h"

#include <algorithm>
#include <limits>

#include "platform/failure.h"

namespace bourse::door::dropfiles {

// Reads and writes integers and texts at byte offsets of an image, one byte at a time with the low
// byte first, so neither alignment nor the machine's byte order matters. Field access is lenient:
// reading past the end gives 0 or a shorter text, and writing past it grows the image with zero
// bytes. Record access is strict: RecordOffset and CompleteRecord, which RecordOf joins, throw a
// Failure rather than return part of a record.
uint8_t GetByte(std::string_view image, size_t offset) {
  return offset < image.size() ? static_cast<uint8_t>(image[offset]) : 0;
}

int16_t GetInt16LE(std::string_view image, size_t offset) {
  // Bytes 2C 01 give 300; FF FF give -1 through the final cast.
  uint16_t v = static_cast<uint16_t>(GetByte(image, offset) | (GetByte(image, offset + 1) << 8));
  return static_cast<int16_t>(v);
}

int32_t GetInt32LE(std::string_view image, size_t offset) {
  uint32_t v = 0;
  // Widened to unsigned before the shift, since a top byte of 80 hex or more would not fit a
  // signed int when moved up by 24 bits.
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(GetByte(image, offset + i)) << (8 * i);
  return static_cast<int32_t>(v);
}

std::string GetText(std::string_view image, size_t offset, size_t size) {
  // substr throws when it starts beyond the end, so that case is answered here; a size reaching
  // past the end is merely cut.
  if (offset >= image.size()) return "";
  return std::string(image.substr(offset, size));
}

void PutByte(std::string& image, size_t offset, uint8_t value) {
  // Only ever grows the image; the gap up to the offset is filled with zero bytes.
  if (image.size() <= offset) image.resize(offset + 1, '\0');
  image[offset] = static_cast<char>(value);
}

void PutInt16LE(std::string& image, size_t offset, int16_t value) {
  uint16_t v = static_cast<uint16_t>(value);
  PutByte(image, offset, static_cast<uint8_t>(v & 0xFF));
  PutByte(image, offset + 1, static_cast<uint8_t>(v >> 8));
}

void PutInt32LE(std::string& image, size_t offset, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) PutByte(image, offset + i, static_cast<uint8_t>(v >> (8 * i)));
}

void PutText(std::string& image, size_t offset, size_t size, std::string_view text) {
  // Writes exactly size bytes, so nothing of a longer old text remains: "AB" in a field of four
  // becomes "AB" and two blanks.
  for (size_t i = 0; i < size; ++i) {
    PutByte(image, offset + i, static_cast<uint8_t>(i < text.size() ? text[i] : ' '));
  }
}

// 40000 becomes 32767, where a plain cast would wrap to -25536.
int16_t Saturate16(int32_t value) {
  if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(value);
}

size_t RecordOffset(int n, size_t size, std::string_view fileName) {
  if (n < 1) {
    throw platform::Failure(platform::kBadRecordNumber, "Bad record number " + std::to_string(n) +
                                                            " in " + std::string(fileName));
  }
  // The check above keeps n - 1 from going negative and turning into a huge unsigned offset.
  return static_cast<size_t>(n - 1) * size;
}

std::string_view CompleteRecord(std::string_view fromRecord, int n, size_t size,
                                std::string_view fileName) {
  if (fromRecord.size() < size) {
    throw platform::Failure(platform::kInputPastEnd, "Input past end of " + std::string(fileName) +
                                                         ": record " + std::to_string(n) + " of " +
                                                         std::to_string(size) +
                                                         " bytes is missing");
  }
  return fromRecord.substr(0, size);
}

std::string_view RecordOf(std::string_view file, int n, size_t size, std::string_view fileName) {
  const size_t start = RecordOffset(n, size, fileName);
  // The start is held to the file's length because substr would throw its own exception beyond it.
  // Record 3 of 128 bytes in a 200-byte file starts at 256, is cut to 200, and the empty rest
  // raises the "Input past end" Failure.
  return CompleteRecord(file.substr(std::min(start, file.size())), n, size, fileName);
}

}  // namespace bourse::door::dropfiles

// Little-endian integers and fixed texts in the byte images of record files,
// read and written one byte at a time, and the record layouts built on them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bourse::door::dropfiles {

int16_t GetInt16LE(std::string_view image, size_t offset);
int32_t GetInt32LE(std::string_view image, size_t offset);
uint8_t GetByte(std::string_view image, size_t offset);
std::string GetText(std::string_view image, size_t offset, size_t size);
void PutInt16LE(std::string& image, size_t offset, int16_t value);
void PutInt32LE(std::string& image, size_t offset, int32_t value);
void PutByte(std::string& image, size_t offset, uint8_t value);
// The text cut or blank-padded to size bytes.
void PutText(std::string& image, size_t offset, size_t size, std::string_view text);
// An int32 stored in a 16-bit field, saturated at its range.
int16_t Saturate16(int32_t value);

// Record number n (1-based) of records of size bytes in a file's bytes. Throws a
// Failure: "Bad record number" for n below 1, "Input Past End" when the file is shorter.
std::string_view RecordOf(std::string_view file, int n, size_t size, std::string_view fileName);
// The same in two steps, for a file read only where the record lies: where
// record n starts ("Bad record number" for n below 1), and the record in the
// bytes read from there ("Input Past End" when they are fewer than size).
size_t RecordOffset(int n, size_t size, std::string_view fileName);
std::string_view CompleteRecord(std::string_view fromRecord, int n, size_t size,
                                std::string_view fileName);

// One field of a record layout: where it lies and what the reader does with it.
template <typename Target>
struct RecordRule {
  size_t offset;
  size_t size;
  void (*take)(std::string_view field, Target& target);
};

template <typename Target>
void ApplyRecord(std::span<const RecordRule<Target>> rules, std::string_view record,
                 Target& target) {
  for (const auto& rule : rules) rule.take(record.substr(rule.offset, rule.size), target);
}

}  // namespace bourse::door::dropfiles

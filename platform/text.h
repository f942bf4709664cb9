// The text conventions shared by every layer: trimming, capitals, the
// numeric value of a text, rounding to the even neighbour, and control bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bourse::platform {

// Removes blanks (byte 32 only) at both ends.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// a to z become A to Z; every other byte stays.
std::string Capitals(std::string_view text);
// The decimal number at the start of a text (an optional sign, digits, an
// optional point and fraction, an optional exponent), blanks ignored; reading
// stops at the first other character; 0 when the text does not start with a number.
double NumericValue(std::string_view text);
// The same reading, except that a number past what a double holds (1e999)
// is an infinity of its sign, where NumericValue gives 0.
double NumericValueOrInfinity(std::string_view text);
// Whether the text, blanks aside, is one whole number and nothing else.
bool IsNumber(std::string_view text);
// Rounds to the nearest integer, an exact half to the even neighbour.
int64_t RoundHalfEven(double value);
// Rounds to the nearest whole number, an exact half away from zero (as
// std::round does; infinities and NaN come back as they are).
double RoundHalfAway(double value);
// Rounded numeric value stored into a 16- or 32-bit field (saturated at the field's range).
int16_t ToInt16(double value);
int32_t ToInt32(double value);
// A byte below 32, or 127: one that moves a cursor, rings, ends a line or
// starts a sequence rather than showing a letter.
bool IsControlByte(char c);
// The text with each control byte written as \xNN in
// capital hex digits, so that it can be shown and logged whole; every other
// byte, CP437 letters above 127 among them, stays.
std::string EscapedControls(std::string_view text);
// The text with each control byte replaced by '?', its length kept: a text
// from outside made fit to store and to show to another caller.
std::string ControlsAsQuestionMarks(std::string_view text);
// The whole text as a decimal number (a minus sign allowed, nothing around
// it); nothing otherwise.
std::optional<int> WholeNumber(std::string_view text);
// The text with blanks before it up to width; a wider text as it is.
std::string RightAligned(std::string_view text, size_t width);
bool EndsWith(std::string_view text, std::string_view end);
bool Contains(std::string_view text, std::string_view part);

}  // namespace bourse::platform

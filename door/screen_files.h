// Screen files and the pause prompts: a file of text or ANSI art sent to
// caller and sysop page by page, and the press-Enter prompts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/input.h"
#include "door/visit.h"

namespace bourse::door {

inline constexpr int kPageLines = 21;

void ShowFile(Visit& v, std::string_view fileName);
void PressEnter(Visit& v);
// The key pressed; "E" in any case asks to stop a listing.
Answer PressEnterOrExit(Visit& v);

// Whether a screen file draws with cursor movements (sent as one block).
bool IsAnimatedScreen(const std::vector<std::string>& lines);

}  // namespace bourse::door

// The drawing a Renderer makes, and nothing else: a filter for bytes that
// claim to be a renderer's output (a node's screen as a watcher receives it)
// before they reach a real terminal. It passes text, the bell, and the SGR,
// cursor-position, erase and mode sequences the renderer writes; it drops
// every other control byte and sequence whole (OSC, DCS and the other string
// sequences, other CSI and escape sequences, C1 controls), so that no title,
// clipboard, font or answerback request can come through. It keeps its state
// between chunks, so a sequence cut across two chunks is judged whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bourse::platform {

class DrawingFilter {
 public:
  // utf8: the drawing is UTF-8 text (as a Renderer for a UTF-8 terminal
  // makes); otherwise every byte from 32 up except DEL is a character.
  explicit DrawingFilter(bool utf8) : utf8_(utf8) {}
  // The bytes of `chunk` that are drawing, in order.
  std::string Pass(std::string_view chunk);
  // Forgets a sequence left unfinished (at the start of a whole repaint).
  void Reset();

 private:
  enum class State { Ground, Escape, EscapeIntermediate, Csi, CsiIgnore, String, StringEscape };
  void Step(uint8_t byte, std::string& out);
  void Ground(uint8_t byte, std::string& out);
  void Escape(uint8_t byte);
  void Csi(uint8_t byte, std::string& out);
  void Utf8(uint8_t byte, std::string& out);
  bool utf8_;
  State state_ = State::Ground;
  std::string sequence_;  // the CSI sequence so far, or the UTF-8 character so far
  size_t utf8Left_ = 0;   // continuation bytes the character still needs
};

}  // namespace bourse::platform

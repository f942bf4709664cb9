/* What the two stand-ins for the peer door kits share, header only: the
 * local screen both kits keep for the sysop (80 x 25 cells of character and
 * attribute, written byte by byte through a small ANSI interpreter, as their
 * local consoles do), the caller's line with its raw mode, and the course of
 * the minimal door itself. How each kit sends, reads keys and sends a file is
 * its own. */
#ifndef BOURSE_BENCH_PEER_DOOR_H
#define BOURSE_BENCH_PEER_DOOR_H

#include <stdlib.h>
#include <string.h>
#include <termios.h>

enum { kPeerRows = 25, kPeerCols = 80, kPeerMaxParams = 8 };

struct PeerScreen {
  unsigned char cells[kPeerRows * kPeerCols * 2];
  int row, col, state, params[kPeerMaxParams], count;
  unsigned char attr;
};

static struct PeerScreen* PeerScreenNew(void) {
  struct PeerScreen* s = (struct PeerScreen*)calloc(1, sizeof *s);
  if (s == NULL) exit(1);
  s->attr = 7;
  return s;
}

static void PeerScreenClear(struct PeerScreen* s) {
  for (int i = 0; i < kPeerRows * kPeerCols; ++i) {
    s->cells[2 * i] = ' ';
    s->cells[2 * i + 1] = s->attr;
  }
  s->row = s->col = 0;
}

static void PeerScreenLineFeed(struct PeerScreen* s) {
  if (s->row < kPeerRows - 1) {
    ++s->row;
    return;
  }
  memmove(s->cells, s->cells + kPeerCols * 2, (kPeerRows - 1) * kPeerCols * 2);
  for (int c = 0; c < kPeerCols; ++c) {
    s->cells[((kPeerRows - 1) * kPeerCols + c) * 2] = ' ';
    s->cells[((kPeerRows - 1) * kPeerCols + c) * 2 + 1] = s->attr;
  }
}

static int PeerParam(const struct PeerScreen* s, int i, int missing) {
  return i < s->count && s->params[i] > 0 ? s->params[i] : missing;
}

static int PeerClamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

static void PeerScreenSequence(struct PeerScreen* s, unsigned char final) {
  static const unsigned char kColours[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  switch (final) {
    case 'H':
    case 'f':
      s->row = PeerClamp(PeerParam(s, 0, 1) - 1, 0, kPeerRows - 1);
      s->col = PeerClamp(PeerParam(s, 1, 1) - 1, 0, kPeerCols - 1);
      break;
    case 'A':
      s->row = PeerClamp(s->row - PeerParam(s, 0, 1), 0, kPeerRows - 1);
      break;
    case 'B':
      s->row = PeerClamp(s->row + PeerParam(s, 0, 1), 0, kPeerRows - 1);
      break;
    case 'C':
      s->col = PeerClamp(s->col + PeerParam(s, 0, 1), 0, kPeerCols - 1);
      break;
    case 'D':
      s->col = PeerClamp(s->col - PeerParam(s, 0, 1), 0, kPeerCols - 1);
      break;
    case 'J':
      PeerScreenClear(s);
      break;
    case 'K':
      for (int c = s->col; c < kPeerCols; ++c) {
        s->cells[(s->row * kPeerCols + c) * 2] = ' ';
        s->cells[(s->row * kPeerCols + c) * 2 + 1] = s->attr;
      }
      break;
    case 'm':
      for (int i = 0; i < (s->count ? s->count : 1); ++i) {
        const int p = i < s->count ? s->params[i] : 0;
        if (p == 0) s->attr = 7;
        if (p == 1) s->attr |= 8;
        if (p == 5) s->attr |= 0x80;
        if (p >= 30 && p <= 37) s->attr = (unsigned char)((s->attr & 0xF8) | kColours[p - 30]);
        if (p >= 40 && p <= 47) s->attr = (unsigned char)((s->attr & 0x8F) | kColours[p - 40] << 4);
      }
      break;
    default:
      break;
  }
}

/* One byte, as the local console takes it. */
static void PeerScreenPut(struct PeerScreen* s, unsigned char b) {
  if (s->state == 1) {
    s->state = b == '[' ? 2 : 0;
    s->count = 0;
    memset(s->params, 0, sizeof s->params);
    return;
  }
  if (s->state == 2) {
    if (b >= '0' && b <= '9') {
      if (s->count == 0) s->count = 1;
      int* p = &s->params[s->count - 1];
      *p = *p < 1000 ? *p * 10 + (b - '0') : *p;
    } else if (b == ';') {
      if (s->count == 0) s->count = 1;
      if (s->count < kPeerMaxParams) ++s->count;
    } else if (b >= 0x40 && b <= 0x7E) {
      PeerScreenSequence(s, b);
      s->state = 0;
    }
    return;
  }
  switch (b) {
    case 27:
      s->state = 1;
      return;
    case '\r':
      s->col = 0;
      return;
    case '\n':
      PeerScreenLineFeed(s);
      return;
    case '\b':
      if (s->col > 0) --s->col;
      return;
    case 0:
    case 7:
      return;
    default:
      break;
  }
  s->cells[(s->row * kPeerCols + s->col) * 2] = b;
  s->cells[(s->row * kPeerCols + s->col) * 2 + 1] = s->attr;
  if (++s->col == kPeerCols) {
    s->col = 0;
    PeerScreenLineFeed(s);
  }
}

static void PeerScreenWrite(struct PeerScreen* s, const char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) PeerScreenPut(s, (unsigned char)bytes[i]);
}

/* The caller's line: standard input and output, raw while the door runs
 * when it is a terminal; `kit` is the kit's own state of the line. */
struct PeerLine {
  int in, out, raw;
  struct termios saved;
  struct PeerScreen* local;
  void* kit;
};

struct PeerKit {
  void (*send)(struct PeerLine* line, const char* bytes, size_t n);
  /* Reads keys up to Enter, echoing them when asked. */
  void (*inputLine)(struct PeerLine* line, int echo);
  void (*sendFile)(struct PeerLine* line, const char* path);
};

static void PeerRawMode(struct PeerLine* line) {
  if (tcgetattr(line->in, &line->saved) != 0) return;
  struct termios raw = line->saved;
  cfmakeraw(&raw);
  line->raw = tcsetattr(line->in, TCSANOW, &raw) == 0;
}

static void PeerSendText(struct PeerLine* line, const struct PeerKit* kit, const char* text) {
  kit->send(line, text, strlen(text));
}

/* The minimal door: clears the screen, greets the caller and reads a line;
 * with a screen file, sends it and waits for Enter; gives the line back. */
static int PeerDoorCourse(struct PeerLine* line, const struct PeerKit* kit, const char* name,
                          const char* screen) {
  PeerScreenClear(line->local);
  PeerSendText(line, kit, "\x1b[2J\x1b[H");
  PeerSendText(line, kit, "Hello ");
  PeerSendText(line, kit, name);
  PeerSendText(line, kit, ". What is your name? ");
  kit->inputLine(line, 1);
  if (screen != NULL) {
    PeerSendText(line, kit, "\x1b[2J\x1b[H");
    kit->sendFile(line, screen);
    PeerSendText(line, kit, "\r\nPress ENTER");
    kit->inputLine(line, 0);
  }
  if (line->raw) tcsetattr(line->in, TCSANOW, &line->saved);
  free(line->local);
  return 0;
}

#endif

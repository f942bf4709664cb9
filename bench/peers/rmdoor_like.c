/* A stand-in for a minimal door built on RMDoor, the Free Pascal kit, for
 * the benchmarks to measure bourse against: it makes the system calls such a
 * door makes for the same work. It is linked statically, as Free Pascal
 * links its programs: no loader, no shared libraries. Start-up takes the
 * run-time's signals, asks the three standard files whether they are
 * terminals, reads the drop file through a 256-byte text buffer and puts a
 * terminal line in raw mode. Keys are looked for in time slices of 10 ms.
 * What it sends goes through the kit's 4 KB output buffer, written out when
 * full and before each wait for a key. A screen file is read line by line
 * through a 256-byte text buffer, Free Pascal's default, and shown on the
 * local screen byte by byte.
 *
 *   rmdoor_like [SCREEN]
 *
 * The caller's line is standard input and output; DOOR.SYS is in the
 * working directory. It clears the screen, asks for a line; with SCREEN it
 * then sends that file, and asks for Enter before it ends. */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "peer_door.h"

/* A Pascal text file: a descriptor and its 256-byte buffer. */
struct TextFile {
  int fd;
  char buf[256];
  size_t at, len;
};

static int ReadByte(struct TextFile* t) {
  if (t->at == t->len) {
    const ssize_t n = read(t->fd, t->buf, sizeof t->buf);
    if (n <= 0) return -1;
    t->at = 0;
    t->len = (size_t)n;
  }
  return (unsigned char)t->buf[t->at++];
}

/* ReadLn into a string of at most 255 bytes (the rest of a longer line is
 * the next string); false at the end of the file. */
static int ReadLn(struct TextFile* t, char* line, size_t* n) {
  int c = ReadByte(t);
  if (c < 0) return 0;
  *n = 0;
  for (; c >= 0 && c != '\n'; c = ReadByte(t)) {
    if (c != '\r') line[(*n)++] = (char)c;
    if (*n == 255) break;
  }
  return 1;
}

static void OnFault(int sig) {
  _exit(128 + sig);
}

enum { kOutBuffer = 4096 };

struct OutBuffer {
  char bytes[kOutBuffer];
  size_t used;
};

static void Flush(struct PeerLine* line) {
  struct OutBuffer* out = (struct OutBuffer*)line->kit;
  const char* bytes = out->bytes;
  size_t n = out->used;
  while (n > 0) {
    const ssize_t w = write(line->out, bytes, n);
    if (w <= 0) exit(2);
    bytes += w;
    n -= (size_t)w;
  }
  out->used = 0;
}

static void Send(struct PeerLine* line, const char* bytes, size_t n) {
  struct OutBuffer* out = (struct OutBuffer*)line->kit;
  PeerScreenWrite(line->local, bytes, n);
  for (size_t i = 0; i < n; ++i) {
    if (out->used == kOutBuffer) Flush(line);
    out->bytes[out->used++] = bytes[i];
  }
}

static void InputLine(struct PeerLine* line, int echo) {
  for (;;) {
    Flush(line);
    struct pollfd p = {line->in, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    unsigned char c;
    if (read(line->in, &c, 1) != 1) exit(3);
    if (c == '\r' || c == '\n') return;
    if (echo) Send(line, (const char*)&c, 1);
  }
}

static void SendFile(struct PeerLine* line, const char* path) {
  struct TextFile t = {open(path, O_RDONLY), {0}, 0, 0};
  if (t.fd < 0) return;
  char text[258];
  size_t n;
  while (ReadLn(&t, text, &n)) {
    text[n++] = '\r';
    text[n++] = '\n';
    Send(line, text, n);
  }
  close(t.fd);
}

int main(int argc, char** argv) {
  struct sigaction fault = {0};
  fault.sa_handler = OnFault;
  const int faults[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL};
  for (int i = 0; i < 4; ++i) sigaction(faults[i], &fault, NULL);
  struct winsize size;
  for (int fd = 0; fd <= 2; ++fd) ioctl(fd, TIOCGWINSZ, &size);

  struct TextFile drop = {open("DOOR.SYS", O_RDONLY), {0}, 0, 0};
  if (drop.fd < 0) return 1;
  char name[258] = "";
  char text[258];
  size_t n;
  for (int i = 1; ReadLn(&drop, text, &n); ++i) {
    if (i == 10) {
      memcpy(name, text, n);
      name[n] = 0;
    }
  }
  close(drop.fd);

  struct OutBuffer out = {{0}, 0};
  struct PeerLine line = {0, 1, 0, {0}, PeerScreenNew(), &out};
  PeerRawMode(&line);
  const struct PeerKit kit = {Send, InputLine, SendFile};
  return PeerDoorCourse(&line, &kit, name, argc > 1 ? argv[1] : NULL);
}

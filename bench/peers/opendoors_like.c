/* A stand-in for a minimal door built on the OpenDoors kit's Unix port, for
 * the benchmarks to measure bourse against: it makes the system calls that
 * kit makes for the same work. Start-up reads the drop file and the optional
 * configuration file through stdio, opens the kit's log and writes its first
 * line, takes the usual signals, puts a terminal line in raw mode and keeps
 * a local screen. Each key is one select() with the kit's time slice, one
 * read of one byte and one write of its echo. A screen file is read in 4 KB
 * blocks, each sent in one write and shown on the local screen byte by byte.
 *
 *   opendoors_like [SCREEN]
 *
 * The caller's line is standard input and output; DOOR.SYS is in the
 * working directory. It clears the screen, asks for a line; with SCREEN it
 * then sends that file, and asks for Enter before it ends. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include "peer_door.h"

static volatile sig_atomic_t hungUp = 0;
static void OnHangUp(int sig) {
  (void)sig;
  hungUp = 1;
}

static void Send(struct PeerLine* line, const char* bytes, size_t n) {
  PeerScreenWrite(line->local, bytes, n);
  while (n > 0) {
    const ssize_t w = write(line->out, bytes, n);
    if (w <= 0) exit(2);
    bytes += w;
    n -= (size_t)w;
  }
}

/* One key from the caller: the kit waits in select() for at most its time
 * slice, then reads the byte. */
static int GetKey(struct PeerLine* line) {
  for (;;) {
    if (hungUp) exit(3);
    fd_set in;
    FD_ZERO(&in);
    FD_SET(line->in, &in);
    struct timeval slice = {1, 0};
    if (select(line->in + 1, &in, NULL, NULL, &slice) <= 0) continue;
    unsigned char c;
    if (read(line->in, &c, 1) != 1) exit(3);
    return c;
  }
}

static void InputLine(struct PeerLine* line, int echo) {
  for (;;) {
    const int c = GetKey(line);
    if (c == '\r' || c == '\n') return;
    if (echo) {
      const char e = (char)c;
      Send(line, &e, 1);
    }
  }
}

static void SendFile(struct PeerLine* line, const char* path) {
  FILE* f = fopen(path, "rb");
  if (f == NULL) return;
  char block[4096];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) Send(line, block, n);
  fclose(f);
}

/* The drop file's tenth line is the caller's name. */
static void ReadDropFile(char* name, size_t size) {
  FILE* f = fopen("DOOR.SYS", "r");
  if (f == NULL) exit(1);
  char text[256];
  for (int i = 1; fgets(text, sizeof text, f) != NULL; ++i) {
    if (i == 10) {
      text[strcspn(text, "\r\n")] = 0;
      snprintf(name, size, "%s", text);
    }
  }
  fclose(f);
}

static void OpenLog(const char* name) {
  FILE* cfg = fopen("door.cfg", "r");
  if (cfg != NULL) fclose(cfg);
  FILE* log = fopen("door.log", "a");
  if (log == NULL) return;
  const time_t now = time(NULL);
  char when[32];
  strftime(when, sizeof when, "%d-%b-%y %H:%M:%S", localtime(&now));
  fprintf(log, "> %s %s entering door\n", when, name);
  fclose(log);
}

int main(int argc, char** argv) {
  char name[256] = "";
  ReadDropFile(name, sizeof name);
  OpenLog(name);
  struct sigaction hang = {0};
  hang.sa_handler = OnHangUp;
  sigaction(SIGHUP, &hang, NULL);
  sigaction(SIGTERM, &hang, NULL);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGINT, SIG_IGN);
  struct PeerLine line = {0, 1, 0, {0}, PeerScreenNew(), NULL};
  PeerRawMode(&line);
  const struct PeerKit kit = {Send, InputLine, SendFile};
  return PeerDoorCourse(&line, &kit, name, argc > 1 ? argv[1] : NULL);
}

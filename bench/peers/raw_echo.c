/* The floor under a key's echo: a C program that puts its standard input in
 * raw mode when it is a terminal, then writes back every byte it reads, one
 * read and one write a byte. */
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios t;
  if (tcgetattr(0, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(0, TCSANOW, &t);
  }
  char c;
  while (read(0, &c, 1) == 1) {
    if (write(1, &c, 1) != 1) return 1;
  }
  return 0;
}

/* The floor under the time to a door's first byte: a C program that writes
 * one byte to its standard output, then waits, as a door waits for its
 * caller, until its standard input gives a byte or ends. */
#include <unistd.h>

int main(void) {
  if (write(1, "L", 1) != 1) return 1;
  char c;
  return read(0, &c, 1) < 0;
}

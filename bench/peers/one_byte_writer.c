/* The floor under the time to a door's first byte: a C program that writes
 * one byte to its standard output and ends. */
#include <unistd.h>

int main(void) {
  return write(1, "L", 1) == 1 ? 0 : 1;
}

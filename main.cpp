// The program: the whole command line chooses the weekly maintenance, the
// setup utility, the help and version texts, or a visit.
#include <cstdio>

int main() {
  return 0;
}

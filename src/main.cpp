#include <cstdio>

int main(int argc, char** argv) {
  std::puts("orvanta: not yet assembled");
  return 0;
}

// The floor for a start: a C++ program that prints one line, built with the game's flags.
#include <iostream>

int main() {
  std::cout << "hello\n";
  return 0;
}

#include <iostream>

#include "app/cli.hpp"

int main(int argc, char** argv) {
  return lodge::lodge_main(argc, argv, std::cout, std::cerr, nullptr, /*ends_process=*/true);
}

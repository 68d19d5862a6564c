// wayplan: the planner in a window or a terminal.
#include <iostream>

int main() {
  std::cerr << "wayplan: no presentation is built yet\n";
  return 2;
}

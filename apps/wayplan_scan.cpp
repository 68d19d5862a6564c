// wayplan-scan [--csv] FILE...: every navaid and ILS record the scan recognises.
#include <iostream>

int main() {
  std::cerr << "usage: wayplan-scan [--csv] FILE...\n";
  return 2;
}

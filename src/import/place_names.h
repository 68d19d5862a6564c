#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wayplan {

// An airport's name as a line of the airport list can hold it: plain ASCII (UTF-8 or Latin-1
// letters folded to their base letters, other characters '?'), blanks for tabs and control
// characters, and blanks for '-', which would end the name there; parentheses only where they
// close again, since a '-' after an open one is not taken as the end of the name; blanks run
// together, at most `longest` characters.
std::string airportListName(std::string_view name, std::size_t longest);

}  // namespace wayplan

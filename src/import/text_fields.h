#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "import/data_lines.h"

namespace wayplan {

// The blank- or tab-separated fields of one data line.
using Fields = std::vector<std::string_view>;
void splitFields(std::string_view line, Fields& fields);

// Field i read as the named thing; a missing or unreadable field throws DataError naming the
// line, what was expected and what was found.
std::string_view textField(const Fields& fields, std::size_t i, std::string_view what,
                           std::uint64_t line);
int integerField(const Fields& fields, std::size_t i, std::string_view what, std::uint64_t line);
double numberField(const Fields& fields, std::size_t i, std::string_view what, std::uint64_t line);
double latitudeField(const Fields& fields, std::size_t i, std::uint64_t line);
double longitudeField(const Fields& fields, std::size_t i, std::uint64_t line);

// The two lines every data file starts with: "I" or "A" (an empty line too), then the version
// line ("810 Version - ..."). Returns the version; one not among `versions` throws.
int readVersionLines(DataLines& lines, std::initializer_list<int> versions,
                     std::string_view fileKind);

}  // namespace wayplan

#pragma once

#include <zlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/memory_inputs.h"
#include "import/apt_dat.h"
#include "import/data_lines.h"
#include "import/nav_dat.h"

namespace wayplan::testing {

inline std::string fixtureText(const std::string& name) {
  std::ifstream in(std::string(WAYPLAN_SOURCE_DIR) + "/tests/import/fixtures/" + name,
                   std::ios::binary);
  if (!in) throw std::runtime_error("no fixture " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// The text as one gzip member.
inline std::vector<std::uint8_t> gzipped(std::string_view text) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(text.size())) + 64);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline NavData navFrom(const std::vector<std::uint8_t>& bytes) {
  MemoryByteInput input(bytes);
  DataLines lines(input);
  return readNavDat(lines);
}
inline AptData aptFrom(const std::vector<std::uint8_t>& bytes) {
  MemoryByteInput input(bytes);
  DataLines lines(input);
  return readAptDat(lines);
}
inline NavData navFixture(const std::string& name) {
  return navFrom(bytesOf(fixtureText(name)));
}
inline AptData aptFixture(const std::string& name) {
  return aptFrom(bytesOf(fixtureText(name)));
}

}  // namespace wayplan::testing

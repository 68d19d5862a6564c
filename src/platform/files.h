#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace wayplan {

// Every failure below throws RuntimeFault with an error number (an errno value) and what failed.

// Lines of a text file: CRLF or LF ends a line, a Ctrl-Z byte ends the file, and a line is cut
// to its first 127 characters (the rest is skipped). At the end of the file readLine gives "".
class TextInput {
 public:
  static constexpr std::size_t lineCapacity = 127;
  virtual ~TextInput() = default;
  virtual std::string readLine() = 0;
  virtual bool atEnd() = 0;
};

// A text file being written; every line ends with carriage return and line feed.
class TextOutput {
 public:
  virtual ~TextOutput() = default;
  virtual void write(std::string_view text) = 0;
  virtual void writeLine(std::string_view text) = 0;
  // Flushes and closes; a failure to write the rest throws. The destructor closes quietly.
  virtual void close() = 0;
};

// A byte file read in blocks.
class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Reads up to buffer.size() bytes from the current position; fewer at the end of the file.
  virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
  virtual void seek(std::uint64_t position) = 0;
  virtual std::uint64_t position() const = 0;
};

// Files in the current directory. A name is tried as given, then with '\' read as '/', then
// case-insensitively in its directory.
class Files {
 public:
  virtual ~Files() = default;
  // True when the file can be opened for reading; every failure counts as false.
  virtual bool canOpenForReading(const std::string& name) = 0;
  virtual std::unique_ptr<TextInput> openText(const std::string& name) = 0;
  // Created anew (an existing file is replaced).
  virtual std::unique_ptr<TextOutput> createText(const std::string& name) = 0;
  // Appended to; created when missing. Never truncates.
  virtual std::unique_ptr<TextOutput> appendText(const std::string& name) = 0;
  virtual std::unique_ptr<ByteInput> openBytes(const std::string& name) = 0;
  virtual void remove(const std::string& name) = 0;
  // Throws what createText (or appendText, when `append`) would throw for `name` because of the
  // folder or the file itself (no write access, not a regular file), touching nothing; so a run
  // can stop before the user has done any work.
  virtual void checkWritable(const std::string& /*name*/, bool /*append*/) {}
  // Makes this run the only one that writes the folder's output files, `name` standing for
  // them all: waits while another run holds them, and holds them until this object goes.
  virtual void claimOutputs(const std::string& /*name*/) {}
};

}  // namespace wayplan

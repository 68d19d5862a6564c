#include "support/faulty_files.h"

#include <algorithm>
#include <cstring>

#include "platform/program_end.h"

namespace wayplan::testing {

namespace {

[[noreturn]] void fail(int code, const char* verb, const std::string& name) {
  throw RuntimeFault{code, std::string(verb) + " " + name + " (" + std::strerror(code) + ")"};
}

}  // namespace

class FaultyFiles::Output : public TextOutput {
 public:
  Output(std::unique_ptr<TextOutput> inner, std::string name, FaultyFiles& owner)
      : inner_(std::move(inner)), name_(std::move(name)), owner_(owner) {}

  void write(std::string_view text) override {
    if (!owner_.limited_) {
      inner_->write(text);
      return;
    }
    const std::size_t fits = std::min(text.size(), owner_.room_);
    inner_->write(text.substr(0, fits));
    owner_.room_ -= fits;
    if (fits < text.size()) fail(ENOSPC, "cannot write", name_);
  }
  void writeLine(std::string_view text) override {
    write(text);
    write("\r\n");
  }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<TextOutput> inner_;
  std::string name_;
  FaultyFiles& owner_;
};

class FaultyFiles::Bytes : public ByteInput {
 public:
  Bytes(std::unique_ptr<ByteInput> inner, std::string name, FaultyFiles& owner)
      : inner_(std::move(inner)), name_(std::move(name)), owner_(owner) {}

  std::size_t read(std::span<std::uint8_t> buffer) override {
    if (owner_.beforeRead) owner_.beforeRead(name_, reads_);
    const auto error = owner_.readErrors_.find(name_);
    if (error != owner_.readErrors_.end() && reads_ >= error->second.afterReads)
      fail(error->second.code, "cannot read", name_);
    ++reads_;
    return inner_->read(buffer);
  }
  void seek(std::uint64_t position) override { inner_->seek(position); }
  std::uint64_t position() const override { return inner_->position(); }

 private:
  std::unique_ptr<ByteInput> inner_;
  std::string name_;
  FaultyFiles& owner_;
  int reads_ = 0;
};

void FaultyFiles::refuseOpen(const std::map<std::string, int>& faults, const std::string& name,
                             const char* verb) const {
  if (const auto it = faults.find(name); it != faults.end()) fail(it->second, verb, name);
}

void FaultyFiles::refuseReading(const std::string& name) const {
  refuseOpen(readFaults_, name, "cannot open");
  refuseOpen(vanishFaults_, name, "cannot open");
}

bool FaultyFiles::canOpenForReading(const std::string& name) {
  if (readFaults_.count(name)) return false;
  return inner_.canOpenForReading(name);
}

std::unique_ptr<TextInput> FaultyFiles::openText(const std::string& name) {
  refuseReading(name);
  return inner_.openText(name);
}

std::unique_ptr<TextOutput> FaultyFiles::createText(const std::string& name) {
  writtenNames.push_back(name);
  refuseOpen(writeFaults_, name, "cannot create");
  return std::make_unique<Output>(inner_.createText(name), name, *this);
}

std::unique_ptr<TextOutput> FaultyFiles::appendText(const std::string& name) {
  writtenNames.push_back(name);
  refuseOpen(writeFaults_, name, "cannot open");
  return std::make_unique<Output>(inner_.appendText(name), name, *this);
}

std::unique_ptr<ByteInput> FaultyFiles::openBytes(const std::string& name) {
  refuseReading(name);
  return std::make_unique<Bytes>(inner_.openBytes(name), name, *this);
}

void FaultyFiles::remove(const std::string& name) {
  writtenNames.push_back(name);
  refuseOpen(removeFaults_, name, "cannot delete");
  inner_.remove(name);
}

void FaultyFiles::checkWritable(const std::string& name, bool append) {
  refuseOpen(writeFaults_, name, append ? "cannot open" : "cannot create");
  inner_.checkWritable(name, append);
}

}  // namespace wayplan::testing

#pragma once

#include <cerrno>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace wayplan::testing {

// The platform file layer with faults a test chooses: opens of chosen names refused, a disk
// that fills up, a byte file whose reads start failing, and a hook before every block read so a
// test can shrink or delete the real file in the middle of a scan. Every fault throws the
// RuntimeFault the real layer throws for it. All else goes to `inner` unchanged.
class FaultyFiles : public Files {
 public:
  explicit FaultyFiles(Files& inner) : inner_(inner) {}

  // Opening `name` for reading (text or bytes) fails with `code`; the open test says false.
  void failRead(std::string name, int code = EACCES) { readFaults_[std::move(name)] = code; }
  // Creating or appending to `name` fails with `code`, as for a read-only file.
  void failWrite(std::string name, int code = EACCES) { writeFaults_[std::move(name)] = code; }
  void failRemove(std::string name, int code = EACCES) { removeFaults_[std::move(name)] = code; }
  // The open test of `name` passes but opening it fails with `code`: the file went away between.
  void vanishAfterCheck(std::string name, int code = ENOENT) {
    vanishFaults_[std::move(name)] = code;
  }
  // Block reads of the byte file `name` fail with `code` from read number `afterReads` on
  // (counted from 0), as when the medium is taken away.
  void failReadsAfter(std::string name, int afterReads, int code = EIO) {
    readErrors_[std::move(name)] = {afterReads, code};
  }
  // Room for `bytes` more over every file written through this layer: the write that overruns
  // writes what fits and fails with ENOSPC.
  void limitDisk(std::size_t bytes) {
    limited_ = true;
    room_ = bytes;
  }

  // Called before every block read of a byte file with its name and the number of earlier reads.
  std::function<void(const std::string& name, int reads)> beforeRead;

  // Every name given to create, append or remove, in call order, refused ones included.
  std::vector<std::string> writtenNames;

  bool canOpenForReading(const std::string& name) override;
  std::unique_ptr<TextInput> openText(const std::string& name) override;
  std::unique_ptr<TextOutput> createText(const std::string& name) override;
  std::unique_ptr<TextOutput> appendText(const std::string& name) override;
  std::unique_ptr<ByteInput> openBytes(const std::string& name) override;
  void remove(const std::string& name) override;
  // A write fault counts here as in the open; the rest is the inner layer's.
  void checkWritable(const std::string& name, bool append) override;
  void claimOutputs(const std::string& name) override { inner_.claimOutputs(name); }

 private:
  class Output;
  class Bytes;
  struct ReadError {
    int afterReads;
    int code;
  };

  void refuseOpen(const std::map<std::string, int>& faults, const std::string& name,
                  const char* verb) const;
  void refuseReading(const std::string& name) const;

  Files& inner_;
  std::map<std::string, int> readFaults_, writeFaults_, removeFaults_, vanishFaults_;
  std::map<std::string, ReadError> readErrors_;
  bool limited_ = false;
  std::size_t room_ = 0;
};

// Refuses to open one file for writing, as the file layer does for a read-only file.
class ReadOnlyFiles : public FaultyFiles {
 public:
  ReadOnlyFiles(Files& inner, std::string readOnly) : FaultyFiles(inner) {
    failWrite(std::move(readOnly), EACCES);
  }
};

// A disk with room for `capacity` more bytes over all files written through it.
class FullDiskFiles : public FaultyFiles {
 public:
  FullDiskFiles(Files& inner, std::size_t capacity) : FaultyFiles(inner) { limitDisk(capacity); }
};

}  // namespace wayplan::testing

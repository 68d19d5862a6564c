#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "host/posix_files.h"
#include "host/session.h"
#include "platform/scripted/scripted_backend.h"

namespace wayplan::testing {

// A fresh temporary directory, removed with everything in it when the object goes. The process's
// working folder stays as it is: what works in the directory is given its path.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` in this directory.
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  void write(const std::string& name, std::string_view content) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Copies the files of a source folder (for example examples/demo) into this directory.
  void copyFrom(const std::filesystem::path& folder) const;

 private:
  std::filesystem::path path_;
};

// Records what the program hands to the spooler.
class RecordingPrinter : public Printer {
 public:
  bool printFile(const std::string& fileName) override {
    printed.push_back(fileName);
    return available;
  }
  bool available = true;
  std::vector<std::string> printed;
};

// The whole program in-process over the scripted back end, working in the folder `dir`: its files
// and the script's dumps are there. The record store has the old small budget unless the script's
// `memory` says otherwise.
class ScriptRun {
 public:
  ScriptRun(const std::filesystem::path& dir, std::string_view scriptText, Files* files = nullptr,
            std::size_t storeBudget = RecordStore::classicBudget);
  ScriptRun(const TempDir& dir, std::string_view scriptText, Files* files = nullptr,
            std::size_t storeBudget = RecordStore::classicBudget)
      : ScriptRun(dir.path(), scriptText, files, storeBudget) {}
  RunResult run();

  Machine& machine() { return session_->machine(); }
  ScriptedBackend& backend() { return backend_; }
  Platform& platform() { return session_->platform(); }
  RecordingPrinter printer;

 private:
  ScriptedBackend backend_;
  PosixFiles posixFiles_;
  FixedClock clock_;
  std::unique_ptr<Session> session_;
};

// The text screen as rows of UTF-8 text (80 cells each).
std::vector<std::string> screenRows(const Machine& machine);

std::filesystem::path sourceDir();
std::filesystem::path buildDir();

}  // namespace wayplan::testing

#include "host/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/program_end.h"

namespace wayplan {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& name) {
  const int code = errno ? errno : EIO;
  throw RuntimeFault{code, what + " " + name + " (" + std::strerror(code) + ")"};
}

[[noreturn]] void closeAndFail(int fd, const std::string& what, const std::string& name) {
  const int code = errno;
  ::close(fd);
  errno = code;
  fail(what, name);
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` that spells `name` in any case, the exact spelling when there is one; ""
// when there is none.
std::string entryInAnyCase(const std::string& dir, const std::string& name) {
  if (name == "." || name == "..") return name;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return {};
  std::string found;
  while (dirent* entry = ::readdir(d)) {
    if (::strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    found = entry->d_name;
    if (found == name) break;
  }
  ::closedir(d);
  return found;
}

// `path` with each component matched in any case, below `base` (a folder ending in '/', spelt
// exactly) when one is given; "" when a component matches nothing.
std::string matchCaseInsensitive(const std::string& path, const std::string& base = {}) {
  std::string result = !base.empty() ? base : path.empty() || path[0] != '/' ? "" : "/";
  std::size_t pos = 0;
  while (pos <= path.size()) {
    const std::size_t slash = std::min(path.find('/', pos), path.size());
    const std::string part = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) continue;
    const std::string found = entryInAnyCase(result.empty() ? "." : result, part);
    if (found.empty()) return {};
    if (!result.empty() && result.back() != '/') result += '/';
    result += found;
  }
  return result;
}

class PosixTextInput : public TextInput {
 public:
  PosixTextInput(int fd, std::string name, std::uint64_t size)
      : fd_(fd), name_(std::move(name)), left_(size) {}
  ~PosixTextInput() override { ::close(fd_); }

  std::string readLine() override {
    std::string line;
    for (;;) {
      const int c = peek();
      if (c < 0) return line;
      ++pos_;
      if (c == '\n') return line;
      if (c == '\r') {
        if (peek() == '\n') ++pos_;
        return line;
      }
      if (line.size() < lineCapacity) line.push_back(static_cast<char>(c));
    }
  }

  bool atEnd() override { return peek() < 0; }

 private:
  // The next byte, or -1 at the end of the file or at a Ctrl-Z byte.
  int peek() {
    if (ended_) return -1;
    if (pos_ == buffer_.size()) {
      buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(65536, left_)));
      ssize_t n = 0;
      if (!buffer_.empty()) {
        do n = ::read(fd_, buffer_.data(), buffer_.size());
        while (n < 0 && errno == EINTR);
      }
      if (n < 0) fail("cannot read", name_);
      buffer_.resize(static_cast<std::size_t>(n));
      left_ -= static_cast<std::uint64_t>(n);
      pos_ = 0;
      if (n == 0) {
        ended_ = true;
        return -1;
      }
    }
    const auto c = static_cast<unsigned char>(buffer_[pos_]);
    if (c == 26) {
      ended_ = true;
      return -1;
    }
    return c;
  }

  int fd_;
  std::string name_;
  std::uint64_t left_;  // bytes up to the size the file had when opened
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  bool ended_ = false;
};

// Registered in the layer's list of open outputs for as long as it lives.
class OutputRegistration {
 public:
  OutputRegistration(std::shared_ptr<PosixFiles::OpenOutputs> outputs, PosixFiles::FileId id)
      : outputs_(std::move(outputs)), id_(std::move(id)) {
    outputs_->push_back(id_);
  }
  ~OutputRegistration() { release(); }
  OutputRegistration(const OutputRegistration&) = delete;
  OutputRegistration& operator=(const OutputRegistration&) = delete;
  void release() {
    if (!outputs_) return;
    for (auto it = outputs_->begin(); it != outputs_->end(); ++it)
      if (it->device == id_.device && it->inode == id_.inode && it->name == id_.name) {
        outputs_->erase(it);
        break;
      }
    outputs_.reset();
  }

 private:
  std::shared_ptr<PosixFiles::OpenOutputs> outputs_;
  PosixFiles::FileId id_;
};

class PosixTextOutput : public TextOutput {
 public:
  // `appendStart` is the length of an appended regular file when it was opened, or -1: a write
  // that fails cuts the file back to it, so a cut record never stays.
  PosixTextOutput(int fd, std::string name, std::unique_ptr<OutputRegistration> registration,
                  off_t appendStart, std::string_view lineStart)
      : fd_(fd),
        name_(std::move(name)),
        registration_(std::move(registration)),
        appendStart_(appendStart),
        pendingStart_(lineStart) {}
  ~PosixTextOutput() override {
    if (fd_ >= 0) {
      try {
        flush();
      } catch (const RuntimeFault&) {
      }
      ::close(fd_);
    }
  }

  void write(std::string_view text) override {
    add(text);
    if (buffer_.size() >= 8192) flush();
  }
  void writeLine(std::string_view text) override {
    add(text);
    buffer_.append("\r\n");
    if (buffer_.size() >= 8192) flush();
  }
  void close() override {
    if (fd_ < 0) return;
    flush();
    const int fd = fd_;
    fd_ = -1;
    registration_.reset();
    // Linux closes the descriptor even when close is interrupted.
    if (::close(fd) != 0 && errno != EINTR) fail("cannot close", name_);
  }

 private:
  void add(std::string_view text) {
    if (cut_) return;
    if (!pendingStart_.empty()) {
      buffer_.append(pendingStart_);
      pendingStart_ = {};
    }
    buffer_.append(text);
  }

  void flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
      const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = ENOSPC;
        const int code = errno;
        buffer_.erase(0, done);
        if (appendStart_ >= 0) {
          // What this output appended is dropped whole; where even the cut fails, the next
          // append starts on a line of its own.
          [[maybe_unused]] const int cut = ::ftruncate(fd_, appendStart_);
          buffer_.clear();
          cut_ = true;
        }
        errno = code;
        fail("cannot write", name_);
      }
      done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
  }

  int fd_;
  std::string name_;
  std::unique_ptr<OutputRegistration> registration_;
  off_t appendStart_;
  std::string_view pendingStart_;
  std::string buffer_;
  bool cut_ = false;
};

class PosixByteInput : public ByteInput {
 public:
  PosixByteInput(int fd, std::string name, std::uint64_t size)
      : fd_(fd), name_(std::move(name)), size_(size) {}
  ~PosixByteInput() override { ::close(fd_); }

  std::size_t read(std::span<std::uint8_t> buffer) override {
    const std::uint64_t left = position_ < size_ ? size_ - position_ : 0;
    if (left < buffer.size()) buffer = buffer.first(static_cast<std::size_t>(left));
    std::size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = ::pread(fd_, buffer.data() + done, buffer.size() - done,
                                static_cast<off_t>(position_ + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail("cannot read", name_);
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    position_ += done;
    return done;
  }
  void seek(std::uint64_t position) override { position_ = position; }
  std::uint64_t position() const override { return position_; }

 private:
  int fd_;
  std::string name_;
  std::uint64_t size_;  // as the file was when opened
  std::uint64_t position_ = 0;
};

// Only a regular file can be read: a FIFO would hold the program at the open or the first read,
// and a device such as /dev/zero never ends, so both count as missing like a directory does.
// A file is read to the size it had when opened: one that grows is not followed, and one that
// reports no size but yields bytes (under /proc and /sys) would otherwise never end.
int openReadable(const std::string& path, std::uint64_t* size = nullptr) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int code = S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(fd);
    errno = code;
    return -1;
  }
  if (size) *size = static_cast<std::uint64_t>(st.st_size);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int code = errno;
    ::close(fd);
    errno = code;
    return -1;
  }
  return fd;
}

}  // namespace

std::string PosixFiles::resolve(const std::string& name, const std::string& folder) {
  if (name.empty()) return name;
  const std::string base = folder.empty() || name[0] == '/' ? "" : folder + "/";
  if (exists(base + name)) return base + name;
  std::string slashed = name;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  if (exists(base + slashed)) return base + slashed;
  // The folder is spelt exactly; only the name is matched in any case.
  const std::string matched = base.empty() || slashed[0] == '/'
                                  ? matchCaseInsensitive(slashed)
                                  : matchCaseInsensitive(slashed, base);
  return matched.empty() ? base + name : matched;
}

bool PosixFiles::canOpenForReading(const std::string& name) {
  if (name.empty()) return false;
  const int fd = openReadable(located(name));
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::unique_ptr<TextInput> PosixFiles::openText(const std::string& name) {
  std::uint64_t size = 0;
  const int fd = openReadable(located(name), &size);
  if (fd < 0) fail("cannot open", name);
  return std::make_unique<PosixTextInput>(fd, name, size);
}

std::unique_ptr<TextOutput> PosixFiles::createText(const std::string& name) {
  // Not truncated at the open: first it must be clear that this is not a file being written.
  const int fd = ::open(located(name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot create", name);
  struct stat st {};
  if (::fstat(fd, &st) != 0) closeAndFail(fd, "cannot create", name);
  for (const FileId& open : *outputs_)
    if (open.device == st.st_dev && open.inode == st.st_ino) {
      ::close(fd);
      throw RuntimeFault{EBUSY, "cannot create " + name + ": it is the same file as " + open.name +
                                    " (" + std::strerror(EBUSY) + ")"};
    }
  if (S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(fd, 0) != 0)
    closeAndFail(fd, "cannot create", name);
  auto registration =
      std::make_unique<OutputRegistration>(outputs_, FileId{st.st_dev, st.st_ino, name});
  return std::make_unique<PosixTextOutput>(fd, name, std::move(registration), -1, "");
}

std::unique_ptr<TextOutput> PosixFiles::appendText(const std::string& name) {
  const std::string path = located(name);
  // Read access, where there is any, to see how the file ends.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot open", name);
  struct stat st {};
  if (::fstat(fd, &st) != 0) closeAndFail(fd, "cannot open", name);
  off_t start = -1;
  std::string_view lineStart;
  if (S_ISREG(st.st_mode)) {
    start = st.st_size;
    // A record cut short where it could not be taken back: this one starts on a new line.
    char last = '\n';
    if (start > 0 && ::pread(fd, &last, 1, start - 1) == 1 && last != '\n')
      lineStart = last == '\r' ? "\n" : "\r\n";
  }
  auto registration =
      std::make_unique<OutputRegistration>(outputs_, FileId{st.st_dev, st.st_ino, name});
  return std::make_unique<PosixTextOutput>(fd, name, std::move(registration), start, lineStart);
}

std::unique_ptr<ByteInput> PosixFiles::openBytes(const std::string& name) {
  std::uint64_t size = 0;
  const int fd = openReadable(located(name), &size);
  if (fd < 0) fail("cannot open", name);
  return std::make_unique<PosixByteInput>(fd, name, size);
}

void PosixFiles::remove(const std::string& name) {
  if (::unlink(located(name).c_str()) != 0) fail("cannot delete", name);
}

}  // namespace wayplan

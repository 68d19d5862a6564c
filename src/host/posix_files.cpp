#include "host/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/program_end.h"
#include "platform/signals/signal_handling.h"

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

// An interrupted call is tried again unless a signal asked the run to end.
void endIfSignalled() {
  if (const int code = SignalHandling::endingCode()) throw ProgramEnd{code, {}};
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

// An output must be a regular file: a FIFO swallows the report or blocks, a device is no
// place for it.
[[noreturn]] void refuseKind(const std::string& what, const std::string& name, mode_t mode) {
  const int code = S_ISDIR(mode) ? EISDIR : EINVAL;
  throw RuntimeFault{code, what + " " + name + ": it is " + kindOf(mode) +
                               ", not a regular file (" + std::strerror(code) + ")"};
}

// Opens an output without ever blocking (a FIFO without a reader would hold the open), and
// refuses anything but a regular file.
int openOutput(const std::string& path, int flags, const std::string& what, const std::string& name,
               struct stat& st) {
  int fd;
  for (;;) {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd >= 0 || errno != EINTR) break;
    endIfSignalled();
  }
  if (fd < 0) {
    // A FIFO without a reader, a socket or a directory refuses the open: said as what it is.
    const int code = errno;
    if ((code == ENXIO || code == EISDIR) && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      refuseKind(what, name, st.st_mode);
    errno = code;
    return -1;
  }
  if (::fstat(fd, &st) != 0) closeAndFail(fd, what, name);
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    refuseKind(what, name, st.st_mode);
  }
  const int flagsNow = ::fcntl(fd, F_GETFL);
  if (flagsNow < 0 || ::fcntl(fd, F_SETFL, flagsNow & ~O_NONBLOCK) < 0)
    closeAndFail(fd, what, name);
  return fd;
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
        for (;;) {
          n = ::read(fd_, buffer_.data(), buffer_.size());
          if (n >= 0 || errno != EINTR) break;
          endIfSignalled();
        }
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
  // that fails cuts back what this output appended, so a cut record never stays.
  PosixTextOutput(int fd, std::string name, std::unique_ptr<OutputRegistration> registration,
                  off_t appendStart, std::string_view lineStart)
      : fd_(fd),
        name_(std::move(name)),
        registration_(std::move(registration)),
        appendStart_(appendStart),
        ownStart_(appendStart),
        end_(appendStart),
        pendingStart_(lineStart) {}
  ~PosixTextOutput() override {
    if (fd_ >= 0) {
      try {
        flush();
      } catch (const RuntimeFault&) {
      } catch (const ProgramEnd&) {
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
      if (n < 0 && errno == EINTR) {
        endIfSignalled();
        continue;
      }
      if (n <= 0) {
        if (n == 0) errno = ENOSPC;
        const int code = errno;
        buffer_.erase(0, done);
        if (appendStart_ >= 0) {
          takeBackOwnBytes();
          buffer_.clear();
          cut_ = true;
        }
        errno = code;
        fail("cannot write", name_);
      }
      noteWritten(n);
      done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
  }

  // Where an appended write landed. Bytes that did not land right behind the previous ones
  // follow someone else's: only the bytes from there on are this output's own to take back.
  void noteWritten(ssize_t n) {
    if (appendStart_ < 0) return;
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    if (position < 0) {
      ownStart_ = -1;  // not known: nothing is taken back
      return;
    }
    if (position - n != end_) ownStart_ = position - n;
    end_ = position;
  }

  // What this output appended is dropped whole, but only while the file still ends where its
  // last write ended, and never below the length it found; where the cut cannot be made, the
  // next append starts on a line of its own.
  void takeBackOwnBytes() {
    struct stat st {};
    if (ownStart_ < appendStart_ || ::fstat(fd_, &st) != 0 || st.st_size != end_) return;
    [[maybe_unused]] const int cut = ::ftruncate(fd_, ownStart_);
  }

  int fd_;
  std::string name_;
  std::unique_ptr<OutputRegistration> registration_;
  off_t appendStart_;
  off_t ownStart_;  // where this output's own bytes begin
  off_t end_;       // where its last write ended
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
      if (n < 0 && errno == EINTR) {
        endIfSignalled();
        continue;
      }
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
  struct stat st {};
  const int fd = openOutput(located(name), O_WRONLY | O_CREAT, "cannot create", name, st);
  if (fd < 0) fail("cannot create", name);
  for (const FileId& open : *outputs_)
    if (open.device == st.st_dev && open.inode == st.st_ino) {
      ::close(fd);
      throw RuntimeFault{EBUSY, "cannot create " + name + ": it is the same file as " + open.name +
                                    " (" + std::strerror(EBUSY) + ")"};
    }
  if (st.st_size != 0 && ::ftruncate(fd, 0) != 0) closeAndFail(fd, "cannot create", name);
  auto registration =
      std::make_unique<OutputRegistration>(outputs_, FileId{st.st_dev, st.st_ino, name});
  return std::make_unique<PosixTextOutput>(fd, name, std::move(registration), -1, "");
}

std::unique_ptr<TextOutput> PosixFiles::appendText(const std::string& name) {
  const std::string path = located(name);
  // Read access, where there is any, to see how the file ends.
  struct stat st {};
  int fd = openOutput(path, O_RDWR | O_CREAT | O_APPEND, "cannot open", name, st);
  if (fd < 0) fd = openOutput(path, O_WRONLY | O_CREAT | O_APPEND, "cannot open", name, st);
  if (fd < 0) fail("cannot open", name);
  const off_t start = st.st_size;
  std::string_view lineStart;
  // A record cut short where it could not be taken back: this one starts on a new line.
  char last = '\n';
  if (start > 0 && ::pread(fd, &last, 1, start - 1) == 1 && last != '\n')
    lineStart = last == '\r' ? "\n" : "\r\n";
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

void PosixFiles::checkWritable(const std::string& name, bool append) {
  const std::string path = located(name);
  const std::string what = append ? "cannot open" : "cannot create";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) refuseKind(what, name, st.st_mode);
    // Opened and closed again: neither its bytes nor its times change.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fail(what, name);
    ::close(fd);
    return;
  }
  if (errno != ENOENT) fail(what, name);
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) fail(what, name);
}

// One lock a file for the whole process: flock locks taken through two descriptors of one
// process shut each other out.
struct PosixFiles::FolderLock {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  ~FolderLock() { ::close(fd); }
};

namespace {

std::mutex locksMutex;
std::vector<std::weak_ptr<PosixFiles::FolderLock>> heldLocks;

std::shared_ptr<PosixFiles::FolderLock> heldLock(const struct stat& st) {
  for (const auto& weak : heldLocks)
    if (auto lock = weak.lock(); lock && lock->device == st.st_dev && lock->inode == st.st_ino)
      return lock;
  return nullptr;
}

bool sameFile(const std::string& path, const struct stat& st) {
  struct stat now {};
  return ::stat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

}  // namespace

void PosixFiles::claimOutputs(const std::string& name) {
  if (lock_) return;
  const std::string path = located(name);
  const auto start = std::chrono::steady_clock::now();
  bool waited = false;
  for (;;) {
    struct stat st {};
    int fd = openOutput(path, O_RDONLY | O_CREAT, "cannot open", name, st);
    if (fd < 0 && errno == EACCES)
      fd = openOutput(path, O_WRONLY | O_CREAT, "cannot open", name, st);
    if (fd < 0) fail("cannot open", name);
    {
      const std::lock_guard<std::mutex> guard(locksMutex);
      if (auto held = heldLock(st)) {
        ::close(fd);
        lock_ = std::move(held);
        break;
      }
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // A file put in its place while we waited is what the next run opens: lock that one.
      if (!sameFile(path, st)) {
        ::close(fd);
        continue;
      }
      auto lock = std::make_shared<FolderLock>();
      lock->fd = fd;
      lock->device = st.st_dev;
      lock->inode = st.st_ino;
      const std::lock_guard<std::mutex> guard(locksMutex);
      std::erase_if(heldLocks, [](const auto& weak) { return weak.expired(); });
      heldLocks.push_back(lock);
      lock_ = std::move(lock);
      break;
    }
    const int code = errno;
    ::close(fd);
    if (code == EINTR) {
      endIfSignalled();
      continue;
    }
    if (code != EWOULDBLOCK) break;  // no locks here: written without
    waited = true;
    if (lockStep_) {
      lockStep_(lockNote);
      continue;
    }
    if (std::chrono::steady_clock::now() - start >= lockWaitLimit)
      throw RuntimeFault{EWOULDBLOCK, "cannot open " + name +
                                          ": another WayPlan run kept writing in this folder (" +
                                          std::strerror(EWOULDBLOCK) + ")"};
    std::this_thread::sleep_for(std::chrono::milliseconds(lockStepMs));
    endIfSignalled();
  }
  if (waited && lockStep_) lockStep_("");
}

}  // namespace wayplan

#include "host/folder_writing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/program_end.h"

namespace wayplan {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& name) {
  const int code = errno ? errno : EIO;
  throw RuntimeFault{code, what + " " + name + " (" + std::strerror(code) + ")"};
}

void writeWhole(const std::string& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot create", path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int code = n < 0 ? errno : ENOSPC;
      ::close(fd);
      errno = code;
      fail("cannot write", path);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int code = errno;
    ::close(fd);
    errno = code;
    fail("cannot write", path);
  }
  if (::close(fd) != 0) fail("cannot write", path);
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

void writeFolderFiles(const std::string& folderName, const std::vector<FolderFile>& files) {
  const std::string folder = withoutTrailingSlashes(folderName);
  const std::string partial = ".partial-" + std::to_string(::getpid());
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) fail("cannot use the folder", folder);
    const std::string beside = folder + partial;
    if (::mkdir(beside.c_str(), 0755) != 0) fail("cannot make the folder", beside);
    try {
      for (const FolderFile& file : files) writeWhole(beside + "/" + file.name, file.bytes);
      if (::rename(beside.c_str(), folder.c_str()) != 0)
        fail("cannot rename the folder to", folder);
    } catch (...) {
      for (const FolderFile& file : files) ::unlink((beside + "/" + file.name).c_str());
      ::rmdir(beside.c_str());
      throw;
    }
    syncFolder(parentOf(folder));
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    fail("cannot write into", folder);
  }
  std::vector<std::string> partials;
  try {
    for (const FolderFile& file : files) {
      std::string path = folder;
      path += "/.";
      path += file.name;
      path += partial;
      partials.push_back(path);
      writeWhole(path, file.bytes);
    }
  } catch (...) {
    for (const std::string& path : partials) ::unlink(path.c_str());
    throw;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string target = folder + "/" + files[i].name;
    if (::rename(partials[i].c_str(), target.c_str()) != 0) {
      const int code = errno;
      for (std::size_t k = i; k < partials.size(); ++k) ::unlink(partials[k].c_str());
      errno = code;
      fail("cannot rename into", target);
    }
  }
  syncFolder(folder);
}

}  // namespace wayplan

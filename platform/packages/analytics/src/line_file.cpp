#include "line_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace korrin::detail {

namespace {

// Blocks the signals a failed write can raise (SIGPIPE for a pipe without a reader, SIGXFSZ past
// the file size limit) in this thread while it lives; Consume() takes back the one a write raised,
// unless one was already pending before (that one is not ours to take).
class WriteSignalBlock {
 public:
  WriteSignalBlock() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    sigaddset(&set_, SIGXFSZ);
    sigset_t pending;
    sigpending(&pending);
    pipeBefore_ = sigismember(&pending, SIGPIPE) == 1;
    sizeBefore_ = sigismember(&pending, SIGXFSZ) == 1;
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
  }
  ~WriteSignalBlock() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  WriteSignalBlock(const WriteSignalBlock&) = delete;
  WriteSignalBlock& operator=(const WriteSignalBlock&) = delete;

  void Consume(int error) {
    const int sig = error == EPIPE ? SIGPIPE : error == EFBIG ? SIGXFSZ : 0;
    if (sig == 0 || (sig == SIGPIPE ? pipeBefore_ : sizeBefore_)) return;
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    const timespec now{0, 0};
    while (sigtimedwait(&one, nullptr, &now) == sig) {
    }
  }

 private:
  sigset_t set_, old_;
  bool pipeBefore_ = false, sizeBefore_ = false;
};

// Writes all of `data`; returns 0 or the errno that stopped it, with `done` the bytes that went.
int WriteAll(int fd, const char* data, size_t size, size_t& done, int stallMs, WriteSignalBlock& block) {
  done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      const int r = ::poll(&p, 1, stallMs);
      if (r > 0) continue;
      if (r < 0 && errno == EINTR) continue;
      return r == 0 ? ETIMEDOUT : errno;
    }
    const int error = n < 0 ? errno : EIO;
    block.Consume(error);
    return error;
  }
  return 0;
}

}  // namespace

AppendResult WriteLines(int fd, const std::vector<std::string>& lines, size_t from, int stallMs) {
  WriteSignalBlock block;
  AppendResult result;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Lines go in chunks of whole lines no larger than a pipe writes at once (except a longer
  // line alone), so a reader never sees a line torn by another writer.
  constexpr size_t kChunk = PIPE_BUF;
  std::string chunk;
  for (size_t i = from; i < lines.size();) {
    chunk.clear();
    size_t end = i;
    while (end < lines.size() && (end == i || chunk.size() + lines[end].size() + 1 <= kChunk)) {
      chunk += lines[end];
      chunk += '\n';
      ++end;
    }
    const off_t before = regular ? ::lseek(fd, 0, SEEK_END) : 0;
    size_t done = 0;
    result.error = WriteAll(fd, chunk.data(), chunk.size(), done, stallMs, block);
    if (result.error != 0) {
      // Count the lines that went whole; a regular file loses the torn rest of the next one.
      size_t whole = 0, at = 0;
      for (size_t k = i; k < end && at + lines[k].size() + 1 <= done; ++k, ++whole) at += lines[k].size() + 1;
      if (regular && done > at && before >= 0) {
        if (::ftruncate(fd, before + off_t(at)) != 0) {
          // Cannot cut it back: the line is partly in the file. Keeping it would write it twice.
          ++whole;
        }
      }
      result.lines += whole;
      return result;
    }
    result.lines += end - i;
    i = end;
  }
  return result;
}

AppendResult AppendLines(const std::filesystem::path& file, const std::vector<std::string>& lines, int stallMs) {
  AppendResult result;
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  result = WriteLines(fd, lines, 0, stallMs);
  if (::close(fd) != 0 && result.error == 0) result.error = errno == EINTR ? 0 : errno;
  return result;
}

}  // namespace korrin::detail

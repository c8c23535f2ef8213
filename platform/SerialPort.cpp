#include "SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>

std::string TSerialPort::DevicePath(const std::string& port) {
    return port.find('/') == std::string::npos ? "/dev/" + port : port;
}

bool TSerialPort::Open(const std::string& port) {
    Close();
    if (port.empty()) {
        errno = ENOENT;
        return false;
    }
    int fd = ::open(DevicePath(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // TIOCEXCL keeps other programs out (not a device that is no terminal);
    // the lock keeps out every other holder, this process's included. Only a
    // mode this handle set is cleared again when it closes.
    int already = 0;
    const bool ours = ::ioctl(fd, TIOCGEXCL, &already) == 0 && !already && ::ioctl(fd, TIOCEXCL) == 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        if (ours) ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        errno = e;
        return false;
    }
    fd_ = fd;
    exclusive_ = ours;
    return true;
}

bool TSerialPort::Configure() {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return false;
    ::cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) return false;
    int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

bool TSerialPort::WriteAll(std::string_view bytes, int timeoutMs) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // Non-blocking for the length of the call, so that a stalled port ends in
    // the time-out instead of a write that never returns.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    auto restore = [&] {
        if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(fd_, F_SETFL, flags);
    };
    using clock = std::chrono::steady_clock;
    auto lastProgress = clock::now();
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            lastProgress = clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            int e = errno;
            restore();
            errno = e;
            return false;
        }
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - lastProgress).count();
        if (waited >= timeoutMs) {
            restore();
            errno = ETIMEDOUT;
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        int r = ::poll(&p, 1, static_cast<int>(timeoutMs - waited));
        if (r < 0 && errno != EINTR) {
            int e = errno;
            restore();
            errno = e;
            return false;
        }
    }
    restore();
    return true;
}

void TSerialPort::Close() {
    if (fd_ >= 0) {
        // The exclusive mode belongs to the terminal, not to this handle: it
        // would outlive the close while anything else keeps the terminal open
        // (a pseudo-terminal's other side, a copy in a child), and refuse every
        // later open but root's, this program's own reopen included.
        if (exclusive_) ::ioctl(fd_, TIOCNXCL);
        exclusive_ = false;
        ::close(fd_);
        fd_ = -1;
    }
}

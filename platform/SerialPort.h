#pragma once
// A serial port on termios, held exclusively: raw 9600 baud, 8 data bits, no
// parity, 1 stop bit, no flow control, no output processing (a line feed
// leaves as 0A). Failures answer false with errno set.
#include <string>
#include <string_view>

class TSerialPort {
public:
    TSerialPort() = default;
    ~TSerialPort() { Close(); }
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // A device path; a name without "/" is taken under /dev/. Opened without
    // becoming the controlling terminal and without waiting for a carrier;
    // another holder of the same port makes it fail (EBUSY / EWOULDBLOCK).
    bool Open(const std::string& port);
    // The line settings; a device that is not a terminal fails (ENOTTY) and
    // stays open as it was. Once the carrier is ignored, writes block again.
    bool Configure();
    // Writes every byte, resuming partial writes and interrupted calls; fails
    // with ETIMEDOUT when the port takes nothing for timeoutMs milliseconds.
    bool WriteAll(std::string_view bytes, int timeoutMs);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Handle() const { return fd_; }

    // The path Open uses for a port name.
    static std::string DevicePath(const std::string& port);

private:
    int fd_ = -1;
    bool exclusive_ = false;  // this handle set the terminal's exclusive mode
};

#pragma once
// The smart-card side the connector stands on: the readers of the system and
// one connected card. The PC/SC service gives the real ones; tests script a fake.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Exceptions.h"

// A failure of the card exchange: "Error de comunicación con la tarjeta: " and the reason.
class EPCSCError : public Exception {
public:
    explicit EPCSCError(const std::string& reason) : Exception("Error de comunicación con la tarjeta: " + reason) {}
};

class ICardTransport {
public:
    virtual ~ICardTransport() = default;
    // The answer-to-reset bytes.
    virtual std::string Atr() = 0;
    // Sends one command APDU and returns the whole raw answer (data and status word).
    virtual std::string Transmit(std::string_view apdu) = 0;
};

class ICardReaders {
public:
    virtual ~ICardReaders() = default;
    virtual std::vector<std::string> ListReaders() = 0;
    virtual std::unique_ptr<ICardTransport> Connect(const std::string& reader) = 0;
};

// The system's PC/SC service (pcsc-lite). Every failure raises EPCSCError.
std::shared_ptr<ICardReaders> PcscCardReaders();

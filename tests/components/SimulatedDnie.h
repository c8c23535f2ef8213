#pragma once
// A simulated electronic ID card for the reader's tests: a certificate-directory
// image built with a small DER writer, answered the way a T=0 card answers
// (SELECT with "61 xx", a READ BINARY past the end with "6C xx" or "62 82"),
// and the fake PC/SC readers that hand it to the connector.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CardTransport.h"

namespace dnietest {

// Bytes from hex text (blanks ignored).
std::string Hex(const std::string& hex);

// DER: tag, length (short form, 81 or 82), content.
std::string Der(unsigned char tag, const std::string& content);
// One subject attribute: SET { SEQUENCE { OID 2.5.4.type, string } }.
std::string Attribute(unsigned char type, unsigned char stringTag, const std::string& value);

struct Holder {
    std::string ou = "DNIE";
    std::string country = "ES";
    std::string serial = "12345678Z";
    std::string surname = "ESPAÑOL";
    std::string given = "JUAN";
    std::string commonName = "ESPAÑOL ESPAÑOL, JUAN (AUTENTICACIÓN)";
    std::string block = "BAA123456789AB20210315ABCDEF";  // 28 bytes: serial text, yyyymmdd, rest
};

// A certificate directory: 0x50 bytes of other entries, then the subject and the
// serial and date block, then filler up to size (0x190 by default: both reads whole).
std::string CertificateDirectory(const Holder& h, std::size_t size = 0x190);

// A DNIe 2.0 answer-to-reset.
std::string DnieAtr();

class SimulatedDnie {
public:
    explicit SimulatedDnie(std::string directory) : image(std::move(directory)) {}

    std::string image;  // the certificate directory
    std::string atr = DnieAtr();
    bool t0 = true;                // SELECT answers "61 xx" and waits for GET RESPONSE
    bool wrongLengthAtEnd = true;  // a read past the end: "6C xx"; else the data and "62 82"
    // Answers given instead, by the command's hex text ("00 A4 00 00 02 50 15").
    std::map<std::string, std::string> forced;
    // Throws EPCSCError on the command with this index (0-based), as a removed card.
    int removedAt = -1;

    std::string Respond(const std::string& apdu);
    const std::vector<std::string>& Log() const { return log_; }  // every command, hex

private:
    std::string pending_;  // what GET RESPONSE returns
    std::vector<std::string> log_;
};

// Readers whose only card is the simulated one.
class FakeReaders : public ICardReaders {
public:
    explicit FakeReaders(std::shared_ptr<SimulatedDnie> card,
                         std::vector<std::string> names = {"Lector de pruebas 00 00"})
        : card_(std::move(card)), names_(std::move(names)) {}
    std::vector<std::string> ListReaders() override { return names_; }
    std::unique_ptr<ICardTransport> Connect(const std::string& reader) override;

private:
    std::shared_ptr<SimulatedDnie> card_;
    std::vector<std::string> names_;
};

}  // namespace dnietest

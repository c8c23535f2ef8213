/*
 * Builds the bytes of a simulated ID card and answers its commands. Der and Attribute assemble a
 * subject name, and CertificateDirectory places it after 0x50 filler bytes together with the
 * holder's block. SimulatedDnie::Respond answers SELECT, GET RESPONSE and READ BINARY against that
 * image and logs every command. FakeReaders hands out SimulatedTransport objects that share one
 * card, so a test can change the card's fields or read its log while the connector holds a
 * transport.
 */
#include "SimulatedDnie.h"

#include "PCSCConnector.h"

namespace dnietest {

std::string Hex(const std::string& hex) { return TPCSCConnector::HexToString(hex); }

// Length octets: below 0x80 one byte, below 0x100 the byte 81 then the length, otherwise 82 then
// two bytes, high byte first. For example, 200 content bytes give the tag, 81, C8.
std::string Der(unsigned char tag, const std::string& content) {
    std::string out(1, static_cast<char>(tag));
    std::size_t n = content.size();
    if (n < 0x80) {
        out += static_cast<char>(n);
    } else if (n < 0x100) {
        out += '\x81';
        out += static_cast<char>(n);
    } else {
        out += '\x82';
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    }
    return out + content;
}

std::string Attribute(unsigned char type, unsigned char stringTag, const std::string& value) {
    // The OID 2.5.4.type encodes as 55 04 type, so type 0x03 gives the content 55 04 03.
    std::string oid = Der(0x06, std::string("\x55\x04", 2) + static_cast<char>(type));
    return Der(0x31, Der(0x30, oid + Der(stringTag, value)));
}

std::string CertificateDirectory(const Holder& h, std::size_t size) {
    std::string subject = Attribute(0x0B, 0x0C, h.ou) + Attribute(0x06, 0x13, h.country) +
                          Attribute(0x05, 0x13, h.serial) + Attribute(0x04, 0x0C, h.surname) +
                          Attribute(0x2A, 0x0C, h.given) + Attribute(0x03, 0x0C, h.commonName);
    // The subject sits inside two nested SEQUENCEs, followed by the fixed bytes 1F 04 1D, one 1C
    // byte and the holder's block.
    std::string entry = Der(0x30, Der(0x30, subject)) + Hex("1F 04 1D") + '\x1C' + h.block;
    std::string image = std::string(0x50, '\xA5') + entry;
    // Filler is only ever added: an entry longer than size leaves the image longer than size.
    if (image.size() < size) image.append(size - image.size(), '\0');
    return image;
}

std::string DnieAtr() { return Hex("3B 7F 38 00 00 00 6A 44 4E 49 65 10 02 4C 34 01 13 03 90 00"); }

std::string SimulatedDnie::Respond(const std::string& apdu) {
    std::string hex = TPCSCConnector::StringToHex(apdu);
    // The index is taken before logging, so removedAt counts from 0 over every command, including
    // ones that get a forced answer.
    int index = static_cast<int>(log_.size());
    log_.push_back(hex);
    // Removal is checked before forced answers, so it wins when both name the same command.
    if (index == removedAt) throw EPCSCError("se ha retirado la tarjeta.");
    if (auto f = forced.find(hex); f != forced.end()) return f->second;
    auto b = [&](std::size_t i) { return i < apdu.size() ? static_cast<unsigned char>(apdu[i]) : 0; };
    // SELECT by file id needs seven bytes, class 00, instruction A4 and a two-byte data field;
    // only 5015 and 6004 are found.
    if (apdu.size() == 7 && b(0) == 0x00 && b(1) == 0xA4 && b(4) == 2) {
        unsigned fid = b(5) << 8 | b(6);
        if (fid != 0x5015 && fid != 0x6004) return Hex("6A 82");
        // The FCI is 12 bytes long, so in T=0 mode the answer is 61 0C and the FCI waits in
        // pending_.
        std::string fci = Hex("6F 0A 84 02") + apdu.substr(5, 2) + Hex("85 04 00 00 01 90");
        if (!t0) return fci + Hex("90 00");
        pending_ = fci;
        return Hex("61") + static_cast<char>(fci.size());
    }
    if (apdu.size() == 5 && b(0) == 0x00 && b(1) == 0xC0) {
        if (pending_.empty()) return Hex("6F 00");
        // Le 0 means 256. pending_ is cleared even when Le is shorter, so whatever was not read is
        // gone.
        std::string out = pending_.substr(0, b(4) == 0 ? 256 : b(4));
        pending_.clear();
        return out + Hex("90 00");
    }
    if (apdu.size() == 5 && b(0) == 0x00 && b(1) == 0xB0) {
        // P1 and P2 form the offset. With the default 0x190 image, offset 0x180 and Le 0x20 leave
        // 0x10 bytes, so the answer is 6C 10, or those 16 bytes followed by 62 82.
        std::size_t offset = b(2) << 8 | b(3);
        std::size_t want = b(4) == 0 ? 256 : b(4);
        if (offset >= image.size()) return Hex("6B 00");
        std::size_t have = image.size() - offset;
        if (want > have) {
            // have is below want, and want is at most 256, so have fits the single length byte.
            if (wrongLengthAtEnd) return Hex("6C") + static_cast<char>(have);
            return image.substr(offset, have) + Hex("62 82");
        }
        return image.substr(offset, want) + Hex("90 00");
    }
    return Hex("6D 00");
}

namespace {

class SimulatedTransport : public ICardTransport {
public:
    explicit SimulatedTransport(std::shared_ptr<SimulatedDnie> card) : card_(std::move(card)) {}
    // The ATR is read at each call, so a test may change it after connecting.
    std::string Atr() override { return card_->atr; }
    std::string Transmit(std::string_view apdu) override { return card_->Respond(std::string(apdu)); }

private:
    std::shared_ptr<SimulatedDnie> card_;
};

}  // namespace

std::unique_ptr<ICardTransport> FakeReaders::Connect(const std::string& reader) {
    // Names must match exactly; each connect returns a new transport over the same shared card.
    for (const std::string& n : names_)
        if (n == reader) return std::make_unique<SimulatedTransport>(card_);
    throw EPCSCError("el lector de tarjetas no existe.");
}

}  // namespace dnietest

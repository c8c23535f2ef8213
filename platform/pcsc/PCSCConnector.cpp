/*
 * Sends APDUs through the ICardReaders given at construction (or the PC/SC service) and keeps two
 * pieces of state: the reader names from the last Open and the one connected card. Connect reads
 * the list when it is empty and takes entry UseReaderNum from it. GetResponseFromCard needs that
 * card and completes T=0 answers, either by resending with the asked length or by GET RESPONSE.
 * The hex methods only convert the text around that exchange.
 */
#include "PCSCConnector.h"

namespace {

constexpr unsigned char kMoreData = 0x61;
constexpr unsigned char kWrongLength = 0x6C;
// A card that keeps answering "61 xx" is not followed for ever.
constexpr int kMaxGetResponses = 64;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// True only for a bare two-byte status word, so answer[1] can be read, and a data answer that
// merely ends in 6C is not taken for one.
bool StatusIs(const std::string& answer, unsigned char sw1) {
    return answer.size() == 2 && static_cast<unsigned char>(answer[0]) == sw1;
}

// The command with its expected length (Le) set to le, or empty when its shape has no place for one.
std::string WithLe(const std::string& apdu, unsigned char le) {
    // Four bytes is a bare header and gets Le appended; five is a header with Le, which is
    // replaced; longer commands read Lc from byte 5 and either append or replace the trailing Le.
    // Example: 00 B0 00 00 with le 0x10 gives 00 B0 00 00 10. Any other length yields empty.
    if (apdu.size() == 4) return apdu + static_cast<char>(le);
    if (apdu.size() == 5) return apdu.substr(0, 4) + static_cast<char>(le);
    std::size_t lc = apdu.size() > 5 ? static_cast<unsigned char>(apdu[4]) : 0;
    if (lc > 0 && apdu.size() == 5 + lc) return apdu + static_cast<char>(le);
    if (lc > 0 && apdu.size() == 6 + lc) return apdu.substr(0, 5 + lc) + static_cast<char>(le);
    return {};
}

}  // namespace

// A null readers falls back to PcscCardReaders, so readers_ is never null afterwards.
TPCSCConnector::TPCSCConnector(TComponent* owner, std::shared_ptr<ICardReaders> readers)
    : TComponent(owner), readers_(readers ? std::move(readers) : PcscCardReaders()) {}

TPCSCConnector::~TPCSCConnector() = default;

bool TPCSCConnector::Open() {
    readerList_.Clear();
    // The list is cleared before the service is asked, so a failing ListReaders leaves it empty
    // rather than stale; the method itself always returns true.
    for (std::string& name : readers_->ListReaders()) readerList_.Add(std::move(name));
    return true;
}

void TPCSCConnector::Close() {
    Disconnect();
    readerList_.Clear();
}

bool TPCSCConnector::Connect() {
    // Any earlier card is dropped first, so a failed Connect leaves none connected.
    Disconnect();
    // The list is read only when it is empty, so readers plugged in after an earlier Open are not
    // seen until Close or Open runs again.
    if (readerList_.Count() == 0) Open();
    if (readerList_.Count() == 0) throw EPCSCError("no hay ningún lector de tarjetas conectado.");
    if (UseReaderNum < 0 || UseReaderNum >= readerList_.Count()) throw EPCSCError("el lector de tarjetas no existe.");
    card_ = readers_->Connect(readerList_[UseReaderNum]);
    return true;
}

void TPCSCConnector::Disconnect() { card_.reset(); }

std::string TPCSCConnector::AttrCardATRHex() { return card_ ? StringToHex(card_->Atr()) : std::string(); }

std::string TPCSCConnector::GetResponseFromCard(const std::string& apdu) {
    if (!card_) throw EPCSCError("no hay ninguna tarjeta conectada.");
    std::string answer = card_->Transmit(apdu);
    if (StatusIs(answer, kWrongLength)) {
        // The answer is exactly two bytes here, so answer[1] is SW2, the length the card asks for;
        // a command that WithLe cannot reshape keeps the 6C answer.
        std::string again = WithLe(apdu, static_cast<unsigned char>(answer[1]));
        if (!again.empty()) answer = card_->Transmit(again);
    }
    std::string whole;
    // Example: AA BB 61 10 keeps AA BB and sends 00 C0 00 00 10; if that answers sixteen bytes and
    // 90 00, the result is AA BB, those sixteen bytes and 90 00. After 64 rounds the last answer
    // is kept as it came.
    for (int i = 0; i < kMaxGetResponses && answer.size() >= 2 &&
                    static_cast<unsigned char>(answer[answer.size() - 2]) == kMoreData;
         ++i) {
        whole.append(answer, 0, answer.size() - 2);
        const char getResponse[] = {0x00, static_cast<char>(0xC0), 0x00, 0x00, answer.back()};
        answer = card_->Transmit(std::string(getResponse, sizeof getResponse));
    }
    // Only the final answer keeps its status word; the earlier ones lose theirs in the loop.
    return whole + answer;
}

std::string TPCSCConnector::GetResponseFromCardHex(const std::string& apduHex) {
    return StringToHex(GetResponseFromCard(HexToString(apduHex)));
}

std::string TPCSCConnector::HexToString(const std::string& hex) {
    std::string out;
    int high = -1;
    // Blanks are skipped even inside a byte, so "4 1" gives the single byte 0x41; an odd count of
    // digits throws.
    for (char c : hex) {
        if (c == ' ') continue;
        int d = HexDigit(c);
        if (d < 0) throw EConvertError("'" + hex + "' no es un valor hexadecimal válido");
        if (high < 0) {
            high = d;
        } else {
            out += static_cast<char>(high << 4 | d);
            high = -1;
        }
    }
    if (high >= 0) throw EConvertError("'" + hex + "' no es un valor hexadecimal válido");
    return out;
}

std::string TPCSCConnector::StringToHex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Each byte becomes two upper-case digits, one blank between bytes and none at the end: bytes
    // 0x0A 0xFF give "0A FF"; empty input gives empty text.
    for (unsigned char b : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

// Feeds an ATR and the card's two READ BINARY answers to the ID-card reader;
// the SELECTs succeed. No answer may make it read outside its bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "DNIeReader.h"

namespace {

class ScriptedCard : public ICardTransport {
public:
    std::string atr, first, second;
    std::string Atr() override { return atr; }
    std::string Transmit(std::string_view apdu) override {
        if (apdu.size() > 1 && static_cast<unsigned char>(apdu[1]) == 0xB0)
            return apdu.size() > 3 && static_cast<unsigned char>(apdu[3]) == 0x50 ? first : second;
        return std::string("\x90\x00", 2);
    }
};

class OneReader : public ICardReaders {
public:
    explicit OneReader(ScriptedCard card) : card_(std::move(card)) {}
    std::vector<std::string> ListReaders() override { return {"fuzz"}; }
    std::unique_ptr<ICardTransport> Connect(const std::string&) override {
        return std::make_unique<ScriptedCard>(card_);
    }

private:
    ScriptedCard card_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    ScriptedCard card;
    card.atr = in.ConsumeBool() ? TPCSCConnector::HexToString("3B7F380000006A444E496510024C3401130390 00")
                                : in.ConsumeRandomLengthString(40);
    card.first = in.ConsumeRandomLengthString(400);
    card.second = in.ConsumeRemainingBytesAsString();
    TDNIeReader reader(nullptr, std::make_shared<OneReader>(card));
    reader.Open();
    reader.Connect();
    reader.DNIe_Read();
    return 0;
}

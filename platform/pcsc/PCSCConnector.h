#pragma once
// The smart-card connector component: lists the readers, connects to the card
// in one of them and exchanges APDUs written as hex text. Answers come back
// whole: a T=0 card's "61 xx" is followed by GET RESPONSE and its "6C xx" by
// the command resent with that length. No card events: the holder connects.
#include <memory>
#include <string>

#include "CardTransport.h"
#include "Classes.h"
#include "Component.h"

class TPCSCConnector : public TComponent {
public:
    // Without readers, the system's PC/SC service.
    explicit TPCSCConnector(TComponent* owner = nullptr, std::shared_ptr<ICardReaders> readers = nullptr);
    ~TPCSCConnector() override;

    // Lists the readers into ReaderList; EPCSCError when the service fails.
    bool Open();
    void Close();
    const TStringList& ReaderList() const { return readerList_; }
    int UseReaderNum = 0;

    // Connects to the card in reader UseReaderNum; EPCSCError on failure.
    bool Connect();
    void Disconnect();
    bool Connected() const { return card_ != nullptr; }

    // The card's ATR as upper-case hex bytes separated by blanks; empty without a card.
    std::string AttrCardATRHex();
    // Sends the APDU given as hex text (blanks ignored) and returns the whole
    // answer as upper-case hex bytes separated by blanks. EPCSCError without a
    // card or when the exchange fails; EConvertError for text that is not hex.
    std::string GetResponseFromCardHex(const std::string& apduHex);
    // Raw bytes of the same exchange.
    std::string GetResponseFromCard(const std::string& apdu);

    // One character per two hex digits, its code the byte's value (blanks ignored).
    static std::string HexToString(const std::string& hex);
    static std::string StringToHex(const std::string& bytes);

private:
    std::shared_ptr<ICardReaders> readers_;
    std::unique_ptr<ICardTransport> card_;
    TStringList readerList_;
};

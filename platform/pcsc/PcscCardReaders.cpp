/*
 * Implements ICardReaders on pcsc-lite. Every listing and every card connection establishes its
 * own system-scope context, and a PcscCard holds its context through a shared_ptr, so the context
 * is released only after the card handle is disconnected. Every non-success return code goes
 * through Check, which raises EPCSCError carrying the Spanish reason chosen by Reason.
 */
#include <PCSC/winscard.h>
#include <PCSC/wintypes.h>

#include <cstdio>
#include <vector>

#include "CardTransport.h"

namespace {

std::string Reason(LONG rv) {
    switch (rv) {
        case SCARD_E_NO_SERVICE:
        case SCARD_E_SERVICE_STOPPED: return "el servicio de tarjetas inteligentes no está disponible.";
        case SCARD_E_NO_READERS_AVAILABLE: return "no hay ningún lector de tarjetas conectado.";
        case SCARD_E_UNKNOWN_READER: return "el lector de tarjetas no existe.";
        case SCARD_E_READER_UNAVAILABLE: return "el lector de tarjetas no está disponible.";
        case SCARD_E_NO_SMARTCARD: return "no hay ninguna tarjeta en el lector.";
        case SCARD_W_REMOVED_CARD: return "se ha retirado la tarjeta.";
        case SCARD_W_RESET_CARD: return "la tarjeta se ha reiniciado.";
        case SCARD_W_UNRESPONSIVE_CARD:
        case SCARD_W_UNPOWERED_CARD: return "la tarjeta no responde.";
        case SCARD_E_SHARING_VIOLATION: return "otro programa está usando la tarjeta.";
        case SCARD_E_PROTO_MISMATCH: return "la tarjeta no admite el protocolo del lector.";
        case SCARD_E_TIMEOUT: return "se ha agotado el tiempo de espera.";
        case SCARD_F_COMM_ERROR:
        case SCARD_E_COMM_DATA_LOST: return "se ha perdido la comunicación con el lector.";
        // Codes without a message of their own give the library's text and the code in hex padded
        // to eight digits, so 0x1F shows as "(0x0000001F).".
        default: {
            char code[32];
            std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(rv));
            return std::string(pcsc_stringify_error(rv)) + " (" + code + ").";
        }
    }
}

void Check(LONG rv) {
    if (rv != SCARD_S_SUCCESS) throw EPCSCError(Reason(rv));
}

class Context {
public:
    // A failed establish throws from the constructor, so the destructor, and with it the release,
    // does not run for that object.
    Context() { Check(SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &ctx_)); }
    ~Context() { SCardReleaseContext(ctx_); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    SCARDCONTEXT Get() const { return ctx_; }

private:
    SCARDCONTEXT ctx_ = 0;
};

class PcscCard : public ICardTransport {
public:
    PcscCard(std::shared_ptr<Context> ctx, const std::string& reader) : ctx_(std::move(ctx)) {
        // Shared mode leaves the reader open to other programs; offering both T=0 and T=1 lets the
        // service pick, and the one it picks is kept in protocol_ for Transmit.
        Check(SCardConnect(ctx_->Get(), reader.c_str(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                           &card_, &protocol_));
    }
    // The destructor body runs before ctx_ is destroyed, so the handle is disconnected while its
    // context is still held; the card is left as it is, not reset.
    ~PcscCard() override { SCardDisconnect(card_, SCARD_LEAVE_CARD); }

    std::string Atr() override {
        BYTE atr[MAX_ATR_SIZE];
        DWORD atrLen = sizeof atr;
        DWORD state = 0;
        DWORD protocol = 0;
        DWORD nameLen = 0;
        // The reader name is not requested (null buffer); atrLen goes in as the buffer size and
        // comes back as the ATR's real length.
        Check(SCardStatus(card_, nullptr, &nameLen, &state, &protocol, atr, &atrLen));
        return std::string(reinterpret_cast<const char*>(atr), atrLen);
    }

    std::string Transmit(std::string_view apdu) override {
        // The buffer is sized for the longest extended answer; answerLen goes in as that size and
        // comes back cut to the bytes received.
        std::vector<BYTE> answer(MAX_BUFFER_SIZE_EXTENDED);
        DWORD answerLen = static_cast<DWORD>(answer.size());
        // Any protocol other than T=0 is sent with the T=1 header.
        const SCARD_IO_REQUEST* pci = protocol_ == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1;
        Check(SCardTransmit(card_, pci, reinterpret_cast<const BYTE*>(apdu.data()), static_cast<DWORD>(apdu.size()),
                            nullptr, answer.data(), &answerLen));
        return std::string(reinterpret_cast<const char*>(answer.data()), answerLen);
    }

private:
    std::shared_ptr<Context> ctx_;
    SCARDHANDLE card_ = 0;
    DWORD protocol_ = 0;
};

class PcscReaders : public ICardReaders {
public:
    std::vector<std::string> ListReaders() override {
        auto ctx = std::make_shared<Context>();
        DWORD len = 0;
        // The first call asks only for the size of the name list. Both calls turn "no readers"
        // into an empty list rather than an error, since a reader can be unplugged between them.
        LONG rv = SCardListReaders(ctx->Get(), nullptr, nullptr, &len);
        if (rv == SCARD_E_NO_READERS_AVAILABLE) return {};
        Check(rv);
        std::string buf(len, '\0');
        rv = SCardListReaders(ctx->Get(), nullptr, buf.data(), &len);
        if (rv == SCARD_E_NO_READERS_AVAILABLE) return {};
        Check(rv);
        std::vector<std::string> names;
        // The names arrive as NUL-terminated strings one after another, ended by an empty one; the
        // scan stops there, at the reported length, or at the buffer end, whichever comes first.
        for (std::size_t i = 0; i < buf.size() && i < len && buf[i] != '\0';) {
            std::size_t end = buf.find('\0', i);
            if (end == std::string::npos) end = buf.size();
            names.push_back(buf.substr(i, end - i));
            i = end + 1;
        }
        return names;
    }
    std::unique_ptr<ICardTransport> Connect(const std::string& reader) override {
        // Each card gets a fresh context of its own, independent of the one used for listing.
        return std::make_unique<PcscCard>(std::make_shared<Context>(), reader);
    }
};

}  // namespace

std::shared_ptr<ICardReaders> PcscCardReaders() { return std::make_shared<PcscReaders>(); }

#pragma once
// Reads the holder's identity from a Spanish electronic ID card: recognises
// the card by its ATR, selects the certificate directory, reads two blocks of
// it and takes the subject attributes of the authentication certificate by
// their byte patterns, each value by its own DER length.
#include <string>

#include "AnsiString.h"
#include "PCSCConnector.h"
#include "SysUtils.h"

class TDNIeReader : public TPCSCConnector {
public:
    explicit TDNIeReader(TComponent* owner = nullptr, std::shared_ptr<ICardReaders> readers = nullptr);

    // Reading it recognises the card and sets Version.
    bool EsDNIe() { return FEsDNIe(); }
    const AnsiString& TipoDoc() const { return tipoDoc_; }
    const AnsiString& Nacionalidad() const { return nacionalidad_; }
    const AnsiString& DNI() const { return dni_; }
    const AnsiString& ApellidosNombre() const { return apellidosNombre_; }
    const std::string& PrimerApellido() const { return primerApellido_; }  // UTF-8, every character kept
    const AnsiString& SegundoApellido() const { return segundoApellido_; }
    const AnsiString& Nombre() const { return nombre_; }
    TDateTime FechaExpedicion() const { return fechaExpedicion_; }
    const AnsiString& NSerie() const { return nSerie_; }
    const AnsiString& Version() const { return version_; }

    // Reads and replaces every property. False, changing nothing but Version,
    // when the card is not an ID card or a selection or read is refused.
    // EPCSCError when the exchange itself fails; the properties stay as they were.
    bool DNIe_Read();

    bool FEsDNIe();
    bool FDNIe_Root();
    bool FDNIe_CDF();
    // The value after the first whole-byte occurrence of the pattern (hex text),
    // taken by its DER length; empty when absent or when it would run past the data.
    static std::string FFindDataFromPattern(const std::string& data, const std::string& patternHex);

private:
    AnsiString tipoDoc_, nacionalidad_, dni_, apellidosNombre_, segundoApellido_, nombre_, nSerie_, version_;
    std::string primerApellido_;
    TDateTime fechaExpedicion_ = 0;
};

#pragma once
// The customer pole display on a serial port: opens the port, sends texts and
// control sequences, and appends every failure to "display.log" instead of
// raising it. The only exception that leaves it is a log that cannot be
// written (EFCreateError).
#include <cstdint>
#include <memory>
#include <string>

#include "AnsiString.h"
#include "Component.h"
#include "IniFiles.h"
#include "SerialPort.h"
#include "Tesccommands.h"

class TDisplayTPV : public TComponent {
public:
    explicit TDisplayTPV(TComponent* owner = nullptr);
    ~TDisplayTPV() override;

    // The serial port's device (a name without "/" lies under /dev/); setting
    // it opens nothing.
    std::string Port;
    std::uint32_t ColCount = 20;
    std::uint32_t RowCount = 2;
    // How long Send waits for a port that takes nothing.
    int SendTimeoutMs = 5000;

    TESCCommands& Commands() { return *commands_; }
    const AnsiString& ModeMask() const { return modeMask_; }
    bool PortOpen() const { return port_.IsOpen(); }
    int PortHandle() const { return port_.Handle(); }

    // Opens and configures Port, closing the port this component held first.
    void InitPort();
    // Writes the bytes as they are.
    void Send(const AnsiString& bytes);
    AnsiString ConstructCommand(const AnsiString& text) const { return ASCIITOHEX(text); }
    // Every backslash and the two characters after it become one byte.
    static AnsiString ASCIITOHEX(const AnsiString& text);
    // The hexadecimal value of at most four leading digits of a zero-terminated text.
    static int HexToInt(const char* text);

    // In the OEM code page, no escapes.
    void Print(const AnsiString& text);
    void SetMode(char c);
    void SetSetModeMask(const AnsiString& mask) { modeMask_ = mask; }
    void SelectCharacterSet(char c);
    void TurnAnunciatorONOFF(std::uint32_t a, std::uint32_t b);

    void CursorRight();
    void CursorLeft();
    void CursorUp();
    void CursorDown();
    void CursorMostRight();
    void CursorMostLeft();
    void CursorHome();
    void CursorBottom();
    // x then y, one byte each (the low 8 bits).
    void CursorPosition(std::uint32_t x, std::uint32_t y);
    void Clear();
    void ClearCursorLine();
    // The text is appended before the conversion: it may hold escapes.
    void Blink(const char* text);
    void Initialize();
    void SelectOverwriteMode();
    void SelectVerticalScrollMode();
    void SelectHorizontalScrollMode();
    void SelfTest();
    // Nothing is sent for an hour over 23 or a minute over 59.
    void DisplayTime(std::uint16_t h, std::uint16_t m);
    void DisplayTimeContinuously();

    // Where the command file and the log lie.
    static std::string CommandFilePath();
    static std::string LogFilePath();

private:
    void Log(const std::string& message);
    void SendCommand(const AnsiString& text) { Send(ConstructCommand(text)); }

    TSerialPort port_;
    AnsiString modeMask_;
    std::unique_ptr<TESCCommands> commands_;
    std::unique_ptr<TIniFile> ini_;
};

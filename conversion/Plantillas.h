#pragma once
// Column templates: each workbook kind's field captions, in the order the
// column dialog lists them, and the configuration section that maps them.
#include <memory>

#include "AnsiString.h"
#include "Classes.h"

class TPlantillaPlanora {
public:
    virtual ~TPlantillaPlanora() = default;
    // The kind's captions, a new list on every call.
    virtual TStringList GetFieldNames() = 0;
    virtual void SetupHook() = 0;
    // Only the sales kind returns a list (empty).
    virtual std::unique_ptr<TStringList> GetExtraList() = 0;

    void Setup();
    void SetTemplateName(const AnsiString& name);
    AnsiString GetTemplateName() const;
    const TStringList& Settings() const { return settings_; }

protected:
    TStringList settings_;
};

class TPlantillaPlanoraEmitidas : public TPlantillaPlanora {
public:
    TPlantillaPlanoraEmitidas();
    TStringList GetFieldNames() override;
    void SetupHook() override {}
    std::unique_ptr<TStringList> GetExtraList() override { return std::make_unique<TStringList>(); }
};

class TPlantillaPlanoraRecibidas : public TPlantillaPlanora {
public:
    TPlantillaPlanoraRecibidas();
    TStringList GetFieldNames() override;
    void SetupHook() override {}
    std::unique_ptr<TStringList> GetExtraList() override { return nullptr; }
};

class TPlantillaPlanoraBienesInversion : public TPlantillaPlanora {
public:
    TPlantillaPlanoraBienesInversion();
    TStringList GetFieldNames() override;
    void SetupHook() override {}
    std::unique_ptr<TStringList> GetExtraList() override { return nullptr; }
};

class TPlantillaPlanoraLibroDiario : public TPlantillaPlanora {
public:
    TPlantillaPlanoraLibroDiario();
    // A ninth caption "DEBE/HABER" when the configuration keeps debit and
    // credit in the same columns at the moment of the call.
    TStringList GetFieldNames() override;
    void SetupHook() override {}
    std::unique_ptr<TStringList> GetExtraList() override { return nullptr; }
};

class TPlantillaPlanoraPlanContable : public TPlantillaPlanora {
public:
    TPlantillaPlanoraPlanContable();
    TStringList GetFieldNames() override;
    void SetupHook() override {}
    std::unique_ptr<TStringList> GetExtraList() override { return nullptr; }
};

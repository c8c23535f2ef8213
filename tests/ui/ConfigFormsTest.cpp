#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "ConfigTestFixture.h"
#include "IniFiles.h"
#include "ScriptedChoosers.h"
#include "ScriptedPrompts.h"
#include "uFConfiguracion.h"
#include "uFDatosConfig.h"
#include "uFSeleccionConfiguracion.h"

namespace {
// Nothing of a shown form is cut off: every visible label and button gets at
// least the room its text asks for and lies inside its parent. With
// PLANORA_SCREENSHOTS set to a folder, the form is also saved there as a PNG.
void ExpectNothingClipped(QWidget& form, const char* name) {
    form.show();
    QApplication::processEvents();
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&form)) continue;
        auto* label = qobject_cast<QLabel*>(w);
        if (!label && !qobject_cast<QAbstractButton*>(w)) continue;
        std::string what = std::string(name) + "." + w->objectName().toStdString();
        if (label && label->wordWrap()) EXPECT_GE(w->height(), label->heightForWidth(w->width())) << what;
        else EXPECT_GE(w->width(), w->sizeHint().width()) << what;
        EXPECT_GE(w->height(), std::min(w->sizeHint().height(), w->minimumSizeHint().height())) << what;
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << what;
    }
    ASSERT_TRUE(form.layout());
    QSize need = form.layout()->totalMinimumSize();
    EXPECT_LE(need.width(), form.width()) << name;
    EXPECT_LE(need.height(), form.height()) << name;
    if (const char* dir = std::getenv("PLANORA_SCREENSHOTS"))
        form.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

class ConfigFormsTest : public ::testing::Test {
protected:
    ConfigFixture env;
};

std::string Text(const QString& s) { return s.toStdString(); }
}  // namespace

TEST_F(ConfigFormsTest, SettingsDialogShowsTheDefaultsAndWritesThemInOrder) {
    TFConfiguracion dlg;
    const auto& ui = dlg.ui;
    EXPECT_EQ(Text(dlg.windowTitle()), "Configuración");
    EXPECT_EQ(dlg.minimumSize(), QSize(1060, 717));
    EXPECT_EQ(dlg.maximumSize(), QSize(1060, 717));
    EXPECT_EQ(Text(ui.edCCVentas->text()), "7000000000");
    EXPECT_EQ(Text(ui.edCCCompras->text()), "6000000000");
    EXPECT_EQ(Text(ui.edCCDefectoCliente->text()), "4300000000");
    EXPECT_EQ(Text(ui.edCCDefectoProveed->text()), "4000000000");
    EXPECT_EQ(Text(ui.jvDirectorioDestino->text()), env.folders.CommonAppData() + "//Brivon Zodudevidez//Planora//");
    EXPECT_TRUE(ui.cbFactRectificativas->isChecked());
    EXPECT_FALSE(ui.cbFacturasMultiplesFilas->isChecked());
    EXPECT_FALSE(ui.cbAsientosCierre->isChecked());
    EXPECT_FALSE(ui.cbDebeHaberMismaColumna->isChecked());
    EXPECT_EQ(Text(ui.ed1Emitidas->text() + ui.ed5Emitidas->text() + ui.ed9Emitidas->text()), "010509");
    EXPECT_EQ(Text(ui.ed4Recibidas->text() + ui.ed6Recibidas->text() + ui.ed8Recibidas->text()), "040608");
    EXPECT_EQ(Text(ui.edColumnaNif->text() + ui.edColumnaSubcuenta->text()), "AB");
    EXPECT_EQ(Text(ui.edDebe->text()), "");
    EXPECT_EQ(Text(ui.cbDescripcionApunte->currentText()), "Nº de Factura");
    EXPECT_EQ(ui.cbFormatoFecha->currentIndex(), 0);
    EXPECT_EQ(Text(ui.cbFormatoFecha->currentText()), "dd/mm/yyyy");
    EXPECT_FALSE(ui.cbFormatoFecha->isVisibleTo(&dlg));
    EXPECT_FALSE(ui.lDebe->isVisibleTo(&dlg));
    EXPECT_FALSE(ui.edDebe->isVisibleTo(&dlg));

    ui.bbAceptar->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ConfigFixture::Lf(env.ConfigText()), env.DefaultsGolden());
}

TEST_F(ConfigFormsTest, SettingsDialogCancelWritesNothingAndEditsAreSavedAsTyped) {
    {
        TFConfiguracion dlg;
        dlg.ui.edCCVentas->setText("705");
        dlg.ui.bbCancelar->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(FileExists(env.data->ConfigIni->FileName()));
    }
    TFConfiguracion dlg;
    dlg.ui.edCCVentas->setText(" 705 ");
    dlg.ui.cbAsientosCierre->setChecked(true);
    dlg.ui.cbDescripcionApunte->setCurrentIndex(1);
    dlg.ui.edColumnaNif->setText("c");
    dlg.ui.bbAceptar->click();
    const TIniFile& ini = *env.data->ConfigIni;
    EXPECT_EQ(ini.ReadString("GENERAL", "CC Ventas", ""), "705");  // the file's reader trims
    EXPECT_EQ(ini.ReadString("GENERAL", "Asientos Cierre", ""), "1");
    EXPECT_EQ(ini.ReadString("GENERAL", "Descripcion Apunte", ""), "1");
    EXPECT_EQ(ini.ReadString("GENERAL", "Columna NIF", ""), "C");
}

TEST_F(ConfigFormsTest, AnUnwritableConfigurationIsReportedAndTheDialogStaysOpen) {
    env.data->ConfigIni = std::make_unique<TIniFile>(env.folders.Path("gone/Cliente.ini"));
    TFConfiguracion dlg;
    dlg.show();
    ScriptedPrompts prompts;
    prompts.ExpectPrefix("Planora", "No se puede escribir en ");
    dlg.ui.bbAceptar->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
}

TEST_F(ConfigFormsTest, TheDebitMaskFollowsTheSingleColumnBox) {
    {
        TFConfiguracion dlg;
        dlg.ui.cbDebeHaberMismaColumna->click();
        EXPECT_TRUE(dlg.ui.lDebe->isVisibleTo(&dlg));
        EXPECT_TRUE(dlg.ui.edDebe->isVisibleTo(&dlg));
        dlg.ui.edDebe->setText("D");
        dlg.ui.bbAceptar->click();
    }
    TFConfiguracion dlg;
    EXPECT_TRUE(dlg.ui.cbDebeHaberMismaColumna->isChecked());
    EXPECT_TRUE(dlg.ui.lDebe->isVisibleTo(&dlg));
    EXPECT_EQ(Text(dlg.ui.edDebe->text()), "D");
    dlg.ui.cbDebeHaberMismaColumna->click();
    EXPECT_FALSE(dlg.ui.edDebe->isVisibleTo(&dlg));
}

TEST_F(ConfigFormsTest, TheFolderButtonOffersTheFolderChooser) {
    TFConfiguracion dlg;
    ScriptedChoosers choosers;
    choosers.Expect(TChooserKind::Folder, "Seleccionar carpeta", std::string("/srv/a3"));
    choosers.Expect(TChooserKind::Folder, "Seleccionar carpeta", std::nullopt);
    dlg.ui.bDirectorioDestino->click();
    EXPECT_EQ(Text(dlg.ui.jvDirectorioDestino->text()), "/srv/a3");
    dlg.ui.bDirectorioDestino->click();  // cancelled: the edit keeps its folder
    EXPECT_EQ(Text(dlg.ui.jvDirectorioDestino->text()), "/srv/a3");
    EXPECT_EQ(choosers.Shown()[1].InitialDir, "/srv/a3");
}

// A folder whose name holds a letter Windows-1252 lacks would be stored as
// "ay?e" and the generation would look for another folder: refused when
// chosen, when typed and when it is the default under such a home, with
// nothing written; a folder with letters the file holds is stored so that the
// generation finds it again.
TEST_F(ConfigFormsTest, AFolderTheConfigurationCannotHoldIsRefused) {
    auto message = [](const std::string& folder) {
        return "La carpeta \"" + folder +
               "\" contiene la letra \"ş\", que no se puede guardar en la configuración.\nElija otra carpeta.";
    };
    const std::string ayse = env.folders.Path("home-ayşe/salida");
    ForceDirectories(ayse);
    const std::string file = env.data->ConfigIni->FileName();
    {
        TFConfiguracion dlg;
        dlg.show();
        const std::string shown = Text(dlg.ui.jvDirectorioDestino->text());
        ScriptedChoosers choosers;
        choosers.Expect(TChooserKind::Folder, "Seleccionar carpeta", ayse);
        ScriptedPrompts prompts;
        prompts.Expect("Error", message(ayse), TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
        dlg.ui.bDirectorioDestino->click();
        EXPECT_EQ(Text(dlg.ui.jvDirectorioDestino->text()), shown);

        prompts.Expect("Error", message(ayse), TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
        dlg.ui.jvDirectorioDestino->setText(QString::fromStdString(ayse));
        dlg.ui.bbAceptar->click();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(FileExists(file));
    }
    // The default folder under such a home, whichever variable leads there.
    const std::optional<std::string> none;
    struct {
        const char* what;
        std::optional<std::string> home, commonAppData;
        std::string folder;
    } defaults[] = {
        {"home", env.folders.Path("ayşe"), none, env.folders.Path("ayşe/.local/share")},
        {"variable", none, env.folders.Path("datos-ayşe"), env.folders.Path("datos-ayşe")},
    };
    for (const auto& c : defaults) {
        ScopedEnvironment vars;
        vars.Set("HOME", c.home)
            .Set("XDG_DATA_HOME", none)
            .Set("XDG_CONFIG_HOME", none)
            .Set("PLANORA_COMMON_APPDATA", c.commonAppData);
        TVistaPaths::ResetForTests();
        TFConfiguracion dlg;
        dlg.show();
        const std::string folder = c.folder + "//Brivon Zodudevidez//Planora//";
        EXPECT_EQ(Text(dlg.ui.jvDirectorioDestino->text()), folder) << c.what;
        ScriptedPrompts prompts;
        prompts.Expect("Error", message(folder), TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
        dlg.ui.bbAceptar->click();
        EXPECT_TRUE(dlg.isVisible()) << c.what;
        EXPECT_FALSE(FileExists(file)) << c.what;
    }
    TVistaPaths::ResetForTests();

    const std::string nandu = env.folders.Path("home-ñandú/salida");
    TFConfiguracion dlg;
    ScriptedChoosers choosers;
    choosers.Expect(TChooserKind::Folder, "Seleccionar carpeta", nandu);
    dlg.ui.bDirectorioDestino->click();
    dlg.ui.bbAceptar->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_NE(env.ConfigText().find(AnsiString::FromUtf8("Ruta Fichero=" + nandu + "\r\n").Bytes()), std::string::npos);
    EXPECT_EQ(TConfiguracionModel::OutputFolder(TIniFile(file), env.data->AppFolder), nandu);
}

// A configuration file made by hand under a name the program ini cannot hold
// is listed, but choosing it is refused and the chooser stays open.
TEST_F(ConfigFormsTest, ChooserRefusesANameTheProgramIniCannotHold) {
    WriteFile(env.Config("Ayşe.ini"), "");
    WriteFile(env.Config("Ayse.ini"), "");
    TFSeleccionConfiguracion dlg;
    dlg.show();
    ASSERT_EQ(dlg.Names(), (std::vector<std::string>{"Ayse", "Ayşe"}));
    dlg.ui.lbDatos->setCurrentRow(1);
    ScriptedPrompts prompts;
    prompts.Expect(
        "Error", "El nombre de la configuración contiene la letra \"ş\", que no se puede guardar.\nElija otro nombre.",
        TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
    dlg.ui.bbAceptar->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(FileExists(env.data->ProgramIni->FileName()));
    EXPECT_EQ(env.data->ConfigIni->FileName(), env.Config("ConfigPlanora.ini"));
}

TEST_F(ConfigFormsTest, ChooserListsDeletesAndAccepts) {
    for (const char* f : {"a.ini", "B.INI", "Planora.ini", "x.ini.ini", "notes.txt"}) WriteFile(env.Config(f), "");
    ForceDirectories(env.Config("d.ini"));
    env.data->ConfigIni = std::make_unique<TIniFile>(env.Config("a.ini"));

    TFSeleccionConfiguracion dlg;
    EXPECT_EQ(Text(dlg.windowTitle()), "Selección archivo configuración");
    auto& ui = dlg.ui;
    std::vector<std::string> items;
    for (int i = 0; i < ui.lbDatos->count(); ++i) items.push_back(Text(ui.lbDatos->item(i)->text()));
    EXPECT_EQ(items, dlg.Names());
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"B", "a", "x.ini"}));
    EXPECT_FALSE(ui.acAceptar->isEnabled());
    EXPECT_FALSE(ui.acEliminarConexion->isEnabled());
    EXPECT_FALSE(ui.bbAceptar->isEnabled());
    ui.bbAceptar->click();  // nothing without a selection
    EXPECT_FALSE(FileExists(env.data->ProgramIni->FileName()));

    auto select = [&](const std::string& name) {
        auto found = ui.lbDatos->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        ui.lbDatos->setCurrentItem(found[0]);
    };
    {
        ScriptedPrompts prompts;
        prompts.ExpectPrefix("Error",
                             "No es posible eliminar un fichero de configuración que tenemos previamente cargado.");
        select("a");
        EXPECT_TRUE(ui.acEliminarConexion->isEnabled());
        EXPECT_TRUE(ui.bbAceptar->isEnabled());
        ui.acEliminarConexion->trigger();
        EXPECT_TRUE(FileExists(env.Config("a.ini")));
    }
    {
        ScriptedPrompts prompts;
        prompts.ExpectPrefix("Selección archivo configuración",
                             "¿Está seguro de eliminar la configuración seleccionada?", TMsgDlgBtn::mbYes);
        select("x.ini");
        ui.acEliminarConexion->trigger();
        EXPECT_FALSE(FileExists(env.Config("x.ini.ini")));
        ASSERT_EQ(ui.lbDatos->count(), 2);
        EXPECT_FALSE(ui.acAceptar->isEnabled());
    }
    select("a");
    emit ui.lbDatos->itemDoubleClicked(ui.lbDatos->currentItem());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(env.data->ProgramIni->ReadString("GENERAL", "DEFECTO", ""), "a.ini");
    EXPECT_EQ(env.data->ConfigIni->FileName(), env.Config("a.ini"));
}

TEST_F(ConfigFormsTest, NewConfigurationFromTheChooser) {
    TFSeleccionConfiguracion dlg;
    EXPECT_EQ(dlg.ui.lbDatos->count(), 0);
    ScriptedPrompts prompts;
    prompts.Expect("Error", TSeleccionConfiguracionModel::CheckConfigurationName("../x"));
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(FDatosConfig);
        EXPECT_EQ(Text(FDatosConfig->windowTitle()), "FDatosConfig");
        EXPECT_EQ(FDatosConfig->ui.EDescripcion->maxLength(), 35);
        FDatosConfig->ui.EDescripcion->setText("../x");
        FDatosConfig->ui.bbAceptar->click();  // refused: the dialog stays
        stayedOpen = FDatosConfig->isVisible();
        FDatosConfig->ui.EDescripcion->setText("Cliente");
        FDatosConfig->ui.bbAceptar->click();
    });
    dlg.acNuevaConexionExecute();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(FDatosConfig->result(), QDialog::Accepted);
    EXPECT_EQ(ReadFile(env.Config("Cliente.ini")), "[GENERAL]\r\nFormato Fecha=\r\n");
    EXPECT_FALSE(FileExists(env.data->ConfigFolder + "/../x.ini"));
    ASSERT_EQ(dlg.ui.lbDatos->count(), 1);
    EXPECT_EQ(Text(dlg.ui.lbDatos->item(0)->text()), "Cliente");
}

// A name whose file exists, in any letter case, is refused: the file stays
// byte for byte as it was and no look-alike appears beside it (on Windows
// "ventas.ini" is "Ventas.ini").
TEST_F(ConfigFormsTest, NewConfigurationNeverReplacesAnExistingOne) {
    const std::string ventas = "[GENERAL]\r\nFormato Fecha=2\r\nCC Ventas=7\r\n[EMITIDAS]\r\nFECHA='F'\r\n";
    WriteFile(env.Config("Ventas.ini"), ventas);
    WriteFile(env.Config("Compras.INI"), "[GENERAL]\r\nFormato Fecha=1\r\n");  // made by hand
    WriteFile(env.Config("Ñandú.ini"), "");
    auto folder = [&] {
        std::vector<std::pair<std::string, std::string>> files;
        for (auto& e : std::filesystem::directory_iterator(env.data->ConfigFolder))
            files.emplace_back(e.path().filename().string(), ReadFile(e.path().string()));
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto before = folder();
    struct {
        const char* typed;
        const char* existing;
    } cases[] = {{"Ventas", "Ventas"},   {"ventas", "Ventas"}, {"VENTAS", "Ventas"},      {" ventas ", "Ventas"},
                 {"Compras", "Compras"}, {"ñandú", "Ñandú"},   {"Ventas\u00A0", "Ventas"}};
    for (const auto& c : cases) {
        TFDatosConfig dlg;
        dlg.show();
        ScriptedPrompts prompts;
        prompts.Expect("Error", std::string("La configuración \"") + c.existing + "\" ya existe.", TMsgDlgBtn::mbOK,
                       {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
        dlg.ui.EDescripcion->setText(QString::fromUtf8(c.typed));
        dlg.ui.bbAceptar->click();
        EXPECT_TRUE(dlg.isVisible()) << c.typed;
        EXPECT_NE(dlg.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(folder(), before) << c.typed;
    }
    // A name of its own is still created.
    TFDatosConfig dlg;
    dlg.ui.EDescripcion->setText("Ventas 2");
    dlg.ui.bbAceptar->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ReadFile(env.Config("Ventas 2.ini")), "[GENERAL]\r\nFormato Fecha=\r\n");
    EXPECT_EQ(ReadFile(env.Config("Ventas.ini")), ventas);
}

TEST_F(ConfigFormsTest, FormsShowTheirTextsUncut) {
    WriteFile(env.Config("Empresa Uno.ini"), "");
    WriteFile(env.Config("Cliente.ini"), "[GENERAL]\r\nDebe Haber mismas columnas=1\r\n");
    env.data->ConfigIni = std::make_unique<TIniFile>(env.Config("Cliente.ini"));
    TFConfiguracion settings;
    ExpectNothingClipped(settings, "TFConfiguracion");
    TFSeleccionConfiguracion chooser;
    chooser.ui.lbDatos->setCurrentRow(0);
    ExpectNothingClipped(chooser, "TFSeleccionConfiguracion");
    TFDatosConfig datos;
    ExpectNothingClipped(datos, "TFDatosConfig");
}

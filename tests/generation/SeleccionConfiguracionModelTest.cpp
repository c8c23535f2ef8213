#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ConfigTestFixture.h"
#include "Exceptions.h"
#include "IniFiles.h"
#include "ScriptedPrompts.h"
#include "SeleccionConfiguracionModel.h"

namespace {
const char* const kCurrentIsLoaded =
    "No es posible eliminar un fichero de configuración que tenemos previamente cargado.\n"
    "Debemos de cargar otro fichero de configuración y proceder a eliminar el fichero.";
const char* const kSureToDelete =
    "¿Está seguro de eliminar la configuración seleccionada?\nEl archivo será irrecuperable";
const std::vector<TMsgDlgBtn> kYesNoCancel{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};

// The folder of the chooser's cases: two configurations, an upper-case
// extension, the program ini, a doubled extension, a folder and a text file.
class SeleccionConfiguracionModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"a.ini", "B.INI", "Planora.ini", "x.ini.ini", "notes.txt"})
            WriteFile(env.Config(f), "[GENERAL]\r\nFormato Fecha=\r\n");
        ForceDirectories(env.Config("d.ini"));
    }
    std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    ConfigFixture env;
    TSeleccionConfiguracionModel model{*env.data};
};
}  // namespace

TEST_F(SeleccionConfiguracionModelTest, ListsOnlyConfigurationFilesWithoutTheirFinalExtension) {
    WriteFile(env.Config("planora.ini"), "");  // a configuration, not the program ini "Planora.ini"
    model.RefreshConfigurationList();
    EXPECT_EQ(Sorted(model.Names()), (std::vector<std::string>{"B", "a", "planora", "x.ini"}));
    EXPECT_EQ(model.FileOf("x.ini"), env.Config("x.ini.ini"));
    // A hand-made "B.INI" is a configuration, as in a Windows folder, and its
    // file keeps its own letter case.
    EXPECT_EQ(model.FileOf("B"), env.Config("B.INI"));
    // "c.ini" beside "c.INI" (one file on Windows) lists once, as "c.ini".
    WriteFile(env.Config("c.INI"), "");
    WriteFile(env.Config("c.ini"), "");
    model.RefreshConfigurationList();
    EXPECT_EQ(Sorted(model.Names()), (std::vector<std::string>{"B", "a", "c", "planora", "x.ini"}));
    EXPECT_EQ(model.FileOf("c"), env.Config("c.ini"));
}

TEST_F(SeleccionConfiguracionModelTest, AnUnreadableFolderIsReportedAndLeavesTheListEmpty) {
    model.RefreshConfigurationList();
    std::filesystem::remove_all(env.data->ConfigFolder);
    ScriptedPrompts prompts;
    prompts.Expect("Error", "No se puede leer la carpeta de configuraciones " + env.data->ConfigFolder,
                   TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
    model.RefreshConfigurationList();
    EXPECT_TRUE(model.Names().empty());
}

TEST_F(SeleccionConfiguracionModelTest, TheLoadedConfigurationIsNeverDeleted) {
    env.data->ConfigIni = std::make_unique<TIniFile>(env.Config("a.ini"));
    model.RefreshConfigurationList();
    ScriptedPrompts prompts;
    prompts.Expect("Error", kCurrentIsLoaded, TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
    EXPECT_FALSE(model.DeleteConfiguration("a"));
    EXPECT_TRUE(FileExists(env.Config("a.ini")));
}

TEST_F(SeleccionConfiguracionModelTest, OnlyYesDeletesAndTheDoubledExtensionNamesItsOwnFile) {
    model.RefreshConfigurationList();
    for (TMsgDlgBtn answer : {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}) {
        ScriptedPrompts prompts;
        prompts.Expect("Selección archivo configuración", kSureToDelete, answer, kYesNoCancel,
                       TMsgDlgType::mtConfirmation);
        EXPECT_FALSE(model.DeleteConfiguration("x.ini"));
        EXPECT_TRUE(FileExists(env.Config("x.ini.ini")));
        ASSERT_EQ(prompts.Shown().size(), 1u);
        EXPECT_EQ(prompts.Shown()[0].DefaultButton, TMsgDlgBtn::mbNo);
    }
    // A lookalike "x.ini" must survive the delete of "x.ini.ini".
    WriteFile(env.Config("x.ini"), "[GENERAL]\r\n");
    ScriptedPrompts prompts;
    prompts.Expect("Selección archivo configuración", kSureToDelete, TMsgDlgBtn::mbYes);
    EXPECT_TRUE(model.DeleteConfiguration("x.ini"));
    EXPECT_FALSE(FileExists(env.Config("x.ini.ini")));
    EXPECT_TRUE(FileExists(env.Config("x.ini")));
    EXPECT_EQ(Sorted(model.Names()), (std::vector<std::string>{"B", "a", "x"}));
}

TEST_F(SeleccionConfiguracionModelTest, AFailedDeleteIsReported) {
    model.RefreshConfigurationList();
    DeleteFile(env.Config("a.ini"));  // gone while the list was shown
    ScriptedPrompts prompts;
    prompts.Expect("Selección archivo configuración", kSureToDelete, TMsgDlgBtn::mbYes);
    prompts.Expect("Error", "No se ha podido eliminar el fichero de configuración " + env.Config("a.ini"),
                   TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
    model.DeleteConfiguration("a");
    EXPECT_EQ(model.Names(), (std::vector<std::string>{"B", "x.ini"}));
}

TEST_F(SeleccionConfiguracionModelTest, AcceptWritesDefectoAndSwitchesTheConfiguration) {
    model.AcceptConfiguration("x.ini");
    EXPECT_EQ(ConfigFixture::Lf(ReadFile(env.data->ProgramIni->FileName())), "[GENERAL]\nDEFECTO=x.ini.ini\n");
    EXPECT_EQ(env.data->ConfigIni->FileName(), env.Config("x.ini.ini"));

    // Accepting the current one writes it again.
    DeleteFile(env.data->ProgramIni->FileName());
    model.AcceptConfiguration("x.ini");
    EXPECT_EQ(env.data->ProgramIni->ReadString("GENERAL", "DEFECTO", ""), "x.ini.ini");

    // A data module started afterwards opens the accepted configuration.
    TPlanoraData next(env.folders.Path("bin"));
    EXPECT_EQ(next.ConfigIni->FileName(), env.Config("x.ini.ini"));

    // A listed "B.INI" is used under its own name: written to "DEFECTO" and
    // opened as it is on disk, now and at the next start, and, once loaded,
    // never deleted.
    model.RefreshConfigurationList();
    ASSERT_TRUE(model.AcceptConfiguration("B"));
    EXPECT_EQ(env.data->ProgramIni->ReadString("GENERAL", "DEFECTO", ""), "B.INI");
    EXPECT_EQ(env.data->ConfigIni->FileName(), env.Config("B.INI"));
    EXPECT_EQ(env.data->ConfigIni->ReadString("GENERAL", "Formato Fecha", "?"), "");
    EXPECT_EQ(TPlanoraData(env.folders.Path("bin")).ConfigIni->FileName(), env.Config("B.INI"));
    ScriptedPrompts prompts;
    prompts.Expect("Error", kCurrentIsLoaded, TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
    EXPECT_FALSE(model.DeleteConfiguration("B"));
    EXPECT_TRUE(FileExists(env.Config("B.INI")));
}

TEST_F(SeleccionConfiguracionModelTest, ANewConfigurationHoldsOnlyAnEmptyDateFormat) {
    ASSERT_TRUE(TSeleccionConfiguracionModel::CreateConfiguration(env.data->ConfigFolder, "Cliente"));
    EXPECT_EQ(ReadFile(env.Config("Cliente.ini")), "[GENERAL]\r\nFormato Fecha=\r\n");
    model.RefreshConfigurationList();
    EXPECT_EQ(Sorted(model.Names()), (std::vector<std::string>{"B", "Cliente", "a", "x.ini"}));
    // It does not become current.
    EXPECT_EQ(env.data->ConfigIni->FileName(), env.Config("ConfigPlanora.ini"));

    // An existing file of that name is never written over.
    const std::string otra = "[GENERAL]\r\nFormato Fecha=2\r\nCC Ventas=7\r\n[EMITIDAS]\r\nFecha='F'\r\n";
    WriteFile(env.Config("Otra.ini"), otra);
    ScriptedPrompts prompts;
    prompts.Expect("Error", "La configuración \"Otra\" ya existe.", TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK},
                   TMsgDlgType::mtError);
    EXPECT_FALSE(TSeleccionConfiguracionModel::CreateConfiguration(env.data->ConfigFolder, "Otra"));
    EXPECT_EQ(ReadFile(env.Config("Otra.ini")), otra);
}

// A typed name loses the blanks around it (no-break and other Unicode spaces
// too), then meets the folder: a file of that name in any letter case (on
// Windows the same file) is refused and kept byte for byte; accents count, as
// they do on Windows.
TEST_F(SeleccionConfiguracionModelTest, ANameIsTrimmedAndNeverTakesAnExistingFile) {
    const std::string ventas = "[GENERAL]\r\nFormato Fecha=2\r\nCC Ventas=7\r\n";
    WriteFile(env.Config("Ventas.ini"), ventas);
    WriteFile(env.Config("Almacén.ini"), ventas);
    WriteFile(env.Config("Ñandú.ini"), ventas);
    struct {
        const char* typed;
        const char* existing;  // nullptr: created under `created`
        const char* created;
    } cases[] = {
        {"Ventas", "Ventas", nullptr},
        {"ventas", "Ventas", nullptr},
        {" Ventas ", "Ventas", nullptr},
        {"\tVENTAS  ", "Ventas", nullptr},
        {"Ventas\u00A0", "Ventas", nullptr},
        {"\u00A0 ventas", "Ventas", nullptr},
        {"\u2003VENTAS\u3000\u202F", "Ventas", nullptr},
        {"b", "B", nullptr},  // "B.INI", the same file on Windows
        {"d", "d", nullptr},  // a folder "d.ini"
        {"ñANDÚ", "Ñandú", nullptr},
        {"Almacen", nullptr, "Almacen.ini"},
        {"  Ventas 2 ", nullptr, "Ventas 2.ini"},
        {"\u00A0Ventas\u00A0Norte\t\u00A0", nullptr, "Ventas\u00A0Norte.ini"},
    };
    for (const auto& c : cases) {
        auto entries = [&] {
            std::vector<std::string> all;
            for (auto& e : std::filesystem::directory_iterator(env.data->ConfigFolder))
                all.push_back(e.path().filename().string());
            return Sorted(all);
        };
        const auto before = entries();
        ScriptedPrompts prompts;
        if (c.existing) {
            prompts.Expect("Error", std::string("La configuración \"") + c.existing + "\" ya existe.", TMsgDlgBtn::mbOK,
                           {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
            EXPECT_FALSE(TSeleccionConfiguracionModel::CreateConfiguration(env.data->ConfigFolder, c.typed)) << c.typed;
            EXPECT_EQ(entries(), before) << c.typed;
        } else {
            EXPECT_TRUE(TSeleccionConfiguracionModel::CreateConfiguration(env.data->ConfigFolder, c.typed)) << c.typed;
            auto expected = before;
            expected.push_back(c.created);
            EXPECT_EQ(entries(), Sorted(expected)) << c.typed;
            EXPECT_EQ(ReadFile(env.Config(c.created)), "[GENERAL]\r\nFormato Fecha=\r\n") << c.typed;
        }
    }
    for (const char* f : {"Ventas.ini", "Almacén.ini", "Ñandú.ini"}) EXPECT_EQ(ReadFile(env.Config(f)), ventas) << f;
}

// The list is in the order a Spanish Windows folder shows: symbols, then
// numbers by value, then letters; case and accents ignored, "ñ" after "n",
// "-" passed over; names equal so stand unaccented first, then by bytes,
// whatever order the folder gives them in.
TEST_F(SeleccionConfiguracionModelTest, TheListIsSortedAsAWindowsFolderListsIt) {
    const std::vector<std::string> expected{"_Plantilla", "2 Ejercicio", "10 Ejercicio", "a",     "Álava",
                                            "almacen",    "Almacén",     "Almacenes",    "Àrbol", "Ayşe",
                                            "Aytor",      "B",           "Banco",        "bar",   "empresa 2",
                                            "empresa 10", "Nube",        "Ñandú",        "oeste", "Premios",
                                            "Pre-Ventas", "Ventas",      "ventas",       "x.ini", "Zeta"};
    // Written in a scrambled order, so that no folder order can pass for the sorted one.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& name = expected[(i * 7 + 3) % expected.size()];
        if (name != "a" && name != "x.ini" && name != "B") WriteFile(env.Config(name + ".ini"), "");
    }
    model.RefreshConfigurationList();
    EXPECT_EQ(model.Names(), expected);
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
        EXPECT_TRUE(TSeleccionConfiguracionModel::ListsBefore(expected[i], expected[i + 1])) << expected[i];
        EXPECT_FALSE(TSeleccionConfiguracionModel::ListsBefore(expected[i + 1], expected[i])) << expected[i];
    }
}

// The program ini holds the current configuration's name in Windows-1252: a
// name with a letter it lacks would be stored with "?" and open another file
// at the next start. It is refused when typed, and when a file made by hand
// bears it, accepting it changes nothing.
TEST_F(SeleccionConfiguracionModelTest, ANameTheProgramIniCannotHoldIsRefused) {
    const std::string message =
        "El nombre de la configuración contiene la letra \"ş\", que no se puede guardar.\nElija otro nombre.";
    EXPECT_EQ(TSeleccionConfiguracionModel::CheckConfigurationName(" Ayşe "), message);
    EXPECT_EQ(TSeleccionConfiguracionModel::CheckConfigurationName("Łódź"),
              "El nombre de la configuración contiene la letra \"Ł\", que no se puede guardar.\nElija otro nombre.");
    {
        ScriptedPrompts prompts;
        prompts.Expect("Error", message, TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
        EXPECT_FALSE(TSeleccionConfiguracionModel::CreateConfiguration(env.data->ConfigFolder, "Ayşe"));
        EXPECT_FALSE(FileExists(env.Config("Ayşe.ini")));
        EXPECT_FALSE(FileExists(env.Config("Ay?e.ini")));
    }
    WriteFile(env.Config("Ayşe.ini"), "");
    const std::string current = env.data->ConfigIni->FileName();
    ScriptedPrompts prompts;
    prompts.Expect("Error", message, TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
    EXPECT_FALSE(model.AcceptConfiguration("Ayşe"));
    EXPECT_FALSE(FileExists(env.data->ProgramIni->FileName()));
    EXPECT_EQ(env.data->ConfigIni->FileName(), current);
    // A name it holds is accepted.
    EXPECT_TRUE(model.AcceptConfiguration("a"));
    EXPECT_EQ(env.data->ConfigIni->FileName(), env.Config("a.ini"));
}

TEST_F(SeleccionConfiguracionModelTest, NamesThatWouldLeaveTheFolderAreRefused) {
    for (const char* good : {"Empresa Dos", " Empresa Dos ", "a.b", "Ñandú 2026", "x.ini", "Œuvre €"})
        EXPECT_EQ(TSeleccionConfiguracionModel::CheckConfigurationName(good), "") << good;

    const std::string reserved = "El nombre \"Planora\" está reservado para el programa.\nElija otro nombre.";
    const std::string invalid =
        "El nombre de la configuración no es válido.\n"
        "No puede empezar por un punto ni contener los caracteres / o \\ ni caracteres de control.";
    struct {
        std::string name, message;
    } bad[] = {
        {"", "Debe indicar el nombre de la configuración."},
        {"   ", "Debe indicar el nombre de la configuración."},
        {".", invalid},
        {"..", invalid},
        {".oculta", invalid},
        {" .oculta", invalid},
        {"../../fuera", invalid},
        {"sub/dir", invalid},
        {"a\\b", invalid},
        {"tab\there", invalid},
        {std::string("nul\0x", 5), invalid},
        {"del\x7f", invalid},
        {"c1\xc2\x85", invalid},
        {"Planora", reserved},
        {"\u00A0Planora ", reserved},
    };
    auto before = [&] {
        std::vector<std::string> all;
        for (auto& e : std::filesystem::recursive_directory_iterator(env.folders.Root())) all.push_back(e.path());
        return Sorted(all);
    }();
    for (const auto& c : bad) {
        EXPECT_EQ(TSeleccionConfiguracionModel::CheckConfigurationName(c.name), c.message) << c.name;
        ScriptedPrompts prompts;
        prompts.Expect("Error", c.message, TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
        EXPECT_FALSE(TSeleccionConfiguracionModel::CreateConfiguration(env.data->ConfigFolder, c.name)) << c.name;
    }
    std::vector<std::string> after;
    for (auto& e : std::filesystem::recursive_directory_iterator(env.folders.Root())) after.push_back(e.path());
    EXPECT_EQ(Sorted(after), before);
}

TEST_F(SeleccionConfiguracionModelTest, AWriteThatFailsChangesNothing) {
    // The program ini's folder is gone: DEFECTO cannot be written and the
    // current configuration stays.
    std::string current = env.data->ConfigIni->FileName();
    env.data->ProgramIni = std::make_unique<TIniFile>(env.folders.Path("gone/Planora.ini"));
    EXPECT_THROW(model.AcceptConfiguration("a"), EIniFileException);
    EXPECT_EQ(env.data->ConfigIni->FileName(), current);

    // A configurations folder that is gone: the new file cannot be created.
    std::filesystem::remove_all(env.data->ConfigFolder);
    EXPECT_THROW(TSeleccionConfiguracionModel::CreateConfiguration(env.data->ConfigFolder, "Cliente"),
                 EIniFileException);
}

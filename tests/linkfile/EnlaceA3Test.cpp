#include <gtest/gtest.h>

#include <sys/stat.h>

#include "AnsiString.h"
#include "EnlaceA3.h"
#include "FileUtils.h"
#include "ScriptedPrompts.h"
#include "TempFolders.h"
#include "VistaPaths.h"

namespace {
// A writer whose documents become one journal entry each, named by the first field.
class TestWriter : public TEnlaceA3 {
public:
    void Reserved3() override {}
    void ProcessDocument(TStringList& fields) override {
        processed.push_back(fields[0]);
        auto entry = std::make_unique<TApunteSinIva>();
        entry->Lines.push_back(std::make_unique<TRegSinIva>());
        entry->Lines.back()->SetAccount(AnsiString::FromUtf8(fields[0]));
        Entries.push_back(std::move(entry));
    }
    std::vector<std::string> processed;
};

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        TVistaPaths::ResetForTests();
        SetClockForTests(EncodeDate(2021, 3, 15));
    }
    void TearDown() override {
        TVistaPaths::ResetForTests();
        SetClockForTests(std::nullopt);
    }
    std::string SettingsPath() const { return folders.CommonAppData() + "/EnlaceA3.ini"; }
    std::string EnlaceFolder() const { return folders.CommonDocuments() + "/Enlace A3"; }
    TempFolders folders;
};
}  // namespace

TEST(Entries, LinesInEntryOrder) {
    auto invoice = std::make_unique<TApunteConIva>();
    EXPECT_EQ(invoice->GetLines().Count(), 1);  // the header alone
    invoice->Header->SetAccount("H");
    for (const char* a : {"V1", "V2"}) {
        invoice->VatLines.push_back(std::make_unique<TRegLineaIva>());
        invoice->VatLines.back()->SetAccount(a);
    }
    auto journal = std::make_unique<TApunteSinIva>();
    journal->Lines.push_back(std::make_unique<TRegSinIva>());
    journal->Lines.back()->SetAccount("J");
    auto accounts = std::make_unique<TApunteCuentas>();
    accounts->Accounts.push_back(std::make_unique<TRegCuentasAltaModificacion>());
    accounts->Accounts.back()->SetAccount("C");

    TempFolders folders;
    TVistaPaths::ResetForTests();
    TestWriter w;
    EXPECT_EQ(w.CollectLines().Count(), 0);
    w.Entries.push_back(std::move(invoice));
    w.Entries.push_back(std::move(journal));
    w.Entries.push_back(std::move(accounts));
    TAnsiStringList lines = w.CollectLines();
    ASSERT_EQ(lines.Count(), 5);
    const char* accountsInOrder[] = {"H", "V1", "V2", "J", "C"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].SubString(16, 2).Bytes(), std::string(accountsInOrder[i]) + (i == 0 || i >= 3 ? " " : ""))
            << i;
        EXPECT_EQ(lines[i].Length(), kLineLength);
    }
    TVistaPaths::ResetForTests();
}

TEST(Entries, TheLinesAppendedForTheFileAreTheLinesCollected) {
    auto invoice = std::make_unique<TApunteConIva>();
    invoice->Header->SetName("Cliente Ñ");
    invoice->VatLines.push_back(std::make_unique<TRegLineaIva>());
    invoice->VatLines.back()->SetTaxBase(100);
    auto journal = std::make_unique<TApunteSinIva>();
    for (const char* p : {"I", "U"}) {
        journal->Lines.push_back(std::make_unique<TRegSinIva>());
        journal->Lines.back()->SetLinePosition(p);
    }
    auto accounts = std::make_unique<TApunteCuentas>();
    accounts->Accounts.push_back(std::make_unique<TRegCuentasAltaModificacion>());
    accounts->ExtendedAccounts.push_back(std::make_unique<TRegCuentasAmpliada>());
    std::unique_ptr<TApunteA3> entries[] = {std::move(invoice), std::move(journal), std::move(accounts),
                                            std::make_unique<TApunteSinIva>()};
    for (const auto& entry : entries) {
        std::string collected;
        TAnsiStringList lines = entry->GetLines();
        for (int i = 0; i < lines.Count(); ++i) collected += lines[i].Bytes() + "\r\n";
        std::string appended = "antes";
        EXPECT_EQ(entry->AppendLines(appended, "\r\n"), lines.Count());
        EXPECT_EQ(appended, "antes" + collected);
    }
}

TEST_F(WriterTest, FirstStartWritesExactlyTheFourDefaultLines) {
    TestWriter w;
    EXPECT_TRUE(DirectoryExists(EnlaceFolder()));
    std::string output = EnlaceFolder() + "/suenlace.dat";
    // The file holds Windows-1252, whatever letters the temporary folder's name has.
    EXPECT_EQ(ReadFile(SettingsPath()), "Empresa=00000\r\nFileName=" + AnsiString::FromUtf8(output).Bytes() +
                                            "\r\nAppendOutput=1\r\nFCReferencia=0\r\n");
    EXPECT_EQ(w.Company().Bytes(), "00000");
    EXPECT_TRUE(w.AppendOutput);
    EXPECT_EQ(w.DefaultSalesDescription(), std::string(30, ' '));
    EXPECT_EQ(w.GetOutputFileName(), output);
    EXPECT_EQ(w.DocumentListPath(), EnlaceFolder() + "/EnlaceA3.dop");
}

TEST_F(WriterTest, SettingsAreReadFromTheFile) {
    struct {
        std::string file;
        const char* company;
        bool append;
        std::string output;
        std::string description;
    } cases[] = {
        {"AppendOutput=yes\r\n", "00000", false, "", std::string(30, ' ')},
        {"Empresa=42\r\nAppendOutput=0\r\nFileName=/x/y.dat\r\n", "00042", false, "/x/y.dat", std::string(30, ' ')},
        {"Empresa=123456\r\nAppendOutput=7\r\n", "123456", true, "", std::string(30, ' ')},
        {"DescApunteVentasDefault=  Ventas \r\n", "00000", false, "", "Ventas" + std::string(24, ' ')},
        {"DescApunteVentasDefault=Ventas de mercader\xED"
         "as al contado y a plazos\r\n",
         "00000", false, "", "Ventas de mercaderías al conta"},
        {"\xEF\xBB\xBF"
         "Empresa=9\r\nFileName=/dir:x/a b.dat\r\n",
         "00009", false, "/dir:x/a b.dat", std::string(30, ' ')},
    };
    for (const auto& c : cases) {
        WriteFile(SettingsPath(), c.file);
        TestWriter w;
        EXPECT_EQ(w.Company().Bytes(), c.company) << c.file;
        EXPECT_EQ(w.AppendOutput, c.append) << c.file;
        EXPECT_EQ(w.GetOutputFileName(), c.output) << c.file;
        EXPECT_EQ(w.DefaultSalesDescription(), c.description) << c.file;
        EXPECT_EQ(ReadFile(SettingsPath()), c.file) << "the file is only read";
    }
}

TEST_F(WriterTest, AnUndecodableSettingsFileIsLeftUntouched) {
    std::string bad =
        "\xEF\xBB\xBF"
        "Empresa=\xFF\xFE\r\n";
    WriteFile(SettingsPath(), bad);
    {
        TestWriter w;
        EXPECT_EQ(w.Company().Bytes(), "00000");
        EXPECT_TRUE(w.AppendOutput);
    }
    EXPECT_EQ(ReadFile(SettingsPath()), bad);
}

TEST_F(WriterTest, SettingsAreSavedWithTheDestructorInTheEncodingRead) {
    WriteFile(SettingsPath(), "Otra=1\r\nEmpresa=5\r\n");
    {
        TestWriter w;
        w.SetCompany("77");
        w.SetDefaultSalesDescription("Ventas");
    }
    std::string saved = ReadFile(SettingsPath());
    EXPECT_EQ(saved.substr(0, 22), "Otra=1\r\nEmpresa=00077\r");
    EXPECT_NE(saved.find("AppendOutput=0\r\n"), std::string::npos);
    EXPECT_NE(saved.find("DescApunteVentasDefault=Ventas" + std::string(24, ' ') + "\r\n"), std::string::npos);
}

TEST_F(WriterTest, OutputFileNameSplitsAtTheLastSlash) {
    TestWriter w;
    w.SetOutputFileName("/out/dir/suenlace.dat");
    EXPECT_EQ(w.GetOutputFileName(), "/out/dir/suenlace.dat");
    EXPECT_EQ(w.OutputFolder(), "/out/dir/");
    w.SetOutputFileName("C:x.dat");
    EXPECT_EQ(w.OutputFolder(), "");
    EXPECT_EQ(w.GetOutputFileName(), "C:x.dat");
    w.SetOutputFileName("");
    EXPECT_EQ(w.GetOutputFileName(), "");
    w.SetCompany(" 7 ");
    EXPECT_EQ(w.Company().Bytes(), "00007");
    w.SetCompany("1234567");
    EXPECT_EQ(w.Company().Bytes(), "1234567");
}

TEST_F(WriterTest, DocumentListModes) {
    struct {
        int mode;
        std::vector<std::string> processed;
    } cases[] = {{0, {"A", "C"}}, {1, {"B"}}, {2, {"A", "B", "C"}}};
    ForceDirectories(EnlaceFolder());
    for (const auto& c : cases) {
        WriteFile(EnlaceFolder() + "/EnlaceA3.dop", "A,\r\nB,*\r\nC,\r\n");
        TestWriter w;
        w.ProcessDocumentList(c.mode);
        EXPECT_EQ(w.processed, c.processed) << c.mode;
        if (c.mode == 0) {
            EXPECT_EQ(w.Documents().Items(), (std::vector<std::string>{"A,*", "B,*", "C,*"}));
        }
    }
    // A blank outside quotes separates fields: the flag is "1".
    WriteFile(EnlaceFolder() + "/EnlaceA3.dop", "doc 1,,x\r\n");
    for (int mode : {0, 1, 2}) {
        TestWriter w;
        w.ProcessDocumentList(mode);
        EXPECT_EQ(w.processed.size(), mode == 2 ? 1u : 0u) << mode;
    }
    // A line without a flag ends the pass; what ran before keeps its flag.
    WriteFile(EnlaceFolder() + "/EnlaceA3.dop", "A,\r\nlone\r\nC,\r\n");
    TestWriter w;
    EXPECT_THROW(w.ProcessDocumentList(0), EStringListError);
    EXPECT_EQ(w.Documents()[0], "A,*");
    EXPECT_EQ(w.Documents()[2], "C,");
}

// Settings the user made read-only stay as they are, even for root.
TEST_F(WriterTest, AReadOnlySettingsFileIsKept) {
    WriteFile(SettingsPath(), "Empresa=5\r\n");
    ASSERT_EQ(::chmod(SettingsPath().c_str(), 0444), 0);
    {
        TestWriter w;
        w.SetCompany("77");
    }
    EXPECT_EQ(ReadFile(SettingsPath()), "Empresa=5\r\n");
}

TEST_F(WriterTest, FailedDocumentListSaveShowsTheErrorBox) {
    ScriptedPrompts prompts;
    TestWriter w;
    w.Documents().Add("A,");
    w.SelectDocumentList("sub/none");  // its folder does not exist
    EXPECT_EQ(w.Documents().Count(), 0);
    // The list is saved, and fails, when the writer goes away.
    prompts.Expect("Error", "Error guardando Lista de Documentos\n\nPulse \"Aceptar\" para continuar");
}

TEST_F(WriterTest, GenerateAppendsToTheOldFileAndKeepsABackup) {
    TestWriter w;
    std::string out = folders.Path("out/suenlace.dat");
    w.SetOutputFileName(out);
    ForceDirectories(folders.Path("out"));
    WriteFile(out, "old 1\r\nold 2\r\n");
    w.Documents().SetText("N1,\r\n");
    w.Generate(0);
    EXPECT_EQ(ReadFile(out + ".bak"), "old 1\r\nold 2\r\n");
    std::string written = ReadFile(out);
    ASSERT_EQ(written.size(), 14u + 512u);
    EXPECT_EQ(written.substr(0, 14), "old 1\r\nold 2\r\n");
    EXPECT_EQ(written.substr(14 + 15, 3), "N1 ");
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
    EXPECT_TRUE(w.Entries.empty());

    w.AppendOutput = false;
    w.Documents().SetText("N2,\r\n");
    w.Generate(0);
    EXPECT_EQ(ReadFile(out).size(), 512u);
}

TEST_F(WriterTest, SelectSettingsFileUsesTheApplicationSubfolder) {
    TVistaPaths::GetInstance()->SetAppSubfolder("/Sub/");
    TestWriter w;
    EXPECT_EQ(w.SettingsFilePath(), folders.CommonAppData() + "/Sub//EnlaceA3.ini");
    EXPECT_TRUE(FileExists(w.SettingsFilePath()));
    w.SelectSettingsFile("otro");
    EXPECT_EQ(w.SettingsFilePath(), folders.CommonAppData() + "/Sub//otro.ini");
    EXPECT_TRUE(FileExists(w.SettingsFilePath()));
}

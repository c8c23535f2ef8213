/*
 * Tests TAppVersionInfo, which reads a version block from a file and answers its strings, version
 * numbers, flags, date and translations. Inputs are fixture files or ELF images written into a
 * TempFolders folder, with a version section holding a block made by BuildVersionBlock. The tests
 * expect a read when SetEnabled turns the component on or when SetFileName is called while
 * enabled, and each read to send CM_VERSIONINFOCHANGE to every attached control in attach order,
 * then call OnChange. RecordingControl plays the attached control: it attaches and detaches by
 * message and logs the notices and removals it receives.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "ChildProcess.h"
#include "FileUtils.h"
#include "ScriptedPrompts.h"
#include "TempFolders.h"
#include "VersionBlockWriter.h"
#include "VersionFixtures.h"
#include "VersionInfoComponent.h"

namespace {

// A control that records what it is told.
class RecordingControl : public TComponent {
public:
    // log is held by reference, so the vector must outlive the control; all controls of a test
    // write to one vector to record a single shared order.
    RecordingControl(std::string name, std::vector<std::string>& log, TComponent* owner = nullptr)
        : TComponent(owner), name_(std::move(name)), log_(log) {}
    // Every message is cast to TCMVersionInfoUi, so only that message type may reach this control;
    // the line logged is the name, the message number, and " from component" when the sender is
    // lastComponent.
    void Dispatch(TMessage& message) override {
        auto& m = static_cast<TCMVersionInfoUi&>(message);
        log_.push_back(name_ + " " + std::to_string(m.Msg) + (m.Sender == lastComponent ? " from component" : ""));
        // Runs the test's hook, if one is set, after the message is logged.
        if (onMessage) onMessage();
    }
    // The base call runs first so the component keeps its own bookkeeping; only opRemove is
    // logged, naming whether the removed component is lastComponent.
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == TOperation::opRemove)
            log_.push_back(name_ + " removed " + (component == lastComponent ? "component" : "other"));
    }
    // Sends id with this control as Sender, which is how the component learns which control
    // attaches or detaches.
    void Send(TAppVersionInfo* component, std::uint32_t id) {
        TCMVersionInfoUi m;
        m.Msg = id;
        m.Sender = this;
        component->Dispatch(m);
    }
    // Set by each test to the component under test, so log lines can tell its messages and
    // removals from others.
    TComponent* lastComponent = nullptr;
    std::function<void()> onMessage;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// The change message number as text, for building expected log lines.
const std::string kChange = std::to_string(CM_VERSIONINFOCHANGE);

// Writes an ELF file carrying a block made by our writer.
std::string WriteBlockFile(const TempFolders& temp, const std::string& name,
                           const versioninfo::VersionBlockContents& c) {
    // Writing under a name already used replaces that file, which lets a test change the block
    // behind an unchanged path.
    std::string path = temp.Path(name);
    WriteFile(path, versionfixtures::MakeElfImage(".planora_version", versioninfo::BuildVersionBlock(c)));
    return path;
}

// One string table with language 0x0C0A and code page 1252, which the component lists as 0C0A04E4
// since 1252 is 0x04E4.
versioninfo::VersionBlockContents WithStrings(std::vector<std::pair<std::string, std::string>> strings) {
    versioninfo::VersionBlockContents c;
    c.Tables.push_back({0x0C0A, 1252, std::move(strings)});
    return c;
}

// The answers of a component holding nothing: empty texts, a missing string name included, zero
// numbers, false flags, a raw version of 0 and the file date of a zero file time.
void ExpectNoData(const TAppVersionInfo& v) {
    EXPECT_FALSE(v.HasVersionInfo());
    for (const std::string& s :
         {v.GetComments(), v.GetCompanyName(), v.GetFileDescription(), v.GetFileVersion(), v.GetInternalName(),
          v.GetLegalCopyright(), v.GetLegalTrademarks(), v.GetOriginalFileName(), v.GetProductName(),
          v.GetProductVersion(), v.QueryStringValue("Telefono")})
        EXPECT_EQ(s, "");
    for (std::uint32_t n : {v.GetFileVersionMajor(), v.GetFileVersionMinor(), v.GetFileVersionRelease(),
                            v.GetFileVersionBuild(), v.GetProductVersionMajor(), v.GetProductVersionMinor(),
                            v.GetProductVersionRelease(), v.GetProductVersionBuild()})
        EXPECT_EQ(n, 0u);
    for (bool b : {v.GetIsDebugBuild(), v.GetIsDll(), v.GetIsPatched(), v.GetIsPreRelease(), v.GetIsPrivateBuild(),
                   v.GetIsSpecialBuild()})
        EXPECT_FALSE(b);
    EXPECT_EQ(v.GetRawFileVersion(), 0u);
    EXPECT_EQ(v.GetFileDate(), -109205.0);  // 1601-01-01 00:00
}

}  // namespace

// A new component is disabled, has no file name and selects no translation (index -1).
TEST(VersionInfoComponent, DisabledComponentAnswersNothing) {
    TAppVersionInfo v;
    EXPECT_FALSE(v.Enabled());
    EXPECT_EQ(v.FileName(), "");
    EXPECT_EQ(v.LanguageCharsetIndex(), -1);
    EXPECT_EQ(v.Translations().Count(), 0);
    ExpectNoData(v);

    v.SetFileName(versionfixtures::Path("two_translations.dll"));  // stored, not read while disabled
    ExpectNoData(v);
    v.SetEnabled(true);
    EXPECT_TRUE(v.HasVersionInfo());
    v.SetEnabled(false);  // clears
    ExpectNoData(v);
    EXPECT_EQ(v.LanguageCharsetIndex(), -1);
    EXPECT_EQ(v.Translations().Count(), 0);
}

// With an empty file name the component reads the running test program's own block, so these
// values depend on how the test binary was built.
TEST(VersionInfoComponent, EmptyFileNameReadsTheRunningProgram) {
    TAppVersionInfo v;
    v.SetEnabled(true);
    ASSERT_TRUE(v.HasVersionInfo());
    EXPECT_EQ(v.GetProductName(), "Planora");
    EXPECT_EQ(v.GetInternalName(), "common_tests");
    EXPECT_FALSE(v.QueryStringValue("WWW").empty());
    EXPECT_EQ(v.Translations().Strings(0), "0C0A04E4");
    EXPECT_EQ(TAppVersionInfo::GetCurrentModuleFileName(), ApplicationExeName());
}

// Blanks, tabs and line ends around the name are dropped before it is stored and used to read.
TEST(VersionInfoComponent, FileNameIsTrimmed) {
    TAppVersionInfo v;
    v.SetEnabled(true);
    std::string path = versionfixtures::Path("two_translations.dll");
    v.SetFileName(" \t" + path + "  \r\n");
    EXPECT_EQ(v.FileName(), path);
    EXPECT_TRUE(v.HasVersionInfo());
    EXPECT_EQ(v.GetInternalName(), "two");
}

// Translation strings show language then code page in hex, while TranslationValue packs the code
// page into the high 16 bits: 040904B0 becomes 0x04B00409. Index 0 is selected after a read, so
// the texts come from the first table.
TEST(VersionInfoComponent, TwoTranslationsReadFromTheFirst) {
    TAppVersionInfo v;
    v.SetFileName(versionfixtures::Path("two_translations.dll"));
    v.SetEnabled(true);
    ASSERT_EQ(v.Translations().Count(), 2);
    EXPECT_EQ(v.Translations().Strings(0), "040904B0");
    EXPECT_EQ(v.Translations().Strings(1), "0C0A04E4");
    EXPECT_EQ(v.TranslationValue(0), 0x04B00409u);
    EXPECT_EQ(v.TranslationValue(1), 0x04E40C0Au);
    EXPECT_EQ(v.LanguageCharsetIndex(), 0);

    EXPECT_EQ(v.GetCompanyName(), "Acme & Co");
    EXPECT_EQ(v.GetFileDescription(), "Two translations");
    EXPECT_EQ(v.GetFileVersion(), "1.4.8.4");
    EXPECT_EQ(v.GetLegalCopyright(), "(c) Acme");
    EXPECT_EQ(v.GetLegalTrademarks(), "Acme TM");
    EXPECT_EQ(v.GetOriginalFileName(), "two.dll");  // the block spells it "OriginalFilename"
    EXPECT_EQ(v.GetProductName(), "Prueba ñandú");
    EXPECT_EQ(v.GetProductVersion(), "2.3.4.5");
    EXPECT_EQ(v.GetComments(), "First table");
    EXPECT_EQ(v.QueryStringValue("Telefono"), "900 123 456");
    EXPECT_EQ(v.QueryStringValue("Missing"), "");
    EXPECT_EQ(v.BuildStringFileInfo("Comments"), "\\StringFileInfo\\040904B0\\Comments");

    // Selecting the second table changes the answers, and a name that table lacks gives an empty
    // text.
    v.SetLanguageCharsetIndex(1);
    EXPECT_EQ(v.GetCompanyName(), "Acme España");
    EXPECT_EQ(v.GetProductName(), "");
    // An index outside the translations answers nothing instead of failing.
    for (int index : {2, 100, -1, -7}) {
        v.SetLanguageCharsetIndex(index);
        EXPECT_EQ(v.GetCompanyName(), "");
        EXPECT_EQ(v.GetAboutBoxString(), "");
    }
}

// A block without a translation list still gets one entry, language 0 with code page 04B0, which
// is used to look up the strings.
TEST(VersionInfoComponent, BlockWithoutTranslationsGetsTheDefaultLine) {
    TAppVersionInfo v;
    v.SetFileName(versionfixtures::Path("no_translation.exe"));
    v.SetEnabled(true);
    ASSERT_EQ(v.Translations().Count(), 1);
    EXPECT_EQ(v.Translations().Strings(0), "000004B0");
    EXPECT_EQ(v.TranslationValue(0), 0x04B00000u);
    EXPECT_EQ(v.GetProductName(), "Sin traducciones");
    EXPECT_EQ(v.GetFileVersionMajor(), 3u);
    EXPECT_EQ(v.GetFileVersionBuild(), 7u);
}

TEST(VersionInfoComponent, NumbersAndTheirRawPacking) {
    TAppVersionInfo v;
    v.SetFileName(versionfixtures::Path("two_translations.dll"));
    v.SetEnabled(true);
    EXPECT_EQ(v.GetFileVersionMajor(), 1u);
    EXPECT_EQ(v.GetFileVersionMinor(), 4u);
    EXPECT_EQ(v.GetFileVersionRelease(), 8u);
    EXPECT_EQ(v.GetFileVersionBuild(), 4u);
    EXPECT_EQ(v.GetProductVersionMajor(), 2u);
    EXPECT_EQ(v.GetProductVersionMinor(), 3u);
    EXPECT_EQ(v.GetProductVersionRelease(), 4u);
    EXPECT_EQ(v.GetProductVersionBuild(), 5u);
    // The high field (1, 4) in the low 32 bits, the low field (8, 4) in the high ones.
    EXPECT_EQ(v.GetRawFileVersion(), 0x0008000400010004ull);
    EXPECT_EQ(v.GetRawProductVersion(), 0x0004000500020003ull);
}

TEST(VersionInfoComponent, FlagsAndFileType) {
    {
        TAppVersionInfo v;  // the library fixture: every flag set, file type 2
        v.SetFileName(versionfixtures::Path("two_translations.dll"));
        v.SetEnabled(true);
        EXPECT_TRUE(v.GetIsDebugBuild() && v.GetIsPreRelease() && v.GetIsPatched() && v.GetIsPrivateBuild() &&
                    v.GetIsSpecialBuild() && v.GetIsDll());
    }
    // Each case sets one flag bit and expects only its getter to be true; GetIsDll follows the
    // file type, and among these cases only type 2 gives true.
    struct Case {
        std::uint32_t flags, mask, type;
        bool debug, pre, patched, priv, special, dll;
    } cases[] = {
        {0x01, 0, 1, true, false, false, false, false, false},  // the mask is not applied
        {0x02, 0x3F, 2, false, true, false, false, false, true},
        {0x04, 0x3F, 3, false, false, true, false, false, false},   // a driver
        {0x08, 0x3F, 7, false, false, false, true, false, false},   // a static library
        {0x10, 0x3F, 1, false, false, false, false, false, false},  // "info inferred" is no flag of ours
        {0x20, 0x3F, 1, false, false, false, false, true, false},
    };
    TempFolders temp;
    // Every case rewrites the same file name, and each new component reads it afresh.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        versioninfo::VersionBlockContents contents = WithStrings({});
        contents.Fixed.FileFlags = c.flags;
        contents.Fixed.FileFlagsMask = c.mask;
        contents.Fixed.FileType = c.type;
        TAppVersionInfo v;
        v.SetFileName(WriteBlockFile(temp, "flags", contents));
        v.SetEnabled(true);
        ASSERT_TRUE(v.HasVersionInfo());
        EXPECT_EQ(v.GetIsDebugBuild(), c.debug);
        EXPECT_EQ(v.GetIsPreRelease(), c.pre);
        EXPECT_EQ(v.GetIsPatched(), c.patched);
        EXPECT_EQ(v.GetIsPrivateBuild(), c.priv);
        EXPECT_EQ(v.GetIsSpecialBuild(), c.special);
        EXPECT_EQ(v.GetIsDll(), c.dll);
    }
}

// The date is a file time in 100-ns ticks split into two 32-bit halves. In the second case (24 +
// 6) hours is one day past the zero day -109205, so day -109204, plus 6 hours, a quarter day
// written as -0.25 on that negative day.
TEST(VersionInfoComponent, FileDateFromTheFixedPart) {
    TempFolders temp;
    struct Case {
        std::uint64_t fileTime;
        TDateTime expected;
    } cases[] = {
        // 2020-05-17 13:45:30.250
        {132341967302500000ull, EncodeDate(2020, 5, 17) + EncodeTime(13, 45, 30, 250)},
        // 1601-01-02 06:00, before 1899: the time goes the other way
        {(24ull + 6) * 3600 * 10000000, -109204.0 - 0.25},
        {0, -109205.0},
    };
    for (const Case& c : cases) {
        versioninfo::VersionBlockContents contents = WithStrings({});
        contents.Fixed.FileDateMS = static_cast<std::uint32_t>(c.fileTime >> 32);
        contents.Fixed.FileDateLS = static_cast<std::uint32_t>(c.fileTime);
        TAppVersionInfo v;
        v.SetFileName(WriteBlockFile(temp, "dated", contents));
        v.SetEnabled(true);
        // The raw date gives back the halves exactly as written, the high one in dwHighDateTime.
        EXPECT_EQ(v.GetRawFileDate().dwHighDateTime, contents.Fixed.FileDateMS);
        EXPECT_EQ(v.GetRawFileDate().dwLowDateTime, contents.Fixed.FileDateLS);
        EXPECT_DOUBLE_EQ(v.GetFileDate(), c.expected);
    }
    versioninfo::VersionBlockContents contents = WithStrings({});
    // A high half with its top bit set is refused by the system conversion; enabling still
    // succeeds and only asking for the date raises EOSError.
    contents.Fixed.FileDateMS = 0x80000000u;  // beyond what the system converts
    TAppVersionInfo v;
    v.SetFileName(WriteBlockFile(temp, "bad-date", contents));
    v.SetEnabled(true);
    EXPECT_THROW(v.GetFileDate(), EOSError);
}

// Attaching the same control twice keeps one entry, a message with no Sender attaches nothing, and
// detaching a control that is not attached changes nothing, so only A and B are told of the next
// change.
TEST(VersionInfoComponent, AttachDetachAndChangeNotices) {
    std::vector<std::string> log;
    RecordingControl a("A", log), b("B", log), c("C", log);  // outlive the component
    TAppVersionInfo v;
    int changes = 0;
    v.OnChange = [&](TComponent* sender) {
        EXPECT_EQ(sender, &v);
        log.push_back("OnChange");
        ++changes;
    };
    a.lastComponent = b.lastComponent = c.lastComponent = &v;
    a.Send(&v, CM_VERSIONINFOUIATTACH);
    b.Send(&v, CM_VERSIONINFOUIATTACH);
    a.Send(&v, CM_VERSIONINFOUIATTACH);  // kept once
    TCMVersionInfoUi none;
    none.Msg = CM_VERSIONINFOUIATTACH;
    v.Dispatch(none);                    // a null control is not attached
    c.Send(&v, CM_VERSIONINFOUIDETACH);  // not attached: nothing

    v.SetFileName("");  // the same value still notifies, in the order of attaching
    std::vector<std::string> expected{"A " + kChange + " from component", "B " + kChange + " from component",
                                      "OnChange"};
    EXPECT_EQ(log, expected);

    log.clear();
    // Enabling reads and notifies the same controls as setting the file name did.
    v.SetEnabled(true);
    EXPECT_EQ(log, expected);
    log.clear();
    v.SetEnabled(true);  // no change: no read, no notice
    EXPECT_TRUE(log.empty());

    // After A detaches and C attaches, the notices go to B and then C, followed by OnChange.
    a.Send(&v, CM_VERSIONINFOUIDETACH);
    c.Send(&v, CM_VERSIONINFOUIATTACH);
    v.SetEnabled(false);
    EXPECT_EQ(log, (std::vector<std::string>{"B " + kChange + " from component", "C " + kChange + " from component",
                                             "OnChange"}));
    // Three reads so far: the file name, the first enable and the disable; the second enable
    // changed nothing.
    EXPECT_EQ(changes, 3);

    // A message the component does not handle changes nothing.
    log.clear();
    // The unhandled message attaches no control, so the next change logs exactly B, C and
    // OnChange.
    a.Send(&v, 0x1234);
    v.SetFileName("x");
    EXPECT_EQ(log.size(), 3u);
}

// Enabling an enabled component reads nothing again; setting the file name
// reads the file afresh even when the name is the same.
TEST(VersionInfoComponent, ReadsOnlyWhenTheSettersSaySo) {
    TempFolders temp;
    std::string path = WriteBlockFile(temp, "changing", WithStrings({{"ProductName", "Primero"}}));
    TAppVersionInfo v;
    v.SetFileName(path);
    v.SetEnabled(true);
    EXPECT_EQ(v.GetProductName(), "Primero");
    // The file under the same path now holds a new block; the enabled component keeps the first
    // text until SetFileName reads again.
    WriteBlockFile(temp, "changing", WithStrings({{"ProductName", "Segundo"}}));
    v.SetEnabled(true);
    EXPECT_EQ(v.GetProductName(), "Primero");
    v.SetFileName(path);
    EXPECT_EQ(v.GetProductName(), "Segundo");
}

// A destroyed component tells the controls still attached, so none keeps
// pointing at it; an owner destroys what it owns.
TEST(VersionInfoComponent, DestructionTellsTheAttachedControls) {
    // Deleting the owner deletes the component it owns; only B, still attached, is told of the
    // removal, and A, already detached, logs nothing.
    std::vector<std::string> log;
    RecordingControl a("A", log), b("B", log);
    auto* owner = new TComponent;
    auto* v = new TAppVersionInfo(owner);
    EXPECT_EQ(owner->ComponentCount(), 1);
    a.lastComponent = b.lastComponent = v;
    a.Send(v, CM_VERSIONINFOUIATTACH);
    b.Send(v, CM_VERSIONINFOUIATTACH);
    a.Send(v, CM_VERSIONINFOUIDETACH);
    delete owner;
    EXPECT_EQ(log, (std::vector<std::string>{"B removed component"}));
}

// FreeNotification links the label to a component under another owner, so deleting the component
// still reaches the label; the counts show it left ownerB while the label stays with ownerA.
TEST(VersionInfoComponent, FreeNotificationAcrossOwners) {
    std::vector<std::string> log;
    TComponent ownerA, ownerB;
    auto* label = new RecordingControl("L", log, &ownerA);
    auto* v = new TAppVersionInfo(&ownerB);
    label->lastComponent = v;
    label->FreeNotification(v);
    delete v;
    EXPECT_EQ(log, (std::vector<std::string>{"L removed component"}));
    EXPECT_EQ(ownerB.ComponentCount(), 0);
    EXPECT_EQ(ownerA.ComponentCount(), 1);
}

TEST(VersionInfoComponent, AboutBoxText) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> strings;
        std::string expected;
    } cases[] = {
        {{{"ProductName", "Planora"}, {"FileVersion", "1.2.3.4"}}, "Planora\nVersion: 1.2.3.4"},
        {{{"Comments", "Notas"}}, "\nNotas"},
        {{{"LegalTrademarks", "TM"}}, ", TM"},
        {{{"ProductName", "P"},
          {"FileVersion", "1"},
          {"LegalCopyright", "(C) B"},
          {"LegalTrademarks", "TM"},
          {"CompanyName", "Brivon"},
          {"FileDescription", "Enlace"},
          {"Comments", "Notas"}},
         "P\nVersion: 1\n\n(C) B, TM\n\nBrivon\n\nEnlace\nNotas"},
        {{{"CompanyName", "Brivon"}, {"ProductName", ""}}, "\n\nBrivon"},
        {{}, ""},
    };
    TempFolders temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TAppVersionInfo v;
        v.SetFileName(WriteBlockFile(temp, "about", WithStrings(c.strings)));
        v.SetEnabled(true);
        EXPECT_EQ(v.GetAboutBoxString(), c.expected);
    }
    TAppVersionInfo v;
    v.SetFileName(WriteBlockFile(temp, "about", WithStrings({{"ProductName", "Planora"}})));
    v.SetEnabled(true);
    // ShowAboutBox must show exactly the about text in an information box with the scripted title
    // and single OK button.
    ScriptedPrompts prompts;
    prompts.Expect("Información", "Planora", TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtInformation);
    v.ShowAboutBox();
}

// Text files, an ELF without the version section, a missing file, a bare MZ stub, a fixture
// without a version and a folder all end with no data and no exception; OnChange still fires
// twice, once for the file name and once for enabling.
TEST(VersionInfoComponent, FilesWithoutInformationRaiseNothing) {
    TempFolders temp;
    std::string stub(128, '\0');
    stub[0] = 'M';
    stub[1] = 'Z';
    WriteFile(temp.Path("old.com"), stub);
    WriteFile(temp.Path("readme.txt"), "Planora\r\n");
    WriteFile(temp.Path("plain.elf"), versionfixtures::MakeElfImage(".text", "\xC3"));
    for (const std::string& path : {temp.Path("readme.txt"), temp.Path("plain.elf"), temp.Path("missing.exe"),
                                    temp.Path("old.com"), versionfixtures::Path("no_version.exe"), temp.Root()}) {
        SCOPED_TRACE(path);
        TAppVersionInfo v;
        int changes = 0;
        v.OnChange = [&](TComponent*) { ++changes; };
        v.SetFileName(path);
        EXPECT_NO_THROW(v.SetEnabled(true));
        EXPECT_EQ(changes, 2);
        ExpectNoData(v);
    }
}

TEST(VersionInfoComponent, TruncatedBlocksAreSafe) {
    TempFolders temp;
    std::string block = versioninfo::BuildVersionBlock(
        WithStrings({{"CompanyName", "Brivon Zodudevidez"}, {"ProductName", "Planora"}, {"Comments", "Notas"}}));
    // The block is cut at every even length from empty to whole; under 6 bytes nothing counts as
    // version info, and longer cuts may keep partial texts.
    for (std::size_t n = 0; n <= block.size(); n += 2) {
        SCOPED_TRACE(n);
        std::string path = temp.Path("cut.elf");
        WriteFile(path, versionfixtures::MakeElfImage(".planora_version", block.substr(0, n)));
        TAppVersionInfo v;
        v.SetFileName(path);
        ASSERT_NO_THROW(v.SetEnabled(true));
        if (n < 6) {
            EXPECT_FALSE(v.HasVersionInfo());
        }
        // Whatever survives the cut is a beginning of the real text.
        EXPECT_EQ(std::string("Planora").find(v.GetProductName()), 0u);
        EXPECT_EQ(std::string("Brivon Zodudevidez").find(v.GetCompanyName()), 0u);
        // Only checks that building the about text over a cut block does not throw or crash.
        v.GetAboutBoxString();
    }
}

// A file that is there but cannot be read raises the system's error from
// either setter; no data is kept, and the change is told before the error goes
// on, so nothing attached keeps the previous file's texts.
TEST(VersionInfoComponent, UnreadableFileRaisesTheSystemError) {
    // Root reads files whatever their mode, so the test must switch to user 65534; when that user
    // is not mapped in the namespace the check cannot run.
    if (::geteuid() == 0 && !IdMapped(65534))
        GTEST_SKIP() << "root in a user namespace without user 65534 reads every file and cannot become another user";
    TempFolders temp;
    std::string path = temp.Path("locked.dll");
    WriteFile(path, versionfixtures::ReadAll(versionfixtures::Path("two_translations.dll")));
    ::chmod(path.c_str(), 0);
    ::chmod(temp.Root().c_str(), 0755);
    // Runs in a child process because setuid cannot be undone there; each failing step exits with
    // its own code, 1 to 4, so the exit status tells which one failed.
    EXPECT_EXIT(
        {
            TAppVersionInfo v;
            int changes = 0;
            v.OnChange = [&](TComponent*) { ++changes; };
            // Its own block first, read while still allowed: the test program may
            // lie in a folder only its owner enters (root's 0700 home).
            v.SetEnabled(true);
            if (v.GetProductName().empty()) std::_Exit(4);
            // The administrator reads everything: go on as an ordinary user.
            if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(3);
            auto raises = [&](const std::function<void()>& set, int expectedChanges) {
                // A setter passes only if it raises EOSError with the system's denied-access text,
                // OnChange has already run for that read, and no data from the earlier read is
                // left.
                try {
                    set();
                } catch (const EOSError& e) {
                    return e.Message().find("Acceso denegado.") != std::string::npos && changes == expectedChanges &&
                           !v.HasVersionInfo() && v.GetProductName().empty();
                }
                return false;
            };
            if (!raises([&] { v.SetFileName(path); }, 2)) std::_Exit(1);
            v.SetEnabled(false);
            if (!raises([&] { v.SetEnabled(true); }, 4) || !v.Enabled()) std::_Exit(2);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// An unknown language id gives an empty name rather than raising.
TEST(VersionInfoComponent, LanguageNames) {
    EXPECT_EQ(TAppVersionInfo::TranslateVersionLanguageName(0x0C0A), "Español (España, alfabetización internacional)");
    EXPECT_EQ(TAppVersionInfo::TranslateVersionLanguageName(0x0409), "Inglés (Estados Unidos)");
    EXPECT_EQ(TAppVersionInfo::TranslateVersionLanguageName(0xFFFF), "");
}

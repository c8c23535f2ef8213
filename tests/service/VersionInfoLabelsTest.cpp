/*
 * Exercises the version-info labels, QLabel widgets that show one string of a TAppVersionInfo
 * component's version block, read from ELF files made by the fixtures. RecordingVersionInfo and
 * Watched write into one shared Log. That lets each test check the exact order of attach and
 * detach messages reaching the component's Dispatch, and of text fetches by the labels. The tests
 * cover moving a label between components, every label kind following file and enabled changes,
 * either side being destroyed first, placeholder texts in the designer, and reads that throw.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Exceptions.h"
#include "TempFolders.h"
#include "VersionBlockWriter.h"
#include "VersionFixtures.h"
#include "VersionInfoUI.h"
#include "uFVersionInfo.h"

namespace {

using Log = std::vector<std::string>;

// A component that logs what its Dispatch receives and the removal notices it
// gets, then handles them as the real one does.
class RecordingVersionInfo : public TAppVersionInfo {
public:
    // The owner goes to TAppVersionInfo, so a component made with an owner is destroyed when that
    // owner is deleted. The Log is held by reference and must outlive the object.
    RecordingVersionInfo(std::string name, Log& log, TComponent* owner = nullptr)
        : TAppVersionInfo(owner), name_(std::move(name)), log_(log) {}
    // Every message is taken as a TCMVersionInfoUi, logged by kind, and its Sender kept, before it
    // is forwarded. With ignoreAttach set, attach messages stop here, so the base class never
    // learns of the label, while detach messages still pass.
    void Dispatch(TMessage& message) override {
        auto& m = static_cast<TCMVersionInfoUi&>(message);
        if (m.Msg == CM_VERSIONINFOUIATTACH) log_.push_back(name_ + " attach");
        else if (m.Msg == CM_VERSIONINFOUIDETACH) log_.push_back(name_ + " detach");
        else log_.push_back(name_ + " other");
        lastSender = m.Sender;
        if (!ignoreAttach || m.Msg != CM_VERSIONINFOUIATTACH) TAppVersionInfo::Dispatch(message);
    }
    // Forwards first, then logs opRemove notices. The tests expect no such entry, so a label still
    // tied to the component through notifications would show up in the log.
    void Notification(TComponent* component, TOperation operation) override {
        TAppVersionInfo::Notification(component, operation);
        if (operation == TOperation::opRemove) log_.push_back(name_ + " told of a removal");
    }
    // Sender of the last message of any kind; after an attach it holds the label as a TComponent.
    TComponent* lastSender = nullptr;
    bool ignoreAttach = false;  // keeps no list of its labels
    bool failReads = false;     // reads as a file that is there but cannot be read

protected:
    // When failing, the data is cleared before EOSError with code 13 is thrown, so a caller that
    // catches it finds the component empty rather than holding the previous file.
    void ReadVersionInfoFromFile() override {
        if (!failReads) return TAppVersionInfo::ReadVersionInfoFromFile();
        ClearVersionInfoData();
        throw EOSError("Acceso denegado.", 13);
    }

private:
    std::string name_;
    Log& log_;
};

// A label of a real kind that logs every refresh (every fetch of its text).
template <class Kind>
class Watched : public Kind {
public:
    // The parent goes to the Qt label kind, so deleting that widget deletes the label through its
    // own teardown.
    Watched(std::string name, Log& log, QWidget* parent = nullptr) : Kind(parent), name_(std::move(name)), log_(log) {}

protected:
    // Each fetch logs one refresh before asking the real kind, so the number of refresh entries is
    // the number of times the label rebuilt its text.
    std::string GetLabelText() const override {
        log_.push_back(name_ + " refresh");
        return Kind::GetLabelText();
    }

private:
    std::string name_;
    Log& log_;
};

using Strings = std::vector<std::pair<std::string, std::string>>;

// An ELF file carrying a block with these strings (Spanish, Windows-1252).
std::string WriteBlockFile(const TempFolders& temp, const std::string& name, Strings strings) {
    // One string table holding the strings in the given order. The file lies in the temporary
    // folder, with the block in an ELF section named .planora_version.
    versioninfo::VersionBlockContents contents;
    contents.Tables.push_back({0x0C0A, 1252, std::move(strings)});
    std::string path = temp.Path(name);
    WriteFile(path, versionfixtures::MakeElfImage(".planora_version", versioninfo::BuildVersionBlock(contents)));
    return path;
}

std::string Text(const QLabel& label) { return label.text().toStdString(); }

// Upcasts so that EXPECT_EQ compares two TComponent pointers, the type lastSender holds.
TComponent* AsComponent(TCustomVersionInfoLabel* label) { return label; }

}  // namespace

TEST(VersionInfoLabels, AttachMoveAndDetach) {
    Log log;
    RecordingVersionInfo a("A", log), b("B", log);
    auto* label = new Watched<TVersionInfoProductNameLabel>("label", log);
    EXPECT_EQ(label->VersionInfo(), nullptr);

    // Attaching sends one attach message, whose Sender is the label, followed by one refresh.
    label->SetVersionInfo(&a);
    EXPECT_EQ(log, (Log{"A attach", "label refresh"}));
    EXPECT_EQ(a.lastSender, AsComponent(label));

    log.clear();
    label->SetVersionInfo(&a);  // the one it has: no message, no refresh
    EXPECT_EQ(log, Log{});

    // Moving detaches from the old component before attaching to the new one, then refreshes once.
    label->SetVersionInfo(&b);
    EXPECT_EQ(log, (Log{"A detach", "B attach", "label refresh"}));
    EXPECT_EQ(label->VersionInfo(), &b);

    log.clear();
    a.SetFileName("");  // A no longer reaches the label
    EXPECT_EQ(log, Log{});
    // Each change on the current component refreshes the label once, with no message sent to the
    // component.
    b.SetFileName("");
    b.SetEnabled(true);
    EXPECT_EQ(log, (Log{"label refresh", "label refresh"}));  // and nobody detaches

    // Going away it detaches from B without refreshing; neither A (left
    // before) nor B is told of its removal any more.
    log.clear();
    delete label;
    EXPECT_EQ(log, Log{"B detach"});

    log.clear();
    auto* other = new Watched<TVersionInfoProductNameLabel>("other", log);
    other->SetVersionInfo(&a);
    // Setting nullptr detaches and then refreshes, which empties the text.
    other->SetVersionInfo(nullptr);
    EXPECT_EQ(log, (Log{"A attach", "other refresh", "A detach", "other refresh"}));
    log.clear();
    // After the detach by nullptr, A neither refreshes the label nor hears from it when it is
    // deleted.
    a.SetFileName("");
    delete other;
    EXPECT_EQ(log, Log{});
}

TEST(VersionInfoLabels, EveryKindFollowsItsComponent) {
    TempFolders temp;
    // Trailing blanks, &, markup and non-ASCII characters must come back unchanged. Telefono is
    // not a standard entry and is read only by the generic label.
    std::string first = WriteBlockFile(temp, "first.bin",
                                       {{"Comments", "Con blanco final "},
                                        {"CompanyName", "Brivon & Zodudevidez"},
                                        {"FileDescription", "<b>x</b>"},
                                        {"FileVersion", "1.2.3.4"},
                                        {"InternalName", "interno"},
                                        {"LegalCopyright", "© 2024 Brivon"},
                                        {"LegalTrademarks", "Marca®"},
                                        {"OriginalFileName", "original.exe"},
                                        {"ProductName", "Planora"},
                                        {"ProductVersion", "1.2"},
                                        {"Telefono", "900 & 000 "}});
    // This file has no Comments or LegalTrademarks, so those two labels must turn empty after the
    // switch.
    std::string second = WriteBlockFile(temp, "second.bin",
                                        {{"CompanyName", "Otra"},
                                         {"FileDescription", "Descripción"},
                                         {"FileVersion", "5.6.7.8"},
                                         {"InternalName", "otro"},
                                         {"LegalCopyright", "Nadie"},
                                         {"OriginalFileName", "otro.exe"},
                                         {"ProductName", "Otro"},
                                         {"ProductVersion", "5.6"},
                                         {"Telefono", "911"}});
    Log log;
    // Labels are children of this widget and die with it at the end of the test. The component,
    // declared later, is destroyed first, so they outlive it.
    QWidget parent;
    struct Kind {
        const char* name;
        std::function<TCustomVersionInfoLabel*(const char* name)> make;
        const char* first;
        const char* second;
    };
    // A templated lambda returning one factory per label kind; it is called as
    // make.operator()<K>() because K cannot be deduced.
    auto make = [&]<class K>() {
        return [&log, &parent](const char* name) -> TCustomVersionInfoLabel* {
            return new Watched<K>(name, log, &parent);
        };
    };
    // The entry is set before attaching, so the first refresh already reads Telefono.
    auto generic = [&](const char* name) -> TCustomVersionInfoLabel* {
        auto* label = new Watched<TVersionInfoGenericLabel>(name, log, &parent);
        label->SetStringEntry("Telefono");
        return label;
    };
    const std::vector<Kind> kinds = {
        {"Comments", make.operator()<TVersionInfoCommentsLabel>(), "Con blanco final ", ""},
        {"CompanyName", make.operator()<TVersionInfoCompanyNameLabel>(), "Brivon & Zodudevidez", "Otra"},
        {"FileDescription", make.operator()<TVersionInfoFileDescriptionLabel>(), "<b>x</b>", "Descripción"},
        {"FileVersion", make.operator()<TVersionInfoFileVersionLabel>(), "1.2.3.4", "5.6.7.8"},
        {"InternalName", make.operator()<TVersionInfoInternalNameLabel>(), "interno", "otro"},
        {"LegalCopyright", make.operator()<TVersionInfoLegalCopyrightLabel>(), "© 2024 Brivon", "Nadie"},
        {"LegalTrademarks", make.operator()<TVersionInfoLegalTrademarksLabel>(), "Marca®", ""},
        {"OriginalFileName", make.operator()<TVersionInfoOriginalFileNameLabel>(), "original.exe", "otro.exe"},
        {"ProductName", make.operator()<TVersionInfoProductNameLabel>(), "Planora", "Otro"},
        {"ProductVersion", make.operator()<TVersionInfoProductVersionLabel>(), "1.2", "5.6"},
        {"Telefono", generic, "900 & 000 ", "911"},
    };

    TAppVersionInfo component;
    component.SetFileName(first);
    component.SetEnabled(true);
    // Attached in the reverse of the table's order, so the order of the
    // refreshes is seen to follow the attaching.
    std::vector<TCustomVersionInfoLabel*> labels(kinds.size());
    Log inAttachOrder;
    // i-- > 0 runs i from size - 1 down to 0, and inAttachOrder records the refreshes in that same
    // reverse order.
    for (std::size_t i = kinds.size(); i-- > 0;) {
        labels[i] = kinds[i].make(kinds[i].name);
        labels[i]->SetVersionInfo(&component);
        inAttachOrder.push_back(std::string(kinds[i].name) + " refresh");
    }
    // column picks the first or second texts from the table; a null pointer expects every label to
    // be empty.
    auto expectTexts = [&](const char* Kind::*column, const char* step) {
        for (std::size_t i = 0; i < kinds.size(); ++i)
            EXPECT_EQ(Text(*labels[i]), column ? kinds[i].*column : "") << step << ", " << kinds[i].name;
    };
    expectTexts(&Kind::first, "attached");

    struct Step {
        const char* name;
        std::function<void()> run;
        const char* Kind::*texts;  // none: every label empty
    } steps[] = {
        {"another file", [&] { component.SetFileName(second); }, &Kind::second},
        {"disabled", [&] { component.SetEnabled(false); }, nullptr},
        {"enabled", [&] { component.SetEnabled(true); }, &Kind::second},
    };
    // Each step must refresh every label exactly once, in attaching order, and leave that step's
    // texts.
    for (const Step& step : steps) {
        log.clear();
        step.run();
        EXPECT_EQ(log, inAttachOrder) << step.name;
        expectTexts(step.texts, step.name);
    }
}

// Markup and "&" show as typed, also with a buddy (which makes Qt take "&"
// for a shortcut mark), and the label takes the size of its text.
TEST(VersionInfoLabels, TextsShowAsTypedAndSizeTheLabel) {
    TempFolders temp;
    TAppVersionInfo component;
    component.SetFileName(WriteBlockFile(temp, "block.bin", {{"CompanyName", "A & B"}, {"ProductName", "<b>x</b>"}}));
    component.SetEnabled(true);
    QLineEdit buddy;
    // Sets whether the buddy goes on before or after the label is attached. The product name is
    // checked only without a buddy and with one set after.
    enum Buddy { none, before, after };
    struct Case {
        bool company;
        Buddy buddy;
        const char* shown;
    } cases[] = {
        {true, none, "A & B"},     {true, before, "A & B"},    {true, after, "A & B"},
        {false, none, "<b>x</b>"}, {false, after, "<b>x</b>"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TCustomVersionInfoLabel> label;
        if (c.company) label = std::make_unique<TVersionInfoCompanyNameLabel>();
        else label = std::make_unique<TVersionInfoProductNameLabel>();
        if (c.buddy == before) label->setBuddy(&buddy);
        label->SetVersionInfo(&component);
        if (c.buddy == after) label->setBuddy(&buddy);
        // A label without buddy or markup shows the same text as it stands.
        QLabel reference(QString::fromUtf8(c.shown));
        reference.setTextFormat(Qt::PlainText);
        // The label is never resized here, so its size must already equal the plain reference's
        // hint.
        EXPECT_EQ(label->size(), reference.sizeHint()) << c.shown << " buddy " << c.buddy;
        reference.resize(label->size());
        // Pixels must match too, so an & taken as a shortcut mark or <b> drawn as bold text shows
        // up as a difference.
        EXPECT_EQ(label->grab().toImage(), reference.grab().toImage()) << c.shown << " buddy " << c.buddy;
    }
}

TEST(VersionInfoLabels, ALabelGoingFirstDetachesHoweverItGoes) {
    TempFolders temp;
    std::string file = WriteBlockFile(temp, "block.bin", {{"ProductName", "Planora"}});
    struct Way {
        const char* name;
        // How many labels each way destroys, and so how many detach entries to expect.
        int labels;
        // Attaches its labels to the component; answers how to destroy them.
        std::function<std::function<void()>(TAppVersionInfo&, Log&)> attach;
    } ways[] = {
        {"deleted directly", 1,
         [](TAppVersionInfo& v, Log& log) -> std::function<void()> {
             auto* label = new Watched<TVersionInfoProductNameLabel>("label", log);
             label->SetVersionInfo(&v);
             return [label] { delete label; };
         }},
        {"by its parent widget", 2,
         [](TAppVersionInfo& v, Log& log) -> std::function<void()> {
             // The frame is a child of parent, so deleting parent destroys both labels, one as a
             // grandchild: two detaches.
             auto* parent = new QWidget;
             auto* frame = new QWidget(parent);
             (new Watched<TVersionInfoProductNameLabel>("label", log, parent))->SetVersionInfo(&v);
             (new Watched<TVersionInfoGenericLabel>("generic", log, frame))->SetVersionInfo(&v);
             return [parent] { delete parent; };
         }},
        {"with its window", 11,
         [](TAppVersionInfo& v, Log&) -> std::function<void()> {
             // The window yields 11 labels, all moved onto v, so its deletion must send 11
             // detaches.
             auto* window = new TFVersionInfo;
             for (TCustomVersionInfoLabel* label : window->Labels()) label->SetVersionInfo(&v);
             return [window] { delete window; };
         }},
    };
    for (const Way& way : ways) {
        Log log;
        RecordingVersionInfo component("V", log);
        component.SetFileName(file);
        component.SetEnabled(true);
        int changes = 0;
        // Counts changes from here on. Attaching and destroying must fire none, so only the
        // SetFileName below takes it to 1.
        component.OnChange = [&](TComponent*) { ++changes; };
        std::function<void()> destroy = way.attach(component, log);
        // Drops the attach and refresh entries, leaving only what destruction logs.
        log.clear();
        destroy();
        // One detach each, and no refresh on the way out.
        EXPECT_EQ(log, Log(static_cast<std::size_t>(way.labels), "V detach")) << way.name;
        log.clear();
        component.SetFileName(file);  // reaches no freed label
        EXPECT_EQ(log, Log{}) << way.name;
        EXPECT_EQ(changes, 1) << way.name;
    }
}

TEST(VersionInfoLabels, AComponentGoingFirstLeavesItsLabelsEmpty) {
    TempFolders temp;
    std::string file = WriteBlockFile(temp, "block.bin", {{"ProductName", "Planora"}});
    struct Way {
        const char* name;
        // Creates the component, and answers it and how to destroy it.
        std::function<std::pair<TAppVersionInfo*, std::function<void()>>(Log&)> create;
    } ways[] = {
        {"owned by another component",
         [](Log& log) -> std::pair<TAppVersionInfo*, std::function<void()>> {
             // Deleting this owner destroys the component it owns.
             auto* owner = new TComponent;
             return {new RecordingVersionInfo("V", log, owner), [owner] { delete owner; }};
         }},
        {"owned by nothing",
         [](Log& log) -> std::pair<TAppVersionInfo*, std::function<void()>> {
             auto* v = new RecordingVersionInfo("V", log);
             return {v, [v] { delete v; }};
         }},
        {"keeping no list of its labels",
         [](Log& log) -> std::pair<TAppVersionInfo*, std::function<void()>> {
             // The component keeps no record of the label, yet destroying it must still leave the
             // label detached.
             auto* v = new RecordingVersionInfo("V", log);
             v->ignoreAttach = true;
             return {v, [v] { delete v; }};
         }},
        {"a member of the window that is deleted",
         [](Log&) -> std::pair<TAppVersionInfo*, std::function<void()>> {
             // The window's own component, destroyed with the window while the label lives on
             // outside it.
             auto* window = new TFVersionInfo;
             return {window->VersionInfo1(), [window] { delete window; }};
         }},
    };
    for (const Way& way : ways) {
        Log log;
        auto [component, destroy] = way.create(log);
        component->SetFileName(file);
        component->SetEnabled(true);
        auto* label = new Watched<TVersionInfoProductNameLabel>("label", log);
        label->SetVersionInfo(component);
        ASSERT_EQ(Text(*label), "Planora") << way.name;
        log.clear();
        destroy();
        // The label learns of the component's end: it keeps no pointer and shows no text.
        EXPECT_EQ(label->VersionInfo(), nullptr) << way.name;
        EXPECT_EQ(Text(*label), "") << way.name;
        // Refreshed once; nothing sent to the component on its way out.
        EXPECT_EQ(log, Log{"label refresh"}) << way.name;
        log.clear();
        // Deleting the label afterwards must send nothing, since it no longer holds the component.
        delete label;
        EXPECT_EQ(log, Log{}) << way.name;
    }
}

TEST(VersionInfoLabels, TextWithoutVersionInformationAndInTheDesigner) {
    TempFolders temp;
    std::string block = WriteBlockFile(temp, "block.bin", {{"ProductName", "Planora"}, {"Telefono", "900 000"}});
    std::string text = temp.Path("notas.txt");
    WriteFile(text, "Esto no es un programa.\n");
    std::string plainElf = temp.Path("plain.elf");
    WriteFile(plainElf, versionfixtures::MakeElfImage(".text", "codigo"));
    // Markers, not paths: none leaves the label unattached; disabled leaves the component with no
    // file and not enabled.
    const std::string none = "(no component)", disabled = "(disabled)";
    const char* product = nullptr;  // the product name kind; otherwise a generic label's StringEntry
    struct Case {
        std::string file;
        const char* entry;
        bool designing;
        const char* shown;
    } cases[] = {
        {none, product, false, ""},
        {none, product, true, "(Assign VersionInfo property)"},
        {none, "", true, "(Assign VersionInfo property)"},
        {text, product, false, ""},
        {text, product, true, "(No VersionInfo data)"},
        {plainElf, product, false, ""},
        {plainElf, product, true, "(No VersionInfo data)"},
        {temp.Path("falta.exe"), product, false, ""},
        {temp.Path("falta.exe"), product, true, "(No VersionInfo data)"},
        {disabled, product, false, ""},
        {disabled, product, true, "(No VersionInfo data)"},
        {block, product, false, "Planora"},
        {block, product, true, "Planora"},
        {block, "", false, "(Undefined generic entry)"},
        {block, "", true, "(Undefined generic entry)"},
        {temp.Path("falta.exe"), "", false, "(Undefined generic entry)"},
        {block, "Telefono", false, "900 000"},
        {block, "Fax", false, ""},
        {block, "Fax", true, "(No VersionInfo data)"},
        {block, " Telefono", false, ""},  // the entry is taken as it stands
    };
    for (const Case& c : cases) {
        TAppVersionInfo component;
        // Even for none the component gets a readable file, so the placeholder comes only from the
        // missing attachment.
        if (c.file != disabled) {
            component.SetFileName(c.file == none ? block : c.file);
            component.SetEnabled(true);
        }
        std::unique_ptr<TCustomVersionInfoLabel> label;
        if (c.entry) label = std::make_unique<TVersionInfoGenericLabel>();
        else label = std::make_unique<TVersionInfoProductNameLabel>();
        // Designing is set before attaching, so the first text computed already uses the designer
        // placeholders.
        label->SetDesigning(c.designing);
        // An empty entry shows (Undefined generic entry) whatever the file or mode, even for a
        // missing file.
        if (c.entry) static_cast<TVersionInfoGenericLabel&>(*label).SetStringEntry(c.entry);
        if (c.file != none) label->SetVersionInfo(&component);
        EXPECT_EQ(Text(*label), c.shown) << c.file << " entry " << (c.entry ? c.entry : "-") << " designing "
                                         << c.designing;
    }
}

// A read that raises leaves the component without data: its labels show
// nothing of the previous file, whichever setter read.
TEST(VersionInfoLabels, AFileThatCannotBeReadEmptiesTheLabels) {
    TempFolders temp;
    std::string file = WriteBlockFile(temp, "block.bin", {{"ProductName", "Planora"}});
    Log log;
    RecordingVersionInfo component("V", log);
    component.SetFileName(file);
    component.SetEnabled(true);
    Watched<TVersionInfoProductNameLabel> label("label", log);
    label.SetVersionInfo(&component);
    ASSERT_EQ(Text(label), "Planora");

    // From here each read clears the component's data and throws.
    component.failReads = true;
    log.clear();
    EXPECT_THROW(component.SetFileName(file), EOSError);
    // The label is still refreshed once although the setter throws, and keeps nothing of the
    // previous file.
    EXPECT_EQ(log, Log{"label refresh"});
    EXPECT_EQ(Text(label), "");

    component.failReads = false;
    component.SetFileName(file);
    ASSERT_EQ(Text(label), "Planora");
    // Disabled first, so that enabling is what triggers the failing read.
    component.SetEnabled(false);
    component.failReads = true;
    log.clear();
    EXPECT_THROW(component.SetEnabled(true), EOSError);
    EXPECT_EQ(log, Log{"label refresh"});
    EXPECT_EQ(Text(label), "");
}

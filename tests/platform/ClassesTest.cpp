#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

#include "ChildProcess.h"
#include "Classes.h"
#include "Exceptions.h"
#include "IniFiles.h"
#include "TempFolders.h"

namespace {
struct CommaCase {
    std::string text;
    std::vector<std::string> fields;
};
}  // namespace

TEST(CommaText, ParsesAsTheClassLibraryDoes) {
    const CommaCase cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"doc 1,,x", {"doc", "1", "", "x"}},
        {"a,", {"a", ""}},
        {"", {}},
        {"   ", {}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
        {"\"unterminated", {"unterminated"}},
        {"  a  ,  b  ", {"a", "b"}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}},
        {",a", {"", "a"}},
        {"A,*", {"A", "*"}},
        {"a\tb", {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(textlist::ParseCommaText(c.text), c.fields) << c.text;
}

TEST(CommaText, QuotesOnlyWhereNeededAndRoundTrips) {
    TStringList l;
    l.Add("plain");
    l.Add("");
    l.Add("with blank");
    l.Add("a,b");
    l.Add("q\"q");
    EXPECT_EQ(l.CommaText(), "plain,,\"with blank\",\"a,b\",\"q\"\"q\"");
    TStringList back;
    back.SetCommaText(l.CommaText());
    EXPECT_EQ(back.Items(), l.Items());
    TStringList single;
    single.Add("");
    EXPECT_EQ(single.CommaText(), "\"\"");
}

TEST(StringList, NameValueAccess) {
    TStringList l;
    l.Add("Empresa=42");
    l.Add("plain line");
    l.Add("FileName=/x/y=z");
    EXPECT_EQ(l.Values("empresa"), "42");
    EXPECT_EQ(l.Values("FILENAME"), "/x/y=z");
    EXPECT_EQ(l.Values("missing"), "");
    EXPECT_EQ(l.Names(2), "FileName");
    l.SetValue("Empresa", "7");
    EXPECT_EQ(l[0], "Empresa=7");
    l.SetValue("New", "v");
    EXPECT_EQ(l[3], "New=v");
    l.SetValue("plain line", "");
    l.SetValue("Empresa", "");
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l[0], "plain line");
    EXPECT_THROW(l[5], EStringListError);
}

TEST(StringList, TextSplitsOnEveryLineBreakKind) {
    TStringList l;
    l.SetText("a\r\nb\nc\rd\r\n");
    EXPECT_EQ(l.Items(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
}

TEST(StringList, LoadsAnsiByDefaultAndWritesBackInTheEncodingRead) {
    TempFolders t;
    struct Case {
        std::string bytes;
        TTextEncoding enc;
    } cases[] = {
        {"N\xBA\xAA=Mu\xF1oz\r\n", TTextEncoding::Ansi},
        {"\xEF\xBB\xBFNº\xC2\xAA=Muñoz\r\n", TTextEncoding::Utf8},
        {std::string("\xFF\xFEN\0\xBA\0\xAA\0=\0M\0u\0\xF1\0o\0z\0\r\0\n\0", 24), TTextEncoding::Utf16LE},
    };
    for (const auto& c : cases) {
        std::string p = t.Path("f.txt");
        WriteFile(p, c.bytes);
        TStringList l;
        LoadFromFile(l, p);
        EXPECT_EQ(l.Encoding(), c.enc);
        ASSERT_EQ(l.Count(), 1);
        EXPECT_EQ(l[0], "Nºª=Muñoz");
        SaveToFile(l, p);
        EXPECT_EQ(ReadFile(p), c.bytes);
    }
}

// One decoder for every text file: what is no character is U+FFFD; UTF-32 is
// told from UTF-16 that begins with U+0000. Well-formed text is written back
// in the encoding it was read in.
TEST(DecodeText, BadInputAndByteOrderMarks) {
    using E = TTextEncoding;
    const struct {
        const char* what;
        std::string bytes;
        std::string text;
        E enc;
        bool wellFormed;
    } cases[] = {
        {"a lone high surrogate",
         std::string("\xFF\xFE\x3D\xD8"
                     "a\0",
                     6),
         "\uFFFDa", E::Utf16LE, false},
        {"a lone low surrogate",
         std::string("\xFF\xFE"
                     "a\0\x00\xDC"
                     "b\0",
                     8),
         "a\uFFFDb", E::Utf16LE, false},
        {"a high surrogate last",
         std::string("\xFF\xFE"
                     "a\0\x3D\xD8",
                     6),
         "a\uFFFD", E::Utf16LE, false},
        {"two high surrogates", std::string("\xFE\xFF\xD8\x3D\xD8\x3D\xDE\x00", 8), "\uFFFD😀", E::Utf16BE, false},
        {"an odd byte count",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         "a\uFFFD", E::Utf16LE, false},
        {"only the mark", "\xFE\xFF", "", E::Utf16BE, true},
        {"UTF-16 with a pair",
         std::string("\xFF\xFE"
                     "a\0\x3D\xD8\x00\xDE",
                     8),
         "a😀", E::Utf16LE, true},
        {"UTF-16 beginning with U+0000",
         std::string("\xFF\xFE\0\0"
                     "a\0b\0",
                     8),
         std::string("\0ab", 3), E::Utf16LE, true},
        {"UTF-32 little-endian",
         std::string("\xFF\xFE\0\0"
                     "a\0\0\0\x00\xF6\x01\0",
                     12),
         "a😀", E::Utf32LE, true},
        {"UTF-32 big-endian", std::string("\0\0\xFE\xFF\0\0\0\xF1\0\x01\xF6\x00", 12), "ñ😀", E::Utf32BE, true},
        {"UTF-32 beginning with U+0000",
         std::string("\xFF\xFE\0\0\0\0\0\0"
                     "a\0\0\0",
                     12),
         std::string("\0a", 2), E::Utf32LE, true},
        {"UTF-32 beyond U+10FFFF",
         std::string("\xFF\xFE\0\0\0\0\x11\0"
                     "a\0\0\0",
                     12),
         "\uFFFDa", E::Utf32LE, false},
        {"UTF-32 of U+10FFFF, the last character",
         std::string("\xFF\xFE\0\0\xFF\xFF\x10\0"
                     "a\0\0\0",
                     12),
         "\U0010FFFFa", E::Utf32LE, true},
        {"a low surrogate before a low one", std::string("\xFE\xFF\xDC\x00\xDC\x00\0a", 8), "\uFFFD\uFFFDa", E::Utf16BE,
         false},
        {"a UTF-32 surrogate", std::string("\0\0\xFE\xFF\0\0\xD8\0\0\0\0a", 12), "\uFFFDa", E::Utf32BE, false},
        {"UTF-32 cut short", std::string("\0\0\xFE\xFF\0\0\0a\0\0", 10), "a\uFFFD", E::Utf32BE, false},
        {"little-endian UTF-32 cut short",
         std::string("\xFF\xFE\0\0"
                     "a\0\0\0b\0",
                     10),
         "a\uFFFD", E::Utf32LE, false},
        {"UTF-16 of U+0000 and one letter",
         std::string("\xFF\xFE\0\0"
                     "a\0",
                     6),
         std::string("\0a", 2), E::Utf16LE, true},
        {"bad UTF-8 after its mark",
         "\xEF\xBB\xBF"
         "a\xFF",
         "a\uFFFD", E::Utf8, false},
        {"no mark",
         "Pe\xF1"
         "a",
         "Peña", E::Ansi, true},
    };
    for (const auto& c : cases) {
        TTextEncoding enc = E::Ansi;
        EXPECT_EQ(DecodeText(c.bytes, enc), c.text) << c.what;
        EXPECT_EQ(enc, c.enc) << c.what;
        if (c.wellFormed) {
            EXPECT_EQ(EncodeText(c.text, c.enc), c.bytes) << c.what;
        }
    }
}

TEST(StringList, MissingFileRaisesOpenError) {
    TStringList l;
    EXPECT_THROW(LoadFromFile(l, "/nonexistent/planora/x.txt"), EFOpenError);
    EXPECT_THROW(SaveToFile(l, "/nonexistent/planora/x.txt"), EFCreateError);
}

TEST(ReadFileBytes, OnlyRegularFilesAreRead) {
    TempFolders t;
    std::string folder = t.Path("carpeta");
    std::string fifo = t.Path("tuberia");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open would wait forever
    for (const std::string& path : {folder, fifo, std::string("/dev/null")}) {
        try {
            ReadFileBytes(path);
            ADD_FAILURE() << path << " was read";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "No se puede abrir el archivo \"" + path + "\". La ruta indicada no es un archivo.");
        }
    }
    WriteFile(t.Path("a.dat"), std::string(200000, 'x') + "fin");
    EXPECT_EQ(ReadFileBytes(t.Path("a.dat")), std::string(200000, 'x') + "fin");
}

TEST(AnsiStringList, SavesBytesExactlyWithCrLf) {
    TempFolders t;
    TAnsiStringList l;
    l.Add(AnsiString("Muñoz €"));
    l.Add(AnsiString("x"));
    SaveToFile(l, t.Path("a.dat"));
    EXPECT_EQ(ReadFile(t.Path("a.dat")), "Mu\xF1oz \x80\r\nx\r\n");
    TAnsiStringList back;
    LoadFromFile(back, t.Path("a.dat"));
    EXPECT_EQ(back.Items(), l.Items());
}

TEST(WriteFileAtomically, ReplacesWhatALinkNamesAndKeepsPermissions) {
    namespace fs = std::filesystem;
    TempFolders folders;
    auto mode = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
    };
    const std::string dir = folders.Path("w/");
    fs::create_directory(dir);
    // A replaced file keeps its permissions (new files: NewFilesTakeTheUmask).
    WriteFileAtomically(dir + "nuevo.dat", "A");
    ASSERT_EQ(::chmod((dir + "nuevo.dat").c_str(), 0600), 0);
    WriteFileAtomically(dir + "nuevo.dat", "B");
    EXPECT_EQ(ReadFileBytes(dir + "nuevo.dat"), "B");
    EXPECT_EQ(mode(dir + "nuevo.dat"), 0600u);
    // A chain of links, the last one dangling: the file it names is created
    // and both links stay.
    fs::create_directory(dir + "destino");
    fs::create_symlink("destino/final.dat", dir + "medio.dat");
    fs::create_symlink(dir + "medio.dat", dir + "enlace.dat");
    WriteFileAtomically(dir + "enlace.dat", "C");
    EXPECT_TRUE(fs::is_symlink(dir + "enlace.dat"));
    EXPECT_TRUE(fs::is_symlink(dir + "medio.dat"));
    EXPECT_EQ(ReadFileBytes(dir + "destino/final.dat"), "C");
    // Links in a loop: an error in Spanish, and nothing written anywhere.
    fs::create_symlink(dir + "bucle2.dat", dir + "bucle1.dat");
    fs::create_symlink(dir + "bucle1.dat", dir + "bucle2.dat");
    try {
        WriteFileAtomically(dir + "bucle1.dat", "D");
        ADD_FAILURE() << "written through links in a loop";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "No se puede crear el archivo \"" + dir +
                                   "bucle1.dat\". Hay demasiados niveles de vínculos simbólicos.");
    }
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 6);  // nuevo, destino, medio, enlace, bucle1, bucle2
}

TEST(WriteFileAtomically, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode) {
    namespace fs = std::filesystem;
    auto mode = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
    };
    // The process's umask for one case, put back however the case ends.
    struct Umask {
        explicit Umask(mode_t m) : saved(::umask(m)) {}
        ~Umask() { ::umask(saved); }
        mode_t saved;
    };
    // Every way a file is replaced in one step: the generated file and the pictures, and configurations.
    struct Writer {
        const char* what;
        std::function<void(const std::string&, const std::string&)> write;
    } writers[] = {
        {"bytes", [](const std::string& p, const std::string& b) { WriteFileAtomically(p, b); }},
        {"pieces",
         [](const std::string& p, const std::string& b) {
             bool given = false;
             WriteFileAtomically(p, [&](std::string& piece) {
                 piece = b;
                 return !std::exchange(given, true);
             });
         }},
        {"ini", [](const std::string& p, const std::string& b) { TIniFile(p).WriteString("S", "k", b); }},
    };
    const struct {
        mode_t umask;
        unsigned created;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {027, 0640}};
    TempFolders folders;
    for (const auto& c : cases) {
        for (const Writer& w : writers) {
            const std::string dir = folders.Path("m" + std::to_string(c.umask) + w.what + "/");
            fs::create_directory(dir);
            const std::string what =
                std::string(w.what) + " under umask 0" + std::to_string(c.umask / 8 % 8) + std::to_string(c.umask % 8);
            Umask scoped(c.umask);
            w.write(dir + "suenlace.dat", "A");
            EXPECT_EQ(mode(dir + "suenlace.dat"), c.created) << what;
            // Replacing: the mode the file has stays, whatever the umask.
            ASSERT_EQ(::chmod((dir + "suenlace.dat").c_str(), 0604), 0);
            w.write(dir + "suenlace.dat", "B");
            EXPECT_EQ(mode(dir + "suenlace.dat"), 0604u) << what;
            // Nothing is left beside it.
            EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << what;
        }
    }
}

TEST(WriteFileAtomically, PiecesMadeAsTheyAreWrittenReplaceTheFileOnlyWhenAllAreMade) {
    namespace fs = std::filesystem;
    TempFolders folders;
    const std::string dir = folders.Path("p/");
    fs::create_directory(dir);
    WriteFileBytes(dir + "suenlace.dat", "antiguo");
    auto pieces = [](std::vector<std::string> list, bool raiseAtEnd) {
        return [list, raiseAtEnd, next = std::size_t{0}](std::string& piece) mutable {
            if (next == list.size()) {
                if (raiseAtEnd) throw EConvertError("fallo a mitad");
                return false;
            }
            piece += list[next++];
            return true;
        };
    };
    // Whatever raises while the pieces are made leaves the old file, and no
    // temporary one beside it.
    EXPECT_THROW(WriteFileAtomically(dir + "suenlace.dat", pieces({"uno", "dos"}, true)), EConvertError);
    EXPECT_EQ(ReadFileBytes(dir + "suenlace.dat"), "antiguo");
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
    // Every piece in order, an empty one included.
    WriteFileAtomically(dir + "suenlace.dat", pieces({"uno", "", "dos"}, false));
    EXPECT_EQ(ReadFileBytes(dir + "suenlace.dat"), "unodos");
}

namespace {
// What one replacement did: refused (and why), or written; and the temporary
// file beside the target as the first bytes were about to go into it.
struct WriteOutcome {
    bool refused = false;
    char message[512] = {};
    bool sawTemporary = false;
    unsigned tempMode = 0, tempUid = 0, tempGid = 0;
    bool sawCreation = false;  // the temporary file as the writer had just created it
    unsigned createdMode = 0, createdGid = 0;
};

// Sees each temporary file as it is created while it lives.
class CreationWatch {
public:
    explicit CreationWatch(std::function<void(int fd)> watch) { SetTemporaryFileWatchForTests(std::move(watch)); }
    ~CreationWatch() { SetTemporaryFileWatchForTests({}); }
    CreationWatch(const CreationWatch&) = delete;
    CreationWatch& operator=(const CreationWatch&) = delete;
};

WriteOutcome ReplaceObserving(const std::string& dir, const std::string& name, const std::string& bytes) {
    namespace fs = std::filesystem;
    WriteOutcome o;
    bool given = false;
    CreationWatch watch([&](int fd) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return;
        o.sawCreation = true;
        o.createdMode = st.st_mode & 07777;
        o.createdGid = st.st_gid;
    });
    try {
        WriteFileAtomically(dir + name, [&](std::string& piece) {
            if (std::exchange(given, true)) return false;
            for (const auto& e : fs::directory_iterator(dir)) {
                struct stat st {};
                if (e.path().filename() == name || ::stat(e.path().c_str(), &st) != 0) continue;
                o.sawTemporary = true;
                o.tempMode = st.st_mode & 07777;
                o.tempUid = st.st_uid;
                o.tempGid = st.st_gid;
            }
            piece = bytes;
            return true;
        });
    } catch (const EFCreateError& e) {
        o.refused = true;
        std::snprintf(o.message, sizeof o.message, "%s", e.Message().c_str());
    }
    return o;
}

constexpr unsigned kNobody = 65534;
// A group only root can give files to ("oficina"), and another one ("contabilidad").
constexpr unsigned kOffice = 65533, kAccounts = 65532;

// User and group 65534, in the group `extraGroup` too when one is given.
bool BecomeNobody(gid_t extraGroup = 0) {
    const gid_t groups[] = {extraGroup};
    return ::setgroups(extraGroup ? 1 : 0, groups) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Whether user 65534 may reach the folder (the temporary folder may lie
// under a private home).
bool NobodyReaches(const std::string& dir) {
    pid_t child = ::fork();
    if (child == 0) std::_Exit(BecomeNobody() && ::access(dir.c_str(), X_OK) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same, done by user and group 65534 in a child process, as an ordinary
// user replaces a file; nothing when the child fails.
std::optional<WriteOutcome> ReplaceObservingAsNobody(const std::string& dir, const std::string& name,
                                                     const std::string& bytes, gid_t extraGroup = 0) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return std::nullopt;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (!BecomeNobody(extraGroup)) std::_Exit(2);
        WriteOutcome o = ReplaceObserving(dir, name, bytes);
        std::_Exit(::write(pipeEnds[1], &o, sizeof o) == static_cast<ssize_t>(sizeof o) ? 0 : 4);
    }
    ::close(pipeEnds[1]);
    WriteOutcome o;
    bool whole = child > 0 && ::read(pipeEnds[0], &o, sizeof o) == static_cast<ssize_t>(sizeof o);
    ::close(pipeEnds[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return o;
}
}  // namespace

// A replaced file's mode, owner and group are the new file's before a byte is
// in it; a file its writer may not write is refused and stays as it was.
TEST(WriteFileAtomically, TheNewFileHasTheOldOnesAccessBeforeAnythingIsWrittenAndAReadOnlyOneIsKept) {
    // Root in a user namespace without user 65534 can do neither as root does.
    const bool root = ::geteuid() == 0 && IdMapped(kNobody);
    const unsigned me = ::geteuid(), myGroup = ::getegid();
    const struct Case {
        const char* what;
        bool byNobody;  // written by an ordinary user other than the owner (needs root to arrange)
        bool chown;     // the old file belongs to user and group 65534 (needs root)
        unsigned mode;  // the old file's; 0 for none
        bool refused;
        unsigned mode_after;
        bool nobodys_after;         // owner and group afterwards 65534 instead of the writer's
        bool officeFolder = false;  // the folder passes its group "oficina" on (set-group-id; needs root)
        bool officeFile = false;    // the old file's group is "oficina", and the writer is in it (needs root)
    } cases[] = {
        {"new file", false, false, 0, false, 0, false},  // what the umask allows
        {"private file", false, false, 0600, false, 0600, false},
        {"group-readable file", false, false, 0640, false, 0640, false},
        {"read-only file", false, false, 0444, true, 0444, false},
        {"owner-read-only file", false, false, 0400, true, 0400, false},
        {"read-only file of another user", false, true, 0444, true, 0444, true},
        // Root writes what has any write permission, and the owner stays.
        {"another user's private file, by root", false, true, 0600, false, 0600, true},
        {"another user's shared file, by root", false, true, 0664, false, 0664, true},
        // An ordinary user without write permission is refused even where the folder lets him.
        {"root's file, by another user", true, false, 0644, true, 0644, false},
        // Written through the others' permission: the file becomes the writer's,
        // and a group that could not be kept gets no more than others had.
        {"root's file open to all, by another user", true, false, 0676, false, 0666, true},
        // The owner cannot be given back, the group can: it is kept, with its permissions.
        {"root's file of a group the writer is in, by that writer", true, false, 0664, false, 0664, true, false, true},
        // A set-user-id bit stays only with the owner it was given by.
        {"root's set-user-id file open to all, by another user", true, false, 04666, false, 0666, true},
        {"another user's set-user-id program, by root", false, true, 04755, false, 04755, true},
        // Created in a folder whose group may not read the file: no member can open it meanwhile.
        {"another user's group-readable file in a folder of another group, by root", false, true, 0640, false, 0640,
         true, true},
    };
    const mode_t umask = ::umask(022);
    ::umask(umask);
    TempFolders folders;
    ::chmod(folders.Root().c_str(), 0755);
    const bool asNobody = root && NobodyReaches(folders.Root());
    const std::string old = "contenido antiguo\r\n", fresh = "contenido nuevo\r\n";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only root can give a file away or act as another user.
        if ((c.chown && !root) || (c.byNobody && !asNobody)) continue;
        const std::string dir = folders.Path("c" + std::to_string(n++) + "/");
        std::filesystem::create_directory(dir);
        if (c.officeFolder) {
            ASSERT_EQ(::chown(dir.c_str(), static_cast<uid_t>(-1), kOffice), 0);
        }
        ::chmod(dir.c_str(), c.officeFolder ? 02777 : 0777);
        const std::string path = dir + "suenlace.dat";
        if (c.mode) {
            WriteFileBytes(path, old);
            if (c.chown) {
                ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
            }
            if (c.officeFile) {
                ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), kOffice), 0);
            }
            ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        }
        std::optional<WriteOutcome> o =
            c.byNobody ? ReplaceObservingAsNobody(dir, "suenlace.dat", fresh, c.officeFile ? kOffice : 0)
                       : ReplaceObserving(dir, "suenlace.dat", fresh);
        if (!o) {
            ADD_FAILURE() << "the child writing as user 65534 failed";
            continue;
        }
        const unsigned mode_after = c.mode ? c.mode_after : 0666 & ~umask;
        const unsigned owner = c.nobodys_after ? kNobody : c.byNobody ? 0 : me;
        const unsigned group = c.officeFile ? kOffice : c.nobodys_after ? kNobody : c.byNobody ? 0 : myGroup;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_after);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
        if (c.refused) {
            EXPECT_TRUE(o->refused);
            EXPECT_STREQ(o->message, ("No se puede crear el archivo \"" + path + "\". Acceso denegado.").c_str());
            EXPECT_FALSE(o->sawTemporary);
            EXPECT_EQ(ReadFileBytes(path), old);
        } else {
            EXPECT_FALSE(o->refused) << o->message;
            EXPECT_EQ(ReadFileBytes(path), fresh);
            EXPECT_TRUE(o->sawTemporary);
            EXPECT_EQ(o->tempMode, mode_after);
            EXPECT_EQ(o->tempUid, owner);
            EXPECT_EQ(o->tempGid, group);
            // At its creation, before any owner, group or mode is given: a
            // replacement is open to the writer alone, whatever group it has then.
            EXPECT_TRUE(o->sawCreation);
            EXPECT_EQ(o->createdMode, c.mode ? 0600u : mode_after);
            EXPECT_EQ(o->createdGid, c.officeFolder ? kOffice : c.byNobody ? kNobody : myGroup);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    }
}

// A member of the folder's group, outside the file's, tries to open every
// temporary file the moment it appears while the file is replaced 200 times,
// each writer waiting, just after creating its temporary file, until the try
// is made: not one opens (a descriptor kept would read the new contents). A
// file the same member may read, made meanwhile, shows that the tries work.
TEST(WriteFileAtomically, NoOtherUserOpensATemporaryFileWhileAFileIsReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempFolders folders;
    ::chmod(folders.Root().c_str(), 0755);
    if (!NobodyReaches(folders.Root())) GTEST_SKIP() << "user 65534 cannot reach the temporary folder";
    const std::string dir = folders.Path("oficina/");
    std::filesystem::create_directory(dir);
    ASSERT_EQ(::chown(dir.c_str(), 0, kOffice), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 02775), 0);
    const std::string path = dir + "suenlace.dat";
    WriteFileBytes(path, "antiguo\r\n");
    ASSERT_EQ(::chown(path.c_str(), 0, kAccounts), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    int ready[2], tried[2], stop[2], result[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(tried), 0);
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Tries to open what is created until told to stop, or for a minute at most.
        ::close(ready[0]);
        ::close(tried[0]);
        ::close(stop[1]);
        ::close(result[0]);
        int counts[3] = {0, 0, 0};  // temporary files tried, temporary files opened, other files opened
        const int watch = BecomeNobody(kOffice) ? ::inotify_init1(IN_CLOEXEC) : -1;
        if (watch < 0 || ::inotify_add_watch(watch, dir.c_str(), IN_CREATE) < 0) std::_Exit(2);
        if (::write(ready[1], "r", 1) != 1) std::_Exit(3);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        pollfd fds[2] = {{watch, POLLIN, 0}, {stop[0], POLLIN, 0}};
        while (std::chrono::steady_clock::now() < deadline) {
            if (::poll(fds, 2, 100) < 0) continue;
            if (fds[0].revents & POLLIN) {
                alignas(inotify_event) char buffer[8192];
                const ssize_t n = ::read(watch, buffer, sizeof buffer);
                for (ssize_t at = 0; at < n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                    if (e->len == 0) continue;
                    const bool temporary = std::string_view(e->name).starts_with("suenlace.dat.tmp-");
                    const int fd = ::open((dir + e->name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0) ::close(fd);
                    counts[temporary ? 1 : 2] += fd >= 0;
                    if (temporary && (++counts[0], ::write(tried[1], "t", 1) != 1)) std::_Exit(4);
                }
            } else if (fds[1].revents) {
                break;  // told to stop, with every creation before it already seen
            }
        }
        std::_Exit(::write(result[1], counts, sizeof counts) == static_cast<ssize_t>(sizeof counts) ? 0 : 5);
    }
    ::close(ready[1]);
    ::close(tried[1]);
    ::close(stop[0]);
    ::close(result[1]);
    char r = 0;
    const bool started = ::read(ready[0], &r, 1) == 1;
    ::close(ready[0]);
    if (started) {
        // Readable by the folder's group: it must be opened.
        WriteFileBytes(dir + "sonda.dat", "x");
        // Each temporary file waits, as it was created, for the other user's try (two seconds at most).
        CreationWatch waitForTheTry([&](int) {
            pollfd fd = {tried[0], POLLIN, 0};
            if (::poll(&fd, 1, 2000) == 1) (void)!::read(tried[0], &r, 1);
        });
        for (int i = 0; i < 200; ++i) WriteFileAtomically(path, "nuevo " + std::to_string(i) + "\r\n");
    }
    ::close(stop[1]);
    ::close(tried[0]);
    int counts[3] = {-1, -1, -1};
    const bool reported = ::read(result[0], counts, sizeof counts) == static_cast<ssize_t>(sizeof counts);
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(started && reported) << "the child watching as user 65534 failed";
    EXPECT_EQ(counts[0], 200) << "temporary files the other user tried";
    EXPECT_EQ(counts[1], 0) << "temporary files the other user opened";
    EXPECT_EQ(counts[2], 1) << "the probe the other user may read";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kAccounts);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFileBytes(path), "nuevo 199\r\n");
}

// The folder is written to the disk after the rename; one its writer may
// write into but not list (a drop folder) cannot be, and the write stands.
TEST(WriteFileAtomically, AFolderItsWriterMayNotListStillTakesTheFile) {
    TempFolders folders;
    ::chmod(folders.Root().c_str(), 0755);
    // Root lists any folder: another user writes, where root can act as one.
    const bool root = ::geteuid() == 0;
    if (root && !NobodyReaches(folders.Root())) GTEST_SKIP() << "user 65534 cannot reach the temporary folder";
    const std::string dir = folders.Path("buzon/");
    std::filesystem::create_directory(dir);
    ASSERT_EQ(::chmod(dir.c_str(), root ? 0733 : 0333), 0);
    auto write = [&] {
        if (root && !BecomeNobody()) return 3;
        if (DIR* listed = ::opendir(dir.c_str())) {
            ::closedir(listed);
            return 2;
        }
        try {
            WriteFileAtomically(dir + "suenlace.dat", "nuevo\r\n");
        } catch (const EFCreateError&) {
            return 1;
        }
        return 0;
    };
    int result = 3;
    if (root) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) std::_Exit(write());
        int status = 0;
        if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) result = WEXITSTATUS(status);
    } else {
        result = write();
    }
    EXPECT_EQ(result, 0) << "1: refused; 2: the writer could list the folder; 3: the child failed";
    ::chmod(dir.c_str(), 0755);
    EXPECT_EQ(ReadFileBytes(dir + "suenlace.dat"), "nuevo\r\n");
}

// Every writer that replaces a file in one step writes through a link to the
// file it names, or would create, and leaves the link as it was.
TEST(WriteFileAtomically, ALinkStaysAndTheFileItNamesIsWrittenByEveryWriter) {
    namespace fs = std::filesystem;
    const struct Writer {
        const char* what;
        std::function<void(const std::string&)> write;
        std::string bytes;
    } writers[] = {
        {"bytes", [](const std::string& p) { WriteFileAtomically(p, "nuevo"); }, "nuevo"},
        {"ini", [](const std::string& p) { TIniFile(p).WriteString("S", "k", "v"); }, "[S]\r\nk=v\r\n"},
    };
    const struct Link {
        const char* what;
        const char* target;  // as the link holds it
        bool exists;
    } links[] = {
        {"to a file", "destino/final.dat", true},
        {"dangling", "destino/final.dat", false},
        {"dangling, absolute", "", false},  // the folder's absolute path + destino/final.dat
    };
    TempFolders folders;
    int n = 0;
    for (const Writer& w : writers) {
        for (const Link& l : links) {
            SCOPED_TRACE(std::string(w.what) + ", link " + l.what);
            const std::string dir = folders.Path("l" + std::to_string(n++) + "/");
            fs::create_directories(dir + "destino");
            const std::string target = dir + "destino/final.dat";
            if (l.exists) {
                WriteFileBytes(target, "[S]\r\nk=antiguo\r\n");
                ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
            }
            fs::create_symlink(*l.target ? std::string(l.target) : target, dir + "enlace.dat");
            w.write(dir + "enlace.dat");
            EXPECT_TRUE(fs::is_symlink(dir + "enlace.dat"));
            EXPECT_EQ(ReadFileBytes(target), w.bytes);
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            if (l.exists) {
                EXPECT_EQ(st.st_mode & 07777, 0640u);
            }
            EXPECT_EQ(std::distance(fs::directory_iterator(dir + "destino"), fs::directory_iterator()), 1);
        }
    }
}

// A read-only file, behind a link or not, is refused and kept by every writer,
// replacing or in place; the message names the path the caller gave.
TEST(FileWriters, AReadOnlyFileIsRefusedWhateverWritesIt) {
    namespace fs = std::filesystem;
    TempFolders folders;
    const std::string dir = folders.Path("r/");
    fs::create_directory(dir);
    const std::string file = dir + "final.dat", link = dir + "enlace.dat";
    WriteFileBytes(file, "[S]\r\nk=antiguo\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    fs::create_symlink("final.dat", link);
    try {
        WriteFileAtomically(link, "nuevo");
        ADD_FAILURE() << "written through the link";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "No se puede crear el archivo \"" + link + "\". Acceso denegado.");
    }
    // Written in place (the lists of the link writer's settings): refused too, even to root.
    for (const std::string& path : {file, link}) {
        try {
            WriteFileBytes(path, "nuevo");
            ADD_FAILURE() << "written in place: " << path;
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), "No se puede crear el archivo \"" + path + "\". Acceso denegado.");
        }
    }
    try {
        TIniFile(file).WriteString("S", "k", "nuevo");
        ADD_FAILURE() << "the configuration was written";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "No se puede escribir en " + file);
    }
    EXPECT_EQ(ReadFileBytes(file), "[S]\r\nk=antiguo\r\n");
    EXPECT_EQ(TIniFile(file).ReadString("S", "k", ""), "antiguo");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

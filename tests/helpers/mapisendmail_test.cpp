// Which Simple MAPI library MapiMailer takes when "mapi32.dll" has no Unicode
// entry: the default mail client's own one, found through the registry (the
// client's installer component for the user's languages, else its
// "DLLPath"), a program of "MSMapiApps", or the system's "mapi32x.dll".
// Real registry files and real libraries, loaded for real.
#include "buildpaths.h"
#include "helperprocess.h"
#include "../support/testsupport.h"

#if defined(MAPI_CHOICE)

#include "mapisendmail.h"

#include <platform/registry.h>
#include <platform/windef.h>

#include <functional>

namespace {

// A registry value: the root and key path, its name and data.
struct Value
{
    const char* key;
    const char* name;
    QVariant data;
};

struct ChoiceCase
{
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits without blanks.
    const char* name;
    std::vector<Value> values;
    // Compared with what readMailClientDllPath returns, even where loading is refused later:
    // "mapi32.dll" is read as the path, yet no library comes of it.
    const char* path;         // what the registry names
    const char* library;      // the library loaded; empty: none
    bool serviceFile = false; // "mapisvc.inf" in the system folder
};

// The "Default" value below this key names the client, whose own subkey then holds its "DLLPath".
const char* const kUserMail = "HKEY_CURRENT_USER\\Software\\Clients\\Mail";
const char* const kMachineMail = "HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail";
const char* const kClient = "HKEY_CURRENT_USER\\Software\\Clients\\Mail\\Client";
// The last part equals the client's "MSIComponentID". The values below it are named by language
// number and platform, such as "1031\NT", and hold the library's name.
const char* const kComponents = "HKEY_LOCAL_MACHINE\\Software\\Installer\\QualifiedComponents\\{C0}";
// A key below "Software" and the name of a value in it. Here it leads to "Software\Vendor\Mail",
// value "UILanguage", and for a policy to "Software\Policy\Vendor\Mail".
const QStringList kLanguages{"Vendor\\Mail", "UILanguage"};

// Describes a client with both an installer component and a "DLLPath", then appends the row's own
// values. With an empty list no component can be resolved, and "clientmapi.dll" from "DLLPath"
// must win. "Vendor\Office" gets no value in these rows, so the second language source stays
// empty.
std::vector<Value> withComponent(std::vector<Value> more)
{
    std::vector<Value> values{{kUserMail, "Default", "Client"},
                              {kClient, "DLLPath", "clientmapi.dll"},
                              {kClient, "MSIApplicationLCID", kLanguages},
                              {kClient, "MSIOfficeLCID", QStringList{"Vendor\\Office", "InstallLanguage"}},
                              {kClient, "MSIComponentID", "{C0}"}};
    values.insert(values.end(), more.begin(), more.end());
    return values;
}

class MapiLibraryChoice : public ::testing::TestWithParam<ChoiceCase>
{
};

// Builds a private registry, library folder and system folder, and then asks two questions: which
// path the registry names, and which library is really loaded. All of this is state of the whole
// process, so the end of the test takes it back.
TEST_P(MapiLibraryChoice, TakesTheLibraryTheRegistryLeadsTo)
{
    const ChoiceCase& c = GetParam();
    QTemporaryDir dir;
    // One folder for every root, also for the installer library's own copy of the registry.
    RegSetStoreFolders(QString(), QString());
    // Has to be read before the next line replaces it; it is put back at the end.
    const QByteArray savedRegistry = qgetenv("WINVYX_REGISTRY_DIR");
    qputenv("WINVYX_REGISTRY_DIR", dir.filePath("registry").toUtf8());
    // The libraries a mail client may bring: copies of the platform's own.
    QDir().mkpath(dir.filePath("lib"));
    // The copies have the same content but different names, so the handle comparison below can
    // tell which one was chosen.
    for (const char* name : {"clientmapi", "componentmapi", "policymapi", "othermapi", "mapi32x"})
        ASSERT_TRUE(QFile::copy(buildPath(WINVYX_PROGRAM_DIR "/libmapi32.so"), dir.filePath(QStringLiteral("lib/lib%1.so").arg(name))));
    ASSERT_TRUE(QFile::copy(buildPath(WINVYX_PROGRAM_DIR "/libmsi.so"), dir.filePath("lib/libmsi.so")));
    // The registry values are bare file names, and this folder is where the loader finds them. It
    // holds for the process until the call with nullptr.
    SetDllDirectoryW(dir.filePath("lib").toStdWString().c_str());
    QDir().mkpath(dir.filePath("system"));
    // This file is all that separates the last two rows: without it nothing is loaded, with it
    // "mapi32x.dll" is.
    if (c.serviceFile)
        writeTestFile(dir, "system/mapisvc.inf", "[Services]\n");
    qputenv("WINVYX_SYSTEM_DIR", dir.filePath("system").toUtf8());
    // Serves the ExpandedPath row: "%WINVYX_TEST_MAPI%.dll" becomes "clientmapi.dll".
    qputenv("WINVYX_TEST_MAPI", "clientmapi");
    // A program of MSMapiApps is one loaded in this process.
    HMODULE running = LoadLibraryW(L"othermapi.dll");
    ASSERT_NE(running, nullptr);
    for (const Value& v : c.values) {
        auto key = RegOpenKeySettings(QString::fromLatin1(v.key));
        key->setValue(QString::fromLatin1(v.name), v.data);
        // Writes the value out before the lookups, since the installer library reads the registry
        // through a copy of its own.
        key->sync();
    }

    bool utf8 = false;
    // The user's root is asked first, and the machine's only if that gives no path.
    QString path = readMailClientDllPath(QStringLiteral("HKEY_CURRENT_USER"), utf8);
    if (path.isEmpty())
        path = readMailClientDllPath(QStringLiteral("HKEY_LOCAL_MACHINE"), utf8);
    EXPECT_EQ(path, QString::fromLatin1(c.path));
    // Gets the flag but not the path, so it makes its own way to the library. That is why path and
    // library are checked separately.
    HMODULE library = loadPrivateMapi(utf8);
    if (*c.library == '\0') {
        EXPECT_EQ(library, nullptr);
    } else {
        EXPECT_NE(library, nullptr);
        // GetModuleHandleW finds a module that is already loaded and adds no reference, so the
        // single FreeLibrary below is enough for this handle.
        EXPECT_EQ(library, GetModuleHandleW(QString::fromLatin1(c.library).toStdWString().c_str()));
        EXPECT_NE(GetProcAddress(library, "MAPISendMailW"), nullptr);
    }
    // Where no library was expected the handle is null and there is nothing to release.
    if (library)
        FreeLibrary(library);
    // Released last of the libraries, because "othermapi.dll" has to count as loaded during the
    // whole lookup.
    FreeLibrary(running);
    SetDllDirectoryW(nullptr);
    qputenv("WINVYX_REGISTRY_DIR", savedRegistry);
    qunsetenv("WINVYX_SYSTEM_DIR");
    qunsetenv("WINVYX_TEST_MAPI");
}

// The rows fix the order of the sources. The policy's language 1036 beats the user's 1031, and
// with no language set 1033 is taken. A component without language sources is not read, so
// "DLLPath" decides. A loaded program leads on by name: "othermapi.dll" has the data "Other", and
// the client key "Other" has the "DLLPath" "componentmapi.dll".
INSTANTIATE_TEST_SUITE_P(
    Registry, MapiLibraryChoice,
    ::testing::Values(
        ChoiceCase{"UsersClient", {{kUserMail, "Default", "Client"}, {kClient, "DLLPath", "clientmapi.dll"}}, "clientmapi.dll", "clientmapi.dll"},
        ChoiceCase{"ClientKeyOnlyForTheMachine",
                   {{kUserMail, "Default", "Client"}, {"HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail\\Client", "DLLPath", "clientmapi.dll"}},
                   "clientmapi.dll",
                   "clientmapi.dll"},
        ChoiceCase{"ExpandedPath", {{kMachineMail, "Default", "Client"}, {"HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail\\Client", "DLLPath", "%WINVYX_TEST_MAPI%.dll"}}, "clientmapi.dll", "clientmapi.dll"},
        ChoiceCase{"ComponentForTheUsersLanguage",
                   withComponent({{"HKEY_CURRENT_USER\\Software\\Vendor\\Mail", "UILanguage", 1031},
                                  {kComponents, "1031\\NT", "componentmapi.dll"}}),
                   "componentmapi.dll", "componentmapi.dll"},
        ChoiceCase{"PolicyLanguageFirst",
                   withComponent({{"HKEY_CURRENT_USER\\Software\\Policy\\Vendor\\Mail", "UILanguage", 1036},
                                  {"HKEY_CURRENT_USER\\Software\\Vendor\\Mail", "UILanguage", 1031},
                                  {kComponents, "1031\\NT", "componentmapi.dll"},
                                  {kComponents, "1036\\NT", "policymapi.dll"}}),
                   "policymapi.dll", "policymapi.dll"},
        ChoiceCase{"EnglishWithoutALanguage", withComponent({{kComponents, "1033\\NT", "componentmapi.dll"}}),
                   "componentmapi.dll", "componentmapi.dll"},
        ChoiceCase{"UnknownComponentLeavesItToDllPath", withComponent({}), "clientmapi.dll", "clientmapi.dll"},
        ChoiceCase{"ComponentWithoutLanguagesReadsNoComponent",
                   {{kUserMail, "Default", "Client"}, {kClient, "DLLPath", "clientmapi.dll"}, {kClient, "MSIComponentID", "{C0}"}, {kComponents, "1033\\NT", "componentmapi.dll"}},
                   "clientmapi.dll",
                   "clientmapi.dll"},
        ChoiceCase{"LoadedProgramOfMsMapiApps",
                   {{kUserMail, "Default", "Client"}, {kClient, "DLLPath", "clientmapi.dll"}, {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows Messaging Subsystem\\MSMapiApps", "othermapi.dll", "Other"}, {"HKEY_CURRENT_USER\\Software\\Clients\\Mail\\Other", "DLLPath", "componentmapi.dll"}},
                   "componentmapi.dll",
                   "componentmapi.dll"},
        ChoiceCase{"TheStubIsNoPrivateLibrary", {{kUserMail, "Default", "Client"}, {kClient, "DLLPath", "mapi32.dll"}}, "mapi32.dll", ""},
        ChoiceCase{"APathIsNeverLoaded", {{kUserMail, "Default", "Client"}, {kClient, "DLLPath", "/tmp/clientmapi.dll"}}, "/tmp/clientmapi.dll", ""},
        ChoiceCase{"NoClientNorMapiInstalled", {}, "", ""},
        ChoiceCase{"NoClientButMapiInstalled", {}, "", "mapi32x.dll", true}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

} // namespace

#endif
